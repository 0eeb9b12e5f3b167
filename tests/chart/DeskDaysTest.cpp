// One chart: a day entered at each desk is drawn and shown by every desk, with the same day
// of the stay, days after the operation and day values (weight and output included),
// whichever columns the desk that entered it writes.

#include "chart/TTWD.h"
#include "chart/Tfm_twd.h"
#include "chart/Tfm_twdDateEdt.h"
#include "tests/chart/ChartFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class DeskDaysTest : public charttest::ChartFixture {
protected:
    struct Desk {
        const char* name;
        ChartOptions options;
    };
    static std::vector<Desk> desks() {
        ChartOptions nurse = ChartOptions::Nurse();
        nurse.checkPower = [](const QString&, const QString&) { return true; };
        return {{"doctor", ChartOptions::Doctor()}, {"nurse", nurse}, {"records office", ChartOptions::RecordsOffice()}};
    }
    // A day saved through the desk's data entry, the days after the operation typed.
    void enter(const ChartOptions& options, const QDate& date, const QString& daysAfter) {
        Tfm_twdDateEdt form(nullptr, kStay, 1, options);
        form.show();
        QTest::mouseClick(form.btn_add, Qt::LeftButton);
        form.date_inputtime->setDate(date);
        QTest::keyClicks(form.Field(options.olderDayColumns ? QStringLiteral("ssts") : QStringLiteral("edt_SSTS")),
                         daysAfter);
        QTest::mouseClick(form.btn_save, Qt::LeftButton);
    }
    // The desk's chart window as the desk opens it, the second week drawn.
    std::unique_ptr<Tfm_twd> window(const Desk& desk) {
        auto w = desk.options.embedded
                     ? std::make_unique<Tfm_twd>(nullptr, nullptr, kStay, QStringLiteral("1"), desk.options)
                     : std::make_unique<Tfm_twd>(nullptr, nullptr, kStay, 1, desk.options);
        w->SelectPage(2);
        if (desk.options.embedded)
            w->Redraw();
        else
            w->tmr1Timer();
        return w;
    }
};

TEST_P(DeskDaysTest, ADayFromEachDeskHasTheSameNumbersOnEveryDesk) {
    const std::vector<Desk> all = desks();
    // The doctor's form writes the day of the stay it counts (seven days after the
    // admission on 2024-03-01); the older forms write none, and the chart counts it from the
    // admission day.
    enter(all[0].options, QDate(2024, 3, 8), QStringLiteral("4"));
    enter(all[1].options, QDate(2024, 3, 9), QStringLiteral("5"));
    enter(all[2].options, QDate(2024, 3, 10), QStringLiteral("6"));
    EXPECT_EQ(days(QStringLiteral("zyh = ? and ruyuancount = 1"), {kStay}), 3);

    const QStringList dayOfStay{"7", "9", "10"}, afterOperation{"4", "5", "6"};
    QImage reference;
    for (const Desk& desk : all) {
        SCOPED_TRACE(desk.name);
        auto w = window(desk);
        TTWD* twd = w->Renderer();
        ASSERT_EQ(twd->Days().size(), 3);
        QStringList stay, after;
        for (const TTwdDate& d : twd->Days()) {
            stay << twd->DayOfStay(d);
            after << d.DaysAfterOperation();
        }
        EXPECT_EQ(stay, dayOfStay);
        EXPECT_EQ(after, afterOperation);
        // And drawn alike: the two rows of the week's first three days.
        const QImage rows = twd->PageImage().copy(QRect(twd->X0() + 1, 169, 3 * 84 - 2, 46));
        if (reference.isNull())
            reference = rows;
        else
            EXPECT_EQ(rows, reference);
    }
}

TEST_P(DeskDaysTest, EveryDeskShowsTheDaysValuesWhereverTheyWereEntered) {
    const std::vector<Desk> all = desks();
    // The doctor's form on 03-08, the nurse's on 03-09, each typing its own fields.
    const auto type = [&](const ChartOptions& options, const QDate& date, const std::vector<std::pair<const char*, const char*>>& values) {
        Tfm_twdDateEdt form(nullptr, kStay, 1, options);
        form.show();
        QTest::mouseClick(form.btn_add, Qt::LeftButton);
        form.date_inputtime->setDate(date);
        for (const auto& [column, value] : values) {
            QLineEdit* field = form.Field(QString::fromLatin1(column));
            ASSERT_NE(field, nullptr) << column;
            field->setFocus();
            QTest::keyClicks(field, QString::fromLatin1(value));
        }
        boxes->clear();
        QTest::mouseClick(form.btn_save, Qt::LeftButton);
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    };
    type(all[0].options, QDate(2024, 3, 8),
         {{"edt_TZ", "68"}, {"edt_YSL", "1300"}, {"edt_Ryl", "1500"}, {"edt_CLLL", "1000"}, {"edt_DB", "1"}});
    type(all[1].options, QDate(2024, 3, 9), {{"tz", "67.5"}, {"zryl", "1400"}, {"pc_nl", "900"}, {"pc_db", "2"}});
    const QStringList weight{"68", "67.5"}, output{"1300", ""}, intake{"1500", "1400"}, urine{"1000", "900"},
        stools{"1", "2"};
    for (const Desk& desk : all) {
        SCOPED_TRACE(desk.name);
        auto w = window(desk);
        TTWD* twd = w->Renderer();
        ASSERT_EQ(twd->Days().size(), 2);
        QStringList ws, os, is, us, ss;
        for (const TTwdDate& d : twd->Days()) {
            ws << d.Weight();
            os << d.Output();
            is << d.Intake();
            us << d.Urine();
            ss << d.Stools();
        }
        EXPECT_EQ(ws, weight);
        EXPECT_EQ(os, output);
        EXPECT_EQ(is, intake);
        EXPECT_EQ(us, urine);
        EXPECT_EQ(ss, stools);
        // Drawn in the desk's rows of weight and output: the older page's rows 6 and 5,
        // the doctor's rows 2 and 4.
        const QImage& page = twd->PageImage();
        const int weightRow = desk.options.olderPage ? 6 : 2, outputRow = desk.options.olderPage ? 5 : 4;
        const auto cell = [&](int row, int column) {
            return QRect(twd->X0() + 84 * column + 1, 791 + 22 * (row - 1) + 1, 82, 20);
        };
        EXPECT_GT(charttest::pixels(page, cell(weightRow, 0), charttest::notWhite), 10);
        EXPECT_GT(charttest::pixels(page, cell(weightRow, 1), charttest::notWhite), 10);
        EXPECT_GT(charttest::pixels(page, cell(outputRow, 0), charttest::notWhite), 10);
        EXPECT_EQ(charttest::pixels(page, cell(outputRow, 1), charttest::notWhite), 0);
        // And each desk's form shows the other desk's day with its numbers.
        Tfm_twdDateEdt form(nullptr, kStay, 1, desk.options);
        form.date_1->setDate(QDate(2024, 3, 8));
        form.date_2->setDate(QDate(2024, 3, 8));
        form.btn_QueryClick();
        EXPECT_EQ(form.Field(desk.options.olderDayColumns ? QStringLiteral("tz") : QStringLiteral("edt_TZ"))->text(),
                  QStringLiteral("68"));
        EXPECT_EQ(form.Field(desk.options.olderDayColumns ? QStringLiteral("zryl") : QStringLiteral("edt_Ryl"))->text(),
                  QStringLiteral("1500"));
    }
}

TEST_P(DeskDaysTest, TheDoctorsGreyedDataEntrySaysWhy) {
    Tfm_twd w(nullptr, nullptr, kStay, 1);
    EXPECT_TRUE(w.suiButton1->isEnabled());
    EXPECT_TRUE(w.lb_ViewOnly->isHidden());
    const QString why = QStringLiteral("体温单在护士工作站录入，医生工作站只查看和打印");
    w.ViewOnly(why);
    EXPECT_FALSE(w.suiButton1->isEnabled());
    EXPECT_FALSE(w.CheckBox1->isEnabled());
    EXPECT_FALSE(w.suiButton4->isEnabled());
    EXPECT_EQ(w.suiButton1->toolTip(), why);
    EXPECT_EQ(w.lb_ViewOnly->text(), why);
    EXPECT_FALSE(w.lb_ViewOnly->isHidden());
}

EMR_CHART_ENGINES(DeskDaysTest);

}  // namespace
