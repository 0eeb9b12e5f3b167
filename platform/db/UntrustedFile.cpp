#include "platform/db/UntrustedFile.h"

#include "platform/db/DbConnectionPrivate.h"

#include <algorithm>

namespace db {

bool UntrustedFile::Open(Connection& connection, const QString& path, int statementLimitMs) {
    connection.close();
    connection.d()->untrustedNextOpenMs = std::max(statementLimitMs, 1);
    ConnectionParams p;
    p.engine = Engine::Sqlite;
    p.file = path;
    return connection.open(p);
}

}  // namespace db
