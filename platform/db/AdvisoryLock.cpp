#include "platform/db/AdvisoryLock.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

namespace db {

QString AdvisoryLock::Statement(Kind kind) {
    // The lock gives back no value a driver reads: the statement answers with a count.
    return QStringLiteral("select count(*) as n from (select pg_advisory_xact_lock(%1, hashtext(?))) as advisory_lock")
        .arg(int(kind));
}

bool AdvisoryLock::Take(Connection& connection, Kind kind, const QString& key, QString* error) {
    if (connection.engine() != Engine::Postgres) return true;
    Query q(&connection);
    q.setSql(Statement(kind));
    q.setValues({key});
    if (q.open()) return true;
    if (error) *error = q.lastError();
    return false;
}

}  // namespace db
