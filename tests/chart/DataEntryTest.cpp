// "体温单数据编辑" on both engines: adding, replacing, correcting and deleting days, the
// slot rows, the cell checks, the day of the stay, the keys of new days, and saving in one
// transaction.

#include "chart/Tfm_twdDateEdt.h"
#include "platform/ui/StringGrid.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "tests/chart/ChartFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

using charttest::SlotRow;

class DataEntryTest : public charttest::ChartFixture {
protected:
    // The form on the stay, its list widened to every day of 2024.
    std::unique_ptr<Tfm_twdDateEdt> open(const ChartOptions& options = ChartOptions::Doctor(), int count = 1) {
        // The upper end of the list is tomorrow, so a day dated today stays inside it even when
        // the test runs past midnight. The query is called directly because the form is not yet
        // shown to take a mouse click.
        auto form = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, count, options);
        form->date_1->setDate(QDate(2024, 1, 1));
        form->date_2->setDate(QDate::currentDate().addDays(1));
        form->btn_QueryClick();
        form->show();   // editors open on a shown grid
        return form;
    }
    // A click on a disabled button would do nothing and the test would fail later for an unclear
    // reason, so the state is checked first. The assertion leaves this helper only, not the test.
    static void click(QPushButton* b) {
        ASSERT_TRUE(b->isEnabled()) << qPrintable(b->text());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Reads column 1, the date, from top to bottom. The key is in column 0, which selectDay
    // searches.
    static QStringList listed(const Tfm_twdDateEdt& form) {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r) out << form.DBGridEh1->item(r, 1)->text();
        return out;
    }
    // The other fields stay null, so a test can tell the day by its one yb value.
    static std::vector<SlotRow> oneSlot(const QString& htime, const QString& yb) {
        SlotRow s;
        s.htime = htime;
        s.yb = yb;
        return {s};
    }
};

// Fills in day values only and leaves the slot grid untouched, then checks the stored day, its
// slot rows and what the form shows after the save.
TEST_P(DataEntryTest, ANewDayWithAnEmptyGridStillHasSixSlotRows) {
    auto form = open();
    click(form->btn_add);
    EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
    EXPECT_EQ(form->date_inputtime->date(), QDate::currentDate());
    form->date_inputtime->setDate(QDate(2024, 3, 4));
    QTest::keyClicks(form->edt_xyhight, QStringLiteral("120"));
    QTest::keyClicks(form->edt_xyhightl, QStringLiteral("80"));
    QTest::keyClicks(form->Field(QStringLiteral("edt_TZ")), QStringLiteral("61.5"));
    click(form->btn_save);

    EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Browse);
    // The key is the date of saving followed by a five-digit counter. SetUp emptied the table, so
    // the first new day gets 00001, and its prefix is today although the measurement date is
    // 2024-03-04.
    const QString id = todayPrefix() + QStringLiteral("00001");
    ASSERT_EQ(ids(), QStringList{id});
    EXPECT_EQ(dayValue(id, QStringLiteral("date")), QStringLiteral("2024-03-04"));
    EXPECT_EQ(dayValue(id, QStringLiteral("Zyh")), kStay);
    EXPECT_EQ(dayValue(id, QStringLiteral("ruyuancount")), QStringLiteral("1"));
    EXPECT_EQ(dayValue(id, QStringLiteral("xy1")), QStringLiteral("120/80"));
    // A reading left empty is stored empty, not as a lone "/".
    EXPECT_EQ(dayValue(id, QStringLiteral("xy2")), QString());
    EXPECT_EQ(dayValue(id, QStringLiteral("edt_TZ")), QStringLiteral("61.5"));
    // Days since the admission: 2024-03-04 less 2024-03-01 is 3. The test types nothing into this
    // field.
    EXPECT_EQ(dayValue(id, QStringLiteral("edt_zyts")), QStringLiteral("3"));
    EXPECT_EQ(dayValue(id, QStringLiteral("operator")), QStringLiteral("张明"));
    // The time of saving is not known exactly, so up to a minute of difference in either direction
    // passes.
    EXPECT_LE(std::abs(dateTime(QStringLiteral("select inputdatetime from Emr_TwdDate where idNo = ?"), {id})
                           .secsTo(QDateTime::currentDateTime())),
              60);
    // Ordering by row_id returns the rows as they were inserted, which is how the list of hours
    // below can prove that "0" is written last.
    db::Query q(&dmod->db->MainConnection);
    q.setSql(QStringLiteral("select * from Erm_TwdSub where twdno = ? order by row_id"));
    q.setValues({id});
    ASSERT_TRUE(q.open());
    QStringList hours;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        hours << q.field(QStringLiteral("htime")).toString();
        // isEmpty accepts both null and an empty string, so the test does not fix which of the two
        // is stored. The event time is checked apart and must be null.
        for (const char* c : {"kb", "yb", "gb", "mb", "hx", "xl", "event", "wljw"})
            EXPECT_TRUE(q.field(QString::fromLatin1(c)).toString().isEmpty()) << c;
        EXPECT_TRUE(q.field(QStringLiteral("eventtime")).isNull());
    }
    EXPECT_EQ(hours, (QStringList{"4", "8", "12", "16", "20", "0"}));
    // The list shows the new day, and it loads again as saved.
    EXPECT_EQ(listed(*form), QStringList{QStringLiteral("2024-03-04")});
    EXPECT_EQ(form->edt_xyhight->text(), QStringLiteral("120"));
    EXPECT_EQ(form->Edt_xy_row->text(), QString());
    EXPECT_EQ(form->Edt_xy_rowl->text(), QString());
}

// Fills cells of different kinds, then checks the rows in the table and the same cells in the grid
// after the save.
TEST_P(DataEntryTest, SlotValuesAreWrittenAndLoadedBack) {
    auto form = open();
    click(form->btn_add);
    form->date_inputtime->setDate(QDate(2024, 3, 5));
    ui::StringGrid* grid = form->AdvStringGrid1;
    // Columns 2, 4, 5 and 9 are stored as yb, mb, hx and wljw. Rows 1 to 6 are the hours 4, 8, 12,
    // 16, 20 and 0, so cell (9, 6) is the wljw value of hour 0.
    typeCell(grid, 2, 1, QStringLiteral("37.2"));
    typeCell(grid, 4, 1, QStringLiteral("88"));
    typeCell(grid, 5, 1, QStringLiteral("20"));
    typeCell(grid, 9, 6, QStringLiteral("37.5"));
    // The event and its time are set directly in the grid, without an editor and its key strokes.
    grid->setCell(7, 2, QStringLiteral("入院"));
    grid->setCell(8, 2, QStringLiteral("10:25"));
    click(form->btn_save);
    const QString id = todayPrefix() + QStringLiteral("00001");
    EXPECT_EQ(value(QStringLiteral("select yb from Erm_TwdSub where twdno = ? and htime = '4'"), {id}),
              QStringLiteral("37.2"));
    EXPECT_EQ(value(QStringLiteral("select wljw from Erm_TwdSub where twdno = ? and htime = '0'"), {id}),
              QStringLiteral("37.5"));
    // A time alone stands on the day of the value 0.
    EXPECT_EQ(dateTime(QStringLiteral("select eventtime from Erm_TwdSub where twdno = ? and htime = '8'"), {id}),
              QDateTime(QDate(1899, 12, 30), QTime(10, 25)));
    EXPECT_EQ(grid->cell(2, 1), QStringLiteral("37.2"));
    EXPECT_EQ(grid->cell(4, 1), QStringLiteral("88"));
    EXPECT_EQ(grid->cell(7, 2), QStringLiteral("入院"));
    // The stored value carries the date 1899-12-30, but the cell shows the time alone, as it was
    // entered.
    EXPECT_EQ(grid->cell(8, 2), QStringLiteral("10:25"));
    EXPECT_EQ(grid->cell(9, 6), QStringLiteral("37.5"));
}

// The rows are stored with hour 0 first, so the test shows that the hour and not the stored order
// decides the grid row: "0" lands in row 6 and "4" in row 1.
TEST_P(DataEntryTest, StoredSlotsLandInTheirRowsAndZeroTimesStayEmpty) {
    std::vector<SlotRow> slotList(4);
    slotList[0].htime = QStringLiteral("0");
    slotList[0].kb = QStringLiteral("36.9");
    slotList[1].htime = QStringLiteral("4");
    slotList[1].kb = QStringLiteral("36.1");
    // Three forms of event time are covered: midnight on 1899-12-30 shows nothing, midnight on a
    // real date shows the date alone, and 15:40 on a real date shows both.
    slotList[1].eventtime = QDateTime(QDate(1899, 12, 30), QTime(0, 0));   // 0:00 is no time
    slotList[2].htime = QStringLiteral("12");
    slotList[2].eventtime = QDateTime(QDate(2024, 3, 2), QTime(0, 0));
    slotList[3].htime = QStringLiteral("16");
    slotList[3].eventtime = QDateTime(QDate(2024, 3, 2), QTime(15, 40));
    addDay(QStringLiteral("A1"), QStringLiteral("2024-03-02"), slotList, 1, {"xy1", "130", "xy2", "/"});
    auto form = open();
    ui::StringGrid* grid = form->AdvStringGrid1;
    EXPECT_EQ(grid->cell(1, 6), QStringLiteral("36.9"));
    EXPECT_EQ(grid->cell(1, 1), QStringLiteral("36.1"));
    EXPECT_EQ(grid->cell(8, 1), QString());
    EXPECT_EQ(grid->cell(8, 3), QStringLiteral("2024-03-02"));
    EXPECT_EQ(grid->cell(8, 4), QStringLiteral("2024-03-02 15:40"));
    // A reading without its "/" is all in the second field; "/" alone is two empty fields.
    EXPECT_EQ(form->edt_xyhight->text(), QString());
    EXPECT_EQ(form->edt_xyhightl->text(), QStringLiteral("130"));
    EXPECT_EQ(form->Edt_xy_row->text(), QString());
    EXPECT_EQ(form->Edt_xy_rowl->text(), QString());
    EXPECT_EQ(form->date_inputtime->date(), QDate(2024, 3, 2));
    // The older forms' "24" is the last row too.
    run({QStringLiteral("update Erm_TwdSub set htime = '24' where htime = '0'")});
    // The update went past the form, so the list has to be queried again before the grid can show
    // the changed hour.
    form->btn_QueryClick();
    EXPECT_EQ(grid->cell(1, 6), QStringLiteral("36.9"));
}

// The answer "no" comes first because it must leave OLD in place for the second round, where "yes"
// removes it.
TEST_P(DataEntryTest, ANewDayOnATakenDateReplacesItOnlyWhenTheUserSaysSo) {
    addDay(QStringLiteral("OLD"), QStringLiteral("2024-03-06"), oneSlot(QStringLiteral("4"), QStringLiteral("38")));
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        answer(yes);
        // Boxes from the first round are cleared, so the check below sees the single question of
        // this round.
        boxes->clear();
        auto form = open();
        click(form->btn_add);
        form->date_inputtime->setDate(QDate(2024, 3, 6));
        typeCell(form->AdvStringGrid1, 2, 1, QStringLiteral("36.6"));
        click(form->btn_save);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("已存在2024-03-06数据，是否替换?")});
        EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Browse);
        EXPECT_EQ(days(QStringLiteral("date = '2024-03-06'")), 1);
        if (!yes) {
            EXPECT_EQ(ids(), QStringList{QStringLiteral("OLD")});
            EXPECT_EQ(slotRows(QStringLiteral("OLD")), 1);
            // What was typed is gone; the stored day shows again.
            EXPECT_EQ(form->AdvStringGrid1->cell(2, 1), QStringLiteral("38"));
        } else {
            // The refused save of the first round used up no key, so the replacing day still gets
            // 00001. It has a new key and does not take over OLD.
            const QString id = todayPrefix() + QStringLiteral("00001");
            EXPECT_EQ(ids(), QStringList{id});
            EXPECT_EQ(slotRows(QStringLiteral("OLD")), 0);
            EXPECT_EQ(slotRows(id), 6);
            EXPECT_EQ(value(QStringLiteral("select yb from Erm_TwdSub where twdno = ? and htime = '4'"), {id}),
                      QStringLiteral("36.6"));
        }
    }
}

// D1 and D1B share a date, so a save that found its day by date instead of by key would show up
// here as a change to D1B.
TEST_P(DataEntryTest, CorrectingADayChangesExactlyThatDayUnderItsKey) {
    addDay(QStringLiteral("D1"), QStringLiteral("2024-03-02"), oneSlot(QStringLiteral("4"), QStringLiteral("37")));
    addDay(QStringLiteral("D2"), QStringLiteral("2024-03-03"), oneSlot(QStringLiteral("4"), QStringLiteral("38")));
    // An old second day of the same date is not the edited one and stays.
    addDay(QStringLiteral("D1B"), QStringLiteral("2024-03-02"), oneSlot(QStringLiteral("8"), QStringLiteral("39")));
    auto form = open();
    selectDay(*form, QStringLiteral("D1"));
    EXPECT_EQ(form->AdvStringGrid1->cell(2, 1), QStringLiteral("37"));
    click(form->btn_edt);
    EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Edit);
    // The day list is locked while editing, so the current day cannot change under the values
    // being typed.
    EXPECT_FALSE(form->DBGridEh1->isEnabled());
    typeCell(form->AdvStringGrid1, 2, 1, QStringLiteral("37.4"));
    click(form->btn_save);
    // D1B already stands on this date, yet no question appears, because the edited day was not
    // moved to another date.
    EXPECT_TRUE(boxTexts().isEmpty());
    // The day keeps its key; its slots are the six of the grid.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("D1"), QStringLiteral("D1B"), QStringLiteral("D2")}));
    // The day began with one slot row. Saving replaced it with the grid's six, while D1B keeps its
    // one.
    EXPECT_EQ(slotRows(QStringLiteral("D1")), 6);
    EXPECT_EQ(slotRows(QStringLiteral("D1B")), 1);
    EXPECT_EQ(dayValue(QStringLiteral("D1"), QStringLiteral("date")), QStringLiteral("2024-03-02"));
    EXPECT_EQ(value(QStringLiteral("select yb from Erm_TwdSub where twdno = 'D1' and htime = '4'")),
              QStringLiteral("37.4"));
}

// Moving is done with the button for the next day: D1 goes from 03-02 to 03-03, which D2 holds. As
// above, "no" runs first, since the second round needs both days still there.
TEST_P(DataEntryTest, ADayMovedOntoATakenDateAsksFirst) {
    addDay(QStringLiteral("D1"), QStringLiteral("2024-03-02"), oneSlot(QStringLiteral("4"), QStringLiteral("37")));
    addDay(QStringLiteral("D2"), QStringLiteral("2024-03-03"), oneSlot(QStringLiteral("4"), QStringLiteral("38")));
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        answer(yes);
        boxes->clear();
        auto form = open();
        selectDay(*form, QStringLiteral("D1"));
        click(form->btn_edt);
        click(form->btn_Next);
        EXPECT_EQ(form->date_inputtime->date(), QDate(2024, 3, 3));
        click(form->btn_save);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("已存在2024-03-03数据，是否替换?")});
        if (!yes) {
            EXPECT_EQ(ids(), (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
            continue;
        }
        // The moved day, under its own key, took the other's place.
        const QString id = QStringLiteral("D1");
        EXPECT_EQ(ids(), QStringList{id});
        EXPECT_EQ(dayValue(id, QStringLiteral("date")), QStringLiteral("2024-03-03"));
        EXPECT_EQ(value(QStringLiteral("select yb from Erm_TwdSub where twdno = ? and htime = '4'"), {id}),
                  QStringLiteral("37"));
        // Counted over the whole table: the six rows of the moved D1 are all there is, so the row
        // of D2 went with its day.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Erm_TwdSub")), 6);
    }
}

// With no current day there is nothing to correct, so the button for editing starts a new day. The
// date it is given is taken by D1, which is only filtered out of the list, so the question still
// comes.
TEST_P(DataEntryTest, CorrectingWithAnEmptyListMakesANewDay) {
    addDay(QStringLiteral("D1"), QStringLiteral("2024-03-02"));
    auto form = open();
    form->date_1->setDate(QDate(2024, 4, 1));   // the day out of the list
    click(form->btn_Query);
    EXPECT_EQ(form->DBGridEh1->rowCount(), 0);
    click(form->btn_edt);
    EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);
    form->date_inputtime->setDate(QDate(2024, 3, 2));
    answer(true);
    click(form->btn_save);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("已存在2024-03-02数据，是否替换?")});
    // D1 is gone and the day has a fresh key, unlike a correction, which keeps the key of the
    // edited day.
    EXPECT_EQ(ids(), QStringList{todayPrefix() + QStringLiteral("00001")});
}

// Goes through refusing, agreeing and an empty list in turn, each step working on what the one
// before left in the tables.
TEST_P(DataEntryTest, DeleteRemovesTheDayWithItsSlotsAfterTheQuestion) {
    addDay(QStringLiteral("D1"), QStringLiteral("2024-03-02"), oneSlot(QStringLiteral("4"), QStringLiteral("37")));
    addDay(QStringLiteral("D2"), QStringLiteral("2024-03-03"), oneSlot(QStringLiteral("4"), QStringLiteral("38")));
    auto form = open();
    selectDay(*form, QStringLiteral("D2"));
    answer(false);
    click(form->btn_delete);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("您是否真的要删除!")});
    EXPECT_EQ(days(), 2);
    answer(true);
    // D2 is selected again, so the second attempt does not depend on which row is current after
    // the refusal.
    selectDay(*form, QStringLiteral("D2"));
    click(form->btn_delete);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("D1")});
    EXPECT_EQ(slotRows(QStringLiteral("D2")), 0);
    // The remaining day keeps its slot row, which shows that the deletion was limited to the key
    // of D2.
    EXPECT_EQ(slotRows(QStringLiteral("D1")), 1);
    EXPECT_EQ(listed(*form), QStringList{QStringLiteral("2024-03-02")});
    // With an empty list nothing is asked.
    form->date_1->setDate(QDate(2024, 4, 1));
    click(form->btn_Query);
    boxes->clear();
    click(form->btn_delete);
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(days(), 1);
}

// Both ends of a range are accepted, 34 and 44 or 0 and 200, while values just past them, 33.9,
// 44.1 and 201, are refused. A refused entry leaves its cell empty.
TEST_P(DataEntryTest, TheCellChecksKeepTheLimitsAndEmptyWhatIsOutside) {
    struct Case {
        int column;
        const char* text;
        const char* message;   // nullptr: accepted
    } cases[] = {
        {1, "33.9", "体温数据必须在34-44之间！"}, {1, "34", nullptr}, {2, "44", nullptr},
        {3, "44.1", "体温数据必须在34-44之间！"}, {4, "0", nullptr},  {4, "200", nullptr},
        {4, "201", "脉搏数据必须在0-200之间！"},  {6, "300", "脉搏数据必须在0-200之间！"},
        {6, "200", nullptr},                      {5, "100", nullptr},
        // Respiration and cooling, which the form has no short text for, say what they may be.
        {5, "260", "8点的呼吸“260”有误：应为0-100次/分之间的整数。"},
        {9, "33", "8点的物理降温“33”有误：应为34-44℃之间的数字。"}, {9, "37.5", nullptr},
    };
    auto form = open();
    click(form->btn_add);
    // All cases share one form and type into row 2, which is why the messages that name an hour
    // say 8点. typeCell replaces what an earlier case left in the same column.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.column));
        boxes->clear();
        typeCell(form->AdvStringGrid1, c.column, 2, QString::fromLatin1(c.text), Qt::Key_Return);
        if (c.message) {
            EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(c.message)});
            // value(0) gives a default entry when no box was shown, so a missing message fails the
            // comparison instead of reading outside the list.
            EXPECT_EQ(boxes->shown().value(0).caption, QStringLiteral("错误："));
            EXPECT_EQ(form->AdvStringGrid1->cell(c.column, 2), QString());
        } else {
            EXPECT_TRUE(boxTexts().isEmpty());
            EXPECT_EQ(form->AdvStringGrid1->cell(c.column, 2), QString::fromLatin1(c.text));
        }
    }
}

// The field counts the days from the admission to the measurement date, and has to follow whether
// the date is set directly or moved with the buttons.
TEST_P(DataEntryTest, TheDayOfTheStayFollowsTheMeasurementDate) {
    auto form = open();
    EXPECT_EQ(form->AdmissionDate(), QStringLiteral("2024-03-01"));
    click(form->btn_add);
    QLineEdit* zyts = form->Field(QStringLiteral("edt_zyts"));
    form->date_inputtime->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(zyts->text(), QStringLiteral("4"));
    // One step back from 03-05 is 03-04, day 3. The two steps forward below lead to 03-06, day 5.
    click(form->btn_Pre);
    EXPECT_EQ(zyts->text(), QStringLiteral("3"));
    click(form->btn_Next);
    click(form->btn_Next);
    EXPECT_EQ(zyts->text(), QStringLiteral("5"));
    // On the admission day itself the count is 0 and the field keeps what it holds.
    zyts->setText(QStringLiteral("自填"));
    form->date_inputtime->setDate(kAdmission);
    EXPECT_EQ(zyts->text(), QStringLiteral("自填"));
}

// Yesterday's keys end in 00001 and 00002, so a counter that ignored the prefix would go on with
// 00003. Today's keys start at 00001 instead.
TEST_P(DataEntryTest, KeysCountThePrefixOfTheSavingDay) {
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    addDay(yesterday + QStringLiteral("00001"), QStringLiteral("2024-03-02"));
    addDay(yesterday + QStringLiteral("00002"), QStringLiteral("2024-03-03"));
    auto form = open();
    // The second date lies before the first and even before the admission. Its key is still the
    // later one, since the order of saving counts and not the measurement date.
    for (const char* date : {"2024-03-10", "2024-02-01"}) {
        click(form->btn_add);
        form->date_inputtime->setDate(QDate::fromString(QString::fromLatin1(date), QStringLiteral("yyyy-MM-dd")));
        click(form->btn_save);
    }
    EXPECT_EQ(ids(), (QStringList{yesterday + QStringLiteral("00001"), yesterday + QStringLiteral("00002"),
                                  todayPrefix() + QStringLiteral("00001"), todayPrefix() + QStringLiteral("00002")}));
    // Another stay's day counts too: the counter is one for the whole table.
    auto other = std::make_unique<Tfm_twdDateEdt>(nullptr, kStay, 2);
    click(other->btn_add);
    click(other->btn_save);
    EXPECT_EQ(dayValue(todayPrefix() + QStringLiteral("00003"), QStringLiteral("ruyuancount")), QStringLiteral("2"));
}

// Return in an input field must hand the focus to the next field. The mode is checked as well,
// because a default button reacting to the key would have saved or cancelled.
TEST_P(DataEntryTest, EnterMovesOnAsTab) {
    auto form = open();
    click(form->btn_add);
    form->show();
    // hasFocus is true only for a widget in the active window, so the form is made active before
    // the focus is set.
    QApplication::setActiveWindow(form.get());
    form->edt_xyhight->setFocus();
    QTest::keyClick(form->edt_xyhight, Qt::Key_Return);
    EXPECT_TRUE(form->edt_xyhightl->hasFocus());
    EXPECT_EQ(form->EditMode(), Tfm_twdDateEdt::Mode::Add);   // no button was pressed
}

// Lets the database refuse the slot rows in the middle of a save, then checks that the old day,
// its slot and the connection are as they were before.
TEST_P(DataEntryTest, AFailingInsertLeavesTheOldDayAsItWas) {
    // The day is stored before the trigger exists, since the trigger would refuse this slot row as
    // well.
    addDay(QStringLiteral("OLD"), QStringLiteral("2024-03-02"), oneSlot(QStringLiteral("4"), QStringLiteral("37")));
    // Slot rows are refused from now on.
    if (pg())
        run({QStringLiteral("create function refuse_slot() returns trigger as $$ begin raise exception 'refused'; end;"
                            " $$ language plpgsql"),
             QStringLiteral("create trigger no_slot before insert on Erm_TwdSub for each row execute function refuse_slot()")});
    else
        run({QStringLiteral("create trigger no_slot before insert on Erm_TwdSub begin select raise(abort, 'refused'); end")});
    auto form = open();
    // No day is selected first: the stay has a single day, which is the current one after the
    // query.
    click(form->btn_edt);
    typeCell(form->AdvStringGrid1, 2, 1, QStringLiteral("39"));
    click(form->btn_save);
    // This has to be an ASSERT, because the lines below take element 0 of the list.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("数据库错误"));
    // The word raised by the trigger must reach the user, so the box has to carry the database's
    // own message.
    EXPECT_TRUE(boxes->shown()[0].text.contains(QStringLiteral("refused"))) << qPrintable(boxes->shown()[0].text);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("OLD")});
    EXPECT_EQ(value(QStringLiteral("select yb from Erm_TwdSub where twdno = 'OLD'")), QStringLiteral("37"));
    // An open transaction left behind would take in whatever the connection writes next, so the
    // failed save must have ended it.
    EXPECT_FALSE(dmod->db->MainConnection.inTransaction());
}

// Two workstations saving at once: the other one's day holds the next key, uncommitted,
// while this one saves; this save waits for it, finds the key taken and takes the next.
TEST_P(DataEntryTest, TwoSavesAtOnceGetTwoKeys) {
    // The test needs two transactions writing at the same time, which only the PostgreSQL run can
    // offer.
    if (!pg()) GTEST_SKIP() << "SQLite has one writer at a time";
    const QString taken = todayPrefix() + QStringLiteral("00001");
    // The thread reports through these two flags, and the test checks them on its own thread. They
    // are atomic because both threads use them without a lock.
    std::atomic<bool> inserted{false}, failed{false};
    // The parameters are copied before the thread starts, so the thread can open a connection of
    // its own and never touches the one the form is using.
    const db::ConnectionParams params = dmod->db->MainConnection.params();
    std::thread other([&] {
        db::Connection c;
        if (!c.open(params) || !c.begin()) {
            // inserted is set on failure too, otherwise the waiting loop below would never end.
            // failed is set before it, so whoever sees inserted can already see the failure.
            failed = true;
            inserted = true;
            return;
        }
        db::Query q(&c);
        q.setSql(QStringLiteral("insert into Emr_TwdDate (idNo, Zyh, ruyuancount, date) values (?, '其他', 1, '2024-03-09')"));
        q.setValues({taken});
        if (!q.exec()) failed = true;
        inserted = true;
        // Keeps the row uncommitted for a second and a half, long enough for the form to be opened
        // and its save to run into the held key.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (!c.commit()) failed = true;
    });
    while (!inserted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto form = open();
    click(form->btn_add);
    form->date_inputtime->setDate(QDate(2024, 3, 8));
    click(form->btn_save);
    // The join comes before the ASSERT. A fatal assertion returns from the test, and destroying a
    // std::thread that is still joinable would end the whole program.
    other.join();
    ASSERT_FALSE(failed);
    // Running into the taken key is settled without the user: no box may appear. The other day
    // belongs to another stay and another date, so there is no question about replacing it either.
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join(QStringLiteral(" | ")));
    // The other day keeps the key it inserted first, and this save ends with the next number and
    // its full six slot rows.
    EXPECT_EQ(ids(), (QStringList{taken, todayPrefix() + QStringLiteral("00002")}));
    EXPECT_EQ(dayValue(todayPrefix() + QStringLiteral("00002"), QStringLiteral("date")), QStringLiteral("2024-03-08"));
    EXPECT_EQ(slotRows(todayPrefix() + QStringLiteral("00002")), 6);
}

// Runs each test of the suite once on SQLite and once on PostgreSQL.
EMR_CHART_ENGINES(DataEntryTest);

}  // namespace
