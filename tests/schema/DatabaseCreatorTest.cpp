/*
 * Builds real databases through DatabaseCreator and reads them back over connections of their own,
 * for a SQLite file and for a PostgreSQL database. Both paths run the same sequence: create with
 * demo rows, be refused on a second create without force, then replace with force. The hospital
 * row count tells which build is in place, 1 for the demo and 0 for a plain one, so the order of
 * the creates matters. A forced build that fails must leave the old SQLite file readable.
 */
#include "platform/db/DbQuery.h"
#include "schema/DatabaseCreator.h"
#include "tests/fixtures/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Connects anew on each call, so it sees what the last create left behind. -1 stands for a
// database or table that cannot be opened, which keeps it apart from 0, an empty table.
int hospitalRows(const db::ConnectionParams& p) {
    db::Connection c;
    if (!c.open(p)) return -1;
    db::Query q(&c);
    q.setSql(QStringLiteral("select * from EMR_HOSPITALSET"));
    return q.open() ? q.recordCount() : -1;
}

// The login policy switch and its limit of failed logins a day.
QString loginPolicy(const db::ConnectionParams& p) {
    // The two columns come back joined by a bar, so switch 1 and limit 5 read "1|5". A missing
    // database or row gives a text instead, which then shows up in the failed comparison.
    db::Connection c;
    if (!c.open(p)) return QStringLiteral("no database");
    db::Query q(&c);
    q.setSql(QStringLiteral("select YHRZKG, DLCWCSYZ from Emr_GConfig where ID = 1"));
    if (!q.open() || !q.first()) return QStringLiteral("no row");
    return q.field(0).toString() + QLatin1Char('|') + q.field(1).toString();
}

TEST(DatabaseCreator, SqliteFileWithSettingsAndNoSilentOverwrite) {
    const QString dir = fixtures::scratchDir() + QStringLiteral("/prog");
    QString error;
    schema::BuildOptions demo;
    demo.demo = true;
    ASSERT_TRUE(schema::DatabaseCreator::createSqlite(dir, demo, false, &error)) << error.toStdString();
    QSettings ini(dir + QStringLiteral("/ConfigEMR.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("SQL_LINK/ConKind")).toInt(), 2);

    db::ConnectionParams p;
    p.file = dir + QStringLiteral("/emr.mdb");
    ASSERT_EQ(hospitalRows(p), 1);
    // The settings and the records of a new installation are its owner's alone.
    EXPECT_FALSE(fixtures::openToOthers(dir + QStringLiteral("/ConfigEMR.ini")));
    EXPECT_FALSE(fixtures::openToOthers(p.file));

    // A second create must leave the existing file alone.
    EXPECT_FALSE(schema::DatabaseCreator::createSqlite(dir, {}, false, &error));
    // The refusal has to name the option that permits overwriting.
    EXPECT_TRUE(error.contains(QStringLiteral("--force")));
    EXPECT_EQ(hospitalRows(p), 1);

    ASSERT_TRUE(schema::DatabaseCreator::createSqlite(dir, {}, true, &error)) << error.toStdString();
    EXPECT_EQ(hospitalRows(p), 0);
    // The replacement must leave no emr.mdb.new beside the finished file.
    EXPECT_FALSE(QFile::exists(p.file + QStringLiteral(".new")));
    // A new database without the demo locks an account after five wrong passwords too.
    EXPECT_EQ(loginPolicy(p), QStringLiteral("1|5"));
}

TEST(DatabaseCreator, FailedBuildKeepsTheOldFile) {
    const QString dir = fixtures::scratchDir();
    QString error;
    schema::BuildOptions demo;
    demo.demo = true;
    ASSERT_TRUE(schema::DatabaseCreator::createSqlite(dir, demo, false, &error)) << error.toStdString();
    schema::BuildOptions broken;
    // The missing folder makes the build fail. Overwriting is allowed in this call, so the old
    // demo row can survive only if a failed build does not replace the file.
    broken.rimeFolder = dir + QStringLiteral("/no-such-folder");
    EXPECT_FALSE(schema::DatabaseCreator::createSqlite(dir, broken, true, &error));
    db::ConnectionParams p;
    p.file = dir + QStringLiteral("/emr.mdb");
    EXPECT_EQ(hospitalRows(p), 1);
}

TEST(DatabaseCreator, PostgresDatabaseIsCreatedOnceUnlessForced) {
    EMR_NEED_PG(pg);
    db::ConnectionParams p;
    p.engine = db::Engine::Postgres;
    p.host = pg.host;
    p.port = pg.port;
    p.user = pg.user;
    p.password = pg.password;
    // The process id keeps test runs at the same time apart. The first create is not forced and
    // expects no database of this name.
    p.database = QStringLiteral("emr_creator_%1").arg(QCoreApplication::applicationPid());
    QString error;
    schema::BuildOptions demo;
    demo.demo = true;
    ASSERT_TRUE(schema::DatabaseCreator::createPg(p, demo, false, &error)) << error.toStdString();
    EXPECT_EQ(hospitalRows(p), 1);
    EXPECT_FALSE(schema::DatabaseCreator::createPg(p, {}, false, &error));
    EXPECT_EQ(hospitalRows(p), 1);
    ASSERT_TRUE(schema::DatabaseCreator::createPg(p, {}, true, &error)) << error.toStdString();
    EXPECT_EQ(hospitalRows(p), 0);
    EXPECT_EQ(loginPolicy(p), QStringLiteral("1|5"));

    db::ConnectionParams bad = p;
    // A name that carries a second SQL statement must be refused and not reach the server as one.
    bad.database = QStringLiteral("x; drop database postgres");
    EXPECT_FALSE(schema::DatabaseCreator::createPg(bad, {}, false, &error));
}

}  // namespace
