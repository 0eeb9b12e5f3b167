// The chart page of the nurse main window: the chart in its embedded form, its data entry
// writing the older day columns and its page reading them back, the paper fields, printing
// and "返回"; on both engines.
#include "chart/TTWD.h"
#include "chart/Tfm_twd.h"
#include "chart/Tfm_twdDateEdt.h"
#include "platform/print/DocumentPrinter.h"
#include "tests/nurse/MainWindowFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using doctortest::ModalAnswer;
using nursetest::NurseMainFixture;

const QStringList kOlderColumns{QStringLiteral("zryl"), QStringLiteral("pc_db"), QStringLiteral("pc_nl"),
                                QStringLiteral("pc_qt"), QStringLiteral("ps"),    QStringLiteral("qt"),
                                QStringLiteral("tz"),   QStringLiteral("ssts")};

struct Day {
    QDate date;
    QStringList values;   // in the order of kOlderColumns
    QString high, low;    // blood pressure (1)
};

class NurseChartPageTest : public NurseMainFixture {
protected:
    void TearDown() override {
        printing::DocumentPrinter::setDialogRunner({});
        NurseMainFixture::TearDown();
    }
    Tfm_twd* openChart() {
        open();
        choose(QStringLiteral("2024000101"));
        window->RzBmpButton2Click();
        return window->ChartWindow();
    }
    // Enters the days through the chart's "数据编辑" as a nurse types them.
    void enterDays(Tfm_twd* chart, const std::vector<Day>& days) {
        ModalAnswer entry("Tfm_twdDateEdt", [&days](QWidget* w) {
            auto* form = static_cast<Tfm_twdDateEdt*>(w);
            for (const Day& d : days) {
                QTest::mouseClick(form->btn_add, Qt::LeftButton);
                form->date_inputtime->setDate(d.date);
                for (int i = 0; i < kOlderColumns.size(); ++i)
                    if (!d.values[i].isEmpty()) type(form->Field(kOlderColumns[i]), d.values[i]);
                if (!d.high.isEmpty()) type(form->edt_xyhight, d.high);
                if (!d.low.isEmpty()) type(form->edt_xyhightl, d.low);
                QTest::mouseClick(form->btn_save, Qt::LeftButton);
            }
            form->reject();
        });
        QTest::mouseClick(chart->suiButton1, Qt::LeftButton);
        EXPECT_EQ(entry.handled(), 1);
    }
    QStringList storedDay(const QDate& date) {
        QStringList out;
        for (const QString& c : kOlderColumns)
            out << value(QStringLiteral("select %1 from Emr_TwdDate where Zyh = '2024000101' and date = ?").arg(c),
                         {date.toString(Qt::ISODate)});
        return out;
    }
};

TEST_P(NurseChartPageTest, ThePageIsTheEmbeddedNursesChart) {
    Tfm_twd* chart = openChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->isWindow());
    EXPECT_EQ(chart->parentWidget(), window->pl_twd);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(window->nb_main->currentIndex(), 2);
    EXPECT_EQ(chart->Label1->text(), QStringLiteral("周数:"));
    EXPECT_EQ(chart->cb_per->currentText(), QStringLiteral("100"));
    EXPECT_TRUE(chart->suiButton4->isHidden());
    EXPECT_TRUE(chart->Renderer()->Options().olderPage);
    ASSERT_NE(chart->cb_Paper, nullptr);
    EXPECT_EQ(chart->cb_Paper->currentText(), QStringLiteral("16K"));
    EXPECT_EQ(chart->edt_Width->text(), QStringLiteral("184"));
    EXPECT_EQ(chart->edt_Height->text(), QStringLiteral("260"));
    // The title block has the older fields of the stay.
    EXPECT_EQ(chart->Renderer()->StayHeader().name, QStringLiteral("陈建国"));
    EXPECT_EQ(chart->Renderer()->StayHeader().sex, QStringLiteral("男"));

    // Printing refuses an empty size, then prints the page it shows.
    chart->edt_Width->clear();
    QTest::mouseClick(chart->suiButton2, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("打印尺寸宽或高不能为空！")});
    int printed = 0;
    printing::DocumentPrinter::setDialogRunner([&printed](QDialog&) {
        ++printed;
        return int(QDialog::Rejected);
    });
    type(chart->edt_Width, QStringLiteral("184"));
    boxes->clear();
    QTest::mouseClick(chart->suiButton2, Qt::LeftButton);
    // The print dialog, or the notice of a machine without a printer; the size passes.
    if (printed == 0) EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请安装打印机！")});
    else EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_P(NurseChartPageTest, TheEntryStoresTheOlderColumnsAndThePageReadsThemBack) {
    const QString longest(50, QLatin1Char('9'));
    const std::vector<Day> days = {
        {QDate(2024, 3, 1), {"0", "0", "0", "0", "0", "0", "0", "0"}, "0", "0"},
        // The highest each value may be, the longest free texts.
        {QDate(2024, 3, 2), {"20000", "99", "20000", longest, longest, longest, "500", longest}, "300", "300"},
        {QDate(2024, 3, 3), QStringList(8, QString()), {}, {}},   // the date alone
        {QDate(2024, 3, 7),
         {QStringLiteral("1500.5"), QStringLiteral("*"), QStringLiteral("2000"), QStringLiteral("呕吐50"),
          QStringLiteral("青霉素(-)"), QStringLiteral("外出"), QStringLiteral("卧床"), QStringLiteral("10")},
         "120",
         "80"},
    };
    Tfm_twd* chart = openChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->cb_Zhoushu->count(), 0);
    enterDays(chart, days);

    // Stored in the older columns, and each value with a twin in the doctor's column too.
    for (const Day& d : days) {
        SCOPED_TRACE(d.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(storedDay(d.date), d.values);
        const QString date = d.date.toString(Qt::ISODate);
        EXPECT_EQ(value(QStringLiteral("select operator from Emr_TwdDate where date = ?"), {date}), QStringLiteral("赵丽"));
        EXPECT_EQ(value(QStringLiteral("select edt_Ryl from Emr_TwdDate where date = ?"), {date}), d.values[0]);
        EXPECT_EQ(value(QStringLiteral("select edt_TZ from Emr_TwdDate where date = ?"), {date}), d.values[6]);
    }
    // The older form's last slot of the day is "24".
    EXPECT_EQ(count(QStringLiteral("select count(*) from Erm_TwdSub where htime = '24'")), int(days.size()));

    // The page drawn again after the entry closes reads them back, day by day.
    ASSERT_EQ(chart->cb_Zhoushu->count(), 1);
    const QList<TTwdDate>& shown = chart->Renderer()->Days();
    ASSERT_EQ(shown.size(), int(days.size()));
    for (int i = 0; i < int(days.size()); ++i) {
        const TTwdDate& s = shown[i];
        SCOPED_TRACE(s.date.toStdString());
        EXPECT_EQ((QStringList{s.zryl, s.pc_db, s.pc_nl, s.pc_qt, s.ps, s.qt, s.tz, s.ssts}), days[i].values);
        EXPECT_EQ(s.xy1, days[i].high.isEmpty() ? QString() : days[i].high + QLatin1Char('/') + days[i].low);
    }

    // "返回": the list, the tree rebuilt with the nurse's week, the chart window gone.
    QTest::mouseClick(chart->suiButton3, Qt::LeftButton);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    EXPECT_EQ(window->ChartWindow(), nullptr);
    EXPECT_NE(node(QStringLiteral("第1周")), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Opened again from the week, the page shows the same days.
    click(QStringLiteral("第1周"));
    ASSERT_NE(window->ChartWindow(), nullptr);
    EXPECT_EQ(window->ChartWindow()->Renderer()->Days().size(), int(days.size()));
    EXPECT_EQ(window->ChartWindow()->Renderer()->Days().first().zryl, QStringLiteral("0"));
}

TEST_P(NurseChartPageTest, NewDaysNeedTheChartRight) {
    run({QStringLiteral("delete from EMR_YHBQX where gzkh = '2001' and qxid = '0203'")});
    Tfm_twd* chart = openChart();
    ASSERT_NE(chart, nullptr);
    ModalAnswer authorise("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    enterDays(chart, {{QDate(2024, 3, 1), QStringList(8, QStringLiteral("1")), {}, {}}});
    EXPECT_EQ(authorise.handled(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_TwdDate")), 0);
}

EMR_DOCTOR_ENGINES(NurseChartPageTest);

}  // namespace
