#pragma once
// Column and table names in generated SQL: plain, except words reserved in either engine,
// which are quoted in lower case so the same text works on SQLite and PostgreSQL.

#include <QString>

namespace db {

class SqlIdentifier {
public:
    static bool isReserved(const QString& name);
    static QString quoted(const QString& name);
    // Strips one level of "…", […] or `…` quoting.
    static QString unquoted(const QString& name);
};

}  // namespace db
