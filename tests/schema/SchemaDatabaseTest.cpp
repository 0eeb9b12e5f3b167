// A new database of either engine: every table and view of the schema, keys, seeds and demo rows.
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/os/PasswordHash.h"
#include "schema/CharTable.h"
#include "schema/SchemaCatalog.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Runs each test once per engine. A test calls openFresh first, since rows and one work on the
// connection it opens and the expectations come from the catalog it loads.
class SchemaDatabase : public ::testing::TestWithParam<db::Engine> {
protected:
    // Opens a fresh schema database of the test's engine; false (skipped) without PostgreSQL.
    bool openFresh(bool demo = false) {
        std::optional<db::ConnectionParams> p;
        if (GetParam() == db::Engine::Sqlite) {
            p = fixtures::schemaSqliteDb(demo);
        } else {
            if (!fixtures::pgServer()) {
                // Where PostgreSQL is required, the missing server is recorded as a failure before
                // the caller skips; GoogleTest then reports the test as failed, not as skipped.
                if (fixtures::pgRequired()) ADD_FAILURE() << "PostgreSQL test server missing";
                return false;
            }
            p = fixtures::schemaPgDb(demo);
        }
        if (!p) {
            // The engine is there but its database could not be made, which is a failure and no
            // reason to skip quietly.
            ADD_FAILURE() << "no schema database";
            return false;
        }
        EXPECT_TRUE(c.open(*p)) << c.lastError().toStdString();
        EXPECT_TRUE(catalog.load()) << catalog.error().toStdString();
        return c.isOpen();
    }

    // Copies the whole result into lists, so the query is gone before the caller starts the next
    // one and calls can be nested in loops over earlier results. The values fill the question
    // marks in their order.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) {
        db::Query q(&c);
        q.setSql(sql);
        q.setValues(values);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " in " << sql.toStdString();
        QList<QVariantList> out;
        for (q.first(); !q.eof(); q.next()) {
            QVariantList r;
            for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i).value();
            out << r;
        }
        return out;
    }

    // First column of the first row. Without a row the result is an invalid QVariant, whose
    // toInt() is 0, so a check against a count above 0 fails as it should.
    QVariant one(const QString& sql, const QVariantList& values = {}) {
        const auto r = rows(sql, values);
        return r.isEmpty() ? QVariant() : r[0].value(0);
    }

    db::Connection c;
    schema::SchemaCatalog catalog;
};

// PostgreSQL folds unquoted names to lower case while SQLite keeps them as written, so names are
// compared in lower case. As sets, their order does not matter.
QSet<QString> lower(const QStringList& names) {
    QSet<QString> s;
    for (const QString& n : names) s.insert(n.toLower());
    return s;
}

TEST_P(SchemaDatabase, HoldsEveryTableAndViewWithKeysAndColumns) {
    if (!openFresh()) GTEST_SKIP();
    QStringList expected;
    for (const schema::Table& t : catalog.tables()) expected << t.name;
    QStringList views;
    // The catalog is asked for the views of the engine under test, as the list may depend on it.
    for (const schema::View& v : catalog.views(GetParam())) views << v.name;
    // Equal sets work both ways: a table missing from the database fails, and so does one the
    // schema does not know.
    EXPECT_EQ(lower(c.tables()), lower(expected));
    EXPECT_EQ(lower(c.views()), lower(views));
    for (const schema::Table& t : catalog.tables()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(c.primaryKey(t.name).toLower(), t.primaryKey.toLower());
        QStringList cols;
        for (const schema::Column& col : t.columns) cols << col.name.toLower();
        QStringList actual = c.columns(t.name);
        for (QString& a : actual) a = a.toLower();
        // Lists are compared here, not sets, so the columns must also stand in the order of the
        // schema.
        EXPECT_EQ(actual, cols);
    }
    // The views must run, not just exist.
    for (const QString& v : views) rows(QStringLiteral("select * from %1 where 1 = 2").arg(v));
}

TEST_P(SchemaDatabase, CharacterTableCoversGbkWithPinyinAndWubi) {
    if (!openFresh()) GTEST_SKIP();
    const int gbk = int(schema::CharTable::gbkIdeographs().size());
    // Guards the next check, which an empty character set and an empty table would pass as 0
    // equals 0.
    EXPECT_GT(gbk, 20000);
    EXPECT_EQ(one(QStringLiteral("select count(*) from MP_SRFDZB")).toInt(), gbk);
    struct Case { const char* ch; const char* pyjm; const char* wbjm; };
    // 行 and 乐 have two readings: the more frequent one decides (xing, le). 咳 alone is read
    // hai more often, but the words it is in (咳嗽, 止咳) make ke its common reading; 咖 and
    // 茄 likewise (咖啡, 茄子); 长 is read chang in more words (长期) than zhang.
    const Case cases[] = {{"中", "z", "khk"}, {"国", "g", "lgyi"}, {"行", "x", "tfhh"}, {"乐", "l", "qii"}, {"病", "b", "ugmw"},
                          {"咳", "k", "kynw"}, {"咖", "k", "klkg"}, {"茄", "q", "alkf"}, {"长", "c", "tayi"},
                          // not in the simplified pinyin table: the fuller one gives the reading
                          {"冖", "m", "pyn"}};
    for (const Case& k : cases) {
        const auto r = rows(QStringLiteral("select Pyjm, WBJM from MP_SRFDZB where HZNM = ?"), {QString::fromUtf8(k.ch)});
        // A character must have exactly one row, so a lookup by HZNM never has to choose between
        // readings.
        ASSERT_EQ(r.size(), 1) << k.ch;
        EXPECT_EQ(r[0][0].toString(), QString::fromLatin1(k.pyjm)) << k.ch;
        EXPECT_EQ(r[0][1].toString(), QString::fromLatin1(k.wbjm)) << k.ch;
    }
}

TEST_P(SchemaDatabase, SeedsHoldWhatTheProgramsLookUp) {
    if (!openFresh()) GTEST_SKIP();
    EXPECT_EQ(one(QStringLiteral("select count(*) from Emr_GConfig where ID = 1")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from EMR_QX where qxmc = ? and workstation = ?"),
                  {QStringLiteral("全院病历检索权限"), QStringLiteral("医生工作站")}).toInt(), 1);
    // Ten groups are expected, the last of which is checked for completeness below.
    EXPECT_EQ(one(QStringLiteral("select count(*) from EMR_QXZ")).toInt(), 10);
    // Group 10 holds every right of the catalogue.
    EXPECT_EQ(one(QStringLiteral("select count(*) from EMR_QXZQX where qxzid = '10'")),
              one(QStringLiteral("select count(*) from EMR_QX")));
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(one(QStringLiteral("select count(*) from Emr_DataGroup where EMR_DataGroupID = ?"),
                      {QStringLiteral("S.%1").arg(i, 2, 10, QLatin1Char('0'))}).toInt(), 1) << i;
    // Every item code is its category's seven-character code plus two characters.
    for (const QVariantList& r : rows(QStringLiteral("select bh from Emr_ywhdMx"))) {
        // The first seven characters must be found once as ywhdflbh in Emr_Ywhd; an item whose
        // category is missing gives 0 there.
        const QString bh = r[0].toString();
        EXPECT_EQ(bh.size(), 9) << bh.toStdString();
        EXPECT_EQ(one(QStringLiteral("select count(*) from Emr_Ywhd where ywhdflbh = ?"), {bh.left(7)}).toInt(), 1) << bh.toStdString();
    }
    // This one item is checked by its fixed id, so the seeds must keep that number when items are
    // added or reordered.
    EXPECT_EQ(one(QStringLiteral("select count(*) from Emr_ywhdMx where id = 62")).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from EMR_ModuleSet where wordstation = ?"), {QStringLiteral("医生工作站")}).toInt(), 1);
    EXPECT_EQ(one(QStringLiteral("select count(*) from ver where product = 0")).toInt(), 1);
}

TEST_P(SchemaDatabase, CountersContinueAfterSeededRows) {
    if (!openFresh()) GTEST_SKIP();
    // The seeds give ver and Emr_Powergroup their keys; a posted row must not collide with them.
    for (const char* table : {"ver", "Emr_Powergroup", "EMR_BGBLB"}) {
        // The query is opened on the whole table so that the append goes through the same path as
        // a program's edit.
        db::Query q(&c);
        q.setSql(QStringLiteral("select * from %1").arg(QLatin1String(table)));
        ASSERT_TRUE(q.open()) << q.lastError().toStdString();
        // Counted before the append, so it is the number of seeded rows alone.
        const int before = q.recordCount();
        ASSERT_TRUE(q.append());
        // No field is set between append and post, so the key has to come from the table's
        // counter.
        ASSERT_TRUE(q.post()) << table << ": " << q.lastError().toStdString();
        // With keys seeded from 1 to n, a counter left at its start would hand out 1, which is not
        // above n. For an empty table the count is 0 and a first key of 1 passes.
        EXPECT_GT(q.lastInsertKey().toInt(), before) << table;
    }
}

TEST_P(SchemaDatabase, DemoHasStaysBedsAndWorkingLogins) {
    if (!openFresh(true)) GTEST_SKIP();
    EXPECT_FALSE(one(QStringLiteral("select hospital from EMR_HOSPITALSET")).toString().trimmed().isEmpty());
    EXPECT_EQ(one(QStringLiteral("select count(*) from EMR_KB")).toInt(), 2);
    // A lower bound, so more in-hospital stays can be added to the demo; the discharged stay below
    // is counted exactly.
    EXPECT_GE(one(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where PeopleEmrState = ?"), {QStringLiteral("在院")}).toInt(), 11);
    EXPECT_EQ(one(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where PeopleEmrState = ? and ChuYuanDate is not null"),
                  {QStringLiteral("出院")}).toInt(), 1);
    // Each in-hospital stay lies in a bed of its department's ward, one stay a bed.
    const auto beds = rows(QStringLiteral(
        "select I.ChuangHao, C.CWH from EMR_DOC_EMR_INFO I join EMR_KB K on K.BH = I.TagReciveUnitID "
        "left join EMR_CWSET C on C.CWH = I.ChuangHao and C.BQBH = K.BQBH where I.PeopleEmrState = ?"), {QStringLiteral("在院")});
    // Holds the bed numbers seen so far. They are compared without the ward, so a number may not
    // recur even in another ward.
    QSet<QString> used;
    for (const QVariantList& b : beds) {
        // The left join keeps a stay whose bed is not found in the ward and gives it a null CWH,
        // which this line catches.
        EXPECT_FALSE(b[1].isNull()) << b[0].toString().toStdString();
        EXPECT_FALSE(used.contains(b[0].toString())) << b[0].toString().toStdString();
        used.insert(b[0].toString());
    }
    // The card number is also the demo password. The flag is a column name, which cannot be bound
    // as a value, so it is put into the SQL text.
    struct Login { const char* card; const char* flag; };
    for (const Login& l : {Login{"1001", "DoctorWorkStation"}, Login{"2001", "caredesk"}, Login{"9001", "SysManager"}}) {
        const auto r = rows(QStringLiteral("select MM, %1, zt from EMR_YHB where GZKH = ?").arg(QLatin1String(l.flag)), {QString::fromLatin1(l.card)});
        ASSERT_EQ(r.size(), 1) << l.card;
        // MM holds a hash and not the password itself, so it is tested through verifyPassword. The
        // wrong password below rules out a hash that accepts everything.
        EXPECT_TRUE(os::verifyPassword(QString::fromLatin1(l.card), r[0][0].toString())) << l.card;
        EXPECT_FALSE(os::verifyPassword(QStringLiteral("wrong"), r[0][0].toString())) << l.card;
        // A login needs more than its password: the flag of its workstation and zt must both be
        // set.
        EXPECT_NE(r[0][1].toInt(), 0) << l.card;
        EXPECT_NE(r[0][2].toInt(), 0) << l.card;
    }
    // Attending doctors of the stays are users of the stay's department.
    EXPECT_EQ(one(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO I left join EMR_YHB U on U.GZKH = I.ZhuZhiYiShengUid "
                                 "and U.KBBH = I.TagReciveUnitID where U.GZKH is null")).toInt(), 0);
    // A stay whose department the view cannot resolve would show up here with a null 科室.
    EXPECT_EQ(one(QStringLiteral("select count(*) from view_EMR_DOC_EMR_INFO where 科室 is null")).toInt(), 0);
}

TEST_P(SchemaDatabase, DemoHasTenChartDaysOfOneStay) {
    if (!openFresh(true)) GTEST_SKIP();
    const auto days = rows(QStringLiteral("select idNo, date, ruyuancount from Emr_TwdDate where Zyh = ? order by date"),
                           {QStringLiteral("2024000101")});
    // The loop below indexes ten rows, so a different number has to end the test here.
    ASSERT_EQ(days.size(), 10);
    // The same count without the stay's number shows that no other stay has chart days.
    EXPECT_EQ(one(QStringLiteral("select count(*) from Emr_TwdDate")).toInt(), 10);
    // The demo dates count back from today: ten days from twelve days ago to three days ago. The
    // expectation holds only if the database was built on the day the test runs.
    const QDate first = QDate::currentDate().addDays(-12);
    for (int i = 0; i < 10; ++i) {
        const QDate date = first.addDays(i);
        // The key is the date as eight digits followed by 00001. The text date in the next column
        // has the year first, so sorting it as text also sorts by time.
        EXPECT_EQ(days[i][0].toString(), date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("00001"));
        EXPECT_EQ(days[i][1].toString(), date.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(days[i][2].toInt(), 1);
        // Six entries hang on each day by its key, 60 in all for the ten days.
        EXPECT_EQ(one(QStringLiteral("select count(*) from Erm_TwdSub where twdno = ?"), {days[i][0]}).toInt(), 6);
    }
    // The admission event with its time of day alone.
    const auto events = rows(QStringLiteral("select event, eventtime from Erm_TwdSub where event is not null order by twdno"));
    // Two entries carry an event. twdno begins with the date, so the earlier day comes first and
    // the admission is the first row.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0][0].toString(), QStringLiteral("入院"));
    // A time stored without a date falls on day zero of the OLE Automation and Delphi date count,
    // so 9:30 reads back as that day at 9:30.
    EXPECT_EQ(db::DbValue::toDateTime(events[0][1]), QDateTime(QDate(1899, 12, 30), QTime(9, 30)));
}

// The function turns the engine into the last part of the test name, which GoogleTest allows to
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaDatabase, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres),
                         [](const auto& info) { return info.param == db::Engine::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
