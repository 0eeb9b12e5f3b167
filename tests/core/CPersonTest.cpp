/*
 * Checks how CPerson::Load fills a user from seeded tables and what it leaves behind when the user
 * is not found. SetUp puts in one department, one power group and two users; the database tests
 * hand dbo to a CPerson, load by user number and compare the fields. The last test needs no
 * database and gives department lists straight to SetViewDepartments.
 */
#include "core/CPerson.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/CoreTestDb.h"
#include "tests/core/EngineTest.h"

namespace {

class CPersonTest : public coretest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so this one has to
        // stop by itself before it uses dbo.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(coretest::run(
            dbo->MainConnection,
            {QStringLiteral("insert into EMR_KB (BH, KSMC) values ('01', '内科')"),
             QStringLiteral("insert into Emr_Powergroup (groupid, groupname, power_show, power_edt, power_del)"
                            " values (5, '医生', 1, 0, 1)"),
             QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, MM, zt, viewkb, powergroupid, webusername)"
                            " values ('0001', '张三', ' 01 ', null, 1, '01,03,07', 5, 'zhangs')"),
             QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, viewkb) values ('0002', '李四', '99', '02')")}));
    }
};

TEST_P(CPersonTest, LoadFillsAndAnUnknownUserClears) {
    CPerson p;
    p.SetDataBase(dbo.get());
    ASSERT_TRUE(p.Load(QStringLiteral("0001")));
    EXPECT_EQ(p.GZKH, QStringLiteral("0001"));
    EXPECT_EQ(p.XM, QStringLiteral("张三"));
    EXPECT_EQ(p.KBBH, QStringLiteral("01"));
    EXPECT_EQ(p.webusername, QStringLiteral("zhangs"));
    EXPECT_EQ(p.viewkb, QStringList({QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("07")}));
    EXPECT_TRUE(p.power_show);
    EXPECT_FALSE(p.power_edt);
    EXPECT_TRUE(p.power_del);

    // Load still succeeds, and the rights held by 0001 must not stay in the reused object.
    ASSERT_TRUE(p.Load(QStringLiteral("0002")));   // department and power group unknown
    EXPECT_EQ(p.ksmc, QString());
    EXPECT_EQ(p.viewkb, QStringList({QStringLiteral("02")}));
    EXPECT_FALSE(p.power_show || p.power_del);

    // Filled again first, so that the failed load has something to clear.
    ASSERT_TRUE(p.Load(QStringLiteral("0001")));
    // The whole text has to count as one user number, which nobody has; taken as SQL, its
    // condition would hold for each row.
    EXPECT_FALSE(p.Load(QStringLiteral("0001' or '1'='1")));
    EXPECT_TRUE(p.GZKH.isEmpty() && p.XM.isEmpty() && p.KBBH.isEmpty() && p.ksmc.isEmpty() &&
                p.webusername.isEmpty() && p.viewkb.isEmpty());
    EXPECT_FALSE(p.power_show || p.power_edt || p.power_del);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(CPersonTest, DepartmentNameFromTheJoin) {
    CPerson p;
    p.SetDataBase(dbo.get());
    // The stored department number carries blanks; the join is on the stored value.
    ASSERT_TRUE(coretest::run(dbo->MainConnection, {QStringLiteral("update EMR_YHB set KBBH = '01' where GZKH = '0001'")}));
    ASSERT_TRUE(p.Load(QStringLiteral("0001")));
    EXPECT_EQ(p.ksmc, QStringLiteral("内科"));
}

TEST_P(CPersonTest, EarlierFormReadsTheUserView) {
    ASSERT_TRUE(coretest::run(dbo->MainConnection, {QStringLiteral("update EMR_YHB set KBBH = '01' where GZKH = '0001'")}));
    CPerson p(CPerson::Source::UserView);
    p.SetDataBase(dbo.get());
    ASSERT_TRUE(p.Load(QStringLiteral("0001")));
    EXPECT_EQ(p.XM, QStringLiteral("张三"));
    EXPECT_EQ(p.ksmc, QStringLiteral("内科"));
    // The row holds both values, yet this source leaves them empty.
    EXPECT_TRUE(p.webusername.isEmpty());
    EXPECT_TRUE(p.viewkb.isEmpty());
    EXPECT_TRUE(p.power_del);
}

EMR_BOTH_ENGINES(CPersonTest);

// One trailing comma adds no entry, but an empty entry between commas stays: "01,,03," gives 01,
// an empty string and 03.
TEST(CPersonViewDepartments, Lists) {
    const std::vector<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("01,02,"), {QStringLiteral("01"), QStringLiteral("02")}},
        {QString(), {}},
        {QStringLiteral("01,03"), {QStringLiteral("01"), QStringLiteral("03")}},
        {QStringLiteral("07"), {QStringLiteral("07")}},
        {QStringLiteral("01,,03,"), {QStringLiteral("01"), QString(), QStringLiteral("03")}},
    };
    // One object serves all the cases, so the empty text after "01,02," also shows that the old
    // list is replaced.
    CPerson p;
    for (const auto& [text, list] : cases) {
        p.SetViewDepartments(text);
        EXPECT_EQ(p.viewkb, list) << qPrintable(text);
    }
}

}  // namespace
