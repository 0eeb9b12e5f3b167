// Files from outside and values against the schema: an SQLite file picked by a user is
// looked at before SQL runs on it and opened for reading alone; the declared lengths of
// text columns, on both engines.

#include "platform/db/UntrustedSqlite.h"
#include "tests/db/DbTestBase.h"

#include <QFile>

namespace {

// A file that cannot be opened reads as empty; the size check in the first test would catch that.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when the function returns, so the bytes are on disk before the file is
// inspected.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A database of a few pages: one table with 300 rows of 100 bytes.
QString smallDatabase() {
    db::ConnectionParams p = fixtures::emptySqliteDb();
    db::Connection c;
    EXPECT_TRUE(c.open(p));
    db::Query q(&c);
    q.setSql(QStringLiteral("create table t (a text)"));
    EXPECT_TRUE(q.exec());
    // One transaction around the inserts spares SQLite a commit for each of the 300 rows.
    EXPECT_TRUE(c.begin());
    for (int i = 0; i < 300; ++i) {
        q.setSql(QStringLiteral("insert into t values (?)"));
        q.setValues({QString(100, QLatin1Char('x'))});
        EXPECT_TRUE(q.exec());
    }
    EXPECT_TRUE(c.commit());
    // Closed before the path is handed out, so that callers read and cut a finished file.
    c.close();
    return p.file;
}

TEST(UntrustedSqliteTest, EachKindOfBadFileIsToldApart) {
    const QString whole = smallDatabase();
    const QByteArray bytes = readAll(whole);
    // More than 32768 bytes are needed so that the copy cut to 4 * 4096 = 16384 bytes has really
    // lost content.
    ASSERT_GT(bytes.size(), 8 * 4096);
    const QString dir = fixtures::scratchDir();
    // The first 60 bytes keep SQLite's signature but not its full header of 100 bytes, so that
    // file counts as truncated and not as foreign. The Access sample passes its length explicitly
    // because it contains zero bytes.
    struct Case {
        const char* name;
        QByteArray content;   // written to a file of its own
        db::FileState state;
    } cases[] = {
        {"whole", bytes, db::FileState::Whole},
        {"empty", QByteArray(), db::FileState::NotSqlite},
        {"garbage", QByteArray(5000, '\x5a'), db::FileState::NotSqlite},
        {"an Access file", QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(4000, '\0'), db::FileState::NotSqlite},
        {"the header alone", bytes.left(60), db::FileState::Truncated},
        {"cut at a page", bytes.left(4 * 4096), db::FileState::Truncated},
        {"cut inside a page", bytes.left(bytes.size() - 1000), db::FileState::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(c.name) + QStringLiteral(".db");
        writeAll(path, c.content);
        EXPECT_EQ(db::inspectSqliteFile(path), c.state);
        db::Connection con;
        // Starts as Missing, which no row expects, so openUntrustedSqlite has to set the state
        // itself, also when it refuses the file.
        db::FileState state = db::FileState::Missing;
        EXPECT_EQ(db::openUntrustedSqlite(con, path, &state), c.state == db::FileState::Whole);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(con.isOpen(), c.state == db::FileState::Whole);
    }
    // A path without a file is a state of its own, apart from an empty file, which is NotSqlite.
    EXPECT_EQ(db::inspectSqliteFile(dir + QStringLiteral("/none.db")), db::FileState::Missing);
}

// Reading has to work while an insert, a new table and a delete are each refused. Comparing the
// bytes also catches a change that no statement reported.
TEST(UntrustedSqliteTest, AFileOpenedFromOutsideIsNeverWritten) {
    const QString path = smallDatabase();
    const QByteArray before = readAll(path);
    db::Connection con;
    ASSERT_TRUE(db::openUntrustedSqlite(con, path));
    db::Query q(&con);
    q.setSql(QStringLiteral("select count(*) from t"));
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.field(0).toInt(), 300);
    for (const char* sql : {"insert into t values ('y')", "create table u (b int)", "delete from t"}) {
        q.setSql(QLatin1String(sql));
        EXPECT_FALSE(q.exec()) << sql;
    }
    // Closing comes before the comparison, so anything written on closing would be noticed too.
    con.close();
    EXPECT_EQ(readAll(path), before);
}

// Adds nothing to the base; a name of its own lets the suite be instantiated separately.
class TextLimitsTest : public DbEngineTest {};

TEST_P(TextLimitsTest, DeclaredLengthsOfTextColumnsByLowerCaseName) {
    // The spellings vary on purpose: TEXT(8) and "nvarchar (100)" with a blank must yield 8 and
    // 100. Memo and N declare no length and so must be absent from the result, not listed as 0.
    // PostgreSQL has no nvarchar, hence its own text.
    create(QStringLiteral("create table Lim (id integer primary key, Name varchar(50), Code TEXT(8), Memo text, N int,"
                          " Big nvarchar (100))"),
           QStringLiteral("create table Lim (id serial primary key, Name varchar(50), Code varchar(8), Memo text, N int,"
                          " Big varchar(100))"));
    const QHash<QString, int> limits = con.textLimits(QStringLiteral("LIM"));
    EXPECT_EQ(limits, (QHash<QString, int>{{"name", 50}, {"code", 8}, {"big", 100}}));
    EXPECT_TRUE(con.textLimits(QStringLiteral("none")).isEmpty());
    // A changed schema is read again.
    exec(QStringLiteral("alter table Lim add column Extra varchar(3)"));
    // value() gives 0 for an unknown key, so 3 proves that the new column was found and not
    // answered from the earlier reading.
    EXPECT_EQ(con.textLimits(QStringLiteral("lim")).value(QStringLiteral("extra")), 3);
}

EMR_BOTH_ENGINES(TextLimitsTest);

}  // namespace
