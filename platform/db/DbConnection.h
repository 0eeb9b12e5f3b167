#pragma once
// A connection to the system's database (SQLite file or PostgreSQL server), set up
// parameter by parameter. Errors come back as values; nothing here shows a box.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {

enum class Engine { Sqlite, Postgres };

struct ConnectionParams {
    Engine engine = Engine::Sqlite;
    QString file;          // SQLite: path of the database file
    QString host;          // PostgreSQL: host name ("." or empty means this machine)
    int port = 5432;
    QString database;
    QString user;
    QString password;
    bool createIfMissing = false;  // SQLite only: false refuses a missing file
    // PostgreSQL: how long a server that does not answer in time or has no connection free
    // (a ward's workstations all starting at once) is tried again, with growing pauses.
    int retryForMs = 60000;
};

class ConnectionPrivate;

// Open, use and close a connection on one thread; a worker thread opens its own.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(const ConnectionParams& params);
    void close();
    bool isOpen() const;
    Engine engine() const;
    const ConnectionParams& params() const;
    QString lastError() const;
    // The last open: how many tries it took and how long it waited for the server.
    int connectAttempts() const;
    qint64 connectWaitMs() const;
    // Told on the thread that opens, before each pause of an open that waits (attempt 2,
    // 3, …) and with 0 when that open ends: a program shows that it is connecting.
    static void setWaitNotice(std::function<void(int attempt)> notice);

    // Transactions. While one is open on PostgreSQL, each statement runs under a
    // savepoint so that a failing statement does not abort the others. Open them here,
    // not with "begin" texts, so that the savepoints apply.
    bool begin();
    // A transaction that holds the database's write lock from its start (SQLite's
    // BEGIN IMMEDIATE: a second connection's writing transaction waits for it, up to the
    // busy timeout), so what it reads stays true until it commits. On PostgreSQL it is
    // begin(); take a lock inside it there.
    bool beginWriting();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    QStringList tables() const;                   // user tables, no system tables
    QStringList views() const;
    QStringList columns(const QString& table) const;  // in table order, empty if no table
    QString primaryKey(const QString& table) const;   // single-column key, empty if none
    // The declared length of each text column of the table that has one (varchar(n)), by
    // lower-case column name, in characters. SQLite stores a longer text whole and
    // PostgreSQL refuses it, so writers check against this first. Cached like the key.
    QHash<QString, int> textLimits(const QString& table) const;

    ConnectionPrivate* d() const { return d_.get(); }

private:
    std::unique_ptr<ConnectionPrivate> d_;
};

}  // namespace db
