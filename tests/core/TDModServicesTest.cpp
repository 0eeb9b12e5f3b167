/*
 * Checks the services TDMod offers to the rest of the program: ages, identifiers, text conversion,
 * serial numbers, the hospital name, code lists and Wubi codes. The first three are called without
 * a module or database. The others run on both engines through a fixture that hands the database
 * opened by EngineTest over to a TDMod, so tests reach it through dm->db.
 */
#include "core/TDMod.h"
#include "tests/core/CoreTestDb.h"
#include "tests/core/EngineTest.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>

namespace {

// Rows give today before birth, while CalcAge takes the birth first; the call in the loop swaps
// them.
struct AgeCase {
    QDate today, birth;
    bool yearsOnly;
    int years, months, days;
};

TEST(TDModCalcAge, Cases) {
    // When the day of the month has not been reached, the days of the month before today's are
    // borrowed. In the first row 15 - 20 + 29 gives 24 days, and the borrow leaves 3 - 1 - 1 = 1
    // month. In the third, 30 - 31 + 28 gives 27. With yearsOnly just the year numbers count, so a
    // child born the day before is 1, and a birth in a later year gives a negative age, not zero.
    const std::vector<AgeCase> cases = {
        {QDate(2012, 3, 15), QDate(2000, 1, 20), false, 12, 1, 24},   // February 2012 has 29 days
        {QDate(2012, 1, 10), QDate(2011, 12, 20), false, 0, 0, 21},   // borrow from December of the year before
        {QDate(2011, 3, 30), QDate(2000, 1, 31), false, 11, 1, 27},
        {QDate(2012, 1, 1), QDate(2011, 12, 31), true, 1, 0, 0},
        {QDate(2012, 6, 20), QDate(2012, 6, 20), false, 0, 0, 0},
        {QDate(2012, 6, 1), QDate(2013, 6, 1), false, -1, 0, 0},      // a birth after today
    };
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.today.toString(Qt::ISODate) + QLatin1Char(' ') + c.birth.toString(Qt::ISODate)));
        // Starting values that no row expects, so a result that CalcAge leaves unwritten shows up,
        // also the zero months and days of yearsOnly.
        int y = 99, m = 99, d = 99;
        TDMod::CalcAge(c.birth, c.today, y, m, d, c.yearsOnly);
        EXPECT_EQ(y, c.years);
        EXPECT_EQ(m, c.months);
        EXPECT_EQ(d, c.days);
    }
}

TEST(TDModGuid, ThirtyTwoUpperHexNeverTwice) {
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString g = TDMod::NewGuid();
        ASSERT_TRUE(form.match(g).hasMatch()) << qPrintable(g);
        seen.insert(g);
    }
    // The set drops duplicates, so one repeated identifier would make it smaller than the number
    // of rounds.
    EXPECT_EQ(seen.size(), 2000);
}

TEST(TDModText, AnsiToWideReturnsItsOwnValue) {
    QStringEncoder gbk("GBK");
    const QByteArray a = gbk.encode(QStringLiteral("患者标签"));
    const QByteArray b = gbk.encode(QStringLiteral("图片.jpg"));
    const QString first = TDMod::AnsiToWide(a);
    const QString second = TDMod::AnsiToWide(b);
    // Compared only after the second call: a result that pointed into a shared buffer would by now
    // hold the other text.
    EXPECT_EQ(first, QStringLiteral("患者标签"));
    EXPECT_EQ(second, QStringLiteral("图片.jpg"));
    // A long input must come back uncut.
    EXPECT_EQ(TDMod::AnsiToWide(QByteArray(300, 'x')).size(), 300);
}

// Moves the database of EngineTest into the module under test. After SetUp the inherited dbo no
// longer holds it, so tests and helpers have to go through dm.
class TDModDbTest : public coretest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base returns from the base's SetUp alone. Without this
        // check the code below would use a database that was never made ready.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(coretest::run(dbo->MainConnection,
                                  {QStringLiteral("create table S (no varchar(50) not null primary key)"),
                                   QStringLiteral("create table codes (k varchar(10) not null primary key,"
                                                  " txt varchar(50), kind varchar(10))")}));
        dm = std::make_unique<TDMod>();
        dm->db = std::move(dbo);
    }
    void TearDown() override {
        // The module goes first, and the database it owns with it, before the base clears up.
        dm.reset();
        EngineTest::TearDown();
    }
    void insert(const QString& no) {
        ASSERT_TRUE(coretest::run(dm->db->MainConnection, {QStringLiteral("insert into S values ('%1')").arg(no)}));
    }
    std::unique_ptr<TDMod> dm;
};

// The next number is the highest numeric value plus one, padded to the width. "abc" is no number
// and leaves the result at 000001; after 000123 and then 000009 it is 000124, so neither the row
// count nor the last insert decides.
TEST_P(TDModDbTest, NextSerialNoWithoutDate) {
    EXPECT_EQ(dm->NextSerialNo(QStringLiteral("S"), QStringLiteral("no"), 6, false), QStringLiteral("000001"));
    insert(QStringLiteral("abc"));
    EXPECT_EQ(dm->NextSerialNo(QStringLiteral("S"), QStringLiteral("no"), 6, false), QStringLiteral("000001"));
    insert(QStringLiteral("000123"));
    insert(QStringLiteral("000009"));
    EXPECT_EQ(dm->NextSerialNo(QStringLiteral("S"), QStringLiteral("no"), 6, false), QStringLiteral("000124"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// With the date switched on, the counter belongs to the day: yesterday's 57 is ignored and today
// starts at 01. The width is a minimum, so 99 is followed by 100 instead of being cut to two
// digits.
TEST_P(TDModDbTest, NextSerialNoOfTheDayGoesPast99) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    insert(yesterday + QStringLiteral("57"));
    EXPECT_EQ(dm->NextSerialNo(QStringLiteral("S"), QStringLiteral("no"), 2, true), today + QStringLiteral("01"));
    insert(today + QStringLiteral("98"));
    insert(today + QStringLiteral("99"));
    EXPECT_EQ(dm->NextSerialNo(QStringLiteral("S"), QStringLiteral("no"), 2, true), today + QStringLiteral("100"));
    insert(today + QStringLiteral("100"));
    // In text order "…99" sorts above "…100"; the counter must not come round again.
    EXPECT_EQ(dm->NextSerialNo(QStringLiteral("S"), QStringLiteral("no"), 2, true), today + QStringLiteral("101"));
}

// The date prefix has to be recognised in a numeric column too: today's 07 leads to 08, and no box
// may report a type error.
TEST_P(TDModDbTest, NextSerialNoOnAnIntegerKey) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(coretest::run(dm->db->MainConnection,
                              {QStringLiteral("create table N (no bigint not null primary key)"),
                               QStringLiteral("insert into N values (%1)").arg(today + QStringLiteral("07"))}));
    EXPECT_EQ(dm->NextSerialNo(QStringLiteral("N"), QStringLiteral("no"), 2, true), today + QStringLiteral("08"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// Without a stored name the answer is empty. Saving trims the blanks around the name, and saving
// again replaces the row, which is why the count stays at 1.
TEST_P(TDModDbTest, HospitalName) {
    EXPECT_EQ(dm->GetHospitalName(), QString());
    ASSERT_TRUE(dm->SetHospitalName(QStringLiteral("  第一人民医院 ")));
    EXPECT_EQ(dm->GetHospitalName(), QStringLiteral("第一人民医院"));
    ASSERT_TRUE(dm->SetHospitalName(QStringLiteral("中心医院")));
    db::Query q;
    EXPECT_EQ(dm->db->Query(q, QStringLiteral("select * from EMR_HOSPITALSET"), true), 1);
    EXPECT_EQ(dm->GetHospitalName(), QStringLiteral("中心医院"));
}

TEST_P(TDModDbTest, FillItemsAndWubiCodes) {
    // The rows go in with key 2 before key 1, to show that the list is sorted by key. Deleting 王
    // guarantees a character without a code for the last check.
    ASSERT_TRUE(coretest::run(dm->db->MainConnection,
                              {QStringLiteral("insert into codes values ('2', '已婚', 'HY'), ('1', '未婚', 'HY'),"
                                              " ('9', '汉族', 'MZ')"),
                               QStringLiteral("delete from MP_SRFDZB where HZNM = '王'")}));
    // The old entry must be gone afterwards: FillItems replaces the list and does not append to
    // it.
    QList<TDMod::CodeItem> items{{QStringLiteral("old"), QStringLiteral("old")}};
    // The condition starts with "and" because it continues a where clause; it keeps the MZ row
    // out.
    dm->FillItems(items, QStringLiteral("codes"), QStringLiteral("k"), QStringLiteral("txt"),
                  QStringLiteral(" and kind = 'HY'"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].key, QStringLiteral("1"));
    EXPECT_EQ(items[0].text, QStringLiteral("未婚"));
    EXPECT_EQ(items[1].text, QStringLiteral("已婚"));

    // A character without a row contributes nothing.
    EXPECT_EQ(dm->GetWubiCode(QStringLiteral("A1张王")), QStringLiteral("A1xtay"));
}

EMR_BOTH_ENGINES(TDModDbTest);

}  // namespace
