#pragma once
// LIKE patterns for text a user typed: "%", "_" and the escape character stand for
// themselves, so a search for "50%" or "a_b" finds just that. The statement writes the
// operator with kEscape after the bound pattern: "col like ?" + SqlLike::kEscape.
// It also does the LIKE comparison of the engines, for filtering rows already read the way
// the database would: "%" any run of characters, "_" one character, Latin letters without
// regard to case (SQLite folds only those; PostgreSQL's ilike folds every letter). Patterns
// with a backslash are left to the database, which reads it as an escape on PostgreSQL only.

#include "platform/db/DbConnection.h"

#include <QString>

namespace db {

class SqlLike {
public:
    // The ESCAPE clause that goes with the patterns below (the same text in both engines).
    static inline const QString kEscape = QStringLiteral(" escape '\\'");

    static QString Escaped(const QString& typed);
    static QString Containing(const QString& typed) { return QLatin1Char('%') + Escaped(typed) + QLatin1Char('%'); }
    static QString StartingWith(const QString& typed) { return Escaped(typed) + QLatin1Char('%'); }

    // Whether the comparison here gives what the engine would; otherwise ask the database.
    // A pattern that matches the empty text is refused too: a null value never matches,
    // and rows read hold null as empty text.
    static bool canMatch(const QString& pattern);
    // `value` like `pattern` (ilike on PostgreSQL) with kEscape, so that a pattern made by
    // Containing or StartingWith compares here as in the statement.
    static bool matches(const QString& value, const QString& pattern, Engine engine);
};

}  // namespace db
