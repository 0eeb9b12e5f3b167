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

// Iterative match with backtracking to the last "%": linear in practice, no recursion.
bool match(const QList<uint>& value, const QList<uint>& pattern) {
    qsizetype v = 0, p = 0, starP = -1, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size() && pattern[p] == uint('%')) {
            starP = p++;
            starV = v;
        } else if (p < pattern.size() && (pattern[p] == uint('_') || pattern[p] == value[v])) {
            ++p;
            ++v;
        } else if (starP >= 0) {
            p = starP + 1;
            v = ++starV;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == uint('%')) ++p;
    return p == pattern.size();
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
    QList<uint> v = value.toUcs4(), p = pattern.toUcs4();
    for (uint& c : v) c = folded(c, engine);
    for (uint& c : p) c = folded(c, engine);
    return match(v, p);
}

}  // namespace db
