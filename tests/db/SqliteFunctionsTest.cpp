/*
 * Runs SQL expressions through a fresh SQLite connection and compares the text that comes back, to
 * hold the added Jet-style functions to Jet's answers. Most checks go through one helper that
 * wraps an expression in a select and turns the value, a null or an error into a string. The clock
 * functions are checked against a window of local time, and a last case mixes the functions with a
 * real table and bound values.
 */
#include "tests/db/DbTestBase.h"

#include <QRegularExpression>

namespace {

class SqliteFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(con.open(fixtures::emptySqliteDb())) << con.lastError().toStdString(); }

    // The value of one expression, as text ("<null>" for null).
    QString eval(const QString& expr, const QVariantList& values = {}) {
        // The column is named V but read as v, so each call also relies on field names matching
        // without regard to case. An error comes back as text, so a failing expression shows its
        // message in the comparison instead of ending the loop.
        db::Query q(&con);
        q.setSql(QStringLiteral("select ") + expr + QStringLiteral(" as V"));
        q.setValues(values);
        if (!q.open()) return QStringLiteral("<error: %1>").arg(q.lastError());
        return q.field(QStringLiteral("v")).isNull() ? QStringLiteral("<null>") : q.field(QStringLiteral("v")).toString();
    }

    db::Connection con;
};

TEST_F(SqliteFunctionsTest, JetFunctionsGiveJetAnswers) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // Several rows pin rules that are easy to break. cint rounds halves to the even number, so 2.5
    // gives 2 and 3.5 gives 4. A numeric cdate counts days from 1899-12-30, with the fraction as
    // time of day, so 45356.5 is noon on 2024-03-05. datediff counts boundaries crossed, not time
    // elapsed: two minutes across midnight are one 'h'. 'ww' counts the step into Sunday, while
    // 'w' counts whole weeks, so one day gives 0.
    const Case cases[] = {
        {"iif(1 = 1, 'yes', 'no')", "yes"},
        {"iif(1 = 2, 'yes', 'no')", "no"},
        {"iif(null, 'yes', 'no')", "no"},
        {"IIF('0', 'yes', 'no')", "no"},
        {"iif(-1, 5, 6)", "5"},
        {"Switch(1 = 2, 'a', 2 = 2, 'b', 1 = 1, 'c')", "b"},
        {"switch(1 = 2, 'a')", "<null>"},
        {"cstr(12)", "12"},
        {"CStr(2.0)", "2"},
        {"CStr(1.5)", "1.5"},
        {"cstr('病历')", "病历"},
        {"cstr(null)", "<null>"},
        {"cdate('2024-3-5')", "2024-03-05 00:00:00"},
        {"cdate('2024-03-05 8:07:09')", "2024-03-05 08:07:09"},
        {"cdate('2024/03/05 08:07')", "2024-03-05 08:07:00"},
        {"cdate('2024-03-05T08:07:09')", "2024-03-05 08:07:09"},
        {"cdate(45356.5)", "2024-03-05 12:00:00"},
        {"cdate('not a date')", "<null>"},
        {"cdate('2024-03-05') >= cdate('2024-03-04 23:59:59')", "1"},
        {"SWITCH(0 = 0, '否', True, '是')", "否"},
        {"SWITCH(1 = 0, '否', True, '是')", "是"},
        {"datediff('d', '2024-01-01 23:00:00', '2024-01-02 01:00:00')", "1"},
        {"datediff('d', '2024-03-05', '2024-02-28')", "-6"},
        {"datediff('h', '2024-01-01 23:59:00', '2024-01-02 00:01:00')", "1"},
        {"datediff('n', '2024-01-01 10:00:59', '2024-01-01 10:01:00')", "1"},
        {"datediff('s', '2024-01-01 10:00:00', '2024-01-01 10:01:05')", "65"},
        {"datediff('m', '2023-12-31', '2024-01-01')", "1"},
        {"datediff('yyyy', '2023-12-31', '2024-01-01')", "1"},
        {"datediff('ww', '2024-03-02', '2024-03-03')", "1"},   // Saturday to Sunday
        {"datediff('w', '2024-03-02', '2024-03-03')", "0"},
        {"datediff('x', '2024-03-02', '2024-03-03')", "<null>"},
        {"Cint('12')", "12"},
        {"cint(2.5)", "2"},
        {"cint(3.5)", "4"},
        {"cint(-2.6)", "-3"},
        {"cint(' 7.4 ')", "7"},
        {"Mid('住院病历首页', 3, 2)", "病历"},
        {"mid('住院病历首页', 3)", "病历首页"},
        {"mid('abc', 5, 2)", ""},
        {"mid('abc', 2, 99)", "bc"},
        {"len('住院病历')", "4"},
        {"len('')", "0"},
        {"len(null)", "<null>"},
        {"ucase('abc病')", "ABC病"},
        {"lcase('ABC')", "abc"},
        {"trim('  x  ')", "x"},
        {"date('2024-03-05 10:00:00')", "2024-03-05"},          // the built-in with arguments still works
        {"time('2024-03-05 10:11:12')", "10:11:12"},
        {"date('2024-03-05', '+1 day')", "2024-03-06"},
        {"datetime('2024-03-05 10:11:12')", "2024-03-05 10:11:12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expr)), QString::fromUtf8(c.expected)) << c.expr;
}

TEST_F(SqliteFunctionsTest, NowDateAndTimeGiveTheLocalClock) {
    // The window is widened by a second on each side, as the function's text carries whole seconds
    // only.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString now = eval(QStringLiteral("now()"));
    const QString date = eval(QStringLiteral("date()"));
    const QString time = eval(QStringLiteral("time()"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(now).hasMatch()) << now.toStdString();
    const QDateTime n = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The milliseconds are cut from the lower bound so that it compares with a value that has
    // none.
    EXPECT_TRUE(n >= before.addMSecs(-before.time().msec()) && n <= after) << now.toStdString();
    // Either day is accepted, in case midnight passes between the two clock readings.
    EXPECT_TRUE(date == before.date().toString(QStringLiteral("yyyy-MM-dd")) ||
                date == after.date().toString(QStringLiteral("yyyy-MM-dd")))
        << date.toStdString();
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(time).hasMatch()) << time.toStdString();
    const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    EXPECT_LE(qAbs(t.secsTo(QTime::currentTime())), 2);
}

TEST_F(SqliteFunctionsTest, FunctionsWorkInsideStatementsWithBoundValues) {
    db::Query q(&con);
    q.setSql(QStringLiteral("create table EMR_BL (BH integer primary key, MC varchar(50), RQ varchar(19), QM int)"));
    ASSERT_TRUE(q.exec());
    q.setSql(QStringLiteral("insert into EMR_BL (MC, RQ, QM) values (?, ?, ?)"));
    // The date and time is bound as a QDateTime into a text column; the like '2024-05-01%' below
    // only finds the row if it was stored in year-month-day form.
    q.setValues({QStringLiteral("首次病程记录"), QDateTime(QDate(2024, 5, 1), QTime(9, 30)), 1});
    ASSERT_TRUE(q.exec());
    q.setSql(QStringLiteral("select iif(QM <> 0, '已签名', '未签名') as ZT, Mid(MC, 3, 2) as 名称, "
                            "len(MC) as CD from EMR_BL where cdate(RQ) >= cdate(?) and RQ like ?"));
    // cdate fills '2024-5-1' out to midnight of 2024-05-01, so the row at 09:30 passes the
    // comparison.
    q.setValues({QStringLiteral("2024-5-1"), QStringLiteral("2024-05-01%")});
    ASSERT_TRUE(q.open()) << q.lastError().toStdString();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("zt")).toString(), QStringLiteral("已签名"));
    // Mid counts characters from 1: the third and fourth of the six in 首次病程记录 are 病程.
    EXPECT_EQ(q.field(QStringLiteral("名称")).toString(), QStringLiteral("病程"));
    EXPECT_EQ(q.field(QStringLiteral("cd")).toInt(), 6);
}

}  // namespace
