// One chart: a day entered at each desk is drawn by every desk, with the same day of the
// stay and days after the operation, whichever columns the desk that entered it writes.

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
