#include "platform/db/SqlLike.h"

#include <QList>

namespace db {

QString SqlLike::Escaped(const QString& typed) {
    QString escaped = typed;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped;
}

namespace {

uint folded(uint c, Engine engine) {
    if (engine == Engine::Sqlite) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toLower(c);
}

// Pattern codes for the two wildcards, outside the range of code points.
constexpr uint kAny = 0x110000, kOne = 0x110001;

// Iterative match with backtracking to the last "%": linear in practice, no recursion.
bool match(const QList<uint>& value, const QList<uint>& pattern) {
    qsizetype v = 0, p = 0, starP = -1, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size() && pattern[p] == kAny) {
            starP = p++;
            starV = v;
        } else if (p < pattern.size() && (pattern[p] == kOne || pattern[p] == value[v])) {
            ++p;
            ++v;
        } else if (starP >= 0) {
            p = starP + 1;
            v = ++starV;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kAny) ++p;
    return p == pattern.size();
}

// The pattern as the statements read it with kEscape: "\" makes the next character plain.
QList<uint> patternCodes(const QString& pattern, Engine engine) {
    const QList<uint> chars = pattern.toUcs4();
    QList<uint> codes;
    codes.reserve(chars.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const uint c = chars[i];
        if (c == uint('\\') && i + 1 < chars.size()) codes << folded(chars[++i], engine);
        else if (c == uint('%')) codes << kAny;
        else if (c == uint('_')) codes << kOne;
        else codes << folded(c, engine);
    }
    return codes;
}

}  // namespace

bool SqlLike::canMatch(const QString& pattern) {
    if (pattern.contains(QLatin1Char('\\'))) return false;
    for (const QChar c : pattern)
        if (c != QLatin1Char('%')) return true;
    return false;
}

bool SqlLike::matches(const QString& value, const QString& pattern, Engine engine) {
    // By code point, as both engines count "_": a character outside the basic plane is one.
    QList<uint> v = value.toUcs4();
    for (uint& c : v) c = folded(c, engine);
    return match(v, patternCodes(pattern, engine));
}

}  // namespace db
