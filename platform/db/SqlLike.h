#pragma once
// The LIKE comparison of the engines, for filtering rows already read the way the database
// would: "%" any run of characters, "_" one character, Latin letters without regard to case
// (SQLite folds only those; PostgreSQL's ilike folds every letter). Patterns with a
// backslash are left to the database, which reads it as an escape on PostgreSQL only.

#include "platform/db/DbConnection.h"

#include <QString>

namespace db {

class SqlLike {
public:
    // Whether the comparison here gives what the engine would; otherwise ask the database.
    // A pattern that matches the empty text is refused too: a null value never matches,
    // and rows read hold null as empty text.
    static bool canMatch(const QString& pattern);
    // `value` like `pattern` (ilike on PostgreSQL), for a pattern canMatch accepts.
    static bool matches(const QString& value, const QString& pattern, Engine engine);
};

}  // namespace db
