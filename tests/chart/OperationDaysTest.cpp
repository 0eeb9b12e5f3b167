// "手术后天数" on both engines: counted from the stay's last operation before the day, in every
// desk's data entry for a day entered later and on every desk's page, a typed value winning.

#include "chart/Tfm_twdDateEdt.h"
#include "tests/chart/PageFixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using charttest::SlotRow;

class OperationDaysTest : public charttest::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Operations on 03-03 and 03-10, each an event of a slot.
        for (const char* date : {"2024-03-03", "2024-03-10"}) {
            SlotRow op;
            op.htime = QStringLiteral("8");
            op.event = QStringLiteral("手术");
            op.eventtime = QDateTime(QDate(1899, 12, 30), QTime(9, 15));
            addDay(QStringLiteral("OP") + QString::fromLatin1(date).right(2), QString::fromLatin1(date), {op});
        }
    }
    struct Desk {
        const char* name;
        ChartOptions options;
        QString column;
    };
    static std::vector<Desk> desks() {
        ChartOptions nurse = ChartOptions::Nurse();
        nurse.checkPower = [](const QString&, const QString&) { return true; };
        return {{"doctor", ChartOptions::Doctor(), QStringLiteral("edt_SSTS")},
                {"nurse", nurse, QStringLiteral("ssts")},
                {"records office", ChartOptions::RecordsOffice(), QStringLiteral("ssts")}};
    }
};

TEST_P(OperationDaysTest, ADayEnteredLaterCountsFromTheLastOperationBeforeIt) {
    for (const Desk& desk : desks()) {
        SCOPED_TRACE(desk.name);
        Tfm_twdDateEdt form(nullptr, kStay, 1, desk.options);
        form.show();
        QLineEdit* field = form.Field(desk.column);
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(form.btn_add, Qt::LeftButton);
        const struct {
            QDate date;
            const char* shown;
        } dates[] = {{QDate(2024, 3, 6), "3"},
                     {QDate(2024, 3, 12), "2"},
                     {QDate(2024, 3, 10), ""},    // a second operation's own day starts again
                     {QDate(2024, 3, 11), "1"},
                     {QDate(2024, 3, 2), ""},     // none before
                     {QDate(2024, 3, 6), "3"}};
        for (const auto& d : dates) {
            form.date_inputtime->setDate(d.date);
            EXPECT_EQ(field->text(), QString::fromLatin1(d.shown)) << qPrintable(d.date.toString(Qt::ISODate));
        }
        QTest::mouseClick(form.btn_save, Qt::LeftButton);
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(value(QStringLiteral("select %1 from Emr_TwdDate where date = '2024-03-06'").arg(desk.column)),
                  QStringLiteral("3"));

        // A typed value wins over the count, whatever the date.
        run({QStringLiteral("delete from Emr_TwdDate where date = '2024-03-06'")});
        QTest::mouseClick(form.btn_add, Qt::LeftButton);
        form.date_inputtime->setDate(QDate(2024, 3, 6));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("9"));
        form.date_inputtime->setDate(QDate(2024, 3, 12));
        EXPECT_EQ(field->text(), QStringLiteral("9"));
        form.date_inputtime->setDate(QDate(2024, 3, 6));
        QTest::mouseClick(form.btn_save, Qt::LeftButton);
        EXPECT_EQ(value(QStringLiteral("select %1 from Emr_TwdDate where date = '2024-03-06'").arg(desk.column)),
                  QStringLiteral("9"));
        run({QStringLiteral("delete from Emr_TwdDate where date = '2024-03-06'")});

        // An operation entered on the day itself makes it that operation's day: no count.
        QTest::mouseClick(form.btn_add, Qt::LeftButton);
        form.date_inputtime->setDate(QDate(2024, 3, 14));
        EXPECT_EQ(field->text(), QStringLiteral("4"));
        form.AdvStringGrid1->setCell(7, 2, QStringLiteral("手术"));
        QTest::mouseClick(form.btn_save, Qt::LeftButton);
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(days(QStringLiteral("date = '2024-03-14'")), 1);
        EXPECT_EQ(value(QStringLiteral("select %1 from Emr_TwdDate where date = '2024-03-14'").arg(desk.column)),
                  QString());
        run({QStringLiteral("delete from Erm_TwdSub where twdno in (select idNo from Emr_TwdDate where date = "
                            "'2024-03-14')"),
             QStringLiteral("delete from Emr_TwdDate where date = '2024-03-14'")});
    }
}

TEST_P(OperationDaysTest, EveryPageCountsTheDaysWhereNoneWasTyped) {
    // Entered later without the count (as older forms and the table itself leave it), and
    // one with a typed count.
    addDay(QStringLiteral("D05"), QStringLiteral("2024-03-05"));
    addDay(QStringLiteral("D06"), QStringLiteral("2024-03-06"), {}, 1, {"edt_SSTS", "12", "ssts", "12"});
    addDay(QStringLiteral("D12"), QStringLiteral("2024-03-12"));
    for (const Desk& desk : desks()) {
        SCOPED_TRACE(desk.name);
        auto twd = renderer(desk.options);
        twd->ShowPage(1, 100, false);
        QStringList shown;
        for (const TTwdDate& d : twd->Days()) shown << d.date + QLatin1Char('=') + twd->DaysAfterOperation(d);
        EXPECT_EQ(shown, (QStringList{"2024-03-03=", "2024-03-05=2", "2024-03-06=12"}));
        EXPECT_EQ(twd->DaysAfterOperationOn(twd->ColumnDate(3)), QStringLiteral("1"));
        EXPECT_EQ(twd->DaysAfterOperationOn(twd->ColumnDate(0)), QString());
        twd->ShowPage(2, 100, false);
        shown.clear();
        for (const TTwdDate& d : twd->Days()) shown << d.date + QLatin1Char('=') + twd->DaysAfterOperation(d);
        EXPECT_EQ(shown, (QStringList{"2024-03-10=", "2024-03-12=2"}));
        // Drawn in the row on the days entered; a day without any stays empty there.
        const QImage& page = twd->PageImage();
        const QRect twelfth(165 + 4 * 84 + 1, 193, 82, 22), eleventh(165 + 3 * 84 + 1, 193, 82, 22);
        EXPECT_GT(charttest::pixels(page, twelfth, charttest::notWhite), 5);
        EXPECT_EQ(charttest::pixels(page, eleventh, charttest::notWhite), 0);
    }
}

EMR_CHART_ENGINES(OperationDaysTest);

}  // namespace
