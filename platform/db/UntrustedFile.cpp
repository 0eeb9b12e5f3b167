/*
 * Opens an SQLite file under limits, which are left in the connection's private data after close
 * and before open; the last refusal is read back from there.
 */
#include "platform/db/UntrustedFile.h"

#include "platform/db/DbConnectionPrivate.h"

#include <algorithm>

namespace db {

bool UntrustedFile::Open(Connection& connection, const QString& path, int statementLimitMs) {
    Limits limits;
    limits.statementMs = statementLimitMs;
    return Open(connection, path, limits);
}

bool UntrustedFile::Open(Connection& connection, const QString& path, const Limits& limits) {
    connection.close();
    Limits next = limits;
    // Zero or a negative limit becomes 1 ms.
    next.statementMs = std::max(limits.statementMs, 1);
    connection.d()->untrustedNextOpen = next;
    ConnectionParams p;
    p.engine = Engine::Sqlite;
    p.file = path;
    return connection.open(p);
}

UntrustedFile::Refusal UntrustedFile::LastRefusal(const Connection& connection) { return connection.d()->refusal; }

}  // namespace db
