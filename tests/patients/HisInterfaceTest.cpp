// The HIS synchroniser on the data module's HIS connection (opened through the outside
// driver, SQLite files or PostgreSQL databases as the engine of the test): new stays by
// their (number, count) pairs, the refresh of changed stays in hospital, and what a
// failure leaves.

#include "core/ConfigManage.h"
#include "core/OutsideConnection.h"
#include "patients/THisInterface.h"
#include "tests/patients/ActionsTest.h"
#include "tests/patients/OutsideFixture.h"

#include <QProgressBar>

namespace pattest {
namespace {

// Runs import and refresh of a THisInterface against a small his_brxx table and checks what ends
// up in EMR_DOC_EMR_INFO, in the message boxes and in the transaction state of the main
// connection. SetUp builds the outside database with its mapping, opens ADoCon_Interface on it and
// seeds both sides; the tests then change rows or the mapping and call the synchroniser for
// department 01. Stay totals are compared with a count taken beforehand, as the base fixture
// brings stays of its own.
class HisInterfaceTest : public ActionsTest {
protected:
    // The base SetUp may skip or fail, and that ends only the base function, so the check has to
    // come before mod is used.
    void SetUp() override {
        ActionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(makeHis(mod->db->MainConnection, pg(), &his));
        QString error;
        ASSERT_TRUE(OutsideConnection::Open(mod->ADoCon_Interface, his.server(), his.database(), his.params.user,
                                            his.params.password, &error))
            << qPrintable(error);
        // Our side already holds "12"/3, which an import must pass over. Joined without a
        // separator, this pair and the HIS stay "1"/23 both read 123, so a key built that way
        // would lose the new stay.
        run({QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, TagReciveUnitID, "
                            "PeopleEmrState, GuiDang) values ('12', 3, '十二', '01', '在院', 0)")});
        const QVariant none;
        // Only "1"/23 and H10/1 are due for import: "12"/3 and Z002/1 are held already, H11 is in
        // department 02, and H12 has no count, so no complete pair.
        for (const QVariantList& row : std::vector<QVariantList>{
                 {"1", 23, "一", "1", "01", "D01", "5", "0", none, at("2024-03-01 08:00")},
                 {"12", 3, "十二", "1", "01", "D01", "5", "0", none, none},
                 {"H10", 1, "新病人", "2", "01", "D02", "7", "0", none, at("2024-03-02 08:00")},
                 {"H11", 1, "别科", "1", "02", "D03", "8", "0", none, none},
                 {"Z002", 1, "李娜", "2", "01", "D01", "2", "0", none, none},
                 {"H12", none, "无次数", "1", "01", "D01", "9", "0", none, none}})
            addHisStay(his, row);
    }
    // Counts the stays of every department, so a row wrongly taken from 02 would show as well.
    int stays() { return count("select count(*) from EMR_DOC_EMR_INFO"); }

    // makeHis overwrites this with the parameters of a new database. ADoCon_Interface does not
    // follow by itself and must be opened again afterwards.
    OutsideDb his;
    QProgressBar bar;
};

TEST_P(HisInterfaceTest, NewStaysAreTheirPairsAndASecondRunAddsNothing) {
    const int before = stays();
    THisInterface h;
    // The table list is expected to be filled as soon as h exists, before any call, so the HIS
    // connection must be open when h is built.
    EXPECT_TRUE(h.TableNames.contains(QStringLiteral("his_brxx"), Qt::CaseInsensitive));
    ASSERT_TRUE(h.ImportNewPatients(QStringLiteral("01"), &bar));
    EXPECT_EQ(stays(), before + 2);
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = '1' and RuYuanCount = 23"), 1);
    // Two ways of having no value: cyrq is null in the HIS row, while MinZu has no HIS column in
    // the mapping. Both must end as null here.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H10' and RuYuanCount = 1 "
                    "and ZhuZhiYiShengUid = 'D02' and ChuYuanDate is null and MinZu is null"),
              1);
    EXPECT_EQ(dateTime("select RuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H10'"), at("2024-03-02 08:00"));
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo in ('H11', 'H12')"), 0);
    // Five of the six HIS rows are in department 01. The bar counts H12 and the two stays already
    // held too, though none of them is inserted.
    EXPECT_EQ(bar.maximum(), 5);
    ASSERT_TRUE(h.ImportNewPatients(QStringLiteral("01"), &bar));
    EXPECT_EQ(stays(), before + 2);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_FALSE(mod->db->MainConnection.inTransaction());
}

TEST_P(HisInterfaceTest, TheRefreshUpdatesChangedStaysInHospitalOnly) {
    THisInterface h;
    ASSERT_TRUE(h.ImportNewPatients(QStringLiteral("01"), &bar));
    // Z002/1 matches on every compared column: its own sex stays.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set Sex = 'X' where ZhuYuanNo = 'Z002' and RuYuanCount = 1")});
    outsideExec(his, {QStringLiteral("update his_brxx set xm = '新名字', zt = '1', xb = '2', cyrq = ? where zyh = 'H10'")},
                {at("2024-03-09 10:00")});
    ASSERT_TRUE(h.RefreshPatients(QStringLiteral("01"), &bar));
    EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H10'"), QStringLiteral("新名字"));
    // The refresh turns HIS codes into our words: zt '1' becomes 出院, xb '2' becomes 女.
    EXPECT_EQ(value("select PeopleEmrState from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H10'"), QStringLiteral("出院"));
    EXPECT_EQ(value("select Sex from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H10'"), QStringLiteral("女"));
    EXPECT_EQ(dateTime("select ChuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H10'"), at("2024-03-09 10:00"));
    // The HIS still has sex '2' for Z002, so a refresh that wrote every row would put 女 here.
    EXPECT_EQ(value("select Sex from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002' and RuYuanCount = 1"), QStringLiteral("X"));
    // "1"/23 came in with the HIS state "0": the refresh makes it 在院 and the sex 男.
    EXPECT_EQ(value("select PeopleEmrState from EMR_DOC_EMR_INFO where ZhuYuanNo = '1'"), QStringLiteral("在院"));
    EXPECT_EQ(value("select Sex from EMR_DOC_EMR_INFO where ZhuYuanNo = '1'"), QStringLiteral("男"));
    // Discharged now: left out of later refreshes.
    outsideExec(his, {QStringLiteral("update his_brxx set xm = '再改' where zyh = 'H10'")});
    ASSERT_TRUE(h.RefreshPatients(QStringLiteral("01"), &bar));
    EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H10'"), QStringLiteral("新名字"));
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(HisInterfaceTest, ARefreshOfMoreStaysThanOneHisQueryTakesChangesEveryOne) {
    // More stays than one HIS query asks for at once; every 97th changed its bed in the HIS.
    constexpr int many = 700;
    QStringList ours, theirs;
    QVariantList ourValues, theirValues;
    for (int i = 0; i < many; ++i) {
        const QString zyh = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
        ours << QStringLiteral("(?, 1, ?, '01', 'D01', ?, '在院', 0)");
        ourValues << zyh << QStringLiteral("病人%1").arg(i) << QString::number(i);
        theirs << QStringLiteral("(?, 1, ?, '1', '01', 'D01', ?, '0')");
        // i % 97 is 0 for 0, 97 and so on up to 679, which gives eight changed beds, the same as
        // (700 + 96) / 97. M0000, for one, has bed 0 here and 新0 in the HIS.
        theirValues << zyh << QStringLiteral("病人%1").arg(i) << (i % 97 ? QString::number(i) : QStringLiteral("新%1").arg(i));
        // A second admission in the HIS is not this stay's.
        if (i % 200 == 0) {
            // Written for i = 0, 200, 400 and 600. A match on zyh alone could put 别次 on the first
            // admission. These four rows still count for the bar: 700 + 4 + 2 = 706.
            theirs << QStringLiteral("(?, 2, '别次', '1', '01', 'D01', '9', '0')");
            theirValues << zyh;
        }
    }
    // Values are bound by position: three for each stay, so 2100 here, and 2104 for the HIS with
    // the four second admissions.
    run({QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, TagReciveUnitID, "
                        "ZhuZhiYiShengUid, ChuangHao, PeopleEmrState, GuiDang) values ") + ours.join(',')},
        ourValues);
    outsideExec(his, {QStringLiteral("insert into his_brxx (zyh, cs, xm, xb, ks, ys, ch, zt) values ") + theirs.join(',')},
                theirValues);
    THisInterface h;
    ASSERT_TRUE(h.RefreshPatients(QStringLiteral("01"), &bar));
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ChuangHao like '新%'"), (many + 96) / 97);
    // 679 is the last changed stay and 680 its unchanged neighbour, so a bed taken from the wrong
    // row would show.
    EXPECT_EQ(value("select ChuangHao from EMR_DOC_EMR_INFO where ZhuYuanNo = 'M0679'"), QStringLiteral("新679"));
    EXPECT_EQ(value("select ChuangHao from EMR_DOC_EMR_INFO where ZhuYuanNo = 'M0680'"), QStringLiteral("680"));
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where PeopleName = '别次'"), 0);
    // Each stay's HIS rows step the bar once: those of the stays above and of Z002/1 and "12"/3.
    EXPECT_EQ(bar.maximum(), many + (many + 199) / 200 + 2);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_FALSE(mod->db->MainConnection.inTransaction());
}

// For each broken mapping both calls must return false, leave the stays alone and show one message
// each; only the import's text is compared.
TEST_P(HisInterfaceTest, AnEmptyOrWrongMappingIsReportedAndRolledBack) {
    struct Case {
        const char* name;
        QString change;
        QString message;
    };
    // Each change breaks one part of a sound mapping. 'xb+1' would pass as an SQL expression but
    // names no column of his_brxx, so the names have to be checked against the real columns.
    const std::vector<Case> cases = {
        {"empty", QStringLiteral("update Emr_HisInterfaceSet set yourfiled = ''"), QStringLiteral("没有EMR_DOC_EMR_INFO的字段对照")},
        {"our column", QStringLiteral("update Emr_HisInterfaceSet set filedname = 'x; drop table EMR_RZ' where filedname = 'Sex'"),
         QStringLiteral("不是EMR_DOC_EMR_INFO的字段")},
        {"their table", QStringLiteral("update Emr_HisInterfaceSet set yourtable = 'nosuch' where yourfiled <> ''"),
         QStringLiteral("HIS数据库中没有表或视图")},
        {"their column", QStringLiteral("update Emr_HisInterfaceSet set yourfiled = 'xb+1' where filedname = 'Sex'"),
         QStringLiteral("中没有字段")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // makeHis adds its mapping rows without clearing the table; without this delete the broken
        // rows of the previous case would stay beside the new ones.
        run({QStringLiteral("delete from Emr_HisInterfaceSet")});
        ASSERT_TRUE(makeHis(mod->db->MainConnection, pg(), &his));
        QString error;
        // his now names a new database, while the connection is still on that of the case before.
        ASSERT_TRUE(OutsideConnection::Open(mod->ADoCon_Interface, his.server(), his.database(), his.params.user,
                                            his.params.password, &error));
        // A sound mapping would import this stay, so the unchanged count below means that the
        // import was really stopped.
        addHisStay(his, {"H30", 1, "三十", "1", "01", "D01", "1", "0", QVariant(), QVariant()});
        run({c.change});
        boxes->clear();
        const int before = stays();
        THisInterface h;
        EXPECT_FALSE(h.ImportNewPatients(QStringLiteral("01"), &bar));
        EXPECT_FALSE(h.RefreshPatients(QStringLiteral("01"), &bar));
        EXPECT_EQ(stays(), before);
        ASSERT_EQ(boxTexts().size(), 2);
        EXPECT_TRUE(boxTexts()[0].contains(c.message)) << qPrintable(boxTexts()[0]);
        EXPECT_FALSE(mod->db->MainConnection.inTransaction());
    }
}

TEST_P(HisInterfaceTest, OneFailingRowLosesNoneOfTheOthers) {
    // A bed number too long for ChuangHao: PostgreSQL refuses that row alone.
    if (!pg()) GTEST_SKIP() << "SQLite keeps any length";
    // his_brxx.ch takes 60 characters, so the HIS accepts these 40 digits and the error arises
    // only on writing to our table.
    addHisStay(his, {"H20", 1, "太长", "1", "01", "D01", QString(40, QLatin1Char('9')), "0", QVariant(), QVariant()});
    addHisStay(his, {"H21", 1, "正常", "1", "01", "D01", "1", "0", QVariant(), QVariant()});
    const int before = stays();
    THisInterface h;
    ASSERT_TRUE(h.ImportNewPatients(QStringLiteral("01"), &bar));
    // After an error PostgreSQL refuses further statements in the transaction until a rollback,
    // whole or to a savepoint. The import therefore can't just ignore the failed insert if the
    // other three are to be kept.
    EXPECT_EQ(stays(), before + 3);   // "1"/23, H10, H21
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H20'"), 0);
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H21'"), 1);
    EXPECT_EQ(boxTexts().size(), 1);
}

TEST_P(HisInterfaceTest, WithoutAHisConnectionNothingHappensButTheMessage) {
    mod->ADoCon_Interface.close();
    const int before = stays();
    THisInterface h;
    EXPECT_FALSE(h.ImportNewPatients(QStringLiteral("01"), &bar));
    EXPECT_FALSE(h.RefreshPatients(QStringLiteral("01"), &bar));
    EXPECT_EQ(stays(), before);
    // Two calls but one message in all: the refresh on the same h adds none, unlike the mapping
    // errors above.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("没有连接到HIS数据库！")});
}

EMR_BOTH_ENGINES(HisInterfaceTest);

}  // namespace
}  // namespace pattest
