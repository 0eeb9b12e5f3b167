/*
 * Checks TDataBase against a small table on both engines: what its query calls return, when they
 * show a message box, and what a failure leaves behind. Further tests cover looking up tables and
 * fields, numbering, and storing the symbols as one block of bytes. The fixture's dbo and the
 * recorded boxes are shared by the steps of a test, so later expectations build on earlier ones.
 * Server settings and passwords are tested at the end without a database.
 */
#include "core/TDataBase.h"
#include "tests/core/CoreTestDb.h"
#include "tests/core/EngineTest.h"

#include <QBuffer>
#include "platform/os/PasswordHash.h"

#include <optional>

namespace {

using coretest::EngineTest;

// Adds table T with ids 1 to 3; the row counts expected below start from these three.
class TDataBaseTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(coretest::run(dbo->MainConnection,
                                  {QStringLiteral("create table T (id integer not null primary key, v integer,"
                                                  " name varchar(50))"),
                                   QStringLiteral("insert into T values (1, 1, '甲'), (2, 2, '乙'), (3, 3, '丙')")}));
    }
    // Counts through a query of its own, so that counting neither changes LastFailed nor raises a
    // box. -1 marks a failed open and cannot be mistaken for a count.
    int rowsOfT() {
        db::Query q(&dbo->MainConnection);
        q.setSql(QStringLiteral("select * from T"));
        return q.open() ? q.recordCount() : -1;
    }
};

// The answer alone does not tell success from failure: an empty result, a statement that worked
// and a failure each give 0. That is what ok is for.
struct QueryCase {
    const char* name;
    QString sql;
    bool open;
    QVariantList values;
    int answer;
    bool ok;
    std::optional<ui::BoxKind> box;
    QString caption;
    int rowsAfter;
};

TEST_P(TDataBaseTest, QueryAnswersCountsAndReportsFailures) {
    // The rows share one database and run in order: "statement" adds a fourth record, so the row
    // after it expects 4. The value with quotes in "no rows" is bound and compared as plain text;
    // pasted into the SQL it would have matched all three records. A failing open and a failing
    // statement differ in box kind and caption.
    const std::vector<QueryCase> cases = {
        {"rows found", QStringLiteral("select * from T where v >= ? order by id"), true, {2}, 2, true, {}, {}, 3},
        {"no rows", QStringLiteral("select * from T where name = ?"), true, {QStringLiteral("x' or '1'='1")}, 0, true,
         {}, {}, 3},
        {"failing open", QStringLiteral("select * from NoSuchTable"), true, {}, 0, false, ui::BoxKind::Platform,
         QStringLiteral("提示"), 3},
        {"statement", QStringLiteral("insert into T (id, v, name) values (?, ?, ?)"), false,
         {4, 4, QStringLiteral("丁")}, 0, true, {}, {}, 4},
        {"failing statement", QStringLiteral("insert into T (id, v) values (?, ?)"), false, {1, 9}, 0, false,
         ui::BoxKind::Error, QStringLiteral("数据库错误"), 4},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        db::Query q;
        // Starts as the opposite of what is expected, so the check fails if Query leaves the flag
        // untouched.
        bool ok = !c.ok;
        EXPECT_EQ(dbo->Query(q, c.sql, c.open, c.values, &ok), c.answer);
        EXPECT_EQ(ok, c.ok);
        // Describes the latest call only: the "statement" row follows a failure and must find it
        // reset.
        EXPECT_EQ(dbo->LastFailed(), !c.ok);
        if (c.box) {
            ASSERT_EQ(boxes->shown().size(), 1);
            EXPECT_EQ(boxes->shown()[0].kind, *c.box);
            EXPECT_EQ(boxes->shown()[0].caption, c.caption);
            EXPECT_FALSE(boxes->shown()[0].text.isEmpty());
            EXPECT_FALSE(q.isOpen());
        } else {
            EXPECT_TRUE(boxes->shown().isEmpty());
        }
        EXPECT_EQ(rowsOfT(), c.rowsAfter);
    }
}

// Query binds the caller's query object to the main connection, whatever it was attached to
// before, and leaves it on the first record, so a field can be read at once.
TEST_P(TDataBaseTest, QueryMovesTheQueryToTheMainConnection) {
    db::Connection other;   // never opened, as the forms' design-time connection
    db::Query q(&other);
    EXPECT_EQ(dbo->Query(q, QStringLiteral("select name from T where id = ?"), true, {2}), 1);
    EXPECT_EQ(q.connection(), &dbo->MainConnection);
    EXPECT_EQ(q.field(QStringLiteral("NAME")).toString(), QStringLiteral("乙"));
}

// With the Nurse and RecordsOffice options a failing statement raises no box, so the ok flag is
// the caller's sign of it. The duplicate id 1 fails and must leave no open transaction behind, or
// the insert after it could not work normally.
TEST_P(TDataBaseTest, EarlierFormsExecuteSilently) {
    int id = 20;
    for (const TDataBase::Options& o : {TDataBase::Options::Nurse(), TDataBase::Options::RecordsOffice()}) {
        TDataBase other(o);
        ASSERT_TRUE(openAgain(other.MainConnection));
        db::Query q;
        bool ok = true;
        EXPECT_EQ(other.Query(q, QStringLiteral("insert into T (id) values (?)"), false, {1}, &ok), 0);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(boxes->shown().isEmpty());
        EXPECT_FALSE(other.MainConnection.inTransaction());
        EXPECT_EQ(other.Query(q, QStringLiteral("insert into T (id) values (?)"), false, {id++}, &ok), 0);
        EXPECT_TRUE(ok);
    }
    // Three records plus ids 20 and 21. They went in through other connections and are counted
    // through dbo, so they must have been committed.
    EXPECT_EQ(rowsOfT(), 5);
}

// QuerySecondary works on SecondConnection, which has to be opened first. A failing statement is
// rolled back without a box, whereas a failing open does show one.
TEST_P(TDataBaseTest, QuerySecondaryRollsBackSilently) {
    ASSERT_TRUE(openAgain(dbo->SecondConnection));
    db::Query q;
    bool ok = true;
    // The first row would go in, the second breaks the key: nothing may stay.
    EXPECT_EQ(dbo->QuerySecondary(q, QStringLiteral("insert into T (id, v) values (10, 10), (1, 1)"), false, {}, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_FALSE(dbo->SecondConnection.inTransaction());
    EXPECT_EQ(rowsOfT(), 3);

    EXPECT_EQ(dbo->QuerySecondary(q, QStringLiteral("update T set v = ? where id = 1"), false, {99}, &ok), 0);
    EXPECT_TRUE(ok);
    // Read through the main connection, so the update on the second one must be committed.
    EXPECT_EQ(dbo->Query(q, QStringLiteral("select * from T where v = 99"), true), 1);

    EXPECT_EQ(dbo->QuerySecondary(q, QStringLiteral("select * from Nothing"), true, {}, &ok), 0);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示"));
}

// Names match in any case but only as a whole: EMR_SYMB and SYMBOL are parts of emr_symbol and
// must not be found. An unknown name is a quiet "no", but asking for a field of a table that does
// not exist also raises one box.
TEST_P(TDataBaseTest, TablesAndFieldsIgnoreCase) {
    EXPECT_TRUE(dbo->TableExists(QStringLiteral("emr_symbol")));
    EXPECT_TRUE(dbo->TableExists(QStringLiteral("t")));
    EXPECT_FALSE(dbo->TableExists(QStringLiteral("EMR_SYMB")));
    EXPECT_FALSE(dbo->TableExists(QStringLiteral("SYMBOL")));
    EXPECT_TRUE(dbo->FieldExists(QStringLiteral("emr_yhb"), QStringLiteral("gzkh")));
    EXPECT_TRUE(dbo->FieldExists(QStringLiteral("EMR_YHB"), QStringLiteral("WebUserName")));
    EXPECT_FALSE(dbo->FieldExists(QStringLiteral("EMR_YHB"), QStringLiteral("GZK")));
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_FALSE(dbo->FieldExists(QStringLiteral("NoTable"), QStringLiteral("GZKH")));
    EXPECT_EQ(boxes->shown().size(), 1);
}

// Adds one to the named field of the first record, so the SQL has to sort downwards: 7 comes first
// and gives 8. Without records the numbering starts at 1.
TEST_P(TDataBaseTest, NextNumber) {
    db::Query q;
    EXPECT_EQ(dbo->NextNumber(q, QStringLiteral("select id from T where v > 100 order by id desc"),
                              QStringLiteral("id")),
              1);
    ASSERT_TRUE(coretest::run(dbo->MainConnection, {QStringLiteral("insert into T (id, v) values (7, 50)")}));
    EXPECT_EQ(dbo->NextNumber(q, QStringLiteral("select id from T order by id desc"), QStringLiteral("ID")), 8);
}

TEST_P(TDataBaseTest, SymbolsLoadAndSave) {
    QBuffer in;
    in.open(QIODevice::ReadWrite);
    in.write("keep");
    // With nothing stored the call returns false and leaves the stream as it was.
    EXPECT_FALSE(dbo->LoadSymbols(in));
    EXPECT_EQ(in.data(), QByteArray("keep"));

    QBuffer out;
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end: two bytes plus three for each character make 8.
    out.setData(QByteArray("\x00\x01符号", 8));
    out.open(QIODevice::ReadOnly);
    out.seek(3);   // the whole stream is saved, wherever it stands
    ASSERT_TRUE(dbo->SaveSymbols(out));
    EXPECT_TRUE(dbo->LoadSymbols(in));
    // Loading writes at the stream's current position, here after "keep", and does not clear it.
    EXPECT_EQ(in.data(), QByteArray("keep") + QByteArray("\x00\x01符号", 8));

    QBuffer second;
    second.setData("ab");
    second.open(QIODevice::ReadOnly);
    ASSERT_TRUE(dbo->SaveSymbols(second));
    db::Query q;
    // A second save replaces the first: one record, with no remains of the longer data.
    EXPECT_EQ(dbo->Query(q, QStringLiteral("select * from EMR_SYMBOL"), true), 1);
    EXPECT_EQ(q.field(QStringLiteral("symbol")).toBytes(), QByteArray("ab"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

EMR_BOTH_ENGINES(TDataBaseTest);

// A lone "." becomes an empty host with port 5432. Otherwise the part after the comma is the port,
// and blanks around both are dropped: "db.ward , 6543" gives "db.ward" and 6543.
TEST(TDataBaseParams, ServerSettings) {
    const db::ConnectionParams local = TDataBase::ServerParams(QStringLiteral("."), QStringLiteral("emr"),
                                                               QStringLiteral("sa"), QStringLiteral("pw"));
    EXPECT_EQ(local.engine, db::Engine::Postgres);
    EXPECT_TRUE(local.host.isEmpty());
    EXPECT_EQ(local.port, 5432);
    const db::ConnectionParams remote = TDataBase::ServerParams(QStringLiteral("db.ward , 6543"), QStringLiteral("emr"),
                                                                QStringLiteral("sa"), QString());
    EXPECT_EQ(remote.host, QStringLiteral("db.ward"));
    EXPECT_EQ(remote.port, 6543);
}

// A missing stored value matches the empty password and no other. A stored clear text is not
// accepted, even when it equals what was typed.
TEST(TDataBasePasswords, StoredHashesAndEmptyPasswords) {
    const QString hash = os::hashPassword(QStringLiteral("秘密123"));
    EXPECT_TRUE(TDataBase::PasswordMatches(QStringLiteral("秘密123"), hash));
    EXPECT_FALSE(TDataBase::PasswordMatches(QStringLiteral("秘密12"), hash));
    EXPECT_TRUE(TDataBase::PasswordMatches(QString(), QVariant()));
    EXPECT_FALSE(TDataBase::PasswordMatches(QStringLiteral("x"), QVariant()));
    EXPECT_FALSE(TDataBase::PasswordMatches(QStringLiteral("clear"), QStringLiteral("clear")));
}

}  // namespace
