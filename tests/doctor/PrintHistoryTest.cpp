/*
 * Drives the print history window against a small set of rows: the name and date filters, the date
 * buttons, the refusal of a bad date, and which rows each user may see. SetUp replaces the table's
 * content with four rows placed around the day 2024-03-15 and loads an administrator, so the
 * filter tests meet no limit by department. The tests then fill in the form, click the query
 * button and compare the numbers in the 序号 column.
 */
#include "doctor/Tfm_PrintHistory.h"
#include "patients/DateBox.h"
#include "platform/querygrid/QueryGrid.h"
#include "tests/doctor/DoctorTest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

class PrintHistoryTest : public doctortest::DoctorTest {
protected:
    void SetUp() override {
        DoctorTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        run({QStringLiteral("delete from EMR_PrintHistory")});
        // The administrator sees every department's prints.
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        const QDate d(2024, 3, 15);
        // The times sit on the edges of whole days: row 2 is the first moment of 15 March, row 3
        // falls in its last minute, and row 4 is the first moment of the 16th.
        add("1", "张明", "入院记录", QDateTime(d.addDays(-1), QTime(10, 0)), "2024000101", "陈建国");
        add("2", "李红", "病程记录", QDateTime(d, QTime(0, 0)));
        add("3", "王张明", "出院记录", QDateTime(d, QTime(23, 59, 30)));
        add("4", "赵一", "手术记录", QDateTime(d.addDays(1), QTime(0, 0)));
    }
    // The print count and the admission count are both fixed at 1. Rows that need no patient leave
    // the last two arguments empty.
    void add(const char* id, const char* who, const char* name, const QDateTime& at, const char* zyh = "",
             const char* patient = "") {
        run({QStringLiteral("insert into EMR_PrintHistory (PrintID, PrintRy, PrintBlName, PrintTime, PrintCount,"
                            " ZhuYuanNo, RuYuanCount, PeopleName) values (?, ?, ?, ?, '1', ?, 1, ?)")},
            {QString::fromUtf8(id), QString::fromUtf8(who), QString::fromUtf8(name), at, QString::fromUtf8(zyh),
             QString::fromUtf8(patient)});
    }
    // Finds a date box's button by its caption and returns nullptr when none carries it.
    static QToolButton* button(DateBox* box, const QString& text) {
        for (QToolButton* b : box->findChildren<QToolButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
};

TEST_P(PrintHistoryTest, FiltersByNameAnywhereAndByWholeDays) {
    Tfm_PrintHistory form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("打印记录查询"));
    EXPECT_EQ(form.dbgrdh->rowCount(), 0);
    EXPECT_EQ(form.dbgrdh->titles(), (QStringList{QStringLiteral("序号"), QStringLiteral("医生姓名"),
                                                 QStringLiteral("患者姓名"), QStringLiteral("住院号"),
                                                 QStringLiteral("病历名称"), QStringLiteral("打印时间"),
                                                 QStringLiteral("打印次数")}));
    // Traced on the four rows: 张明 also finds 王张明, the blanks around 明 are ignored, and % is an
    // ordinary character that matches no name. An end date of 2024-03-15 keeps row 3 at 23:59:30
    // but not row 4 at midnight after it, and 2024-3-15 is read like 2024-03-15, which drops row
    // 1.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        QStringList ids;
    } cases[] = {
        {"", "", "", {"1", "2", "3", "4"}},
        {"张明", "", "", {"1", "3"}},
        {" 明 ", "", "", {"1", "3"}},
        {"%", "", "", {}},
        {"", "2024-03-15", "2024-03-15", {"2", "3"}},
        {"", "", "2024-03-15", {"1", "2", "3"}},
        {"", "2024-03-16", "", {"4"}},
        {"张明", "2024-3-15", "", {"3"}},
    };
    for (const Case& c : cases) {
        // One form serves all the cases, so the dates and the name of the case before must go
        // first.
        QTest::mouseClick(button(form.RzDateTimeEdit1, QStringLiteral("清除")), Qt::LeftButton);
        QTest::mouseClick(button(form.RzDateTimeEdit2, QStringLiteral("清除")), Qt::LeftButton);
        form.edtname->clear();
        type(form.edtname, QString::fromUtf8(c.name));
        type(form.RzDateTimeEdit1->edit(), QString::fromUtf8(c.from));
        type(form.RzDateTimeEdit2->edit(), QString::fromUtf8(c.to));
        QTest::mouseClick(form.btnquery, Qt::LeftButton);
        QStringList ids = form.dbgrdh->column(QStringLiteral("序号"));
        // Sorted because the test fixes no order for the rows.
        ids.sort();
        EXPECT_EQ(ids, c.ids) << c.name << " " << c.from << " " << c.to;
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
    // The row as shown, and the widths.
    form.edtname->setText(QStringLiteral("李红"));
    form.RzDateTimeEdit1->clear();
    form.RzDateTimeEdit2->clear();
    QTest::mouseClick(form.btnquery, Qt::LeftButton);
    ASSERT_EQ(form.dbgrdh->rowCount(), 1);
    EXPECT_EQ(form.dbgrdh->text(0, QStringLiteral("病历名称")), QStringLiteral("病程记录"));
    EXPECT_EQ(form.dbgrdh->text(0, QStringLiteral("打印时间")), QStringLiteral("2024-03-15 00:00:00"));
    EXPECT_EQ(form.dbgrdh->table()->columnWidth(4), 150);

    // Whose record it was.
    form.edtname->setText(QStringLiteral("张明"));
    QTest::mouseClick(form.btnquery, Qt::LeftButton);
    ASSERT_EQ(form.dbgrdh->rowCount(), 2);
    // Either row may come first, so the one with number 1 is looked up before its patient is
    // compared.
    const int row = form.dbgrdh->text(0, QStringLiteral("序号")) == QStringLiteral("1") ? 0 : 1;
    EXPECT_EQ(form.dbgrdh->text(row, QStringLiteral("患者姓名")), QStringLiteral("陈建国"));
    EXPECT_EQ(form.dbgrdh->text(row, QStringLiteral("住院号")), QStringLiteral("2024000101"));
    // No column may be narrower than its title in the header's font, or the title would be cut
    // off.
    for (int c = 0; c < form.dbgrdh->table()->columnCount(); ++c)
        EXPECT_GE(form.dbgrdh->table()->columnWidth(c),
                  form.dbgrdh->table()->horizontalHeader()->fontMetrics().horizontalAdvance(form.dbgrdh->titles()[c]))
            << c;
}

TEST_P(PrintHistoryTest, TodayFillsTheDateAndABadDateIsRefused) {
    Tfm_PrintHistory form(nullptr);
    form.show();
    QTest::mouseClick(button(form.RzDateTimeEdit2, QStringLiteral("今天")), Qt::LeftButton);
    EXPECT_EQ(form.RzDateTimeEdit2->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Added with the form already open: the query reads the table when the button is clicked. At
    // 23:59 the row also shows that today counts to its end, while row 4 lies exactly on the start
    // date's midnight.
    add("5", "今天的", "记录", QDateTime(QDate::currentDate(), QTime(23, 59)));
    type(form.RzDateTimeEdit1->edit(), QStringLiteral("2024-03-16"));
    QTest::mouseClick(form.btnquery, Qt::LeftButton);
    QStringList ids = form.dbgrdh->column(QStringLiteral("序号"));
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("4"), QStringLiteral("5")}));

    form.RzDateTimeEdit1->setText(QStringLiteral("三月"));
    QTest::mouseClick(form.btnquery, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请输入正确的日期，如 2024-01-31")});
    // The refused query leaves the two rows of the last good one in the grid.
    EXPECT_EQ(form.dbgrdh->rowCount(), 2);
}

// A doctor sees the prints of the departments the patient lists show him, unless he may
// search the whole hospital's records; a row of an older build (no admission) goes by its
// inpatient number.
TEST_P(PrintHistoryTest, ADoctorSeesTheDepartmentsHisListsKeep) {
    // The rows from SetUp give way to one print per case: n1 and s1 belong to stays in different
    // departments, and x1 has an inpatient number without a stay.
    run({QStringLiteral("delete from EMR_PrintHistory")});
    add("n1", "张明", "入院记录", QDateTime(QDate(2024, 3, 1), QTime(9, 0)), "2024000101", "内科的");
    add("s1", "王强", "入院记录", QDateTime(QDate(2024, 3, 1), QTime(9, 0)), "2024000107", "外科的");
    add("x1", "谁", "入院记录", QDateTime(QDate(2024, 3, 1), QTime(9, 0)), "9999999999", "没有住院的");
    // The add helper writes 1 for the admission count, so the null of an older row is set
    // afterwards.
    run({QStringLiteral("update EMR_PrintHistory set RuYuanCount = null where PrintID = 's1'")});
    // Loads the user and opens a new form on each call, so rights changed in the database between
    // two calls take effect. The load is checked with EXPECT_TRUE because a fatal assertion cannot
    // stand in a function that returns a value.
    const auto shown = [&](const char* card) {
        EXPECT_TRUE(dmod->person.Load(QString::fromLatin1(card)));
        Tfm_PrintHistory form(nullptr);
        form.show();
        QTest::mouseClick(form.btnquery, Qt::LeftButton);
        QStringList ids = form.dbgrdh->column(QStringLiteral("序号"));
        ids.sort();
        return ids;
    };
    EXPECT_EQ(shown("1002"), QStringList{QStringLiteral("n1")});
    EXPECT_EQ(shown("1003"), QStringList{QStringLiteral("s1")});
    // The departments a user may view besides his own.
    run({QStringLiteral("update EMR_YHB set viewkb = '1,2,' where GZKH = '1002'")});
    EXPECT_EQ(shown("1002"), (QStringList{QStringLiteral("n1"), QStringLiteral("s1")}));
    // 张明 holds the right.
    EXPECT_EQ(shown("1001"), (QStringList{QStringLiteral("n1"), QStringLiteral("s1"), QStringLiteral("x1")}));
    EXPECT_EQ(shown("9001"), (QStringList{QStringLiteral("n1"), QStringLiteral("s1"), QStringLiteral("x1")}));
    // This right takes user 1003 from s1 alone to all three rows, x1 included, which no department
    // list could show.
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1003', '0106')")});
    EXPECT_EQ(shown("1003"), (QStringList{QStringLiteral("n1"), QStringLiteral("s1"), QStringLiteral("x1")}));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

EMR_DOCTOR_ENGINES(PrintHistoryTest);

}  // namespace
