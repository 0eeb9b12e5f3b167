// A file from outside: read-only, none of its views or triggers run, and no statement runs on.
#include "platform/db/UntrustedFile.h"
#include "tests/db/DbTestBase.h"

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Each case prepares a file through an ordinary writable connection, then opens it again through
// UntrustedFile and looks at what is refused.
class UntrustedFileTest : public ::testing::Test {
protected:
    // Builds the file from the given statements and returns its path. The path is the same each
    // time, so the old file is removed first; otherwise its tables would still be there and the
    // create statements would fail. The checks are EXPECT, because an ASSERT cannot be used in a
    // function that returns a value. The building connection is local and is gone before the
    // caller opens the file.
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
    // The number is the time limit for one statement, in milliseconds.
    ASSERT_TRUE(db::UntrustedFile::Open(c, path, 1000)) << qPrintable(c.lastError());
    QElapsedTimer clock;
    clock.start();
    db::Query view(&c);
    // With limit 1 SQLite could hand over the first row without finishing the recursion, so a
    // failure here means the view itself is refused, not that it ran too long. The time check
    // below says the same: it ends before the 1000 ms limit.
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
    // A new connection counts the rows, to show that the file itself is unchanged: only the one
    // row put in by make() is there.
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
    // count(*) has to read the whole recursion before it gives a row, so this statement can only
    // end by being stopped.
    q.setSql(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r) select count(*) from r"));
    EXPECT_FALSE(q.open());
    EXPECT_LT(clock.elapsed(), 3000);
    // The lower bound shows that the statement really ran up to its limit of 300 ms and was not
    // refused at the start; 50 ms are left for timer tolerance.
    EXPECT_GE(clock.elapsed(), 250);
    // The next statement has its own time.
    q.setSql(QStringLiteral("select count(*) from plain"));
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
}

// A caller's cancel stops a statement long before its time limit, and is told apart from it.
TEST_F(UntrustedFileTest, ACancelStopsAStatementAndSaysSo) {
    const QString path = make({QStringLiteral("create table plain (id integer primary key)")});
    // Atomic, as one thread sets it while the stop callback reads it on another. It is declared
    // before the limits and the connection, so it outlives both and the reference held by the
    // callback stays valid.
    std::atomic<bool> cancel{false};
    db::UntrustedFile::Limits limits;
    // A minute is far beyond the 5 seconds allowed below, so an early end can only come from the
    // cancel.
    limits.statementMs = 60000;
    limits.stop = [&cancel] { return cancel.load(); };
    db::Connection c;
    ASSERT_TRUE(db::UntrustedFile::Open(c, path, limits)) << qPrintable(c.lastError());
    QElapsedTimer clock;
    clock.start();
    std::thread press([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    db::Query q(&c);
    q.setSql(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r) select count(*) from r"));
    EXPECT_FALSE(q.open());
    // A std::thread that is destroyed before it is joined ends the whole program. No ASSERT may
    // therefore stand between its start and this line, since a failing one would return early.
    press.join();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(db::UntrustedFile::LastRefusal(c), db::UntrustedFile::Refusal::Stopped);
    // With the cancel taken back the next statement runs.
    cancel = false;
    q.setSql(QStringLiteral("select count(*) from plain"));
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
    // The reason belongs to the latest statement: a success sets it back to None.
    EXPECT_EQ(db::UntrustedFile::LastRefusal(c), db::UntrustedFile::Refusal::None);
}

TEST_F(UntrustedFileTest, AStatementStoppedAfterItsFirstRowsFailsWithTheReason) {
    const QString path = make({QStringLiteral("create table plain (id integer primary key)")});
    db::Connection c;
    ASSERT_TRUE(db::UntrustedFile::Open(c, path, 200));
    db::Query q(&c);
    // Rows without end: it is stopped while they are being read.
    q.setSql(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r) select n from r"));
    // Rows are already arriving when the limit strikes, and open() still fails as a whole. The
    // rows read so far are dropped, so a caller can't take a partial result for a complete one.
    EXPECT_FALSE(q.open());
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(q.recordCount(), 0);
    // SQLite's own message for a stopped statement is "interrupted".
    EXPECT_TRUE(q.lastError().contains(QStringLiteral("interrupt"))) << qPrintable(q.lastError());
    q.setSql(QStringLiteral("select count(*) from plain"));
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
}

// A small file that makes SQLite compute its values: refused at the open, before a value
// is worked out, and at once.
TEST_F(UntrustedFileTest, AFileThatComputesColumnsIsRefusedAtItsOpen) {
    // The cases differ in what could give them away. The printf column and the virtual table have
    // no rows, so the table definitions alone must be enough to refuse them. The stored column
    // only doubles a small integer, which shows that the kind of column counts and not the size of
    // its value.
    const struct {
        const char* name;
        QStringList statements;
    } cases[] = {
        {"generated zeroblob",
         {QStringLiteral("create table Emr_BlGSNew (GSBH integer primary key, GsMc text,"
                         " GsRL blob as (zeroblob(900000000)))"),
          QStringLiteral("insert into Emr_BlGSNew (GsMc) values ('入院记录')")}},
        {"generated printf",
         {QStringLiteral("create table Emr_BlGSNew (GSBH integer primary key, GsMc text,"
                         " XML text as (printf('%.*c', 2000000000, 'x')) virtual)")}},
        {"stored generated",
         {QStringLiteral("create table plain (a integer, b integer as (a * 2) stored)"),
          QStringLiteral("insert into plain (a) values (1)")}},
        {"virtual table",
         {QStringLiteral("create virtual table Emr_BlGSNew using rtree(id, x0, x1)")}},
    };
    for (const auto& c : cases) {
        const QString path = make(c.statements);
        db::Connection con;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(db::UntrustedFile::Open(con, path)) << c.name;
        EXPECT_LT(clock.elapsed(), 1000) << c.name;
        // A refused open leaves the connection closed, yet the reason and the error text can still
        // be read from it.
        EXPECT_FALSE(con.isOpen()) << c.name;
        EXPECT_EQ(db::UntrustedFile::LastRefusal(con), db::UntrustedFile::Refusal::ComputedColumns) << c.name;
        EXPECT_FALSE(con.lastError().isEmpty()) << c.name;
    }
}

// A download's file gives no value and no read larger than its cap, whatever is stored or
// asked for; memory stays within the cap.
TEST_F(UntrustedFileTest, ValuesAndTheWholeReadStopAtTheCaps) {
    // 1 << 20 is 1,048,576 bytes. The body in big (2,000,000) exceeds it alone; the ten in many
    // (200,000 each) exceed it only together; the one in small (1,000) is far below it.
    constexpr qint64 kCap = 1 << 20;
    const QString path = make({QStringLiteral("create table big (id integer primary key, body blob)"),
                               QStringLiteral("insert into big (body) values (zeroblob(2000000))"),
                               QStringLiteral("create table many (id integer primary key, body blob)"),
                               QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r where n < 10)"
                                              " insert into many (body) select zeroblob(200000) from r"),
                               QStringLiteral("create table small (id integer primary key, body blob)"),
                               QStringLiteral("insert into small (body) values (zeroblob(1000))")});
    db::UntrustedFile::Limits limits;
    limits.maxValueBytes = kCap;
    limits.maxReadBytes = kCap;
    // One value is stored in the file and the other is made by the statement itself; both meet the
    // same cap.
    const struct {
        const char* sql;
        db::UntrustedFile::Refusal refusal;
    } cases[] = {
        {"select body from big", db::UntrustedFile::Refusal::ValueTooLarge},
        {"select zeroblob(900000000)", db::UntrustedFile::Refusal::ValueTooLarge},
    };
    for (const auto& c : cases) {
        db::Connection con;
        ASSERT_TRUE(db::UntrustedFile::Open(con, path, limits)) << qPrintable(con.lastError());
        QElapsedTimer clock;
        clock.start();
        db::Query q(&con);
        q.setSql(QString::fromLatin1(c.sql));
        EXPECT_FALSE(q.open()) << c.sql;
        EXPECT_LT(clock.elapsed(), 1000) << c.sql;
        EXPECT_EQ(q.recordCount(), 0) << c.sql;
        EXPECT_EQ(db::UntrustedFile::LastRefusal(con), c.refusal) << c.sql;
        // A small read still goes: nothing of the refused value was counted.
        q.setSql(QStringLiteral("select length(body) from small"));
        // The length alone crosses over, and it must succeed on the connection that has just
        // refused a value.
        ASSERT_TRUE(q.open()) << qPrintable(q.lastError());
        EXPECT_EQ(q.field(0).toInt(), 1000);
        EXPECT_EQ(db::UntrustedFile::LastRefusal(con), db::UntrustedFile::Refusal::None);
    }
    // The whole read counts: values each under the cap stop once their sum passes it, in
    // one statement or over several.
    db::Connection con;
    ASSERT_TRUE(db::UntrustedFile::Open(con, path, limits));
    db::Query q(&con);
    q.setSql(QStringLiteral("select body from many"));
    EXPECT_FALSE(q.open());
    EXPECT_EQ(db::UntrustedFile::LastRefusal(con), db::UntrustedFile::Refusal::ReadTooLarge);
    // Opening again starts the count of bytes read at zero; the loop below depends on it, as the
    // read before has used up the allowance.
    ASSERT_TRUE(db::UntrustedFile::Open(con, path, limits));
    int read = 0;
    // The integer primary key numbered the ten rows from 1 as they were inserted.
    for (int id = 1; id <= 10; ++id) {
        q.setSql(QStringLiteral("select body from many where id = ?"));
        q.setValues({id});
        if (!q.open()) break;
        ++read;
    }
    // Five values make 1,000,000 bytes, under the cap of 1,048,576; the sixth would make 1,200,000
    // and is refused.
    EXPECT_EQ(read, 5);
    EXPECT_EQ(db::UntrustedFile::LastRefusal(con), db::UntrustedFile::Refusal::ReadTooLarge);
    // Without caps (a file the user picked) the same reads go.
    ASSERT_TRUE(db::UntrustedFile::Open(con, path));
    q.setSql(QStringLiteral("select body from big"));
    // The next statement has no placeholder, so the id bound in the loop is cleared.
    q.setValues({});
    ASSERT_TRUE(q.open()) << qPrintable(q.lastError());
    EXPECT_EQ(q.field(0).toBytes().size(), 2000000);
}

TEST_F(UntrustedFileTest, AMissingFileIsNotMade) {
    const QString path = fixtures::scratchDir() + QStringLiteral("/none.emr");
    db::Connection c;
    // Open must not create what it can't find, unlike the ordinary open below with
    // createIfMissing.
    EXPECT_FALSE(db::UntrustedFile::Open(c, path));
    EXPECT_FALSE(QFile::exists(path));
    // The same connection opened the ordinary way is writable again.
    db::ConnectionParams p;
    p.file = path;
    p.createIfMissing = true;
    // The same connection object is used on purpose: the read-only state of the failed open must
    // not stay with it.
    ASSERT_TRUE(c.open(p));
    db::Query q(&c);
    q.setSql(QStringLiteral("create table t (a)"));
    EXPECT_TRUE(q.exec()) << qPrintable(q.lastError());
}

}  // namespace
