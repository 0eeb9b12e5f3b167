#pragma once
// LIKE patterns for text a user typed: "%", "_" and the escape character stand for
// themselves, so a search for "50%" or "a_b" finds just that. The statement writes the
// operator with kEscape after the bound pattern: "col like ?" + SqlLike::kEscape.

#include <QString>

namespace db {

class SqlLike {
public:
    // The ESCAPE clause that goes with the patterns below (the same text in both engines).
    static inline const QString kEscape = QStringLiteral(" escape '\\'");

    static QString Escaped(const QString& typed);
    static QString Containing(const QString& typed) { return QLatin1Char('%') + Escaped(typed) + QLatin1Char('%'); }
    static QString StartingWith(const QString& typed) { return Escaped(typed) + QLatin1Char('%'); }
};

}  // namespace db
