#include "platform/db/DbConnectionPrivate.h"

#include "platform/db/ComputedColumns.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/SqliteRows.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>
#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace db {

namespace {

constexpr int kPgTimestamp = 1114;    // timestamp without time zone
constexpr int kPgTimestampTz = 1184;  // timestamp with time zone

// Called by SQLite every few thousand steps of a statement: non-zero stops it.
int overTime(void* context) {
    auto* d = static_cast<ConnectionPrivate*>(context);
    if (d->fileLimits.stop && d->fileLimits.stop()) {
        d->stopped = true;
        return 1;
    }
    return d->statementClock.isValid() && d->statementClock.elapsed() > d->statementLimitMs ? 1 : 0;
}

// Why a statement on an untrusted file failed: its own read cap (code 0), a value over the
// length limit, the caller's stop, the clock, or anything else.
UntrustedFile::Refusal refusalOf(int sqliteCode, const QSqlError& driverError, bool stopped) {
    const int code = sqliteCode >= 0 ? sqliteCode : driverError.nativeErrorCode().toInt();
    if (sqliteCode == 0) return UntrustedFile::Refusal::ReadTooLarge;
    if (code == SQLITE_TOOBIG) return UntrustedFile::Refusal::ValueTooLarge;
    if (code == SQLITE_INTERRUPT) return stopped ? UntrustedFile::Refusal::Stopped : UntrustedFile::Refusal::TooSlow;
    return UntrustedFile::Refusal::Other;
}

// A server that answers later: one slow to accept (connect_timeout), out of connection
// slots (its own or the user's), or starting. A wrong password, database or host is said
// at once.
bool serverBusy(const QString& error) {
    return error.contains(QLatin1String("timeout expired")) || error.contains(QLatin1String("too many clients")) ||
           error.contains(QLatin1String("too many connections for role")) ||
           error.contains(QLatin1String("remaining connection slots are reserved")) ||
           error.contains(QLatin1String("the database system is starting up"));
}

bool changesSchema(const QString& sql) {
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    return head == QLatin1String("create") || head == QLatin1String("alter") || head == QLatin1String("drop");
}

}  // namespace

QString ConnectionPrivate::errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = QStringLiteral("unknown database error");
    return t;
}

bool ConnectionPrivate::isDuplicate(const QSqlError& e, Engine engine) {
    // By the engine's code, not its message: a server may speak the language it was set up in.
    if (engine == Engine::Postgres) return e.nativeErrorCode() == QLatin1String("23505");
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("2067") || code == QLatin1String("1555") ||
           e.databaseText().startsWith(QLatin1String("UNIQUE constraint failed"));
}

bool ConnectionPrivate::isBusy(int sqliteCode) {
    // SQLITE_BUSY and SQLITE_LOCKED with their extended codes.
    return (sqliteCode & 0xff) == 5 || (sqliteCode & 0xff) == 6;
}

QSqlDatabase ConnectionPrivate::database() const { return QSqlDatabase::database(name, false); }

void ConnectionPrivate::dropReused() {
    reused.reset();
    reusedSql.clear();
}

bool ConnectionPrivate::rawExec(const QString& sql, QString* error) {
    QSqlQuery q(database());
    if (q.exec(sql)) return true;
    if (error) *error = errorText(q.lastError());
    return false;
}

StatementResult ConnectionPrivate::run(const QString& sql, const QVariantList& values, bool fetch) {
    StatementResult r;
    if (!open) {
        r.error = QStringLiteral("the database connection is not open");
        return r;
    }
    if (untrusted) {
        statementClock.start();
        refusal = UntrustedFile::Refusal::None;
        stopped = false;
    }
    qint64* budget = untrusted && fileLimits.maxReadBytes > 0 ? &readLeft : nullptr;
    int sqliteCode = -1;
    const bool guard = params.engine == Engine::Postgres && inTransaction;
    if (guard && !rawExec(QStringLiteral("SAVEPOINT emr_statement"), &r.error)) return r;
    {
        // On SQLite a statement run again takes the prepared one (no parse): writers there
        // run one statement a row. A file from outside gets nothing kept.
        const bool reuse = params.engine == Engine::Sqlite && !values.isEmpty() && !untrusted;
        std::shared_ptr<QSqlQuery> held;
        if (reuse && reused && reusedSql == sql) {
            held = reused;
        } else {
            held = std::make_shared<QSqlQuery>(database());
            held->setForwardOnly(true);
            if (reuse) dropReused();
        }
        QSqlQuery& q = *held;
        bool ok;
        QString sqliteError;
        if (values.isEmpty()) {
            // Unprepared, so that statements PostgreSQL cannot PREPARE (DDL) still run.
            ok = q.exec(sql);
        } else {
            ok = held == reused || q.prepare(sql);
            if (ok) {
                for (int i = 0; i < values.size(); ++i) q.bindValue(i, DbValue::bindable(params.engine, values[i]));
                ok = q.exec();
            }
        }
        if (ok) {
            r.rowsAffected = q.numRowsAffected();
            if (fetch && q.isSelect()) {
                const QSqlRecord rec = q.record();
                const int n = rec.count();
                QList<int> pgTimes(n, 0);
                for (int i = 0; i < n; ++i) {
                    r.names << rec.fieldName(i);
                    if (params.engine == Engine::Postgres) pgTimes[i] = rec.field(i).typeID();
                }
                sqlite3_stmt* sqliteRows = params.engine == Engine::Sqlite ? SqliteRows::statementOf(q) : nullptr;
                while (q.next()) {
                    QVariantList row;
                    row.reserve(n);
                    for (int i = 0; i < n; ++i) {
                        QVariant v = q.value(i);
                        if (pgTimes[i] == kPgTimestamp && !v.isNull()) {
                            // A zoneless timestamp is the wall-clock time that was stored.
                            const QDateTime dt = v.toDateTime();
                            v = QDateTime(dt.date(), dt.time());
                        } else if (pgTimes[i] == kPgTimestampTz && !v.isNull()) {
                            v = v.toDateTime().toLocalTime();
                        }
                        row.push_back(std::move(v));
                    }
                    if (budget) {
                        for (const QVariant& v : row) *budget -= SqliteRows::costOf(v);
                        if (*budget < 0) {
                            ok = false;
                            sqliteCode = 0;
                            sqliteError = QStringLiteral("the rows read exceed the cap of the file");
                            break;
                        }
                    }
                    r.rows.push_back(std::move(row));
                    // The first row came through the driver, which now stands on it.
                    if (sqliteRows) {
                        if (!SqliteRows::readRest(sqliteRows, n, r.rows, &sqliteError, budget, &sqliteCode)) ok = false;
                        break;
                    }
                }
                if (!ok || q.lastError().isValid()) {
                    ok = false;
                    r.rows.clear();
                }
            }
        }
        if (!ok && !sqliteError.isEmpty()) {
            r.error = sqliteError;
            r.busy = isBusy(sqliteCode);
        } else if (!ok) {
            r.error = errorText(q.lastError());
            r.duplicate = isDuplicate(q.lastError(), params.engine);
            r.busy = params.engine == Engine::Sqlite && isBusy(q.lastError().nativeErrorCode().toInt());
        }
        r.ok = ok;
        if (!ok && untrusted) refusal = refusalOf(sqliteCode, q.lastError(), stopped);
        if (reuse) {
            // Reset, so that the kept statement holds no read of the file open.
            q.finish();
            if (ok && !changesSchema(sql)) {
                reused = held;
                reusedSql = sql;
            } else if (held == reused) {
                dropReused();
            }
        }
        // Before q goes: freeing its prepared statement needs a transaction that is not aborted.
        if (guard) {
            QString ignored;
            if (!r.ok) rawExec(QStringLiteral("ROLLBACK TO SAVEPOINT emr_statement"), &ignored);
            rawExec(QStringLiteral("RELEASE SAVEPOINT emr_statement"), &ignored);
        }
    }
    if (r.ok && changesSchema(sql)) {
        dropReused();
        keys.clear();
        limits.clear();
    }
    return r;
}

bool ConnectionPrivate::endTransaction(bool commit) {
    if (!inTransaction) {
        lastError = QStringLiteral("no transaction is open");
        return false;
    }
    QSqlDatabase db = database();
    const bool ok = commit ? db.commit() : db.rollback();
    if (!ok) {
        lastError = errorText(db.lastError());
        // A failed commit leaves PostgreSQL's transaction aborted; end it so the connection stays usable.
        if (commit) db.rollback();
    }
    inTransaction = false;
    return ok;
}

QString ConnectionPrivate::primaryKey(const QString& table) {
    const QString k = table.toLower();
    const auto it = keys.constFind(k);
    if (it != keys.constEnd()) return *it;
    StatementResult r;
    if (params.engine == Engine::Sqlite) {
        r = run(QStringLiteral("select name from pragma_table_info(?) where pk > 0 order by pk"), {table}, true);
    } else {
        r = run(QStringLiteral(
                    "select a.attname from pg_index i join pg_class c on c.oid = i.indrelid "
                    "join pg_namespace n on n.oid = c.relnamespace "
                    "join pg_attribute a on a.attrelid = c.oid and a.attnum = any(i.indkey) "
                    "where i.indisprimary and lower(c.relname) = lower(?) "
                    "and n.nspname = any(current_schemas(false))"),
                {table}, true);
    }
    if (!r.ok) return {};
    // Only a single-column key can address a row for writing back.
    const QString key = r.rows.size() == 1 ? r.rows[0].value(0).toString() : QString();
    keys.insert(k, key);
    return key;
}

QHash<QString, int> ConnectionPrivate::textLimits(const QString& table) {
    const QString k = table.toLower();
    const auto it = limits.constFind(k);
    if (it != limits.constEnd()) return *it;
    QHash<QString, int> found;
    if (params.engine == Engine::Sqlite) {
        // The declared type as written: "varchar(50)", "TEXT(20)", "nvarchar (100)".
        static const QRegularExpression declared(QStringLiteral("^\\s*\\w*(char|text)\\w*\\s*\\(\\s*(\\d+)\\s*\\)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const StatementResult r = run(QStringLiteral("select name, type from pragma_table_info(?)"), {table}, true);
        if (!r.ok) return {};
        for (const QVariantList& row : r.rows) {
            const QRegularExpressionMatch m = declared.match(row.value(1).toString());
            if (m.hasMatch()) found.insert(row.value(0).toString().toLower(), m.captured(2).toInt());
        }
    } else {
        const StatementResult r = run(QStringLiteral("select column_name, character_maximum_length from information_schema.columns "
                                                     "where lower(table_name) = lower(?) and table_schema = any(current_schemas(false)) "
                                                     "and character_maximum_length is not null"),
                                      {table}, true);
        if (!r.ok) return {};
        for (const QVariantList& row : r.rows) found.insert(row.value(0).toString().toLower(), row.value(1).toInt());
    }
    limits.insert(k, found);
    return found;
}

bool ConnectionPrivate::openSqlite(QSqlDatabase& db) {
    db.setDatabaseName(params.file);
    db.setConnectOptions(untrusted ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0")
                                          : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        lastError = errorText(db.lastError());
        return false;
    }
    const QVariant h = db.driver()->handle();
    sqlite3* handle =
        (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
    if (!SqliteFunctions::registerAll(handle)) {
        lastError = QStringLiteral("could not register the SQL functions of the local database");
        return false;
    }
    if (untrusted && !distrust(handle)) {
        lastError = QStringLiteral("could not open the file as untrusted");
        return false;
    }
    // SQLite opens any file lazily; read its catalogue now so a file that is no database
    // (an old Access file, say) fails here and not at the first query.
    if (untrusted) statementClock.start();
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        lastError = errorText(probe.lastError());
        if (untrusted) refusal = refusalOf(-1, probe.lastError(), stopped);
        return false;
    }
    probe.finish();
    if (untrusted && !ComputedColumns::none(db, &lastError)) {
        refusal = stopped ? UntrustedFile::Refusal::Stopped : UntrustedFile::Refusal::ComputedColumns;
        return false;
    }
    // Our own file is read through a mapping of it: a list of thousands of rows spread over
    // the file then reads its pages without a system call each.
    if (!untrusted) probe.exec(QStringLiteral("pragma mmap_size = 268435456"));
    return true;
}

bool ConnectionPrivate::distrust(sqlite3* handle) {
    if (!handle) return false;
    // What a hostile file could make us run: its views, its triggers, the functions its
    // schema names, writes to its own catalogue; and statements that never end.
    const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                            {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                            {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                            {SQLITE_DBCONFIG_DEFENSIVE, 1}};
    for (const auto& [op, value] : settings) {
        int now = -1;
        if (sqlite3_db_config(handle, op, value, &now) != SQLITE_OK || now != value) return false;
    }
    sqlite3_progress_handler(handle, 1000, &overTime, this);
    // No text or blob larger than the cap is made or read, whatever a statement asks for.
    if (fileLimits.maxValueBytes > 0)
        sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(fileLimits.maxValueBytes, INT_MAX)));
    return true;
}

std::function<void(int)>& ConnectionPrivate::waitNotice() {
    static std::function<void(int)> notice;
    return notice;
}

bool ConnectionPrivate::openWaiting(QSqlDatabase& db) {
    QElapsedTimer clock;
    clock.start();
    const std::function<void(int)> notice = waitNotice();
    // The notice told of every pause: the end is told when this open paused at all
    // (connectAttempts counts this open's tries).
    const auto ended = [&] {
        if (notice && connectAttempts > 1) notice(0);
    };
    for (int pause = 250;; pause = std::min(2 * pause, 4000)) {
        ++connectAttempts;
        if (db.open()) break;
        lastError = errorText(db.lastError());
        // Spread over half to one and a half times the pause, so workstations turned away
        // together do not all come back together.
        const int wait = pause / 2 + int(QRandomGenerator::global()->bounded(pause));
        if (!serverBusy(lastError) || clock.elapsed() + wait > params.retryForMs) {
            connectWaitMs = clock.elapsed();
            ended();
            return false;
        }
        if (notice) notice(connectAttempts + 1);
        db.close();
        QThread::msleep(ulong(wait));
    }
    connectWaitMs = connectAttempts > 1 ? clock.elapsed() : 0;
    ended();
    return true;
}

bool ConnectionPrivate::openPostgres(QSqlDatabase& db) {
    // The settings may give "host,port"; "." means this machine.
    QString host = params.host.trimmed();
    int port = params.port > 0 ? params.port : 5432;
    const int comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int hp = host.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && hp > 0) port = hp;
        host = host.left(comma).trimmed();
    }
    if (host.isEmpty() || host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!openWaiting(db)) return false;
    // Times are wall-clock times of this machine: let the server read and write them so.
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId()).remove(QLatin1Char('\''));
    QSqlQuery q(db);
    if (zone.isEmpty() || !q.exec(QStringLiteral("set time zone '%1'").arg(zone))) {
        // A zone name the server does not know: fall back to the current offset.
        const int minutes = QDateTime::currentDateTime().offsetFromUtc() / 60;
        q.exec(QStringLiteral("set time zone interval '%1%2:%3' hour to minute")
                   .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                   .arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0'))
                   .arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0')));
    }
    return true;
}

}  // namespace db
