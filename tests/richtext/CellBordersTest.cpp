// Borders of selected table cells: what is drawn, what the commands tick, undo, and that
// the stored form keeps them.

#include "platform/richtext/Commands.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TableEditing.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Checks cell borders from two sides: the lines found in the pixels of a drawn table, and the
// sides that TableEditing, the commands or the cell formats report. Each test starts with a fresh
// view holding a line of text and an empty table of two rows and three columns. A test puts the
// caret in a cell, changes borders there, then counts the dark lines crossed by a probe through a
// row or a column. The full grid gives 4 lines across and 3 down, and each hidden edge on the
// probe's way takes one off.
class CellBorders : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(900, 700);
        QTextCursor c(doc().part(Part::Body));
        doc().insertText(c, "表前", 0);
        // Empty cells: only lines are dark in the table.
        table = doc().insertTable(c, 2, 3);
        doc().setModified(false);
    }

    Document& doc() { return *view.document(); }

    void caretIn(int row, int col) { view.setTextCursor(table->cellAt(row, col).firstCursorPosition()); }
    void selectCells(int row, int col, int lastRow, int lastCol) {
        // The two ends lie in different cells, which QTextCursor takes as a rectangle of cells.
        // For a single empty cell both ends are the same position, so the result is a plain caret,
        // not a selection.
        QTextCursor c = table->cellAt(row, col).firstCursorPosition();
        c.setPosition(table->cellAt(lastRow, lastCol).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        view.setTextCursor(c);
    }

    // The body as drawn, and the table's place in it.
    QImage draw() {
        // Drawn straight from the document layout with a default paint context, which carries no
        // caret and no selections, so neither can add dark pixels to the count. The image is 4
        // pixels larger each way than the body.
        QTextDocument* body = doc().part(Part::Body);
        QImage img(body->size().toSize() + QSize(4, 4), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        QAbstractTextDocumentLayout::PaintContext ctx;
        body->documentLayout()->draw(&p, ctx);
        return img;
    }
    // In the layout's own coordinates; draw() paints without an offset, so these are also pixel
    // positions in its image.
    QRectF tableRect() { return doc().part(Part::Body)->documentLayout()->frameBoundingRect(table); }

    // Dark pixels on a horizontal line through row `row` (0 or 1) of the table, left to right.
    QList<int> darkAcross(int row) {
        const QImage img = draw();
        const QRectF r = tableRect();
        // A quarter or three quarters of the height is the middle of a row only while the table
        // has two rows of equal height.
        const int y = int(r.top() + r.height() * (row == 0 ? 0.25 : 0.75));
        QList<int> xs;
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100 && (xs.isEmpty() || x > xs.last() + 3)) xs << x;
        return xs;
    }
    // Dark runs down column `col` of the table, top to bottom.
    QList<int> darkDown(int col) {
        const QImage img = draw();
        const QRectF r = tableRect();
        // The centre of one of three equal columns, moved 12 pixels right: column 1 gives 3/6 of
        // the width plus 12. The scan then runs the whole height of the image, so dark text above
        // the table at that x would count too.
        const int x = int(r.left() + r.width() * (col * 2 + 1) / 6.0 + 12);
        QList<int> ys;
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 100 && (ys.isEmpty() || y > ys.last() + 3)) ys << y;
        return ys;
    }

    PageView view;
    QTextTable* table = nullptr;
};

TEST_F(CellBorders, ATableWithoutOwnBordersShowsItsFullGrid) {
    EXPECT_EQ(darkAcross(0).size(), 4);  // left edge, two inner lines, right edge
    caretIn(0, 1);
    // A table whose cells were given no borders of their own still reports all four sides,
    // matching the grid it shows.
    EXPECT_EQ(TableEditing::cellBorders(view), TableEditing::AllBorders);
}

TEST_F(CellBorders, HidingASideHidesThatEdgeOnlyForTheSelectedCell) {
    caretIn(0, 1);
    ASSERT_TRUE(TableEditing::setCellBorders(view, TableEditing::LeftBorder, false));
    EXPECT_EQ(darkAcross(0).size(), 3);  // the edge between 格00 and 格01 is gone
    EXPECT_EQ(darkAcross(1).size(), 4);  // the row below keeps it
    EXPECT_EQ(TableEditing::cellBorders(view), TableEditing::AllBorders & ~TableEditing::LeftBorder);
    caretIn(0, 0);  // the edge is one: the neighbour's side went with it
    EXPECT_EQ(TableEditing::cellBorders(view), TableEditing::AllBorders & ~TableEditing::RightBorder);
}

TEST_F(CellBorders, OuterSidesOfTheTableCanBeHiddenToo) {
    caretIn(1, 0);
    TableEditing::setCellBorders(view, TableEditing::LeftBorder | TableEditing::BottomBorder, false);
    EXPECT_EQ(darkAcross(1).size(), 3);
    EXPECT_EQ(darkAcross(0).size(), 4);
    EXPECT_EQ(darkDown(0).size(), 2);  // top edge and the line between the rows
    // The bottom edge is hidden cell by cell: the middle column still has its top, middle and
    // bottom lines.
    EXPECT_EQ(darkDown(1).size(), 3);
}

TEST_F(CellBorders, NoBordersOnTheWholeTableLeavesNoLineAndAllBordersBringsThemBack) {
    caretIn(0, 0);
    TableEditing::selectTable(view);
    ASSERT_TRUE(TableEditing::setCellBorders(view, TableEditing::AllBorders, false));
    // Inner and outer edges go together, as the selection covers every cell.
    EXPECT_TRUE(darkAcross(0).isEmpty());
    EXPECT_TRUE(darkDown(1).isEmpty());
    selectCells(0, 1, 0, 1);
    TableEditing::setCellBorders(view, TableEditing::AllBorders, true);
    EXPECT_EQ(darkAcross(0).size(), 2);  // the box around 格01
    // The box's sides end with its own row, so the probe through the row below meets nothing.
    EXPECT_TRUE(darkAcross(1).isEmpty());
    EXPECT_EQ(darkDown(1).size(), 2);
}

TEST_F(CellBorders, AllBordersOnACellOfATableWithoutGridDrawsOnlyThatCell) {
    caretIn(0, 0);
    TableEditing::setGridVisible(view, false);
    EXPECT_TRUE(darkAcross(0).isEmpty());
    caretIn(1, 2);
    TableEditing::setCellBorders(view, TableEditing::AllBorders, true);
    EXPECT_TRUE(darkAcross(0).isEmpty());
    // The left and right side of the last cell in the lower row; the hidden grid does not come
    // back for the others.
    EXPECT_EQ(darkAcross(1).size(), 2);
}

TEST_F(CellBorders, CommandsToggleAndTickTheSidesOfTheCaretCell) {
    Commands commands;
    commands.setView(&view);
    caretIn(0, 2);
    // Moving the caret is followed by an explicit refresh here; the ticks checked after each
    // trigger below are read without one, so trigger itself has to leave them current.
    commands.updateStates();
    EXPECT_TRUE(commands.action("table.borderTop")->isChecked());
    ASSERT_TRUE(commands.trigger("table.borderTop"));
    EXPECT_FALSE(commands.action("table.borderTop")->isChecked());
    // The top edge is gone from the three lines down this column, leaving the line between the
    // rows and the bottom edge.
    EXPECT_EQ(darkDown(2).size(), 2);
    ASSERT_TRUE(commands.trigger("table.borderTop"));
    EXPECT_TRUE(commands.action("table.borderTop")->isChecked());
    EXPECT_EQ(darkDown(2).size(), 3);
    ASSERT_TRUE(commands.trigger("table.borderNone"));
    EXPECT_EQ(TableEditing::cellBorders(view), 0);
    ASSERT_TRUE(commands.trigger("table.borderAll"));
    EXPECT_EQ(TableEditing::cellBorders(view), TableEditing::AllBorders);
    // Outside a table the border commands are off.
    view.setTextCursor(QTextCursor(doc().part(Part::Body)));
    EXPECT_FALSE(commands.trigger("table.borderLeft"));
}

TEST_F(CellBorders, UndoGivesTheBordersBack) {
    caretIn(0, 1);
    TableEditing::setCellBorders(view, TableEditing::LeftBorder, false);
    ASSERT_EQ(darkAcross(0).size(), 3);
    view.undo();
    // Hiding an edge changes the cell and its neighbour, yet one undo must bring the line back.
    EXPECT_EQ(darkAcross(0).size(), 4);
    caretIn(0, 1);
    EXPECT_EQ(TableEditing::cellBorders(view), TableEditing::AllBorders);
}

TEST_F(CellBorders, AHiddenEdgeStaysHiddenAfterRowsAndColumnsAreAdded) {
    caretIn(0, 1);
    TableEditing::setCellBorders(view, TableEditing::LeftBorder, false);
    caretIn(1, 2);
    ASSERT_TRUE(TableEditing::insertRow(view, true));
    ASSERT_TRUE(TableEditing::insertColumn(view, true));
    EXPECT_EQ(table->rows(), 3);
    const QTextTableCell hidden = table->cellAt(0, 1);
    // A hidden edge is stored as width 0 on both cells that share it, here the left of one and the
    // right of the other.
    EXPECT_EQ(hidden.format().toTableCellFormat().leftBorder(), 0);
    EXPECT_EQ(table->cellAt(0, 0).format().toTableCellFormat().rightBorder(), 0);
    // An unset width also reads as 0, so a value above 0 shows that the cell in the third row
    // carries a border width of its own.
    EXPECT_GT(table->cellAt(2, 1).format().toTableCellFormat().leftBorder(), 0);
}

TEST_F(CellBorders, AMergedNeighbourKeepsTheEdgeItSharesWithOtherCells) {
    // 格02 spans both rows; hiding the right side of 格01 hides only the upper half of
    // the edge between the middle and the right column.
    selectCells(0, 2, 1, 2);
    ASSERT_TRUE(TableEditing::mergeCells(view));
    caretIn(0, 1);
    TableEditing::setCellBorders(view, TableEditing::RightBorder, false);
    // The merged cell's left side runs along both rows. Only the part beside 格01 goes, 4 lines to
    // 3, while the part beside the cell below it stays.
    EXPECT_EQ(darkAcross(0).size(), 3);
    EXPECT_EQ(darkAcross(1).size(), 4);
}

TEST_F(CellBorders, TheStoredFormKeepsTheBordersAndTablesWithoutThemKeepTheOldForm) {
    const QByteArray plain = StoredForm::save(doc());
    // The fourth byte holds the number of the form, which rises only when the content needs it.
    EXPECT_EQ(plain.at(3), 1);  // nothing needs a newer form
    caretIn(1, 1);
    TableEditing::setCellBorders(view, TableEditing::TopBorder | TableEditing::RightBorder, false);
    const QByteArray saved = StoredForm::save(doc());
    EXPECT_NE(saved.at(3), 1);

    PageView other;
    ASSERT_TRUE(StoredForm::load(*other.document(), saved).ok);
    // Saving what was loaded must give the same bytes, so nothing is lost or added on the way.
    EXPECT_EQ(StoredForm::save(*other.document()), saved);
    QTextTable* t = nullptr;
    other.document()->walkItems(Part::Body, [&](const Item& it) {
        // Keeps the first table met; later ones do not replace it.
        if (it.kind == ItemKind::Table && !t) t = other.document()->table(it);
    });
    ASSERT_TRUE(t);
    other.setTextCursor(t->cellAt(1, 1).firstCursorPosition());
    EXPECT_EQ(TableEditing::cellBorders(other), TableEditing::LeftBorder | TableEditing::BottomBorder);
    // The upper neighbour's side of the hidden top edge is kept as well.
    EXPECT_EQ(t->cellAt(0, 1).format().toTableCellFormat().bottomBorder(), 0);
    EXPECT_GT(t->cellAt(0, 0).format().toTableCellFormat().bottomBorder(), 0);

    // Pasting the table elsewhere keeps them as well.
    QTextCursor all(doc().part(Part::Body));
    all.select(QTextCursor::Document);
    const QByteArray clip = StoredForm::saveSelection(doc(), all);
    PageView third;
    QTextCursor at(third.document()->part(Part::Body));
    ASSERT_TRUE(StoredForm::insert(*third.document(), at, clip).ok);
    // The bytes are cast to int so that a failure prints numbers, not characters. The selection
    // needs the same form as the whole document, and so does the document it is pasted into.
    EXPECT_EQ(int(clip.at(3)), int(saved.at(3)));
    EXPECT_EQ(int(StoredForm::save(*third.document()).at(3)), int(saved.at(3)));
}

}  // namespace

namespace {

TEST_F(CellBorders, APastedTableKeepsItsCellAlignmentAndBorders) {
    caretIn(1, 2);
    TableEditing::setCellAlignment(view, TableEditing::AlignBottom);
    // Set on the same cell after its alignment: the borders must not overwrite it, and both must
    // survive the paste.
    TableEditing::setCellBorders(view, TableEditing::LeftBorder, false);
    QTextCursor all(doc().part(Part::Body));
    all.select(QTextCursor::Document);
    const QByteArray clip = StoredForm::saveSelection(doc(), all);

    PageView other;
    QTextCursor at(other.document()->part(Part::Body));
    // The target already holds text, so the table arrives in a document that is not empty.
    other.document()->insertText(at, "已有", 0);
    ASSERT_TRUE(StoredForm::insert(*other.document(), at, clip).ok);
    QTextTable* t = nullptr;
    other.document()->walkItems(Part::Body, [&](const Item& it) {
        if (it.kind == ItemKind::Table && !t) t = other.document()->table(it);
    });
    ASSERT_TRUE(t);
    other.setTextCursor(t->cellAt(1, 2).firstCursorPosition());
    EXPECT_EQ(TableEditing::cellAlignment(other), TableEditing::AlignBottom);
    EXPECT_EQ(TableEditing::cellBorders(other), TableEditing::AllBorders & ~TableEditing::LeftBorder);
}

}  // namespace
