/*
 * Runs the life of one named Qt connection. open() resets the state held in ConnectionPrivate,
 * registers a fresh name and lets the engine's own routine connect; close() undoes this. The name
 * is set only while Qt has the connection registered, and statements find the database by it. The
 * transaction calls maintain inTransaction, which run() reads to decide whether a PostgreSQL
 * statement needs a savepoint. The catalogue queries also go through run().
 */
#include "platform/db/DbConnection.h"

#include "platform/db/DbConnectionPrivate.h"
#include "platform/os/PrivateFile.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <utility>

namespace db {

namespace {

QString uniqueName() {
    // Atomic because each thread opens its own connections, and addDatabase replaces a connection
    // whose name is already in use. The old value is returned, hence the + 1: the first name is
    // emr-db-1.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("emr-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

}  // namespace

Connection::Connection() : d_(std::make_unique<ConnectionPrivate>()) {}

Connection::~Connection() { close(); }

bool Connection::open(const ConnectionParams& p) {
    close();
    // Only the open that UntrustedFile asked for is untrusted.
    const std::optional<UntrustedFile::Limits> limits = std::exchange(d_->untrustedNextOpen, std::nullopt);
    // The request is used up by this open whatever its outcome, and on PostgreSQL its limits have
    // no effect.
    d_->untrusted = limits && p.engine == Engine::Sqlite;
    d_->fileLimits = d_->untrusted ? *limits : UntrustedFile::Limits{};
    d_->statementLimitMs = d_->untrusted ? d_->fileLimits.statementMs : 0;
    // One budget for all reads until the next open: run() subtracts from it and does not refill
    // it, while the statement clock starts again with each statement.
    d_->readLeft = d_->fileLimits.maxReadBytes;
    d_->refusal = UntrustedFile::Refusal::None;
    d_->stopped = false;
    d_->params = p;
    d_->lastError.clear();
    d_->connectAttempts = 0;
    d_->connectWaitMs = 0;
    d_->keys.clear();
    d_->limits.clear();
    const bool sqlite = p.engine == Engine::Sqlite;
    if (sqlite && p.file.isEmpty()) {
        d_->lastError = QStringLiteral("no database file given");
        return false;
    }
    // ":memory:" is no existing file either, so a database in memory opens only with
    // createIfMissing.
    if (sqlite && (!p.createIfMissing || d_->untrusted) && !QFileInfo::exists(p.file)) {
        d_->lastError = QStringLiteral("the database file does not exist: %1").arg(p.file);
        return false;
    }
    // A new database file holds records: its owner's alone (its journals take its mode).
    if (sqlite && p.createIfMissing && !d_->untrusted && p.file != QLatin1String(":memory:") &&
        !QFileInfo::exists(p.file) && !os::createPrivateFile(p.file, {}, &d_->lastError))
        return false;
    d_->name = uniqueName();
    bool ok;
    {
        // The inner block ends this handle before removeDatabase, which expects no QSqlDatabase of
        // that name to be left in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), d_->name);
        ok = sqlite ? d_->openSqlite(db) : d_->openPostgres(db);
        if (!ok) db.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(d_->name);
        d_->name.clear();
        return false;
    }
    // run() refuses statements until this is set, so the open routines above query through the
    // driver directly.
    d_->open = true;
    return true;
}

void Connection::close() {
    // With no name nothing is registered, so closing twice, or after a failed open, does nothing.
    if (d_->name.isEmpty()) return;
    // The kept statement belongs to this connection and has to be freed before the connection is
    // removed.
    d_->dropReused();
    {
        QSqlDatabase db = d_->database();
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(d_->name);
    d_->name.clear();
    d_->open = false;
    // Nothing is committed here: the engine discards a transaction still open when its connection
    // ends.
    d_->inTransaction = false;
}

bool Connection::isOpen() const { return d_->open; }
int Connection::connectAttempts() const { return d_->connectAttempts; }
qint64 Connection::connectWaitMs() const { return d_->connectWaitMs; }
// One notice serves the whole process; an open already waiting keeps the copy it took at its
// start.
void Connection::setWaitNotice(std::function<void(int)> notice) { ConnectionPrivate::waitNotice() = std::move(notice); }
Engine Connection::engine() const { return d_->params.engine; }
const ConnectionParams& Connection::params() const { return d_->params; }
QString Connection::lastError() const { return d_->lastError; }

bool Connection::begin() {
    if (!d_->open) {
        d_->lastError = QStringLiteral("the database connection is not open");
        return false;
    }
    if (d_->inTransaction) {
        d_->lastError = QStringLiteral("a transaction is already open");
        return false;
    }
    QSqlDatabase db = d_->database();
    if (!db.transaction()) {
        d_->lastError = ConnectionPrivate::errorText(db.lastError());
        return false;
    }
    d_->inTransaction = true;
    return true;
}

bool Connection::beginWriting() {
    // A closed connection or an open transaction also goes to begin(), which reports the error.
    if (!d_->open || d_->inTransaction || d_->params.engine != Engine::Sqlite) return begin();
    const StatementResult r = d_->run(QStringLiteral("BEGIN IMMEDIATE"), {}, false);
    if (!r.ok) {
        d_->lastError = r.error;
        return false;
    }
    d_->inTransaction = true;
    return true;
}

// The flag is cleared even when the commit fails, as endTransaction has then rolled back; a
// rollback() after that reports that no transaction is open.
bool Connection::commit() { return d_->endTransaction(true); }
bool Connection::rollback() { return d_->endTransaction(false); }

bool Connection::inTransaction() const { return d_->inTransaction; }

namespace {

QStringList firstColumn(ConnectionPrivate* d, const QString& sql, const QVariantList& values) {
    // A failed query also gives an empty list. Only lastError tells it from an empty result, and a
    // success does not clear an older error.
    const StatementResult r = d->run(sql, values, true);
    if (!r.ok) d->lastError = r.error;
    QStringList out;
    for (const QVariantList& row : r.rows) out << row.value(0).toString();
    return out;
}

}  // namespace

QStringList Connection::tables() const {
    // The escape makes the underscore literal; as a wildcard it would also hide a table named
    // sqlitexlog.
    if (d_->params.engine == Engine::Sqlite)
        return firstColumn(d_.get(),
                           QStringLiteral("select name from sqlite_master where type = 'table' "
                                          "and name not like 'sqlite!_%' escape '!' order by name"),
                           {});
    return firstColumn(d_.get(),
                       QStringLiteral("select table_name from information_schema.tables "
                                      "where table_type = 'BASE TABLE' and table_schema = any(current_schemas(false)) "
                                      "order by table_name"),
                       {});
}

QStringList Connection::views() const {
    if (d_->params.engine == Engine::Sqlite)
        return firstColumn(d_.get(), QStringLiteral("select name from sqlite_master where type = 'view' order by name"), {});
    return firstColumn(d_.get(),
                       QStringLiteral("select table_name from information_schema.views "
                                      "where table_schema = any(current_schemas(false)) order by table_name"),
                       {});
}

QStringList Connection::columns(const QString& table) const {
    if (d_->params.engine == Engine::Sqlite)
        return firstColumn(d_.get(), QStringLiteral("select name from pragma_table_info(?) order by cid"), {table});
    return firstColumn(d_.get(),
                       QStringLiteral("select column_name from information_schema.columns "
                                      "where lower(table_name) = lower(?) and table_schema = any(current_schemas(false)) "
                                      "order by ordinal_position"),
                       {table});
}

// A key of two columns gives two rows and so an empty name. Answers are cached by lower-case table
// name until a create, alter or drop succeeds through run(), or the next open(); a failed lookup
// is not cached.
QString Connection::primaryKey(const QString& table) const { return d_->primaryKey(table); }

QHash<QString, int> Connection::textLimits(const QString& table) const { return d_->textLimits(table); }

}  // namespace db
