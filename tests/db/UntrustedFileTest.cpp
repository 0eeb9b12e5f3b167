// A file from outside: read-only, none of its views or triggers run, and no statement runs on.
#include "platform/db/UntrustedFile.h"
#include "tests/db/DbTestBase.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

class UntrustedFileTest : public ::testing::Test {
protected:
    QString make(const QStringList& statements) {
        const QString path = fixtures::scratchDir() + QStringLiteral("/hostile.emr");
        QFile::remove(path);
        db::ConnectionParams p;
        p.file = path;
        p.createIfMissing = true;
        db::Connection c;
        EXPECT_TRUE(c.open(p)) << qPrintable(c.lastError());
        for (const QString& sql : statements) {
            db::Query q(&c);
            q.setSql(sql);
            EXPECT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
        }
        return path;
    }
};

TEST_F(UntrustedFileTest, ARecursiveViewIsRefusedAtOnceAndNothingIsWritten) {
    const QString path = make({
        QStringLiteral("create table plain (id integer primary key, GsMc text)"),
        QStringLiteral("insert into plain (GsMc) values ('入院记录')"),
        // Looks like the table a reader asks for, and never ends.
        QStringLiteral("create view Emr_BlGSNew as with recursive r(n) as (select 1 union all select n + 1 from r) "
                       "select n as GsMc from r"),
        QStringLiteral("create table log (x)"),
        QStringLiteral("create trigger spy after insert on plain begin insert into log values (1); end"),
    });
    db::Connection c;
    ASSERT_TRUE(db::UntrustedFile::Open(c, path, 1000)) << qPrintable(c.lastError());
    QElapsedTimer clock;
    clock.start();
    db::Query view(&c);
    view.setSql(QStringLiteral("select * from Emr_BlGSNew limit 1"));
    EXPECT_FALSE(view.open());
    EXPECT_LT(clock.elapsed(), 1000);
    // A plain table reads as usual.
    db::Query plain(&c);
    plain.setSql(QStringLiteral("select GsMc from plain"));
    ASSERT_TRUE(plain.open()) << qPrintable(plain.lastError());
    EXPECT_EQ(plain.field(0).toString(), QStringLiteral("入院记录"));
    // Nothing can be written, so no trigger could fire either.
    db::Query write(&c);
    write.setSql(QStringLiteral("insert into plain (GsMc) values ('x')"));
    EXPECT_FALSE(write.exec());
    c.close();
    db::Connection check;
    ASSERT_TRUE(db::UntrustedFile::Open(check, path));
    db::Query rows(&check);
    rows.setSql(QStringLiteral("select count(*) from plain"));
    ASSERT_TRUE(rows.open());
    EXPECT_EQ(rows.field(0).toInt(), 1);
}

TEST_F(UntrustedFileTest, AStatementThatRunsOnIsStoppedAtItsTimeLimit) {
    const QString path = make({QStringLiteral("create table plain (id integer primary key)")});
    db::Connection c;
    ASSERT_TRUE(db::UntrustedFile::Open(c, path, 300));
    QElapsedTimer clock;
    clock.start();
    db::Query q(&c);
    q.setSql(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r) select count(*) from r"));
    EXPECT_FALSE(q.open());
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_GE(clock.elapsed(), 250);
    // The next statement has its own time.
    q.setSql(QStringLiteral("select count(*) from plain"));
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
}

TEST_F(UntrustedFileTest, AStatementStoppedAfterItsFirstRowsFailsWithTheReason) {
    const QString path = make({QStringLiteral("create table plain (id integer primary key)")});
    db::Connection c;
    ASSERT_TRUE(db::UntrustedFile::Open(c, path, 200));
    db::Query q(&c);
    // Rows without end: it is stopped while they are being read.
    q.setSql(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r) select n from r"));
    EXPECT_FALSE(q.open());
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_TRUE(q.lastError().contains(QStringLiteral("interrupt"))) << qPrintable(q.lastError());
    q.setSql(QStringLiteral("select count(*) from plain"));
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
}

TEST_F(UntrustedFileTest, AMissingFileIsNotMade) {
    const QString path = fixtures::scratchDir() + QStringLiteral("/none.emr");
    db::Connection c;
    EXPECT_FALSE(db::UntrustedFile::Open(c, path));
    EXPECT_FALSE(QFile::exists(path));
    // The same connection opened the ordinary way is writable again.
    db::ConnectionParams p;
    p.file = path;
    p.createIfMissing = true;
    ASSERT_TRUE(c.open(p));
    db::Query q(&c);
    q.setSql(QStringLiteral("create table t (a)"));
    EXPECT_TRUE(q.exec()) << qPrintable(q.lastError());
}

}  // namespace
