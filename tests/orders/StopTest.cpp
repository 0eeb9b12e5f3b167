/*
 * Drives the long-term and temporary order sheets as a user would, with real key presses, double
 * clicks and modal dialogs, then compares what each action leaves behind. An action can show in
 * several places: the grid cells, the recorded message boxes, the HIS tables, the engine's order
 * lists and the row colours. These are read separately, so a change that reaches one but not
 * another is caught. Grid row 0 is the header; grid row r matches entry r - 1 of the engine's list
 * and, in the loaded stay, line number HH = r in the table.
 */
#include "orders/TEmr_Yz.h"
#include "orders/Tfm_YiZhu.h"
#include "orders/Tfm_yzcl.h"
#include "tests/orders/OrdersTest.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace orderstest {
namespace {

// The helpers are void because gtest's ASSERT macros need that. A failed ASSERT in chooseKind
// leaves only the helper; the calling test goes on.
class StopTest : public OrdersTest {
protected:
    // Chooses a kind in the kind cell of a row as the doctor does, through its list.
    void chooseKind(ui::StringGrid* grid, int row, const QString& kind) {
        // Going through column 0 makes the next call a real change of cell, even when the cursor
        // already stood in the kind cell.
        grid->setCurrentCell(0, row);
        grid->setCurrentCell(1, row);
        ASSERT_TRUE(grid->editCurrentCell());
        auto* combo = qobject_cast<QComboBox*>(grid->activeEditor());
        ASSERT_NE(combo, nullptr);
        // findText gives -1 for a kind the list lacks, which deselects instead of failing here;
        // the caller's check of the cell then shows it.
        combo->setCurrentIndex(combo->findText(kind));
        QTest::keyClick(combo, Qt::Key_Return);
    }
    void doubleClick(ui::StringGrid* grid, int col, int row) {
        // The model takes (row, column), the reverse of the grid's own (column, row). The click
        // goes to the viewport because visualRect answers in viewport coordinates.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
    }
};

TEST_P(StopTest, AnAdditiveFollowsAFluid) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    struct Case {
        int sheet;
        const char* above;   // kind of the row above; null: the first row
        bool accepted;
    } cases[] = {{0, nullptr, false}, {0, "F:输液液体", true}, {0, "G:输液添加药", true}, {0, "K:口服药", false},
                 {0, "", false},      {1, nullptr, false}, {1, "F:输液液体", true}, {1, "G:输液添加药", true},
                 {1, "T:静脉注射药", false}};
    // One form serves all cases, so the recorded messages and the cells are cleared first;
    // otherwise a refusal would be counted again in the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheet << (c.above ? c.above : "first"));
        boxes->clear();
        ui::StringGrid* grid = form->Grid(c.sheet);
        grid->setRowCount(3);
        grid->clearCells(1);
        // The pointer is tested, not the text. With null the additive goes into row 1, right under
        // the header; with "" row 1 exists but has a blank kind, and the additive goes into row 2.
        // Both are refused.
        const int row = c.above ? 2 : 1;
        if (c.above) grid->setCell(1, 1, QString::fromUtf8(c.above));
        chooseKind(grid, row, QStringLiteral("G:输液添加药"));
        EXPECT_EQ(grid->cell(1, row), c.accepted ? QStringLiteral("G:输液添加药") : QString());
        EXPECT_EQ(boxTexts(), c.accepted ? QStringList() : QStringList{QStringLiteral("输液添加药必须跟在输液液体后")});
        // Refused, the cursor stays in the kind cell.
        EXPECT_EQ(grid->currentColumn(), c.accepted ? 2 : 1);
    }
}

TEST_P(StopTest, AKindChosenStampsItsOwnRow) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    form->PageControl1->setCurrentIndex(1);
    ui::StringGrid* grid = form->AdvStringGrid2;
    grid->setRowCount(4);
    // Row 2 of three is chosen so that a stamp landing one row too high or too low shows up in row
    // 1 or 3.
    chooseKind(grid, 2, QStringLiteral("1:化验"));
    EXPECT_EQ(grid->cell(12, 2), QStringLiteral("张明"));
    EXPECT_FALSE(grid->cell(17, 2).isEmpty());
    EXPECT_TRUE(grid->cell(12, 3).isEmpty());
    EXPECT_TRUE(grid->cell(12, 1).isEmpty());
    // Changing the kind of a stamped row keeps its doctor and time.
    grid->setCell(12, 2, QStringLiteral("李华"));
    // Doctor and time both differ from what a fresh stamp would write, so stamping again could not
    // go unnoticed.
    grid->setCell(17, 2, QStringLiteral("2024/01/02 03:04"));
    chooseKind(grid, 2, QStringLiteral("2:特殊检查"));
    EXPECT_EQ(grid->cell(12, 2), QStringLiteral("李华"));
    EXPECT_EQ(grid->cell(17, 2), QStringLiteral("2024/01/02 03:04"));
}

TEST_P(StopTest, StopAndCancelBothSheets) {
    Tfm_YiZhu* form = openSheet();
    struct Case {
        int sheet;
        int row;
        bool cancel;
        const char* table;
        QColor colour;
    } cases[] = {{0, 2, false, "CQYZD", Qt::cyan}, {0, 3, true, "CQYZD", Qt::red},
                 {1, 1, false, "LSYZD", Qt::cyan},   // in effect: stopping still works
                 {1, 2, true, "LSYZD", Qt::red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << " " << c.row);
        form->PageControl1->setCurrentIndex(c.sheet);
        ui::StringGrid* grid = form->Grid(c.sheet);
        bool stopChosenAtStart = false;
        QString caption;
        // The answer must be in place before the double click, because the dialog is dealt with
        // inside that call. The lambda therefore hands its findings out through the captured
        // locals.
        doctortest::ModalAnswer answer("Tfm_yzcl", [&](QWidget* w) {
            auto* d = static_cast<Tfm_yzcl*>(w);
            caption = d->windowTitle();
            // Read before the cancel case switches buttons, so it tells the dialog's own default:
            // stop.
            stopChosenAtStart = d->RadioButton2->isChecked();
            if (c.cancel) d->RadioButton1->setChecked(true);
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        // Two seconds of slack let a stored time without fractions pass: a click at 10:00:05.7 may
        // be kept as 10:00:05.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        doubleClick(grid, 2, c.row);
        ASSERT_EQ(answer.handled(), 1);
        EXPECT_EQ(caption, QStringLiteral("医嘱处理"));
        EXPECT_TRUE(stopChosenAtStart);
        const QString status = c.cancel ? QStringLiteral("C") : QStringLiteral("T");
        const QString table = QString::fromLatin1(c.table);
        EXPECT_EQ(hisValue(QStringLiteral("select ZT from %1 where ZYH = ? and HH = ?").arg(table), {kStay, c.row}), status);
        // Cancelling fills the same doctor and time columns as stopping; only ZT tells the two
        // apart.
        EXPECT_EQ(hisValue(QStringLiteral("select TZYS from %1 where ZYH = ? and HH = ?").arg(table), {kStay, c.row}),
                  QStringLiteral("张明"));
        const QDateTime stopped = Tfm_YiZhu::ParseTime(
            hisValue(QStringLiteral("select TZSJ from %1 where ZYH = ? and HH = ?").arg(table), {kStay, c.row}));
        const QDateTime stoppedIso = QDateTime::fromString(
            hisValue(QStringLiteral("select TZSJ from %1 where ZYH = ? and HH = ?").arg(table), {kStay, c.row}),
            Qt::ISODate);
        // The text may come back in the form ParseTime reads or in ISO form. If neither reads it,
        // the time stays invalid and the range check below fails.
        const QDateTime at = stopped.isValid() ? stopped : stoppedIso;
        EXPECT_TRUE(at >= before && at <= QDateTime::currentDateTime().addSecs(2)) << qPrintable(at.toString());
        // Row 2 of the grid is entry 1 of the list.
        const QString recorded = c.sheet == 0 ? form->Engine()->LongTermOrders[c.row - 1].ZT
                                              : form->Engine()->TemporaryOrders[c.row - 1].ZT;
        EXPECT_EQ(recorded, status);
        EXPECT_EQ(form->CellColor(c.sheet, 2, c.row), c.colour);
    }
    // Another order stays as it was.
    EXPECT_EQ(hisValue(QStringLiteral("select ZT from CQYZD where ZYH = ? and HH = 5"), {kStay}), QStringLiteral("N"));
}

TEST_P(StopTest, CancellingTheDialogAFailureAndAnUnsavedRowChangeNothing) {
    Tfm_YiZhu* form = openSheet();
    ui::StringGrid* grid = form->AdvStringGrid1;
    {
        // The block ends this answer's life before the next one is set up for the same dialog
        // class.
        doctortest::ModalAnswer answer("Tfm_yzcl", [](QWidget* w) {
            QTest::mouseClick(static_cast<Tfm_yzcl*>(w)->Button2, Qt::LeftButton);
        });
        doubleClick(grid, 2, 2);
        EXPECT_EQ(answer.handled(), 1);
    }
    EXPECT_EQ(hisValue(QStringLiteral("select ZT from CQYZD where ZYH = ? and HH = 2"), {kStay}), QStringLiteral("N"));
    EXPECT_EQ(form->Engine()->LongTermOrders[1].ZT, QStringLiteral("N"));
    EXPECT_FALSE(form->CellColor(0, 2, 2).isValid());
    EXPECT_TRUE(boxes->shown().isEmpty());

    // The HIS refuses the update: the message shows, the row keeps its status.
    dmod->ADoCon_Interface.close();
    {
        // The HIS connection is closed by now, so confirming the default stop cannot be stored.
        doctortest::ModalAnswer answer("Tfm_yzcl", [](QWidget* w) {
            QTest::mouseClick(static_cast<Tfm_yzcl*>(w)->Button1, Qt::LeftButton);
        });
        doubleClick(grid, 2, 2);
        EXPECT_EQ(answer.handled(), 1);
    }
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误"));
    // The status in memory may change only once the update has succeeded; otherwise the sheet
    // would show a stop the HIS doesn't have.
    EXPECT_EQ(form->Engine()->LongTermOrders[1].ZT, QStringLiteral("N"));

    // A new row is no stored order.
    boxes->clear();
    form->btn_AddClick();
    // No dialog answer is prepared: a message is expected in place of the dialog.
    doubleClick(grid, 2, grid->rowCount() - 1);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("该医嘱未生效，请先存盘")});
}

TEST_P(StopTest, RowColours) {
    Tfm_YiZhu* form = openSheet();
    TEmr_Yz& e = *form->Engine();
    struct Case {
        int sheet;
        bool inEffect;
        const char* status;
        QColor colour;   // invalid: the grid's normal colour
    } cases[] = {
        {0, true, "N", Qt::lightGray}, {0, true, "C", Qt::lightGray},   // grey wins on the long-term sheet
        {0, false, "C", Qt::red},      {0, false, "T", Qt::cyan},      {0, false, "N", QColor()},
        {1, true, "N", Qt::lightGray}, {1, true, "C", Qt::red},        // the status wins on the temporary one
        {1, true, "T", Qt::cyan},      {1, false, "C", Qt::red},       {1, false, "N", QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheet << c.inEffect << c.status);
        // A valid FLRQ is what puts an order in effect; a default QDateTime is invalid and means
        // not yet.
        const QDateTime transcribed = c.inEffect ? QDateTime::currentDateTime() : QDateTime();
        if (c.sheet == 0) {
            e.LongTermOrders[1].FLRQ = transcribed;
            e.LongTermOrders[1].ZT = QString::fromLatin1(c.status);
        } else {
            e.TemporaryOrders[1].FLRQ = transcribed;
            e.TemporaryOrders[1].ZT = QString::fromLatin1(c.status);
        }
        EXPECT_EQ(form->CellColor(c.sheet, 5, 2), c.colour);
        // Black here means no background at all: a missing value converts to a default QBrush,
        // whose colour is black.
        EXPECT_EQ(form->Grid(c.sheet)->model()->index(2, 5).data(Qt::BackgroundRole).value<QBrush>().color(),
                  c.colour.isValid() ? c.colour : QColor(Qt::black));
    }
    // New rows and the header.
    form->btn_AddClick();
    EXPECT_FALSE(form->CellColor(0, 2, form->AdvStringGrid1->rowCount() - 1).isValid());
    EXPECT_TRUE(form->AdvStringGrid1->model()->index(0, 2).data(Qt::BackgroundRole).isValid());
    // The temporary sheet as loaded: cancelled red, stopped in effect aqua.
    EXPECT_EQ(form->CellColor(1, 2, 13), QColor(Qt::red));
    // The loop above altered only entry 1, which is row 2, so rows 1, 13 and 14 still show the
    // data as loaded.
    EXPECT_EQ(form->CellColor(1, 2, 14), QColor(Qt::cyan));
    EXPECT_EQ(form->CellColor(1, 2, 1), QColor(Qt::lightGray));
}

TEST_P(StopTest, TheTabChoosesTheSheetAndCancelCloses) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    form->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(form->PageIndex, 1);
    form->AdvStringGrid2->addRow();   // so that 新增 appends
    // The engine's list grows along with the grid, keeping row and entry in step.
    form->Engine()->TemporaryOrders << LzDate();
    form->btn_AddClick();
    // Header and one blank row, plus the row added by hand, plus the new order: 2 + 1 + 1 = 4.
    EXPECT_EQ(form->AdvStringGrid2->rowCount(), 4);
    EXPECT_EQ(form->AdvStringGrid1->rowCount(), 2);
    form->PageControl1->setCurrentIndex(0);
    form->btn_AddClick();
    // The long-term sheet still had its blank first row, so the new order takes that one. The
    // doctor stands in column 11 here, but in column 12 on the temporary sheet.
    EXPECT_EQ(form->AdvStringGrid1->cell(11, 1), QStringLiteral("张明"));
    EXPECT_EQ(form->AdvStringGrid2->rowCount(), 4);
    form->btn_cancle->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
}

// TEST_P bodies run only once their suite is instantiated with parameters.
EMR_DOCTOR_ENGINES(StopTest);

}  // namespace
}  // namespace orderstest
