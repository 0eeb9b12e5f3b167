// The records office's long-term orders sheet on both engines, driven as a user would: new
// orders entered by short code and by typing, the commands on the ticked rows over orders in
// every state with the texts they refuse with, re-organising, changes, and failed writes.
#include "records/Tfm_YiZhu.h"

#include "tests/records/OrdersFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using recordstest::kStay;
using records::TEmr_Yz;
using records::Tfm_YiZhu;

// Drives the real sheet through its widgets and checks three things against each other: the boxes
// shown, the list on the sheet and the rows in the tables. The helpers act on the sheet that
// open() made last, so open() comes first in each test, after any rows that should be there from
// the start.
class OrdersSheetTest : public recordstest::OrdersFixture {
protected:
    void TearDown() override {
        // The open sheet reads the database again by itself every so often, so it goes before the
        // base takes down what it works with.
        sheet.reset();
        OrdersFixture::TearDown();
    }
    Tfm_YiZhu* open() {
        sheet = std::make_unique<Tfm_YiZhu>(nullptr, 1, kStay, nullptr);
        sheet->resize(1100, 700);
        sheet->show();
        // Needed for the keyboard tests: a widget reports focus only while its window is the
        // active one.
        sheet->activateWindow();
        QCoreApplication::processEvents();
        return sheet.get();
    }
    void click(QPushButton* b) {
        // A disabled button would swallow the click silently and the test would fail somewhere
        // later. The ASSERT leaves only this helper; the test itself runs on.
        ASSERT_TRUE(b->isEnabled()) << qPrintable(b->text());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The list as "no|start|kind|text|doctor|state|stop doctor", the stop time as "-" when set.
    QStringList list() const {
        QStringList rows;
        for (int i = 0; i < sheet->ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = sheet->ListView1->topLevelItem(i);
            QStringList cells;
            // The cells before the stop time are taken as shown. The stop time depends on the
            // clock, so it becomes "-", and it is left out when empty: a running order ends in
            // "未处理|", a stopped one in "停|-|管理员".
            for (int col = 0; col < Tfm_YiZhu::colStopTime; ++col) cells << r->text(col);
            if (!r->text(Tfm_YiZhu::colStopTime).isEmpty()) cells << QStringLiteral("-");
            cells << r->text(Tfm_YiZhu::colStopDoctor);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Sets the box of each row, so rows not named lose their tick and tick({}) clears the list.
    void tick(const QStringList& numbers) {
        for (int i = 0; i < sheet->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* r = sheet->ListView1->topLevelItem(i);
            // The cell shows the short number, such as 1, while the full one with its date is kept
            // in the user data. Numbers are compared by the latter.
            const bool on = numbers.contains(r->data(Tfm_YiZhu::colNo, Qt::UserRole).toString());
            r->setCheckState(Tfm_YiZhu::colNo, on ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Makes a row the current one without touching the ticks, since the commands treat the two
    // differently. A number not in the list changes nothing.
    void choose(const QString& number) {
        for (int i = 0; i < sheet->ListView1->topLevelItemCount(); ++i)
            if (sheet->ListView1->topLevelItem(i)->data(Tfm_YiZhu::colNo, Qt::UserRole).toString() == number)
                sheet->ListView1->setCurrentItem(sheet->ListView1->topLevelItem(i));
    }
    void kind(const QString& text) {
        const int i = sheet->cb_Kind->findText(text);
        // Stops a misspelt kind here; an index of -1 would clear the choice instead.
        ASSERT_GE(i, 0) << qPrintable(text);
        sheet->cb_Kind->setCurrentIndex(i);
    }
    // Types a cell of the item grid as the user does: the cell, the text, Enter.
    void typeCell(int col, int row, const QString& text) {
        sheet->sg_Items->setFocus();
        // The column comes first and the row second. Items start at row 1.
        sheet->sg_Items->setCurrentCell(col, row);
        // The editor has to be open before activeEditor() is used on the next lines. Enter then
        // ends the edit and puts the text into the cell.
        ASSERT_TRUE(sheet->sg_Items->editCurrentCell());
        type(sheet->sg_Items->activeEditor(), text);
        QTest::keyClick(sheet->sg_Items->activeEditor(), Qt::Key_Return);
    }
    void code(const QString& text) {
        sheet->edt_Code->setFocus();
        // The field is emptied first, so that an earlier code does not become the start of this
        // one.
        sheet->edt_Code->clear();
        type(sheet->edt_Code, text);
    }
    // Gives the same answer to each later yes/no question until it is called again; other boxes
    // get OK. It must be set before the click that raises the question. The button is captured by
    // value because the answerer outlives this call.
    void answer(int button) {
        boxes->setAnswerer([button](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? button : int(ui::Ok); });
    }
    // Orders in every state, each with one item.
    void putEveryState() {
        // The last argument is the stored kind code, not the text of the kind box: "4" is shown as
        // L:一般治疗项目. The re-organising marker has no kind.
        putOrder(number(1), TEmr_Yz::Unprocessed(), QStringLiteral("吸氧"), QStringLiteral("4"));
        putOrder(number(2), TEmr_Yz::Stopped(), QStringLiteral("流质饮食"), QStringLiteral("2"));
        putOrder(number(3), TEmr_Yz::Voided(), QStringLiteral("一级护理"), QStringLiteral("1"));
        putOrder(number(4), TEmr_Yz::Reorganised(), QStringLiteral("重整"), QString());
    }

    std::unique_ptr<Tfm_YiZhu> sheet;
};

// One continuous run in which each step builds on the one before: orders 1 and 2 are entered, 1 is
// stopped, 2 is copied to 3, and re-organising voids 2 and 3 and adds 4.
TEST_P(OrdersSheetTest, ANewUsersRoadFromTwoOrdersToReorganising) {
    putDictionaries();
    open();
    EXPECT_TRUE(sheet->lbl_Patient->text().contains(QStringLiteral("姓名: 陈建国")));
    EXPECT_TRUE(sheet->lbl_Patient->text().contains(QStringLiteral("住院号: 2024000101")));
    EXPECT_TRUE(list().isEmpty());
    EXPECT_FALSE(sheet->gb_Entry->isEnabled());

    // A nursing level by its short code.
    click(sheet->btn_Add);
    ASSERT_TRUE(sheet->gb_Entry->isEnabled());
    // While an order is being entered the commands on stored orders are held back.
    EXPECT_FALSE(sheet->btn_Del->isEnabled());
    // A new entry starts with the first kind already chosen, which is why no kind() call is needed
    // here.
    EXPECT_EQ(sheet->cb_Kind->currentText(), QStringLiteral("1:护理项目"));
    code(QStringLiteral("yj"));
    // The matches appear as the code is typed, before Enter.
    ASSERT_EQ(sheet->lb_Matches->count(), 1);
    EXPECT_EQ(sheet->lb_Matches->item(0)->text(), QStringLiteral("一级护理"));
    // With a single match Enter takes it into the grid directly and empties the code field for the
    // next one.
    QTest::keyClick(sheet->edt_Code, Qt::Key_Return);
    EXPECT_EQ(sheet->sg_Items->cell(Tfm_YiZhu::colName, 1), QStringLiteral("一级护理"));
    EXPECT_TRUE(sheet->edt_Code->text().isEmpty());
    click(sheet->btn_Save);
    // A successful save shows no box, so an empty list is the sign that it went through.
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(sheet->gb_Entry->isEnabled());

    // An infusion: a fluid by code with its dose, usage and drip rate, an additive typed.
    click(sheet->btn_Add);
    kind(QStringLiteral("F:输液液体"));
    code(QStringLiteral("lhn"));
    QTest::keyClick(sheet->edt_Code, Qt::Key_Return);
    typeCell(Tfm_YiZhu::colUsage, 1, QStringLiteral("ivgtt"));
    typeCell(Tfm_YiZhu::colDose, 1, QStringLiteral("250ml"));
    typeCell(Tfm_YiZhu::colDrip, 1, QStringLiteral("40滴/分"));
    typeCell(Tfm_YiZhu::colName, 2, QStringLiteral("维生素C注射液"));
    typeCell(Tfm_YiZhu::colDose, 2, QStringLiteral("2g"));
    click(sheet->btn_Save);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // Only the first ten characters, the date, are compared; the time of the save is not known to
    // the test.
    const QString start = Tfm_YiZhu::FormatTime(QDateTime::currentDateTime()).left(10);
    ASSERT_EQ(list().size(), 2);
    EXPECT_TRUE(list()[0].startsWith(QStringLiteral("1|") + start)) << qPrintable(list()[0]);
    EXPECT_TRUE(list()[0].endsWith(QStringLiteral("|1:护理项目|一级护理|管理员|未处理|")));
    // The text is put together from the items as name, dose, usage and drip rate, with "；" between
    // items. Empty parts leave no gap, so the additive is just "维生素C注射液 2g".
    EXPECT_TRUE(list()[1].endsWith(QStringLiteral("|F:输液液体|氯化钠注射液 250ml ivgtt 40滴/分；维生素C注射液 2g|管理员|未处理|")))
        << qPrintable(list()[1]);
    // Here usage stands before dose, as in the table's columns, the other way round from the order
    // text above.
    EXPECT_EQ(items(), (QStringList{number(1) + QStringLiteral("|一级护理||||||0"),
                                    number(2) + QStringLiteral("|氯化钠注射液|ivgtt|250ml|40滴/分|||0"),
                                    number(2) + QStringLiteral("|维生素C注射液||2g||||0")}));

    // Stopping the first.
    answer(ui::Yes);
    tick({number(1)});
    click(sheet->btn_Stop);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("确定停止1条记录?")});
    // The doctor who stopped the order is the logged-in user.
    EXPECT_TRUE(list()[0].endsWith(QStringLiteral("|管理员|停|-|管理员"))) << qPrintable(list()[0]);

    // Copying the second and pasting it as a new order.
    tick({number(2)});
    click(sheet->btn_Copy);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("成功复制1记录")});
    click(sheet->btn_Paste);
    EXPECT_TRUE(takeBoxes().isEmpty());
    ASSERT_EQ(list().size(), 3);
    // The copy matches its source in everything after the number, the start included.
    EXPECT_EQ(list()[2].section(QLatin1Char('|'), 1), list()[1].section(QLatin1Char('|'), 1));
    // The table keeps the code: F:输液液体 is stored as 6.
    EXPECT_EQ(orders().value(2), number(3) + QStringLiteral("|6|氯化钠注射液 250ml ivgtt 40滴/分；维生素C注射液 2g|未处理|管理员"));
    EXPECT_EQ(items().mid(3), (QStringList{number(3) + QStringLiteral("|氯化钠注射液|ivgtt|250ml|40滴/分|||0"),
                                           number(3) + QStringLiteral("|维生素C注射液||2g||||0")}));

    // Re-organising: the unprocessed are void, one marker follows, the stopped one stays.
    click(sheet->btn_Reorganise);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("确定重整医嘱?")});
    const QStringList afterwards = list();
    // Three orders and the marker make four; no row is removed by re-organising.
    ASSERT_EQ(afterwards.size(), 4);
    EXPECT_TRUE(afterwards[0].endsWith(QStringLiteral("|停|-|管理员")));
    EXPECT_TRUE(afterwards[1].endsWith(QStringLiteral("|管理员|作废|")));
    EXPECT_TRUE(afterwards[2].endsWith(QStringLiteral("|管理员|作废|")));
    EXPECT_TRUE(afterwards[3].startsWith(QStringLiteral("4|") + start));
    // The marker has no kind. 重整 appears twice, once as its text and once as its state.
    EXPECT_TRUE(afterwards[3].endsWith(QStringLiteral("||重整|管理员|重整|"))) << qPrintable(afterwards[3]);

    // Opened again, the sheet shows the same.
    sheet.reset();
    open();
    // A new sheet has only the tables to read from, so an equal list means that what was shown had
    // really been stored.
    EXPECT_EQ(list(), afterwards);
}

TEST_P(OrdersSheetTest, EachCommandOverOrdersInEveryState) {
    putEveryState();
    open();
    // Kept for the whole test. Later checks pick single rows out of it, and stored[3], the marker,
    // should come through unchanged to the end.
    const QStringList stored = orders(), storedItems = items();

    // Changing: only an unprocessed order.
    struct Edit {
        // A null refusal means that the change opens for entry.
        int n;
        const char* refusal;
    } edits[] = {{1, nullptr}, {2, "当前状态不许修改！"}, {3, "当前状态不许修改！"}, {4, "当前状态不许修改！"}};
    for (const Edit& e : edits) {
        choose(number(e.n));
        click(sheet->btn_Edit);
        if (e.refusal) {
            EXPECT_EQ(takeBoxes(), QStringList{QString::fromUtf8(e.refusal)}) << e.n;
            EXPECT_FALSE(sheet->Entering()) << e.n;
        } else {
            EXPECT_TRUE(takeBoxes().isEmpty());
            ASSERT_TRUE(sheet->Entering());
            // The stored code "4" comes back as its text in the kind box.
            EXPECT_EQ(sheet->cb_Kind->currentText(), QStringLiteral("L:一般治疗项目"));
            EXPECT_EQ(sheet->sg_Items->cell(Tfm_YiZhu::colName, 1), QStringLiteral("吸氧"));
            // Leaves the entry, so that the next order can be chosen and tried.
            click(sheet->btn_Cancel);
        }
    }

    // Stopping: refused without a question unless every ticked order is unprocessed.
    answer(ui::Yes);
    // The last case ticks an unprocessed order together with a stopped one: a single order in the
    // wrong state refuses the whole command. The answer is already "是", so a question asked before
    // the refusal would show up as an extra text.
    for (const QStringList& ticked : {QStringList{number(2)}, QStringList{number(3)}, QStringList{number(4)},
                                      QStringList{number(1), number(2)}}) {
        tick(ticked);
        click(sheet->btn_Stop);
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("当前状态不许修改！")}) << qPrintable(ticked.join(','));
    }
    // Nothing ticked nor chosen, nothing copied.
    tick({});
    // Clearing the ticks is not enough, because without ticks the commands fall back on the chosen
    // row.
    sheet->ListView1->setCurrentItem(nullptr);
    for (QPushButton* b : {sheet->btn_Stop, sheet->btn_Del, sheet->btn_Copy}) {
        click(b);
        EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请先选择记录!")}) << qPrintable(b->text());
    }
    click(sheet->btn_Paste);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("请先选择记录,并复制!")});
    // "否" changes nothing.
    answer(ui::No);
    tick({number(1)});
    click(sheet->btn_Stop);
    tick({number(2), number(3)});
    click(sheet->btn_Del);
    click(sheet->btn_Reorganise);
    // The three questions are collected together, in the order of the clicks.
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("确定停止1条记录?"), QStringLiteral("确定删除2条记录?"),
                                        QStringLiteral("确定重整医嘱?")}));
    EXPECT_EQ(orders(), stored);
    EXPECT_EQ(items(), storedItems);

    // "是": deleting takes orders in any state with their items.
    answer(ui::Yes);
    tick({number(2), number(3)});
    click(sheet->btn_Del);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("确定删除2条记录?")});
    // The orders in the middle are gone and the outer two are as they were.
    EXPECT_EQ(orders(), (QStringList{stored[0], stored[3]}));
    EXPECT_EQ(items(), (QStringList{storedItems[0], storedItems[3]}));
    EXPECT_EQ(list().size(), 2);
    // Copying takes any state; the copies are unprocessed under new numbers.
    tick({number(1), number(4)});
    click(sheet->btn_Copy);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("成功复制2记录")});
    click(sheet->btn_Paste);
    // The highest number is 4, so the copies get 5 and 6, and the deleted 2 and 3 are not used
    // again. The copies keep the original doctor 张明, and the copied marker becomes an ordinary
    // unprocessed order whose text happens to be 重整.
    EXPECT_EQ(orders().mid(2), (QStringList{number(5) + QStringLiteral("|4|吸氧|未处理|张明"),
                                            number(6) + QStringLiteral("||重整|未处理|张明")}));
    // Re-organising voids every unprocessed order and adds exactly one marker.
    click(sheet->btn_Reorganise);
    takeBoxes();
    const QStringList now = orders();
    // Orders 1 and 4 from before, the copies 5 and 6, and the new marker 7.
    ASSERT_EQ(now.size(), 5);
    EXPECT_EQ(now[0], number(1) + QStringLiteral("|4|吸氧|作废|张明"));
    EXPECT_EQ(now[1], stored[3]);
    EXPECT_EQ(now[2], number(5) + QStringLiteral("|4|吸氧|作废|张明"));
    EXPECT_EQ(now[3], number(6) + QStringLiteral("||重整|作废|张明"));
    EXPECT_EQ(now[4], number(7) + QStringLiteral("||重整|重整|管理员"));
    // State and doctor are both asked for, since order 4 has the same state under 张明 and order 6
    // has the same word as its text.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CQYZD where Zt = '重整' and KSYS = '管理员'")), 1);
}

TEST_P(OrdersSheetTest, AChangeKeepsItsNumberAndReplacesItsItems) {
    putOrder(number(1), TEmr_Yz::Unprocessed(), QStringLiteral("吸氧"), QStringLiteral("4"));
    putOrder(number(2), TEmr_Yz::Unprocessed(), QStringLiteral("心电监护"), QStringLiteral("4"));
    const QDateTime ordered(QDate(2024, 5, 30), QTime(7, 0));
    // putOrder() leaves the item's time empty. This one differs from the order's start of 1 June
    // 09:30, so a time that was kept can be told from one filled in by the save.
    run({QStringLiteral("update CQYZDSub set kztime = ? where CQYZDNO = ?")}, {ordered, number(1)});
    open();
    choose(number(1));
    click(sheet->btn_Edit);
    typeCell(Tfm_YiZhu::colDose, 1, QStringLiteral("2L/min"));
    typeCell(Tfm_YiZhu::colName, 2, QStringLiteral("雾化"));
    click(sheet->btn_Save);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The text is built anew from the changed items, while the doctor stays 张明 although 管理员 made
    // the change.
    EXPECT_EQ(orders(), (QStringList{number(1) + QStringLiteral("|4|吸氧 2L/min；雾化|未处理|张明"),
                                     number(2) + QStringLiteral("|4|心电监护|未处理|张明")}));
    EXPECT_EQ(items(), (QStringList{number(1) + QStringLiteral("|吸氧||2L/min||||0"),
                                    number(1) + QStringLiteral("|雾化||||||0"),
                                    number(2) + QStringLiteral("|心电监护||||||0")}));
    // The item kept keeps its time; the new one takes the start.
    EXPECT_EQ(dateTime(QStringLiteral("select kztime from CQYZDSub where Name = '吸氧'")), ordered);
    EXPECT_EQ(dateTime(QStringLiteral("select kztime from CQYZDSub where Name = '雾化'")),
              QDateTime(QDate(2024, 6, 1), QTime(9, 30)));

    // Another workstation stops the order while it is being changed.
    choose(number(2));
    click(sheet->btn_Edit);
    typeCell(Tfm_YiZhu::colDose, 1, QStringLiteral("1次"));
    // Comes after the entry was opened. The sheet still takes the order for unprocessed, so the
    // refusal has to come from a check of the stored state while saving.
    run({QStringLiteral("update CQYZD set Zt = '停' where idNo = ?")}, {number(2)});
    click(sheet->btn_Save);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("当前状态不许修改！")});
    // Unlike after a failed write the entry is closed, since this order can no longer be changed.
    EXPECT_FALSE(sheet->Entering());
    // The dose typed meanwhile has not reached the order's text.
    EXPECT_EQ(orders().value(1), number(2) + QStringLiteral("|4|心电监护|停|张明"));
    EXPECT_TRUE(list().value(1).contains(QStringLiteral("|停|")));
}

TEST_P(OrdersSheetTest, AnOrderNeedsAKindAndAnItem) {
    open();
    click(sheet->btn_Add);
    click(sheet->btn_Save);
    // The kind is already filled in by Add, so the missing item is what is refused first.
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("医嘱内容不能为空!")});
    // Takes away the kind Add had chosen. The entry is still open after the first refusal, so Add
    // is not clicked again.
    sheet->cb_Kind->setCurrentIndex(-1);
    typeCell(Tfm_YiZhu::colName, 1, QStringLiteral("吸氧"));
    click(sheet->btn_Save);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("医嘱项目不能为空!")});
    EXPECT_TRUE(sheet->Entering());
    EXPECT_TRUE(orders().isEmpty());
}

// A text longer than its column is refused before anything is written, in one message on
// both engines (SQLite would store it whole, PostgreSQL refuse it in its own words).
// A dose is an amount as the doctor's sheets take it (finite, 0 to 99,999,999), here with its
// unit after it; what is none is refused at its cell and nothing is stored.
TEST_P(OrdersSheetTest, DosesAreAmountsAsOnTheDoctorsSheets) {
    struct Case {
        const char* dose;
        QString message;   // empty: stored
    };
    const QString range = QStringLiteral("超出了范围，数量应在0到99999999之间");
    // There are two refusals: a text that does not count as a number, to which -5 and 1e400 belong
    // as well, and an amount beyond the range. 100000000 is just one above the highest allowed.
    const Case cases[] = {
        {"nan", QStringLiteral("“nan”不是有效的数字")},
        {"inf", QStringLiteral("“inf”不是有效的数字")},
        {"-5", QStringLiteral("“-5”不是有效的数字")},
        {"1e400", QStringLiteral("“1e400”不是有效的数字")},
        {"abc", QStringLiteral("“abc”不是有效的数字")},
        {"100000000mg", QStringLiteral("“100000000mg”") + range},
        {"100mg", {}},
        {"0.5 g", {}},
        {"", {}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dose);
        // Emptied for each case, because the checks below read the tables without a condition.
        // Items go before their orders.
        run({QStringLiteral("delete from CQYZDSub"), QStringLiteral("delete from CQYZD")});
        click(sheet->btn_Add);
        kind(QStringLiteral("Q:其他"));
        typeCell(Tfm_YiZhu::colName, 1, QStringLiteral("阿司匹林"));
        if (*c.dose) typeCell(Tfm_YiZhu::colDose, 1, QString::fromUtf8(c.dose));
        click(sheet->btn_Save);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(takeBoxes().isEmpty());
            // The dose is stored as typed, with its unit and the space in "0.5 g".
            EXPECT_EQ(value(QStringLiteral("select yl from CQYZDSub")), QString::fromUtf8(c.dose));
            continue;
        }
        EXPECT_EQ(takeBoxes(), QStringList{c.message});
        EXPECT_TRUE(sheet->Entering());
        // The sheet leads the user to the cell to be corrected.
        EXPECT_EQ(sheet->sg_Items->currentColumn(), int(Tfm_YiZhu::colDose));
        EXPECT_EQ(count(QStringLiteral("select count(*) from CQYZDSub")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from CQYZD")), 0);
        // The refused entry is still open and has to be closed before Add can begin the next case.
        click(sheet->btn_Cancel);
    }
}

// Each case breaks one limit by as little as its texts allow, and the last part stores a name of
// exactly 100 characters to show that the limit itself is accepted.
TEST_P(OrdersSheetTest, TextsLongerThanTheirColumnsAreRefusedBeforeTheWrite) {
    const QString name101(101, QChar(0x6c27)), name100(100, QChar(0x6c27)), name95(95, QChar(0x6c27));   // 氧
    struct Cell {
        int col, row;
        QString text;
    };
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        int col, row;   // the cell shown at fault; -1: none (the whole order's text)
        QString message;
    };
    std::vector<Cell> eleven;   // items that fit, whose order text does not: 11 × 95 and ten separators
    for (int row = 1; row <= 11; ++row) eleven.push_back({Tfm_YiZhu::colName, row, name95});
    const std::vector<Case> cases = {
        {"a name of 101", {{Tfm_YiZhu::colName, 1, name101}}, Tfm_YiZhu::colName, 1,
         QStringLiteral("“名称”最多100个字（现有101个字），请缩短后再保存。")},
        {"a usage of 51",
         {{Tfm_YiZhu::colName, 1, QStringLiteral("吸氧")}, {Tfm_YiZhu::colUsage, 1, QString(51, QLatin1Char('q'))}},
         Tfm_YiZhu::colUsage, 1, QStringLiteral("“用法”最多50个字（现有51个字），请缩短后再保存。")},
        {"a remark of 101 on the second line",
         {{Tfm_YiZhu::colName, 1, QStringLiteral("吸氧")}, {Tfm_YiZhu::colName, 2, QStringLiteral("雾化")},
          {Tfm_YiZhu::colRemark, 2, name101}},
         Tfm_YiZhu::colRemark, 2, QStringLiteral("“备注”最多100个字（现有101个字），请缩短后再保存。")},
        {"an order text of 1055", eleven, -1, -1, QStringLiteral("“医嘱内容”最多1000个字（现有1055个字），请缩短后再保存。")},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(sheet->btn_Add);
        kind(QStringLiteral("Q:其他"));
        // Makes room for eleven item lines and for row 12, where the cursor is put next.
        sheet->sg_Items->setRowCount(13);
        for (const Cell& cell : c.cells) sheet->sg_Items->setCell(cell.col, cell.row, cell.text);
        // Puts the cursor on a cell that no case names as its fault, so finding it at the expected
        // one shows that the refusal moved it.
        sheet->sg_Items->setCurrentCell(Tfm_YiZhu::colOwn, 12);
        click(sheet->btn_Save);
        EXPECT_EQ(takeBoxes(), QStringList{c.message});
        EXPECT_TRUE(sheet->Entering());
        // The order text belongs to no single cell, so no position is checked for it.
        if (c.col >= 0) {
            EXPECT_EQ(sheet->sg_Items->currentColumn(), c.col);
            EXPECT_EQ(sheet->sg_Items->currentRow(), c.row);
        }
        EXPECT_TRUE(orders().isEmpty());
        EXPECT_TRUE(items().isEmpty());
        click(sheet->btn_Cancel);
    }
    // What fits is stored whole.
    click(sheet->btn_Add);
    kind(QStringLiteral("Q:其他"));
    sheet->sg_Items->setCell(Tfm_YiZhu::colName, 1, name100);
    click(sheet->btn_Save);
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The refused saves used up no number: the first order stored gets 1.
    EXPECT_EQ(orders(), QStringList{number(1) + QStringLiteral("|B|") + name100 + QStringLiteral("|未处理|管理员")});
}

TEST_P(OrdersSheetTest, SeveralMatchesArePickedFromTheList) {
    putDictionaries();
    open();
    click(sheet->btn_Add);
    kind(QStringLiteral("K:口服药"));
    code(QStringLiteral("a"));
    ASSERT_EQ(sheet->lb_Matches->count(), 2);
    // With more than one match Enter chooses nothing and moves to the list, where the first match
    // is already current.
    QTest::keyClick(sheet->edt_Code, Qt::Key_Return);
    EXPECT_TRUE(sheet->sg_Items->cell(Tfm_YiZhu::colName, 1).isEmpty());
    EXPECT_TRUE(sheet->lb_Matches->hasFocus());
    // One step down goes from 阿司匹林肠溶片 to 阿莫西林胶囊.
    QTest::keyClick(sheet->lb_Matches, Qt::Key_Down);
    QTest::keyClick(sheet->lb_Matches, Qt::Key_Return);
    EXPECT_EQ(sheet->sg_Items->cell(Tfm_YiZhu::colName, 1), QStringLiteral("阿莫西林胶囊"));
    // The next pick goes to the empty line below, and another empty line follows.
    ASSERT_EQ(sheet->sg_Items->rowCount(), 3);
    code(QStringLiteral("asp"));
    QTest::keyClick(sheet->edt_Code, Qt::Key_Return);
    ASSERT_EQ(sheet->sg_Items->rowCount(), 4);
    EXPECT_EQ(sheet->sg_Items->cell(Tfm_YiZhu::colName, 2), QStringLiteral("阿司匹林肠溶片"));
    // Nothing found takes nothing.
    code(QStringLiteral("zzz"));
    EXPECT_EQ(sheet->lb_Matches->count(), 0);
    QTest::keyClick(sheet->edt_Code, Qt::Key_Return);
    // Neither an item nor another empty line was added.
    EXPECT_EQ(sheet->sg_Items->rowCount(), 4);
    EXPECT_TRUE(sheet->sg_Items->cell(Tfm_YiZhu::colName, 3).isEmpty());
}

TEST_P(OrdersSheetTest, AFailedWriteKeepsWhatWasTypedAndClaimsNothing) {
    putOrder(number(1), TEmr_Yz::Unprocessed(), QStringLiteral("吸氧"), QStringLiteral("4"));
    open();
    const QStringList shown = list();
    // Stays in force to the end of the test, so the paste further down fails on it too.
    failEvery(QStringLiteral("insert"), QStringLiteral("CQYZDSub"));
    click(sheet->btn_Add);
    typeCell(Tfm_YiZhu::colName, 1, QStringLiteral("一级护理"));
    click(sheet->btn_Save);
    // Read from boxes directly because takeBoxes() returns the texts alone, and kind and caption
    // are wanted here.
    ASSERT_EQ(boxes->shown().size(), 1);
    // Under the caption of a failed record save, with the engine's text.
    EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("数据库错误"));
    EXPECT_TRUE(boxes->shown()[0].text.contains(QStringLiteral("refused"))) << qPrintable(boxes->shown()[0].text);
    takeBoxes();
    // After a failed write the entry stays open with what was typed, so the user can try again.
    EXPECT_TRUE(sheet->Entering());
    EXPECT_EQ(sheet->sg_Items->cell(Tfm_YiZhu::colName, 1), QStringLiteral("一级护理"));
    click(sheet->btn_Cancel);
    // Paste and stop the same way: the box, the list and the rows as they were.
    failEvery(QStringLiteral("update"), QStringLiteral("CQYZD"));
    answer(ui::Yes);
    tick({number(1)});
    click(sheet->btn_Copy);
    click(sheet->btn_Paste);
    click(sheet->btn_Stop);
    const QStringList texts = takeBoxes();
    // Four boxes in order: the copy's message, the paste's error, the question before stopping and
    // the stop's error. Copying writes nothing to the tables, so it succeeds despite both
    // triggers.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("成功复制1记录"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("insert refused")));
    EXPECT_EQ(texts[2], QStringLiteral("确定停止1条记录?"));
    EXPECT_TRUE(texts[3].contains(QStringLiteral("update refused")));
    // Neither command showed a result that was not stored: the list has no pasted row and order 1
    // is not marked as stopped.
    EXPECT_EQ(list(), shown);
    EXPECT_EQ(orders(), QStringList{number(1) + QStringLiteral("|4|吸氧|未处理|张明")});
}

// Another workstation's order shows while the sheet stands open, the user's ticks and chosen
// row kept; nothing is read into the list while an order is entered.
TEST_P(OrdersSheetTest, AnotherWorkstationsOrderShowsWithoutReopeningTheSheet) {
    putOrder(number(1), TEmr_Yz::Unprocessed(), QStringLiteral("吸氧"), QStringLiteral("4"));
    putOrder(number(2), TEmr_Yz::Unprocessed(), QStringLiteral("心电监护"), QStringLiteral("4"));
    open();
    tick({number(1)});
    choose(number(2));
    putOrder(number(3), TEmr_Yz::Unprocessed(), QStringLiteral("雾化"), QStringLiteral("4"));
    // Waits until the row appears, for three refresh periods and two seconds at most, so one late
    // refresh does not fail the test.
    QTRY_COMPARE_WITH_TIMEOUT(list().size(), 3, 3 * Tfm_YiZhu::RefreshMs + 2000);
    EXPECT_TRUE(list()[2].contains(QStringLiteral("|雾化|")));
    // Order 1 is ticked and order 2 is chosen, so mixing up the two while refreshing would be
    // noticed.
    EXPECT_EQ(sheet->Ticked(), QStringList{number(1)});
    ASSERT_TRUE(sheet->ListView1->currentItem());
    EXPECT_EQ(sheet->ListView1->currentItem()->data(Tfm_YiZhu::colNo, Qt::UserRole).toString(), number(2));
    // A stop elsewhere shows too.
    run({QStringLiteral("update CQYZD set Zt = '停' where idNo = ?")}, {number(1)});
    QTRY_VERIFY_WITH_TIMEOUT(list()[0].contains(QStringLiteral("|停|")), 3 * Tfm_YiZhu::RefreshMs + 2000);

    // While an order is entered the list stays; it follows once the entry is done.
    click(sheet->btn_Add);
    ASSERT_TRUE(sheet->Entering());
    putOrder(number(4), TEmr_Yz::Unprocessed(), QStringLiteral("鼻饲"), QStringLiteral("4"));
    // Longer than one refresh period, so a refresh that was not held back would have had time to
    // bring in the fourth row.
    QTest::qWait(Tfm_YiZhu::RefreshMs + 500);
    EXPECT_EQ(list().size(), 3);
    click(sheet->btn_Cancel);
    QTRY_COMPARE_WITH_TIMEOUT(list().size(), 4, 3 * Tfm_YiZhu::RefreshMs + 2000);
    // Refreshing goes on without showing any box.
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// 停止 takes the chosen row when no tick box is ticked; ticks, when there are, decide.
TEST_P(OrdersSheetTest, StopTakesTheChosenRowWhenNoneIsTicked) {
    putOrder(number(1), TEmr_Yz::Unprocessed(), QStringLiteral("吸氧"), QStringLiteral("4"));
    putOrder(number(2), TEmr_Yz::Unprocessed(), QStringLiteral("心电监护"), QStringLiteral("4"));
    open();
    answer(ui::Yes);
    // A real click on the row and not choose(), because the next check needs it: clicking a row
    // chooses it without ticking its box.
    QTest::mouseClick(sheet->ListView1->viewport(), Qt::LeftButton, {},
                      sheet->ListView1->visualItemRect(sheet->ListView1->topLevelItem(1)).center());
    ASSERT_TRUE(sheet->Ticked().isEmpty());
    click(sheet->btn_Stop);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("确定停止1条记录?")});
    // Row index 1 is the second order, and it alone has been stopped.
    EXPECT_EQ(orders(), (QStringList{number(1) + QStringLiteral("|4|吸氧|未处理|张明"),
                                     number(2) + QStringLiteral("|4|心电监护|停|张明")}));
    EXPECT_TRUE(list().value(1).contains(QStringLiteral("|停|")));
    // A stopped chosen row is refused as a ticked one is.
    choose(number(2));
    click(sheet->btn_Stop);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("当前状态不许修改！")});
    // A tick wins over the chosen row.
    tick({number(1)});
    // The chosen order 2 is already stopped. If the chosen row were used or added to the ticks,
    // the command would be refused instead of asking about one record.
    choose(number(2));
    click(sheet->btn_Stop);
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("确定停止1条记录?")});
    EXPECT_TRUE(orders().value(0).contains(QStringLiteral("|停|")));
}

EMR_DOCTOR_ENGINES(OrdersSheetTest);

}  // namespace
