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

// Beds that are numbers come before the others.
bool lessBeds(const QString& a, bool aDigits, const QString& b, bool bDigits) {
    if (aDigits != bDigits) return aDigits;
    if (const int c = compareNatural(a, b)) return c < 0;
    return a < b;   // "01" and "1": still one fixed order
}

}  // namespace

bool BedOrder::withoutBed(const QString& bed) { return bed.isEmpty() || bed == QStringLiteral("00"); }

bool BedOrder::less(const QString& a, const QString& b) { return lessBeds(a, allDigits(a), b, allDigits(b)); }

void BedOrder::sort(std::vector<TRoomDate>& cards) {
    // The positions are sorted and each card moved once: a card is large and a ward has
    // thousands of stays. What a bed is gets worked out once per card, and a numbered bed
    // of up to 18 digits compares as its number.
    struct Key {
        const QString* bed;
        qint64 number;   // -1: not a numbered bed, or too long for one
        bool digits;
        bool without;
        size_t at;
    };
    std::vector<Key> keys;
    keys.reserve(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        const QString& bed = cards[i].chuanghao;
        const bool digits = allDigits(bed);
        const qint64 number = digits && bed.size() <= 18 ? bed.toLongLong() : -1;
        keys.push_back({&bed, number, digits, withoutBed(bed), i});
    }
    // The cards without a bed are equal to each other, after all the others.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        if (x.without || y.without) return !x.without;
        if (x.number >= 0 && y.number >= 0) return x.number != y.number ? x.number < y.number : *x.bed < *y.bed;
        return lessBeds(*x.bed, x.digits, *y.bed, y.digits);
    });
    std::vector<TRoomDate> sorted;
    sorted.reserve(cards.size());
    for (const Key& k : keys) sorted.push_back(std::move(cards[k.at]));
    cards = std::move(sorted);
}
