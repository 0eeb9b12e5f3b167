/*
 * Types orders into the grids of a sheet, saves them through the form and compares the HIS tables,
 * the grids and the message boxes with what is expected. Sheet 0 is the long-term grid with table
 * CQYZD, sheet 1 the temporary grid with LSYZD, and the two use different column numbers. A save
 * acts on the page shown, so a test switches PageControl1 before it clicks. A successful save
 * loads the sheet again, while a failed one leaves the typed rows in place.
 */
#include "orders/TEmr_Yz.h"
#include "orders/Tfm_YiZhu.h"
#include "platform/db/DbQuery.h"
#include "tests/orders/OrdersTest.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace orderstest {
namespace {

class SaveTest : public OrdersTest {
protected:
    // Fills a new order into a row of a sheet as the doctor's entry leaves it.
    void put(ui::StringGrid* grid, int row, const std::vector<std::pair<int, QString>>& cells) {
        // Needs an open sheet, since the grid is told apart by comparing it with that sheet's
        // long-term one. Any other grid is taken as temporary.
        const bool longTerm = grid == sheet->AdvStringGrid1;
        while (grid->rowCount() <= row) grid->addRow();
        // The doctor goes to column 11 or 12 and the time to 13 or 17, depending on the grid. The
        // caller's cells are written last and can therefore replace either.
        grid->setCell(longTerm ? 11 : 12, row, QStringLiteral("张明"));
        grid->setCell(longTerm ? 13 : 17, row, QStringLiteral("2024/06/01 09:30"));
        for (const auto& [col, text] : cells) grid->setCell(col, row, text);
    }
    // The same entry lies in different columns: qd in 4 and its 1 in 5 on the long-term grid, in 3
    // and 4 on the temporary one, which also gets a 1 in 6 and 7.
    void drug(ui::StringGrid* grid, int row, const QString& kind, const QString& name) {
        if (grid == sheet->AdvStringGrid1)
            put(grid, row, {{1, kind}, {2, name}, {4, QStringLiteral("qd")}, {5, QStringLiteral("1")}});
        else
            put(grid, row, {{1, kind}, {2, name}, {3, QStringLiteral("qd")}, {4, QStringLiteral("1")},
                            {6, QStringLiteral("1")}, {7, QStringLiteral("1")}});
    }
    // Gives one string per row with the fields joined by a bar, so "2|1" is HH 2 with DSYHH 1.
    // NULL and empty text look the same here. Table and columns become part of the statement and
    // only the stay is bound.
    QStringList rows(const QString& table, const QString& columns, const QString& zyh = kEmptyStay) {
        db::Query q(&dmod->ADoCon_Interface);
        q.setSql(QStringLiteral("select %1 from %2 where ZYH = ? order by HH").arg(columns, table));
        q.setValues({zyh});
        EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
        QStringList out;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i) fields << q.field(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    // Orders of the empty stay written elsewhere (not loaded here), numbered 1 to n.
    void otherOrders(int n, const QString& table = QStringLiteral("CQYZD")) {
        // These rows have EMR 0, where an order saved by the sheet gets 1. The sheet does not show
        // them, yet their numbers count: after seven of them the next order saved is 8.
        for (int hh = 1; hh <= n; ++hh)
            his({QStringLiteral("insert into %1 (ZYH, LOGNO, HH, YZXM, ZT, EMR) values (?, 1, ?, 'B', 'N', 0)").arg(table)},
                {kEmptyStay, hh});
    }
};

TEST_P(SaveTest, NewOrdersAreNumberedAfterTheLargest) {
    otherOrders(7);
    otherOrders(2, QStringLiteral("LSYZD"));
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    put(form->AdvStringGrid1, 1, {{1, QStringLiteral("2:饮食类型")}, {2, QStringLiteral("普食")}});
    put(form->AdvStringGrid1, 2, {{1, QStringLiteral("3:病情状况")}, {2, QStringLiteral("病重")}, {8, QStringLiteral("1")}});
    form->btn_SaveClick();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("长嘱保存成功")});
    const QStringList stored = rows(QStringLiteral("CQYZD"), QStringLiteral("HH, YZXM, YS, BQ, ZBBZ, JJBZ, ZT, YXBZ, EMR, XSEBZ, XJBZ, KSYS, FLCS"));
    ASSERT_EQ(stored.size(), 9);
    // Index 7 is the first new row, behind the seven written elsewhere. Of the kind cell only the
    // 2 before the colon is stored, and the diet 普食 becomes the code 01 in YS.
    EXPECT_EQ(stored[7], QStringLiteral("8|2|01||0|0|N|1|1|0|1|张明|0"));
    // The condition 病重 goes to BQ as 1 and leaves YS empty. The 1 typed into column 8 arrives in
    // ZBBZ.
    EXPECT_EQ(stored[8], QStringLiteral("9|3||1|1|0|N|1|1|0|1|张明|0"));
    // The sheet is loaded again from what was stored.
    EXPECT_EQ(form->LongTermCount, 2);
    EXPECT_EQ(form->AdvStringGrid1->cell(2, 2), QStringLiteral("病重"));
    EXPECT_EQ(form->AdvStringGrid1->cell(8, 2), QStringLiteral("1"));
    // Nothing was typed into column 9; after the reload it shows 0.
    EXPECT_EQ(form->AdvStringGrid1->cell(9, 2), QStringLiteral("0"));

    // A stay without orders starts at 1, the temporary sheet likewise after its own.
    boxes->clear();
    form->PageControl1->setCurrentIndex(1);
    put(form->AdvStringGrid2, 1, {{1, QStringLiteral("Q:其他")}, {2, QStringLiteral("明日出院")}});
    form->btn_SaveClick();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("临嘱保存成功")});
    // Each table is numbered on its own: LSYZD held two orders, so this one is 3 although CQYZD
    // has already reached 9. The kind Q is stored as 7.
    EXPECT_EQ(rows(QStringLiteral("LSYZD"), QStringLiteral("HH, YZXM, YP")).last(), QStringLiteral("3|7|明日出院"));
    EXPECT_EQ(form->AdvStringGrid2->cell(2, 1), QStringLiteral("明日出院"));
}

// DSYHH holds the HH of the fluid a row belongs to, and a fluid carries its own number there. New
// rows get their HH during the save, so an additive entered together with its fluid can only be
// linked at that point.
TEST_P(SaveTest, FluidsAndTheirAdditives) {
    for (int sheet : {0, 1}) {
        SCOPED_TRACE(sheet);
        // Opening a sheet destroys the one before, so form and grid are fetched afresh in each
        // round.
        Tfm_YiZhu* form = openSheet(kEmptyStay);
        form->PageControl1->setCurrentIndex(sheet);
        ui::StringGrid* grid = form->Grid(sheet);
        const QString table = sheet == 0 ? QStringLiteral("CQYZD") : QStringLiteral("LSYZD");
        // A fluid and two additives saved together: the additives belong to the new fluid.
        drug(grid, 1, QStringLiteral("F:输液液体"), QStringLiteral("5%葡萄糖注射液"));
        drug(grid, 2, QStringLiteral("G:输液添加药"), QStringLiteral("氯化钾注射液"));
        drug(grid, 3, QStringLiteral("G:输液添加药"), QStringLiteral("维生素C注射液"));
        form->btn_SaveClick();
        ASSERT_EQ(rows(table, QStringLiteral("HH, DSYHH")), (QStringList{"1|1", "2|1", "3|1"}));
        // An additive added later below the stored fluid takes the fluid's number.
        const int row = grid->rowCount();
        drug(grid, row, QStringLiteral("G:输液添加药"), QStringLiteral("维生素C注射液"));
        form->btn_SaveClick();
        ASSERT_EQ(rows(table, QStringLiteral("HH, DSYHH")), (QStringList{"1|1", "2|1", "3|1", "4|1"}));
        // Also when the nurse has taken the fluid over.
        his({QStringLiteral("update %1 set FLRQ = ? where ZYH = ? and HH = 1").arg(table)},
            {QDateTime::currentDateTime(), kEmptyStay});
        form->CheckBox1Click();   // loads both sheets again
        drug(grid, grid->rowCount(), QStringLiteral("G:输液添加药"), QStringLiteral("氯化钾注射液"));
        form->btn_SaveClick();
        EXPECT_EQ(rows(table, QStringLiteral("HH, DSYHH")).last(), QStringLiteral("5|1"));
        his({QStringLiteral("delete from %1 where ZYH = ?").arg(table)}, {kEmptyStay});
    }
}

TEST_P(SaveTest, StoredOrdersKeepTheirNumberAndTranscribedOnesStayAsTheNurseLeftThem) {
    Tfm_YiZhu* form = openSheet();
    ui::StringGrid* grid = form->AdvStringGrid1;
    grid->setCell(2, 2, QStringLiteral("半流质"));    // the diet, HH 2
    grid->setCell(7, 5, QStringLiteral("夜间"));      // the oxygen, HH 5
    // Meanwhile a nurse transcribes HH 5.
    his({QStringLiteral("update CQYZD set FLRQ = ?, FLHS = '赵丽', BZ = '护士改' where ZYH = ? and HH = 5")},
        {QDateTime::currentDateTime(), kStay});
    form->btn_SaveClick();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("长嘱保存成功")});
    // The diet is stored by its code, 02 for 半流质, and not by the text in the grid.
    EXPECT_EQ(hisValue(QStringLiteral("select YS from CQYZD where ZYH = ? and HH = 2"), {kStay}), QStringLiteral("02"));
    EXPECT_EQ(hisValue(QStringLiteral("select BZ from CQYZD where ZYH = ? and HH = 5"), {kStay}), QStringLiteral("护士改"));
    // Count and largest HH stay at 15, which shows that the edited rows were written in place and
    // not added under new numbers.
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from CQYZD where ZYH = ?"), {kStay}), QStringLiteral("15"));
    EXPECT_EQ(hisValue(QStringLiteral("select max(HH) from CQYZD where ZYH = ?"), {kStay}), QStringLiteral("15"));
    // The additive keeps its fluid; the rewritten rows their kinds and texts.
    EXPECT_EQ(hisValue(QStringLiteral("select DSYHH from CQYZD where ZYH = ? and HH = 7"), {kStay}), QStringLiteral("6"));
    EXPECT_EQ(hisValue(QStringLiteral("select YP from CQYZD where ZYH = ? and HH = 12"), {kStay}), QStringLiteral("当归 10g"));
    EXPECT_EQ(form->AdvStringGrid1->cell(2, 2), QStringLiteral("半流质"));
}

TEST_P(SaveTest, AFailedWriteStoresNothingAndTheHeaderIsStillStored) {
    // Two new orders with one remark cannot both be stored.
    his({QStringLiteral("create unique index one_remark on CQYZD (BZ)")});
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    form->edt_History->setText(QStringLiteral("胸痛待查"));
    // Qt sends textEdited only for input by the user, not for setText(), so the signal is emitted
    // by hand to let the form see a change.
    emit form->edt_History->textEdited(form->edt_History->text());
    put(form->AdvStringGrid1, 1, {{1, QStringLiteral("Q:其他")}, {2, QStringLiteral("甲")}, {7, QStringLiteral("同")}});
    put(form->AdvStringGrid1, 2, {{1, QStringLiteral("Q:其他")}, {2, QStringLiteral("乙")}, {7, QStringLiteral("同")}});
    form->btn_SaveClick();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误"));
    EXPECT_FALSE(boxes->shown()[0].text.isEmpty());
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from CQYZD where ZYH = ?"), {kEmptyStay}), QStringLiteral("0"));
    // The header and the two typed rows, kept so that the doctor can correct them.
    EXPECT_EQ(form->AdvStringGrid1->rowCount(), 3);   // not loaded again
    EXPECT_EQ(form->AdvStringGrid1->cell(2, 2), QStringLiteral("乙"));
    // The header is stored apart from the orders and survives their failure.
    EXPECT_EQ(hisValue(QStringLiteral("select BS from EMR_YZ where ZYH = ?"), {kEmptyStay}), QStringLiteral("胸痛待查"));
    EXPECT_TRUE(form->HeaderData.isEditing());
    // A second save edits the header row it stored.
    form->edt_History->setText(QStringLiteral("冠心病"));
    emit form->edt_History->textEdited(form->edt_History->text());
    // Changing one remark from 同 to 异 removes the clash, so this time both orders are stored.
    form->AdvStringGrid1->setCell(7, 2, QStringLiteral("异"));
    form->btn_SaveClick();
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from EMR_YZ where ZYH = ?"), {kEmptyStay}), QStringLiteral("1"));
    EXPECT_EQ(hisValue(QStringLiteral("select BS from EMR_YZ where ZYH = ?"), {kEmptyStay}), QStringLiteral("冠心病"));
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from CQYZD where ZYH = ?"), {kEmptyStay}), QStringLiteral("2"));
}

// A text longer than its column of the HIS's order tables is refused before anything is
// written, in one message on both engines (SQLite would store it whole, PostgreSQL refuse
// it in its own words); one that fits is stored whole.
TEST_P(SaveTest, TextsLongerThanTheOrderColumnsAreRefusedBeforeTheWrite) {
    // The limit counts characters, not bytes: each of these takes three bytes in UTF-8, so the 100
    // that must be accepted are already 300 bytes.
    const QString item101(101, QChar(0x4f1a)), item100(100, QChar(0x4f1a));   // 会
    struct Case {
        const char* name;
        // The column that is too long and on which the cursor must stand after the refusal. The
        // remark is column 7 on the long-term grid and 10 on the temporary one.
        int sheet, col;
        std::vector<std::pair<int, QString>> cells;
        QString table;
    };
    const std::vector<Case> cases = {
        {"a long-term item of 101", 0, 2, {{1, QStringLiteral("Q:其他")}, {2, item101}}, QStringLiteral("CQYZD")},
        {"a long-term remark of 101", 0, 7, {{1, QStringLiteral("Q:其他")}, {2, QStringLiteral("会诊")}, {7, item101}},
         QStringLiteral("CQYZD")},
        {"a temporary item of 101", 1, 2, {{1, QStringLiteral("Q:其他")}, {2, item101}}, QStringLiteral("LSYZD")},
        {"a temporary remark of 101", 1, 10, {{1, QStringLiteral("Q:其他")}, {2, QStringLiteral("出院")}, {10, item101}},
         QStringLiteral("LSYZD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tfm_YiZhu* form = openSheet(kEmptyStay);
        form->PageControl1->setCurrentIndex(c.sheet);
        ui::StringGrid* grid = form->Grid(c.sheet);
        put(grid, 1, c.cells);
        boxes->clear();
        form->btn_SaveClick();
        const QStringList texts = boxTexts();
        ASSERT_EQ(texts.size(), 1);
        // Only the end of the message is compared, so one check serves the item and the remark
        // alike.
        EXPECT_TRUE(texts[0].endsWith(QStringLiteral("”最多100个字（现有101个字），请缩短后再保存。"))) << qPrintable(texts[0]);
        // The refusal moves to the cell at fault, so that it can be shortened without searching
        // for it.
        EXPECT_EQ(grid->currentColumn(), c.col);
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(hisValue(QStringLiteral("select count(*) from %1 where ZYH = ?").arg(c.table), {kEmptyStay}),
                  QStringLiteral("0"));
        EXPECT_EQ(grid->cell(c.col, 1), item101);   // kept for shortening
    }
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    put(form->AdvStringGrid1, 1, {{1, QStringLiteral("Q:其他")}, {2, item100}});
    boxes->clear();
    form->btn_SaveClick();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("长嘱保存成功")});
    EXPECT_EQ(rows(QStringLiteral("CQYZD"), QStringLiteral("YP")), QStringList{item100});
}

TEST_P(SaveTest, NothingToSaveStillStoresTheHeader) {
    // FLRQ is already set on the only order, so the sheet loads it but has nothing to write for
    // it.
    his({QStringLiteral("insert into CQYZD (ZYH, LOGNO, HH, YZXM, YS, FLRQ, ZT, EMR) values (?, 1, 1, '2', '01', ?, 'N', 1)")},
        {kEmptyStay, QDateTime::currentDateTime()});
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    ASSERT_EQ(form->LongTermCount, 1);
    form->btn_SaveClick();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请增加医嘱")});
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from EMR_YZ where ZYH = ?"), {kEmptyStay}), QStringLiteral("1"));
    // hisValue() returns the same for a missing row and an empty field, so it is the count above
    // that proves the header row exists.
    EXPECT_EQ(hisValue(QStringLiteral("select BS from EMR_YZ where ZYH = ?"), {kEmptyStay}), QString());
}

TEST_P(SaveTest, InsuranceClassMarksDrugRows) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    struct Case {
        const char* drug;
        const char* qt;
    } cases[] = {{"0.9%氯化钠注射液", "Y"},   // YBXMLB 2
                 {"5%葡萄糖注射液", ""},      // 3
                 {"氯化钾注射液", ""},        // 7
                 {"维生素C注射液", ""},       // empty
                 {"阿司匹林肠溶片", ""}};     // no YP row
    int row = 1;
    // The drugs fill rows 1 to 5 and leave row at 6 for the herbal head.
    for (const Case& c : cases) drug(form->AdvStringGrid1, row++, QStringLiteral("K:口服药"), QString::fromUtf8(c.drug));
    // A herbal head keeps its usage text.
    put(form->AdvStringGrid1, row, {{1, QStringLiteral("Z:草药头")}, {2, QStringLiteral("四物汤")}, {4, QStringLiteral("水煎服")},
                                     {5, QStringLiteral("bid")}});
    form->btn_SaveClick();
    // A drug is stored by its code in YP, and only insurance class 2 puts a Y in QT. The fifth
    // drug has no YP row and gets no mark, without failing the save. The herbal head uses QT for
    // its usage text, which the mark must not replace.
    EXPECT_EQ(rows(QStringLiteral("CQYZD"), QStringLiteral("YP, QT")),
              (QStringList{"Y001|Y", "Y002|", "Y003|", "Y004|", "Y006|", "02|水煎服"}));
    EXPECT_TRUE(form->HasInsuranceClass(QStringLiteral("Y001")));
    EXPECT_FALSE(form->HasInsuranceClass(QStringLiteral("Y999")));
    form->PageControl1->setCurrentIndex(1);
    drug(form->AdvStringGrid2, 1, QStringLiteral("K:口服药"), QStringLiteral("0.9%氯化钠注射液"));
    form->btn_SaveClick();
    EXPECT_EQ(rows(QStringLiteral("LSYZD"), QStringLiteral("YP, QT")), QStringList{"Y001|Y"});
}

TEST_P(SaveTest, AddAndDelete) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    ui::StringGrid* grid = form->AdvStringGrid1;
    // Without loaded orders "新增" stamps the last row, twice the same row.
    form->btn_AddClick();
    form->btn_AddClick();
    // The header and one row: the second click stamped the row again and did not append another.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(11, 1), QStringLiteral("张明"));
    EXPECT_FALSE(grid->cell(13, 1).isEmpty());
    // A new long-term row has column 3 merged, a temporary one does not, as checked further down.
    EXPECT_TRUE(grid->isMerged(3, 1));
    form->PageControl1->setCurrentIndex(1);
    form->btn_AddClick();
    EXPECT_EQ(form->AdvStringGrid2->rowCount(), 2);
    EXPECT_EQ(form->AdvStringGrid2->cell(12, 1), QStringLiteral("张明"));
    EXPECT_FALSE(form->AdvStringGrid2->isMerged(3, 1));
    // "删除" of the only new row empties it.
    form->AdvStringGrid2->setCurrentCell(2, 1);
    form->btn_delClick();
    EXPECT_EQ(form->AdvStringGrid2->rowCount(), 2);
    EXPECT_EQ(form->AdvStringGrid2->cell(12, 1), QString());

    // With loaded orders it appends rows; a stored order is not deleted.
    Tfm_YiZhu* full = openSheet();
    full->btn_AddClick();
    full->btn_AddClick();
    // The header and 13 loaded orders make 14 rows, and two clicks make 16, with 15 as the last
    // row.
    EXPECT_EQ(full->AdvStringGrid1->rowCount(), 16);
    EXPECT_EQ(full->AdvStringGrid1->cell(11, 15), QStringLiteral("张明"));
    EXPECT_EQ(full->AdvStringGrid1->cell(0, 15), QStringLiteral("15"));
    EXPECT_TRUE(full->AdvStringGrid1->isMerged(3, 15));
    full->AdvStringGrid1->setCurrentCell(2, 15);
    full->btn_delClick();
    EXPECT_EQ(full->AdvStringGrid1->rowCount(), 15);
    full->AdvStringGrid1->setCurrentCell(2, 4);
    full->btn_delClick();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("该医嘱已生效，不能删除")});
    EXPECT_EQ(full->AdvStringGrid1->rowCount(), 15);
    // The list holds the loaded orders only; adding and removing the new rows has not changed it.
    EXPECT_EQ(full->Engine()->LongTermOrders.size(), 13);
    // An order gone from the HIS meanwhile goes from the sheet, nothing is deleted there.
    his({QStringLiteral("delete from CQYZD where ZYH = ? and HH = 4")}, {kStay});
    // Same row as in the refused attempt, but the stored order no longer exists. Grid row and list
    // entry go together, and the oxygen moves up from row 5 to 4.
    full->btn_delClick();
    EXPECT_EQ(full->AdvStringGrid1->rowCount(), 14);
    EXPECT_EQ(full->Engine()->LongTermOrders.size(), 12);
    EXPECT_EQ(full->AdvStringGrid1->cell(2, 4), QStringLiteral("吸氧"));
}

// Another workstation saves orders of the same stay at the same moment: it numbers its row
// first and holds its transaction open while this sheet saves.
TEST_P(SaveTest, TwoWorkstationsSavingAtOnceGetDistinctNumbers) {
    otherOrders(3);
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    put(form->AdvStringGrid1, 1, {{1, QStringLiteral("Q:其他")}, {2, QStringLiteral("本机")}});
    // A copy taken before the thread starts, so that the thread opens a connection of its own and
    // leaves the data module's alone.
    const db::ConnectionParams params = dmod->ADoCon_Interface.params();
    // Passes the result between the threads: 0 while waiting, -1 after a failure, otherwise the
    // number taken.
    std::atomic<int> numbered{0};
    std::atomic<bool> done{false};
    std::thread other([&] {
        db::Connection c;
        if (!c.open(params) || !c.begin()) {
            numbered = -1;
            return;
        }
        QString error;
        // Taken after begin(), so that the number, the insert and the wait below belong to one
        // transaction.
        const int hh = Tfm_YiZhu::NextRowNumber(c, QStringLiteral("CQYZD"), kEmptyStay, 1, &error);
        db::Query q(&c);
        q.setSql(QStringLiteral("insert into CQYZD (ZYH, LOGNO, HH, YZXM, ZT, EMR) values (?, 1, ?, 'B', 'N', 1)"));
        q.setValues({kEmptyStay, hh});
        const bool inserted = q.exec();
        // Set only after the insert, so the sheet starts to save when the row is written but not
        // yet committed.
        numbered = inserted ? hh : -1;
        // Holds the transaction open long enough for the sheet's save to run into it.
        QThread::msleep(600);
        c.commit();
        done = true;
    });
    while (numbered == 0) QThread::msleep(5);
    ASSERT_EQ(numbered, 4);
    form->btn_SaveClick();
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("长嘱保存成功")});
    // The first three rows are skipped. The sheet must not take 4 a second time or fail on the
    // open transaction: it ends up with 5, and 4 has an empty YP because the other insert sets
    // none.
    EXPECT_EQ(rows(QStringLiteral("CQYZD"), QStringLiteral("HH, EMR, YP")).mid(3), (QStringList{"4|1|", "5|1|本机"}));
}

EMR_DOCTOR_ENGINES(SaveTest);

}  // namespace
}  // namespace orderstest
