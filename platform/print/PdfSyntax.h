#pragma once
// The pieces of PDF syntax the project writes itself, shared by PdfTextWriter (its text and
// its update), PdfFont (its objects) and PdfTextLayer (its update): numbers as content
// streams take them, and the end of an incremental update.

#include <QByteArray>
#include <utility>
#include <vector>

namespace printing {

class PdfSyntax {
public:
    // A number with at most three decimals and no trailing zeros ("12", "-0.5", never "-0").
    static void putNumber(QByteArray& out, double v);
    static QByteArray number(double v);
    // The value putNumber writes for `v`.
    static double rounded(double v);

    // The end of an incremental update written from `xrefAt` on: the cross-reference section
    // of its objects (number, offset in the file), a trailer of `entries` (the file's own,
    // with a new /Size where the update adds objects) pointing back to the section at
    // `previous`, and the file's end.
    static QByteArray updateEnd(std::vector<std::pair<int, qint64>> offsets, const QByteArray& entries,
                                qint64 previous, qint64 xrefAt);
};

}  // namespace printing
