#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using Kind = ui::StringGrid::EditorKind;

// A grid of 6 columns: a fixed caption row, numbered column 0, check boxes in column 4,
// column 5 read-only; shown, so editors open and keys arrive.
class StringGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setColumnCount(6);
        grid.setRowCount(3);
        grid.setFixedRows(1);
        grid.setRowNumbers(true);
        grid.setCheckBoxColumn(4);
        grid.setCanEditHook([](int col, int) { return col != 5; });
        grid.resize(600, 300);
        grid.show();
        grid.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
    }

    // Types into the open editor (opening it with the first key) and presses Enter there.
    void type(const QString& text) {
        QTest::keyClicks(&grid, text.left(1));
        ASSERT_NE(grid.activeEditor(), nullptr);
        if (text.size() > 1) QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    }
    void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    ui::StringGrid grid;
};

TEST_F(StringGridTest, MergedCellsReadAsTheirFirstCellAndFollowRowChanges) {
    grid.setCell(1, 1, QStringLiteral("药品"));
    grid.setCell(2, 1, QStringLiteral("hidden"));
    grid.merge(1, 1, 3);
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("药品"));
    EXPECT_EQ(grid.cell(3, 1), QStringLiteral("药品"));
    EXPECT_TRUE(grid.isMerged(3, 1));
    EXPECT_EQ(grid.columnSpan(1, 1), 3);
    // A merge over part of another replaces it.
    grid.merge(3, 1, 2);
    EXPECT_FALSE(grid.isMerged(1, 1));
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("hidden"));
    EXPECT_EQ(grid.columnSpan(1, 1), 1);
    grid.split(4, 1);
    EXPECT_FALSE(grid.isMerged(3, 1));

    // Rows inserted above a merge move it down; removing its row removes it.
    grid.merge(1, 2, 2);
    grid.insertRow(1);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_TRUE(grid.isMerged(2, 3));
    EXPECT_EQ(grid.columnSpan(3, 1), 2);
    EXPECT_EQ(grid.cell(0, 3), QStringLiteral("3"));
    grid.removeRow(3);
    EXPECT_FALSE(grid.isMerged(2, 3));
    EXPECT_EQ(grid.rowCount(), 3);

    // Clearing empties texts and splits merges from the given row on, keeping the captions.
    grid.setCell(1, 0, QStringLiteral("医嘱项目"));
    grid.merge(1, 0, 2);
    grid.merge(1, 1, 2);
    grid.clearCells(1);
    EXPECT_EQ(grid.cell(2, 1), QString());
    EXPECT_FALSE(grid.isMerged(1, 1));
    EXPECT_TRUE(grid.isMerged(2, 0));
    EXPECT_EQ(grid.cell(2, 0), QStringLiteral("医嘱项目"));
}

TEST_F(StringGridTest, NumbersCheckBoxesAndFixedRows) {
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("2"));
    grid.setCell(0, 0, QStringLiteral("序号"));
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("序号"));
    // Check boxes read "1" or "0" whatever was written; the caption row keeps its text.
    grid.setCell(4, 0, QStringLiteral("备"));
    EXPECT_EQ(grid.cell(4, 0), QStringLiteral("备"));
    EXPECT_EQ(grid.cell(4, 1), QStringLiteral("0"));
    grid.setCell(4, 1, QStringLiteral("1"));
    EXPECT_TRUE(grid.checked(4, 1));
    grid.setCell(4, 1, QStringLiteral("x"));
    EXPECT_EQ(grid.cell(4, 1), QStringLiteral("0"));

    // A click toggles an editable box only.
    grid.setCurrentCell(4, 2);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.cell(4, 2), QStringLiteral("1"));
    grid.setCanEditHook([](int, int) { return false; });
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.cell(4, 2), QStringLiteral("1"));

    // The caption row is never current.
    grid.setCurrentCell(1, 0);
    EXPECT_NE(grid.currentRow(), 0);
    grid.setCurrentCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.currentRow(), 1);
}

TEST_F(StringGridTest, EditorsByKind) {
    Kind kind = Kind::Text;
    grid.setEditorKindHook([&](int, int) { return kind; });
    grid.setComboItems({QStringLiteral("F:输液液体"), QStringLiteral("G:输液添加药")});
    struct Case {
        Kind kind;
        const char* metaClass;
        bool editable;   // for drop-downs
    } cases[] = {{Kind::Text, "QLineEdit", false},       {Kind::ComboList, "QComboBox", false},
                 {Kind::ComboEdit, "QComboBox", true},   {Kind::PositiveNumber, "QLineEdit", false},
                 {Kind::Integer, "QLineEdit", false},    {Kind::Time, "QTimeEdit", false}};
    for (const Case& c : cases) {
        kind = c.kind;
        grid.setCurrentCell(2, 1);
        ASSERT_TRUE(grid.editCurrentCell());
        QWidget* editor = grid.activeEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_STREQ(editor->metaObject()->className(), c.metaClass);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            EXPECT_EQ(combo->isEditable(), c.editable);
            EXPECT_EQ(combo->count(), 2);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(grid.activeEditor(), nullptr);
    }

    // Numbers: a positive number takes no minus, a whole number no point.
    kind = Kind::PositiveNumber;
    grid.setCurrentCell(2, 1);
    type(QStringLiteral("-1.5"));
    enter();
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("1.5"));
    kind = Kind::Integer;
    grid.setCurrentCell(3, 1);
    type(QStringLiteral("-2.5"));
    enter();
    EXPECT_EQ(grid.cell(3, 1), QStringLiteral("-25"));

    // A list-only drop-down where nothing is picked leaves the cell; a pick is stored.
    kind = Kind::ComboList;
    grid.setCell(1, 2, QStringLiteral("旧"));
    grid.setCurrentCell(1, 2);
    ASSERT_TRUE(grid.editCurrentCell());
    enter();
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("旧"));
    grid.setCurrentCell(1, 2);
    type(QStringLiteral("G"));
    enter();
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("G:输液添加药"));
    // Typing into an editable drop-down keeps the typed text, Chinese through the input method.
    kind = Kind::ComboEdit;
    grid.setCurrentCell(1, 1);
    type(QStringLiteral("zb"));
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("自备"));
    QApplication::sendEvent(QApplication::focusWidget(), &chinese);
    enter();
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("zb自备"));
    // An input method composing on a cell opens its editor, which takes the committed text.
    grid.setCurrentCell(1, 2);
    QInputMethodEvent composing(QStringLiteral("fanhou"), {});
    QApplication::sendEvent(&grid, &composing);
    ASSERT_NE(grid.activeEditor(), nullptr);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("饭后"));
    QApplication::sendEvent(QApplication::focusWidget(), &committed);
    enter();
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("饭后"));
    kind = Kind::Time;
    grid.setCell(3, 2, QStringLiteral("08:30"));
    grid.setCurrentCell(3, 2);
    ASSERT_TRUE(grid.editCurrentCell());
    EXPECT_EQ(qobject_cast<QTimeEdit*>(grid.activeEditor())->time(), QTime(8, 30));
    enter();
    EXPECT_EQ(grid.cell(3, 2), QStringLiteral("08:30"));

    // The read-only and numbered cells open no editor.
    grid.setCurrentCell(5, 1);
    EXPECT_FALSE(grid.editCurrentCell());
    grid.setCurrentCell(0, 1);
    EXPECT_FALSE(grid.editCurrentCell());
}

TEST_F(StringGridTest, EnterMovesOnSkippingWhatCannotBeEditedAndAppends) {
    QSignalSpy advanced(&grid, &ui::StringGrid::enterAdvanced);
    QList<QPoint> entered;
    QObject::connect(&grid, &ui::StringGrid::cellEntered, [&](int col, int row) { entered << QPoint(col, row); });
    grid.merge(1, 1, 2);
    grid.setCurrentCell(1, 1);
    type(QStringLiteral("abc"));
    enter();
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("abc"));
    EXPECT_EQ(grid.currentColumn(), 3);   // past the merged range
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentColumn(), 4);
    // Column 5 cannot be edited, column 0 is numbered: the next row's column 1.
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_EQ(grid.currentRow(), 2);
    ASSERT_EQ(advanced.size(), 1);
    EXPECT_EQ(advanced[0], (QVariantList{1, 2, false}));
    EXPECT_EQ(entered.last(), QPoint(1, 2));

    // At the end: nothing without appending, a new row with it.
    grid.setCurrentCell(4, 2);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.rowCount(), 3);
    grid.setAppendOnEnter(true);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.cell(0, 3), QStringLiteral("3"));
    ASSERT_EQ(advanced.size(), 2);
    EXPECT_EQ(advanced[1], (QVariantList{2, 3, true}));

    // Without advancing Enter stays; the key hook sees Enter after the editor's text is stored.
    grid.setAdvanceOnEnter(false);
    QString seen;
    grid.setKeyHook([&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return) seen = grid.cell(grid.currentColumn(), grid.currentRow());
        return false;
    });
    grid.setCurrentCell(2, 3);
    type(QStringLiteral("qd"));
    enter();
    EXPECT_EQ(seen, QStringLiteral("qd"));
    EXPECT_EQ(grid.currentColumn(), 2);
    // A hook that takes the key keeps it from the grid.
    grid.setAdvanceOnEnter(true);
    grid.setKeyHook([](int key, Qt::KeyboardModifiers) { return key == Qt::Key_Return; });
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentColumn(), 2);
}

TEST_F(StringGridTest, ValidationReplacesOrRefuses) {
    QSignalSpy edited(&grid, &ui::StringGrid::cellEdited);
    grid.setValidateHook([](int, int, QString& value) {
        if (value == QStringLiteral("bad")) {
            value.clear();
            return false;
        }
        value = value.toUpper();
        return true;
    });
    grid.setCurrentCell(1, 1);
    type(QStringLiteral("ok"));
    enter();
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("OK"));
    EXPECT_EQ(grid.currentColumn(), 2);
    grid.setCurrentCell(1, 1);
    type(QStringLiteral("bad"));
    enter();
    EXPECT_EQ(grid.cell(1, 1), QString());
    EXPECT_EQ(grid.currentColumn(), 1);   // a refused edit keeps the cursor
    EXPECT_EQ(edited.size(), 2);
}

TEST_F(StringGridTest, DoubleClickAndColours) {
    QSignalSpy clicked(&grid, &ui::StringGrid::cellDoubleClicked);
    grid.setColorHook([](int, int row) { return row == 2 ? QColor(Qt::red) : QColor(); });
    const QRect r = grid.visualRect(grid.model()->index(2, 3));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0], (QVariantList{3, 2}));
    // A listened double click opens no editor, neither at once nor when the first click's
    // edit would have come.
    EXPECT_EQ(grid.activeEditor(), nullptr);
    QTest::qWait(QApplication::doubleClickInterval() + 150);
    EXPECT_EQ(grid.activeEditor(), nullptr);
    {
        ui::StringGrid plain;
        plain.setColumnCount(3);
        plain.setRowCount(3);
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
        QTest::mouseDClick(plain.viewport(), Qt::LeftButton, {}, plain.visualRect(plain.model()->index(1, 1)).center());
        EXPECT_NE(plain.activeEditor(), nullptr);   // nobody listens: it edits
        // A click on the current cell of a drop-down opens it with its list shown.
        plain.setEditorKindHook([](int, int) { return Kind::ComboList; });
        plain.setComboItems({QStringLiteral("a"), QStringLiteral("b")});
        plain.setCurrentCell(2, 2);
        const QPoint at = plain.visualRect(plain.model()->index(2, 2)).center();
        QTest::mouseClick(plain.viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 150);
        auto* combo = qobject_cast<QComboBox*>(plain.activeEditor());
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->view()->isVisible());
    }
    EXPECT_EQ(grid.model()->index(2, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(grid.model()->index(1, 3).data(Qt::BackgroundRole).isValid());
    // The fixed row keeps its caption colour and is centred.
    EXPECT_TRUE(grid.model()->index(0, 3).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid.model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

TEST_F(StringGridTest, TheCaptionRowStaysInViewWhileTheRowsScroll) {
    grid.setRowCount(200);
    for (int col = 0; col < 6; ++col) grid.setColumnWidth(col, 200);
    grid.setCell(1, 0, QStringLiteral("医嘱项目"));
    grid.scrollToBottom();
    QApplication::processEvents();
    auto* captions = grid.findChild<QTableView*>();
    ASSERT_NE(captions, nullptr);
    EXPECT_TRUE(captions->isVisible());
    EXPECT_EQ(captions->rowViewportPosition(0), 0);
    EXPECT_EQ(captions->height(), grid.rowHeight(1));
    EXPECT_EQ(grid.viewport()->y(), captions->y() + captions->height());
    // The scrolled rows never show row 0 beneath it; the captions follow the columns.
    EXPECT_TRUE(grid.isRowHidden(0));
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    grid.horizontalScrollBar()->setValue(150);
    EXPECT_EQ(captions->horizontalScrollBar()->value(), 150);
    EXPECT_EQ(captions->columnWidth(3), 200);
    EXPECT_EQ(captions->model()->index(0, 1).data().toString(), QStringLiteral("医嘱项目"));
}

}  // namespace
