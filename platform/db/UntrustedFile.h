#pragma once
// A database file from outside (a download, an exchange file) opened as untrusted: read-only,
// none of its views or triggers run nor a function its schema names, and every statement is
// stopped after the time limit. The same connection opened by Connection::open afterwards
// is an ordinary one again.

#include "platform/db/DbConnection.h"

namespace db {

class UntrustedFile {
public:
    static constexpr int kStatementLimitMs = 2000;

    // Closes the connection and opens it on the SQLite file so; false with its lastError().
    // A missing file is refused, never made.
    static bool Open(Connection& connection, const QString& path, int statementLimitMs = kStatementLimitMs);
};

}  // namespace db
