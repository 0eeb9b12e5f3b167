/*
 * Checks an identity number of 18 or 15 characters and splits it into region code, place names,
 * birth date and sex digit. Length, digits, check character (18 only) and date are tested before
 * anything is handed out, and the place comes from a region table indexed on first use.
 */
#include "outside/Cardpeek/Cardpeek.h"

#include "outside/Cardpeek/IdentityCheck.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <cstring>

namespace {

struct Region {
    int code;
    const char* province;
    const char* prefecture;
    const char* county;
};

const Region kRegions[] = {
#include "CardpeekRegions.inc"
};

const QHash<int, const Region*>& regionIndex() {
    static const QHash<int, const Region*> index = [] {
        QHash<int, const Region*> h;
        // The index points into kRegions, which lives as long as the program. For a repeated code
        // the later entry wins.
        for (const Region& r : kRegions) h.insert(r.code, &r);
        return h;
    }();
    return index;
}

// The place names of a region; a bare "市辖区" (city districts) or "县" (counties) is a
// grouping, not a place.
QByteArray nativePlace(int code) {
    const Region* r = regionIndex().value(code);
    // An unknown region gives an empty place; the number itself is still accepted.
    if (!r) return {};
    QByteArray place;
    for (const char* part : {r->province, r->prefecture, r->county}) {
        if (std::strcmp(part, "市辖区") == 0 || std::strcmp(part, "县") == 0) continue;
        place += part;
    }
    return place;
}

// An empty text passes, so callers settle the length first.
bool allDigits(const QByteArray& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// The outputs are written only after the last check, so a false result leaves them untouched. A
// null output pointer skips that part.
extern "C" __attribute__((visibility("default"))) bool Get_CardpeekDate(const char* number, QByteArray* region,
                                                                        QByteArray* place, QByteArray* birthDate,
                                                                        QByteArray* sexDigit) {
    if (!number) return false;
    const QByteArray n(number);
    QByteArray birth;
    char sex = 0;
    if (n.size() == 18) {
        const QByteArray first17 = n.left(17);
        const char last = n[17] == 'x' ? 'X' : n[17];
        if (!allDigits(first17) || cardpeek::CheckCharacter(first17) != last) return false;
        birth = n.mid(6, 8);
        sex = n[16];
    } else if (n.size() == 15) {
        if (!allDigits(n)) return false;
        // The short form has a two-digit year: 850312 becomes 19850312.
        birth = "19" + n.mid(6, 6);
        sex = n[14];
    } else {
        return false;
    }
    const QDate date = QDate::fromString(QString::fromLatin1(birth), QStringLiteral("yyyyMMdd"));
    // Rejects impossible days such as 19850230.
    if (!date.isValid()) return false;
    if (region) *region = n.left(6);
    if (place) *place = nativePlace(n.left(6).toInt());
    if (birthDate) *birthDate = date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    if (sexDigit) *sexDigit = QByteArray(1, sex);
    return true;
}
