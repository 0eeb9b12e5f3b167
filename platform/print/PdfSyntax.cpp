/*
 * Numbers go through whole thousandths, so the text written and the value `rounded` returns agree;
 * the update's tail is built as one string for the caller to append after its objects.
 */
#include "platform/print/PdfSyntax.h"

#include <algorithm>
#include <cmath>

namespace printing {

// Digits fill the buffer from its end backwards, fraction first: -0.5 becomes -500, then "5", ".",
// "0" and "-".
void PdfSyntax::putNumber(QByteArray& out, double v) {
    // Written by hand: a page's text holds hundreds of thousands of numbers.
    long long thousandths = std::llround(v * 1000);
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = thousandths < 0;
    unsigned long long a = static_cast<unsigned long long>(negative ? -thousandths : thousandths);
    unsigned frac = unsigned(a % 1000);
    a /= 1000;
    if (frac) {
        int digits = 3;
        // `digits` keeps the fraction's leading zeros: 1.050 leaves 5 with two digits, written
        // "05".
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i, frac /= 10) *--p = char('0' + frac % 10);
        *--p = '.';
    }
    do {
        *--p = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (negative && (p[0] != '0' || p + 1 != end)) *--p = '-';
    out.append(p, end - p);
}

QByteArray PdfSyntax::number(double v) {
    QByteArray out;
    putNumber(out, v);
    return out;
}

double PdfSyntax::rounded(double v) { return std::llround(v * 1000) / 1000.0; }

QByteArray PdfSyntax::updateEnd(std::vector<std::pair<int, qint64>> offsets, const QByteArray& entries,
                                qint64 previous, qint64 xrefAt) {
    std::sort(offsets.begin(), offsets.end());
    QByteArray out = "xref\n";
    // Each object gets a subsection of its own, so numbers may have gaps. The space before the
    // newline makes an entry exactly 20 bytes, the step readers use.
    for (const auto& [number, offset] : offsets)
        out += QByteArray::number(number) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // `entries` comes without its "<<" and ">>", which are added here.
    out += "trailer\n<<" + entries.trimmed() + "\n/Prev " + QByteArray::number(previous) + "\n>>\nstartxref\n" +
           QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

}  // namespace printing
