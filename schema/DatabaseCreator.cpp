/*
 * Creates a new EMR database, either as a local SQLite file with the ini file that points to it or
 * inside a PostgreSQL server. Both ways check first whether something is already there and refuse
 * to replace it unless force is set, then leave the tables to SchemaBuilder. Failures are reported
 * as a false result with the reason in error.
 */
#include "schema/DatabaseCreator.h"

#include "platform/db/DbQuery.h"
#include "platform/os/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace schema {

namespace {

// The connection is local to this function, so it is gone by the time createSqlite renames the
// file that was built.
bool buildOn(const db::ConnectionParams& p, const BuildOptions& options, QString* error) {
    db::Connection c;
    if (!c.open(p)) {
        *error = c.lastError();
        return false;
    }
    SchemaBuilder b(c);
    if (b.create(options)) return true;
    *error = b.error();
    return false;
}

// Passing hasRow makes the statement run as a query that returns rows. It is set to false both for
// an empty result and for a failure, so the return value has to be checked first.
bool run(db::Connection& c, const QString& sql, const QVariantList& values, QString* error, bool* hasRow = nullptr) {
    db::Query q(&c);
    q.setSql(sql);
    q.setValues(values);
    const bool ok = hasRow ? q.open() : q.exec();
    if (!ok) *error = q.lastError();
    if (hasRow) *hasRow = ok && q.recordCount() > 0;
    return ok;
}

}  // namespace

// Without a seal function the passwords stay empty. The single arg call fills both %1 places, so
// Password and Password_s get the same text.
QString DatabaseCreator::iniText(const std::function<QString(const QString&)>& seal) {
    // The keys the workstations read; the passwords are empty for the local file, and
    // sealed all the same, so a password typed in later is not the only clear one.
    const QString password = seal ? seal(QString()) : QString();
    return QStringLiteral(
               "[SQL_LINK]\r\nServer=.\r\nDatabase=emr\r\nUser=sa\r\nPassword=%1\r\n"
               "Server_s=.\r\nDatabase_s=emr\r\nUser_s=sa\r\nPassword_s=%1\r\nConKind=2\r\n"
               "[Option]\r\nHisDatabaseType=0\r\nHisInterface=0\r\n")
        .arg(password);
}

bool DatabaseCreator::createSqlite(const QString& folder, const BuildOptions& options, bool force, QString* error) {
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create folder %1").arg(folder);
        return false;
    }
    const QString path = dir.filePath(QStringLiteral("emr.mdb"));
    if (QFile::exists(path) && !force) {
        *error = QStringLiteral("%1 exists already (use --force to replace it)").arg(path);
        return false;
    }
    // Built beside the target and moved over it at the end, so a failed build keeps the old file.
    const QString work = path + QStringLiteral(".new");
    // A work file left by an interrupted run would otherwise be opened and built upon.
    QFile::remove(work);
    db::ConnectionParams p;
    p.engine = db::Engine::Sqlite;
    p.file = work;
    p.createIfMissing = true;
    if (!buildOn(p, options, error)) {
        QFile::remove(work);
        return false;
    }
    // QFile::rename does not overwrite, so the old file has to be removed before the new one can
    // take its name.
    if ((QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(work, path)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        QFile::remove(work);
        return false;
    }
    // Written only once the database is in place. QSaveFile replaces an existing ini at commit, so
    // a failure before that keeps the previous one, and os::ownerOnly has to succeed before any
    // text is written.
    QSaveFile ini(dir.filePath(QStringLiteral("ConfigEMR.ini")));
    if (!ini.open(QIODevice::WriteOnly) || !os::ownerOnly(ini) || ini.write(iniText(options.sealPassword).toUtf8()) < 0 ||
        !ini.commit()) {
        *error = QStringLiteral("cannot write %1").arg(ini.fileName());
        return false;
    }
    return true;
}

bool DatabaseCreator::createPg(const db::ConnectionParams& params, const BuildOptions& options, bool force, QString* error) {
    // CREATE DATABASE takes no bound name, so only plain names are accepted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    // One leading character and up to 62 more keep the name within PostgreSQL's limit of 63 bytes.
    if (!plain.match(params.database).hasMatch()) {
        *error = QStringLiteral("database name %1 is not a plain name").arg(params.database);
        return false;
    }
    // A database cannot be created from a connection to itself, so the check and the creation go
    // through the "postgres" database.
    db::ConnectionParams admin = params;
    admin.database = QStringLiteral("postgres");
    bool exists = false;
    {
        db::Connection c;
        if (!c.open(admin)) {
            *error = c.lastError();
            return false;
        }
        // PostgreSQL folds an unquoted name to lower case, so "create database EMR" makes "emr",
        // and that is the name to look up.
        if (!run(c, QStringLiteral("select 1 from pg_database where datname = ?"), {params.database.toLower()}, error, &exists))
            return false;
        // template0 accepts an encoding that differs from the server's default, which template1
        // may refuse.
        if (!exists && !run(c, QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(params.database), {}, error))
            return false;
    }
    if (exists) {
        db::Connection c;
        if (!c.open(params)) {
            *error = c.lastError();
            return false;
        }
        // An existing database without tables or views is used as it is, with no need for force.
        if (!c.tables().isEmpty() || !c.views().isEmpty()) {
            if (!force) {
                *error = QStringLiteral("database %1 holds tables already (use --force to replace them)").arg(params.database);
                return false;
            }
            // Raising the message level silences the notices about each dropped object. The
            // cascade takes the tables and views along with the schema, which is then made again,
            // empty, for the build.
            if (!run(c, QStringLiteral("set client_min_messages = warning"), {}, error) ||
                !run(c, QStringLiteral("drop schema public cascade"), {}, error) ||
                !run(c, QStringLiteral("create schema public"), {}, error))
                return false;
        }
    }
    return buildOn(params, options, error);
}

}  // namespace schema
