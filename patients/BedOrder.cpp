#include "patients/BedOrder.h"

#include <algorithm>

namespace {

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Compares two runs of digits by value, so that no run is too long for a number type.
int compareNumbers(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == u'0') a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0') b = b.mid(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Digit runs by value, everything else by code unit.
int compareNatural(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            if (const int c = compareNumbers(QStringView(a).mid(i, ie - i), QStringView(b).mid(j, je - j))) return c;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool BedOrder::withoutBed(const QString& bed) { return bed.isEmpty() || bed == QStringLiteral("00"); }

bool BedOrder::less(const QString& a, const QString& b) {
    const bool na = allDigits(a), nb = allDigits(b);
    if (na != nb) return na;
    if (const int c = compareNatural(a, b)) return c < 0;
    return a < b;   // "01" and "1": still one fixed order
}

void BedOrder::sort(std::vector<TRoomDate>& cards) {
    auto tail = std::stable_partition(cards.begin(), cards.end(),
                                      [](const TRoomDate& c) { return !withoutBed(c.chuanghao); });
    std::stable_sort(cards.begin(), tail,
                     [](const TRoomDate& x, const TRoomDate& y) { return less(x.chuanghao, y.chuanghao); });
}
