// "手术后天数" on both engines: counted from the stay's last operation before the day, in every
// desk's data entry for a day entered later and on every desk's page, a typed value winning;
// the counts proposed follow an operation entered or taken away later, typed ones are said.

#include "chart/Tfm_twdDateEdt.h"
#include "platform/ui/StringGrid.h"
#include "tests/chart/PageFixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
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

TEST_P(OperationDaysTest, AChartOfTwoOperationsCountsFromEachWhenEverEnteredOnEveryDesk) {
    // The operation of 03-03 alone at first; a count typed on 03-14 by hand.
    run({QStringLiteral("delete from Erm_TwdSub where twdno = 'OP10'"), QStringLiteral("delete from Emr_TwdDate where idNo = 'OP10'")});
    addDay(QStringLiteral("D14"), QStringLiteral("2024-03-14"), {}, 1, {"edt_SSTS", "12", "ssts", "12"});
    const std::vector<Desk> all = desks();
    const auto enter = [&](const Desk& desk, const QDate& date, bool operation) {
        SCOPED_TRACE(desk.name);
        Tfm_twdDateEdt form(nullptr, kStay, 1, desk.options);
        form.show();
        QTest::mouseClick(form.btn_add, Qt::LeftButton);
        form.date_inputtime->setDate(date);
        typeCell(form.AdvStringGrid1, 2, 2, QStringLiteral("37.1"));
        if (operation) {
            // 手术, the fourth entry of the event list, picked by keys.
            form.AdvStringGrid1->setCurrentCell(7, 3);
            EXPECT_TRUE(form.AdvStringGrid1->editCurrentCell());
            for (int i = 0; i < 3; ++i) QTest::keyClick(form.AdvStringGrid1->activeEditor(), Qt::Key_Down);
            QTest::keyClick(form.AdvStringGrid1->activeEditor(), Qt::Key_Return);
            EXPECT_EQ(form.AdvStringGrid1->cell(7, 3), QStringLiteral("手术"));
        }
        const QString proposed = form.Field(desk.column)->text();
        QTest::mouseClick(form.btn_save, Qt::LeftButton);
        return proposed;
    };
    const auto stored = [&](const char* date) {
        const QString doctor = value(QStringLiteral("select edt_SSTS from Emr_TwdDate where date = ?"), {QString::fromLatin1(date)});
        EXPECT_EQ(value(QStringLiteral("select ssts from Emr_TwdDate where date = ?"), {QString::fromLatin1(date)}), doctor)
            << date;
        return doctor;
    };

    // The nurse enters 03-12: nine days after the first operation.
    EXPECT_EQ(enter(all[1], QDate(2024, 3, 12), false), QStringLiteral("9"));
    EXPECT_EQ(stored("2024-03-12"), QStringLiteral("9"));
    // The doctor's form enters an operation on 03-11, later: the count it proposed for
    // 03-12 follows it; the one typed by hand is left, and said.
    boxes->clear();
    enter(all[0], QDate(2024, 3, 11), true);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("以下日期的手术天数是填写的，与体温单上的手术日期不符，请核对：\n"
                                                     "2024-03-14（填写12，按手术日期应为3）")});
    EXPECT_EQ(stored("2024-03-11"), QString());
    EXPECT_EQ(stored("2024-03-12"), QStringLiteral("1"));
    EXPECT_EQ(stored("2024-03-14"), QStringLiteral("12"));
    // The records office enters 03-13.
    EXPECT_EQ(enter(all[2], QDate(2024, 3, 13), false), QStringLiteral("2"));

    // Every desk's page draws the same counts: week 2 is 03-08 to 03-14.
    QImage reference;
    for (const Desk& desk : all) {
        SCOPED_TRACE(desk.name);
        auto twd = renderer(desk.options);
        twd->ShowPage(2, 100, false);
        QStringList shown;
        for (const TTwdDate& d : twd->Days()) shown << d.date.right(2) + QLatin1Char('=') + twd->DaysAfterOperation(d);
        EXPECT_EQ(shown, (QStringList{"11=", "12=1", "13=2", "14=12"}));
        const QImage row = twd->PageImage().copy(QRect(twd->X0() + 1, 193, 7 * 84 - 2, 22));
        // 08 to 10 without days, and the operation's own day, stay empty.
        for (int c = 0; c <= 3; ++c) EXPECT_EQ(charttest::pixels(row, QRect(84 * c, 0, 82, 22), charttest::notWhite), 0) << c;
        for (int c = 4; c <= 6; ++c) EXPECT_GT(charttest::pixels(row, QRect(84 * c, 0, 82, 22), charttest::notWhite), 5) << c;
        if (reference.isNull())
            reference = row;
        else
            EXPECT_EQ(row, reference);
    }

    // The operation taken away again at the nurse's desk: the counts go back to the first one.
    {
        Tfm_twdDateEdt form(nullptr, kStay, 1, all[1].options);
        form.date_1->setDate(QDate(2024, 3, 11));
        form.date_2->setDate(QDate(2024, 3, 11));
        form.btn_QueryClick();
        form.show();
        ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
        answer(true);
        boxes->clear();
        QTest::mouseClick(form.btn_delete, Qt::LeftButton);
    }
    EXPECT_EQ(boxTexts().value(1), QStringLiteral("以下日期的手术天数是填写的，与体温单上的手术日期不符，请核对：\n"
                                                  "2024-03-14（填写12，按手术日期应为11）"));
    EXPECT_EQ(stored("2024-03-12"), QStringLiteral("9"));
    EXPECT_EQ(stored("2024-03-13"), QStringLiteral("10"));
}

EMR_CHART_ENGINES(OperationDaysTest);

}  // namespace
