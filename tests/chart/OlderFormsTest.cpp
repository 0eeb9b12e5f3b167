// The nurse and records office workstations' data entry: older day columns, slot "24",
// the short event list, the operator filter, the right for "新增", and the
// records office's stay without an admission count.

#include "chart/Tfm_twdDateEdt.h"
#include "platform/ui/StringGrid.h"
#include "tests/chart/ChartFixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class OlderFormsTest : public charttest::ChartFixture {
protected:
    std::unique_ptr<Tfm_twdDateEdt> open(const ChartOptions& options, int count = 1) {
        auto form = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, count, options);
        form->date_1->setDate(QDate(2024, 1, 1));
        form->edt_Operate->clear();
        form->btn_QueryClick();
        form->show();   // editors open on a shown grid
        return form;
    }
    ChartOptions nurse(bool granted) {
        ChartOptions o = ChartOptions::Nurse();
        o.checkPower = [this, granted](const QString& card, const QString& right) {
            asked << card + QLatin1Char(':') + right;
            return granted;
        };
        return o;
    }
    QStringList asked;
};

TEST_P(OlderFormsTest, TheNursesFormHasTheOlderGridAndFields) {
    auto form = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, 1, nurse(true));
    EXPECT_EQ(form->edt_Operate->text(), QStringLiteral("张明"));
    ui::StringGrid* grid = form->AdvStringGrid1;
    EXPECT_EQ(grid->columnCount(), 9);   // no "物理降温"
    EXPECT_EQ(grid->cell(8, 0), QStringLiteral("事件时间"));
    // Its last hour reads 0, as on the page, and is stored as "24".
    EXPECT_EQ(grid->cell(0, 6), QStringLiteral("0"));
    EXPECT_EQ(grid->comboItems(), (QStringList{"", "入院", "分娩", "手术", "转入", "转出", "出院", "死亡"}));
    QStringList labels;
    for (const auto& f : form->DayFields()) labels << f.label;
    EXPECT_EQ(labels, (QStringList{"总入液量", "排出量_大便(次)", "排出量_尿量(ml)", "排出量_其它", "皮试", "其它",
                                   "体重", "手术天数"}));
    EXPECT_FALSE(form->Field(QStringLiteral("edt_zyts")));
    // The doctor's form for comparison.
    Tfm_twdDateEdt doctor(nullptr, kStay, 1);
    EXPECT_EQ(doctor.AdvStringGrid1->columnCount(), 10);
    EXPECT_EQ(doctor.AdvStringGrid1->cell(0, 6), QStringLiteral("0"));
    EXPECT_EQ(doctor.AdvStringGrid1->comboItems().size(), 11);
    EXPECT_TRUE(doctor.edt_Operate->text().isEmpty());
}

TEST_P(OlderFormsTest, NewDaysNeedTheRight) {
    auto refused = open(nurse(false));
    QTest::mouseClick(refused->btn_add, Qt::LeftButton);
    EXPECT_EQ(refused->EditMode(), Tfm_twdDateEdt::Mode::Browse);
    EXPECT_EQ(asked, QStringList{QStringLiteral("1001:三测单录入权限")});
    // Without a check of the workstation the right is refused too.
    ChartOptions none = ChartOptions::Nurse();
    auto unchecked = open(none);
    QTest::mouseClick(unchecked->btn_add, Qt::LeftButton);
    EXPECT_EQ(unchecked->EditMode(), Tfm_twdDateEdt::Mode::Browse);
    auto granted = open(nurse(true));
    QTest::mouseClick(granted->btn_add, Qt::LeftButton);
    EXPECT_EQ(granted->EditMode(), Tfm_twdDateEdt::Mode::Add);
}

TEST_P(OlderFormsTest, TheNursesDayGoesIntoTheOlderColumns) {
    auto form = open(nurse(true));
    QTest::mouseClick(form->btn_add, Qt::LeftButton);
    form->date_inputtime->setDate(QDate(2024, 3, 3));
    QTest::keyClicks(form->Field(QStringLiteral("zryl")), QStringLiteral("1500"));
    QTest::keyClicks(form->Field(QStringLiteral("tz")), QStringLiteral("58"));
    QTest::keyClicks(form->edt_xyhight, QStringLiteral("110"));
    QTest::keyClicks(form->edt_xyhightl, QStringLiteral("70"));
    typeCell(form->AdvStringGrid1, 1, 6, QStringLiteral("36.8"));
    typeCell(form->AdvStringGrid1, 4, 6, QStringLiteral("088"));
    EXPECT_TRUE(boxTexts().isEmpty());
    QTest::mouseClick(form->btn_save, Qt::LeftButton);
    const QString id = todayPrefix() + QStringLiteral("00001");
    ASSERT_EQ(ids(), QStringList{id});
    EXPECT_EQ(dayValue(id, QStringLiteral("zryl")), QStringLiteral("1500"));
    EXPECT_EQ(dayValue(id, QStringLiteral("tz")), QStringLiteral("58"));
    EXPECT_EQ(dayValue(id, QStringLiteral("xy1")), QStringLiteral("110/70"));
    EXPECT_EQ(dayValue(id, QStringLiteral("ruyuancount")), QStringLiteral("1"));
    // And in the doctor's column of the same value, which every desk reads first.
    EXPECT_EQ(dayValue(id, QStringLiteral("edt_TZ")), QStringLiteral("58"));
    EXPECT_EQ(dayValue(id, QStringLiteral("edt_Ryl")), QStringLiteral("1500"));
    EXPECT_EQ(value(QStringLiteral("select kb from Erm_TwdSub where twdno = ? and htime = '24'"), {id}),
              QStringLiteral("36.8"));
    // A number as it reads.
    EXPECT_EQ(value(QStringLiteral("select mb from Erm_TwdSub where twdno = ? and htime = '24'"), {id}),
              QStringLiteral("88"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Erm_TwdSub where twdno = ? and wljw is not null"), {id}), 0);
    EXPECT_EQ(slotRows(id), 6);
    // And back into the form.
    EXPECT_EQ(form->Field(QStringLiteral("zryl"))->text(), QStringLiteral("1500"));
    EXPECT_EQ(form->AdvStringGrid1->cell(1, 6), QStringLiteral("36.8"));
}

TEST_P(OlderFormsTest, TheRecordsOfficeKnowsTheAdmissionNumberAlone) {
    addDay(QStringLiteral("S1"), QStringLiteral("2024-03-02"), {}, 1);
    addDay(QStringLiteral("S2"), QStringLiteral("2024-05-02"), {}, 2);
    auto form = open(ChartOptions::RecordsOffice());
    EXPECT_EQ(form->DBGridEh1->rowCount(), 2);
    // A new day on the date of the second stay's day replaces it.
    answer(true);
    QTest::mouseClick(form->btn_add, Qt::LeftButton);
    form->date_inputtime->setDate(QDate(2024, 5, 2));
    QTest::mouseClick(form->btn_save, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("已存在2024-05-02数据，是否替换?")});
    const QString id = todayPrefix() + QStringLiteral("00001");
    EXPECT_EQ(ids(), (QStringList{id, QStringLiteral("S1")}));
    // It writes the admission count all the same, so the other desks' charts show the day.
    EXPECT_EQ(dayValue(id, QStringLiteral("ruyuancount")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select htime from Erm_TwdSub where twdno = ? and row_id = (select max(row_id) from"
                                   " Erm_TwdSub)"),
                    {id}),
              QStringLiteral("24"));
}

EMR_CHART_ENGINES(OlderFormsTest);

}  // namespace
