/*
 * Tests the password grades and the login policy, whose state lies in Emr_GConfig for the switch
 * and limit and in EMR_YHB for each card's failure count and last time. TEmrYHRZ reads the limit
 * when it is made, so a test sets the row before it makes the object. LoginFailed raises the
 * count, LoginSucceeded clears it, and IsLocked compares it with the limit for the current day.
 * Questions also report through an ok flag whether the database could be read.
 */
#include "shell/TEmrRz.h"
#include "shell/TEmrYHRZ.h"
#include "tests/doctor/DoctorTest.h"

#include <QDateTime>

namespace {

// Six letters and digits grade 0 as too short; from seven on, one class of characters gives 3, two
// give 2, and three or four give 1. Length is not counted in characters: four Chinese ones, eight
// bytes in GBK, are long enough.
TEST(PasswordStrength, GradesByLengthAndClasses) {
    struct Case {
        QString password;
        int grade;
    } cases[] = {
        {QStringLiteral("abc123"), 0},        {QStringLiteral("abcdefg"), 3},   {QStringLiteral("abcd1234"), 2},
        {QStringLiteral("Abcd1234"), 1},      {QStringLiteral("Abcd1234!"), 1}, {QStringLiteral("病历系统"), 3},
        {QStringLiteral("病历abc"), 2},        {QStringLiteral(""), 0},          {QStringLiteral("       "), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.password));
        EXPECT_EQ(TEmrYHRZ::PasswordStrength(c.password), c.grade);
    }
    // The argument is a bit mask of the classes present, so 0 lacks all four and 15, with all four
    // bits set, lacks none.
    EXPECT_EQ(TEmrYHRZ::MissingClassCount(0), 4);
    EXPECT_EQ(TEmrYHRZ::MissingClassCount(15), 0);
}

class PolicyTest : public doctortest::DoctorTest {};

TEST_P(PolicyTest, SwitchAndLimitFromTheSettingsRow) {
    // A limit of 0 or null falls back to 5, as does a missing row. The limit is read even when the
    // switch is off.
    struct Case {
        const char* name;
        QStringList setup;
        bool on;
        int limit;
    } cases[] = {
        {"limit 0", {QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = 0")}, true, 5},
        {"limit null", {QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = null")}, true, 5},
        {"limit 3", {QStringLiteral("update Emr_GConfig set YHRZKG = 0, DLCWCSYZ = 3")}, false, 3},
        {"no row", {QStringLiteral("delete from Emr_GConfig")}, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.setup);
        // Made after the setup has run, because the constructor reads the row.
        TEmrYHRZ policy;
        EXPECT_EQ(policy.policyOn, c.on);
        EXPECT_EQ(policy.failLimit, c.limit);
        bool ok = false;
        EXPECT_EQ(policy.IsPolicyOn(&ok), c.on);
        // Without a row the answer is a valid "off"; ok stays true because the table could be
        // read.
        EXPECT_TRUE(ok);
    }
    // The switch is read again at each question, the limit only once.
    run({QStringLiteral("insert into Emr_GConfig (ID, YHRZKG, DLCWCSYZ) values (1, 0, 3)")});
    // Made while the row says 0 and 3. After the update to 1 and 9 the question answers true, yet
    // the limit is still 3.
    TEmrYHRZ policy;
    run({QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = 9")});
    EXPECT_TRUE(policy.IsPolicyOn());
    EXPECT_EQ(policy.failLimit, 3);
}

TEST_P(PolicyTest, UnreadableRowsAreReportedNotPassed) {
    TEmrYHRZ policy;
    // Both tables go only after the policy was made, so it is the later questions that fail.
    run({QStringLiteral("drop table EMR_RZ"), QStringLiteral("alter table EMR_YHB rename to EMR_YHB_GONE")});
    // Set to true before each call, so finding it false proves that the call wrote it. The false
    // answer alone would be misleading: for IsLocked it also means "not locked".
    bool ok = true;
    EXPECT_FALSE(policy.IsLocked(QStringLiteral("1001"), &ok));
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(policy.IsAccountValid(QStringLiteral("1001"), &ok));
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(policy.IsPasswordChanged(QStringLiteral("1001"), &ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(policy.LoginSucceeded(QStringLiteral("1001")));
    EXPECT_FALSE(policy.LoginFailed(QStringLiteral("1001")));
    // A log row that cannot be written is reported to the caller.
    TEmrRz log;
    EXPECT_FALSE(log.WriteLog(QStringLiteral("登录"), QStringLiteral("登录主窗体"), QStringLiteral("张明"),
                              QStringLiteral("1001")));
}

TEST_P(PolicyTest, CounterAndDatesOnTheServerClock) {
    // Has to come before the policy is made, as the limit is read once. With 2, the first failure
    // leaves the card open and the second locks it.
    run({QStringLiteral("update Emr_GConfig set DLCWCSYZ = 2")});
    TEmrYHRZ policy;
    const QString card = QStringLiteral("1001");
    EXPECT_FALSE(policy.IsLocked(card));
    EXPECT_TRUE(policy.LoginFailed(card));
    EXPECT_FALSE(policy.IsLocked(card));
    EXPECT_TRUE(policy.LoginFailed(card));
    EXPECT_TRUE(policy.IsLocked(card));
    // The time of the last failure is the present one; two minutes allow for a slow run and a
    // small clock difference.
    EXPECT_LE(qAbs(dateTime(QStringLiteral("select SCDLRQ from EMR_YHB where GZKH = '1001'"))
                       .secsTo(QDateTime::currentDateTime())),
              120);
    EXPECT_TRUE(policy.LoginSucceeded(card));
    EXPECT_FALSE(policy.IsLocked(card));
    // A successful login sets the count back to 0, so earlier failures do not add to later ones.
    EXPECT_EQ(count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '1001'")), 0);
    // A null counter counts as 0.
    run({QStringLiteral("update EMR_YHB set DLCWJS = null where GZKH = '1001'")});
    EXPECT_TRUE(policy.LoginFailed(card));
    EXPECT_EQ(count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '1001'")), 1);
    // Failures of an earlier day count no more: the first today is the first.
    for (const int daysAgo : {1, 30}) {
        SCOPED_TRACE(daysAgo);
        // Sets one failure some days back in the date arithmetic of either engine; in SQLite 30
        // becomes the modifier "-30 days".
        run({pg() ? QStringLiteral("update EMR_YHB set DLCWJS = 1, SCDLRQ = localtimestamp - ? * interval '1 day'"
                                     " where GZKH = '1001'")
                    : QStringLiteral("update EMR_YHB set DLCWJS = 1, SCDLRQ = datetime('now', 'localtime', '-' || ? || ' days')"
                                     " where GZKH = '1001'")},
            {daysAgo});
        EXPECT_FALSE(policy.IsLocked(card));
        // With the limit at 2, an old failure that still counted would make this the second and
        // lock the card. The count is expected to be 1 again, and only the next failure locks.
        EXPECT_TRUE(policy.LoginFailed(card));
        EXPECT_EQ(count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '1001'")), 1);
        EXPECT_FALSE(policy.IsLocked(card));
        EXPECT_TRUE(policy.LoginFailed(card));
        EXPECT_TRUE(policy.IsLocked(card));
    }
    // Unknown cards are not valid; the changed flag goes both ways.
    EXPECT_FALSE(policy.IsAccountValid(QStringLiteral("7777")));
    // The demo card starts with the flag set, so clearing it is a visible change.
    EXPECT_TRUE(policy.IsPasswordChanged(card));
    EXPECT_TRUE(policy.SetPasswordChanged(false, card));
    EXPECT_FALSE(policy.IsPasswordChanged(card));
}

EMR_DOCTOR_ENGINES(PolicyTest);

}  // namespace
