#pragma once
// Inside of db::Connection, shared with db::Query: the Qt connection and the one road by
// which every statement reaches it (binding, savepoints, buffering).

#include "platform/db/DbConnection.h"
#include "platform/db/UntrustedFile.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
struct sqlite3;

namespace db {

struct StatementResult {
    bool ok = false;
    QString error;
    bool duplicate = false;   // the statement broke a unique key
    bool busy = false;        // another connection held the database past the busy wait
    QStringList names;
    QList<QVariantList> rows;
    int rowsAffected = -1;
};

class ConnectionPrivate {
public:
    static QString errorText(const QSqlError& e);
    static bool isDuplicate(const QSqlError& e, Engine engine);
    static bool isBusy(int sqliteCode);
    QSqlDatabase database() const;

    // Runs one statement with its bound values; with fetch it buffers every row.
    // Inside a PostgreSQL transaction the statement runs under a savepoint.
    StatementResult run(const QString& sql, const QVariantList& values, bool fetch);

    bool endTransaction(bool commit);
    bool openSqlite(QSqlDatabase& db);
    bool openPostgres(QSqlDatabase& db);
    // Opens, trying again while the server is busy (up to params.retryForMs).
    bool openWaiting(QSqlDatabase& db);
    static std::function<void(int)>& waitNotice();

    // The key of a table, cached until a statement changes the schema.
    QString primaryKey(const QString& table);
    QHash<QString, int> textLimits(const QString& table);

    QString name;           // the QSqlDatabase connection name, unique per connection
    ConnectionParams params;
    QString lastError;
    int connectAttempts = 0;
    qint64 connectWaitMs = 0;
    bool open = false;
    bool inTransaction = false;
    QHash<QString, QString> keys;
    // A file from outside (UntrustedFile): read-only, its own code off, each statement on
    // a clock, values and the whole read capped. The next open is untrusted when
    // untrustedNextOpen is set.
    std::optional<UntrustedFile::Limits> untrustedNextOpen;
    bool untrusted = false;
    UntrustedFile::Limits fileLimits;
    int statementLimitMs = 0;
    qint64 readLeft = 0;   // of fileLimits.maxReadBytes, when that is set
    UntrustedFile::Refusal refusal = UntrustedFile::Refusal::None;
    bool stopped = false;   // the last statement ended by fileLimits.stop
    QElapsedTimer statementClock;
    QHash<QString, QHash<QString, int>> limits;
    // The last statement with bound values on SQLite, kept prepared: a writer that runs one
    // statement a row then parses it once. Dropped before the connection closes.
    QString reusedSql;
    std::shared_ptr<QSqlQuery> reused;
    void dropReused();

private:
    bool rawExec(const QString& sql, QString* error);
    // The guards of an untrusted file on its handle.
    bool distrust(sqlite3* handle);
};

}  // namespace db
