/*
 * Carries out table commands on the table holding the caret of a page view: inserting, deleting,
 * selecting, merging and splitting, and reading or changing the look of cells and table. Commands
 * find the table through tableOf(), or through editableTable() when they change something, and
 * give up with false when that returns null. selectedCells() turns the caret or selection into the
 * cell range they work on. Changes to rows, columns, merges, look or border sides run in one edit
 * block, so one undo reverts them, and call fmt::applyCellBorders() before it closes. Commands
 * that rebuild the grid take the range first and place the caret last, because cell positions
 * shift in between.
 */
#include "platform/richtext/TableEditing.h"

#include "platform/richtext/PageView.h"
#include "platform/richtext/impl/Formats.h"

#include <QTextCursor>
#include <QTextTable>

namespace richtext {

namespace {

QTextTable* tableOf(const PageView& view) {
    const Item t = view.caretTable();
    return t.isValid() ? view.document()->table(t) : nullptr;
}

// Null for a read-only view as well as outside a table, so one check covers both for the changing
// commands.
QTextTable* editableTable(const PageView& view) { return view.isReadOnly() ? nullptr : tableOf(view); }

// One undo step over the cells the caret or the selection covers.
bool changeSelectedCells(PageView& view, const std::function<void(QTextCharFormat&)>& change) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    const TableEditing::CellRange r = TableEditing::selectedCells(view);
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            QTextTableCell cell = t->cellAt(row, col);
            // Inside a merged cell cellAt() returns the covering cell, whose row() and column()
            // are its top left corner. Only that corner passes, so a merged cell is changed once,
            // and one starting outside the range is left alone.
            if (cell.row() != row || cell.column() != col) continue;
            QTextCharFormat f = cell.format();
            change(f);
            cell.setFormat(f);
        }
    edit.endEditBlock();
    view.viewport()->update();
    return true;
}

// New cells get the plain style so typed text there is style 0 like everywhere else.
void formatNewCells(PageView& view, QTextTable* t, int row, int rows, int col, int cols) {
    const QTextCharFormat f = view.document()->textFormat(0);
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
            QTextCursor cc = cell.firstCursorPosition();
            // A block length of 1 is just the paragraph separator, an empty cell; cells whose
            // first paragraph has text keep their format.
            if (cc.block().length() <= 1) fmt::setParagraphCaretFormat(cc, f);
        }
}

// Widths that no longer fit the column count give way to equal columns.
void equalColumns(QTextTable* t) {
    QTextTableFormat tf = t->format();
    // The constraints hold one width per column, so a list of 20, 30 and 50 percent no longer fits
    // once a fourth column is there.
    if (!tf.columnWidthConstraints().isEmpty()) {
        tf.clearColumnWidthConstraints();
        t->setFormat(tf);
    }
}

void selectRange(PageView& view, QTextTable* t, int row, int col, int lastRow, int lastCol) {
    QTextCursor c = t->cellAt(row, col).firstCursorPosition();
    // With anchor and position in different cells Qt selects whole cells as a block; within a
    // single cell this stays a plain text selection.
    c.setPosition(t->cellAt(lastRow, lastCol).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    view.setTextCursor(c);
}

}  // namespace

bool TableEditing::inTable(const PageView& view) { return tableOf(view) != nullptr; }

TableEditing::CellRange TableEditing::selectedCells(const PageView& view) {
    QTextTable* t = tableOf(view);
    if (!t) return {};
    const QTextCursor c = view.textCursor();
    CellRange r;
    if (c.hasComplexSelection()) {
        // Qt fills in first row, row count, first column, column count, a different order from the
        // fields of the range returned below. It reports -1 when the selection is not one of table
        // cells, and then the caret's cell is used.
        c.selectedTableCells(&r.row, &r.rows, &r.column, &r.columns);
        if (r.row >= 0) return r;
    }
    const QTextTableCell cell = t->cellAt(c);
    if (!cell.isValid()) return {};
    // A merged cell counts with its full span: a caret in a cell two rows high gives rows = 2, so
    // deleting rows there removes both.
    return {cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
}

bool TableEditing::insertColumn(PageView& view, bool right) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    // Right of a cell at column 1 that spans two columns is column 3; an index equal to the column
    // count adds the column at the end.
    const int at = right ? r.column + r.columns : r.column;
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    t->insertColumns(at, 1);
    // A merged cell that the new column runs through only grows wider; formatNewCells() passes
    // over it, since it starts further left.
    formatNewCells(view, t, 0, t->rows(), at, 1);
    equalColumns(t);
    fmt::applyCellBorders(t);
    edit.endEditBlock();
    view.setTextCursor(t->cellAt(r.row, at).firstCursorPosition());
    return true;
}

bool TableEditing::insertRow(PageView& view, bool below) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    const int at = below ? r.row + r.rows : r.row;
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    t->insertRows(at, 1);
    // Column widths can stay here, as the column count does not change.
    formatNewCells(view, t, at, 1, 0, t->columns());
    fmt::applyCellBorders(t);
    edit.endEditBlock();
    view.setTextCursor(t->cellAt(at, r.column).firstCursorPosition());
    return true;
}

bool TableEditing::deleteRows(PageView& view) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    // Taking out every row means taking out the table, so that goes through deleteTable(), which
    // also places the caret.
    if (r.rows >= t->rows()) return deleteTable(view);
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    t->removeRows(r.row, r.rows);
    fmt::applyCellBorders(t);
    edit.endEditBlock();
    // After the last of five rows (index 4) is removed, four are left and the caret goes to row 3.
    view.setTextCursor(t->cellAt(std::min(r.row, t->rows() - 1), 0).firstCursorPosition());
    return true;
}

bool TableEditing::deleteColumns(PageView& view) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    if (r.columns >= t->columns()) return deleteTable(view);
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    t->removeColumns(r.column, r.columns);
    // Must follow the removal: the old widths still count the columns just taken out.
    equalColumns(t);
    fmt::applyCellBorders(t);
    edit.endEditBlock();
    view.setTextCursor(t->cellAt(0, std::min(r.column, t->columns() - 1)).firstCursorPosition());
    return true;
}

bool TableEditing::deleteTable(PageView& view) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    QTextCursor c(t->document());
    // The selection reaches one position past either end to take in the markers that frame the
    // table. Selecting only what lies between them would empty the cells and leave the table
    // standing.
    c.setPosition(t->firstPosition() - 1);
    c.setPosition(t->lastPosition() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    view.setTextCursor(c);
    return true;
}

bool TableEditing::selectTable(PageView& view) {
    // Selecting changes no text, so this and the other select commands use tableOf() and also work
    // in a read-only view.
    QTextTable* t = tableOf(view);
    if (!t) return false;
    selectRange(view, t, 0, 0, t->rows() - 1, t->columns() - 1);
    return true;
}

bool TableEditing::selectColumns(PageView& view) {
    QTextTable* t = tableOf(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    selectRange(view, t, 0, r.column, t->rows() - 1, r.column + r.columns - 1);
    return true;
}

bool TableEditing::selectRows(PageView& view) {
    QTextTable* t = tableOf(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    selectRange(view, t, r.row, 0, r.row + r.rows - 1, t->columns() - 1);
    return true;
}

bool TableEditing::selectCell(PageView& view) {
    QTextTable* t = tableOf(view);
    if (!t) return false;
    const QTextTableCell cell = t->cellAt(view.textCursor());
    if (!cell.isValid()) return false;
    // Selects the cell's contents as text, not the cell as a block; in an empty cell both ends
    // meet and nothing is selected.
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    view.setTextCursor(c);
    return true;
}

bool TableEditing::setCellAlignment(PageView& view, CellAlign align) {
    // Indexed by the CellAlign value itself, so the entries have to stay in the order of that
    // enum.
    static const QTextCharFormat::VerticalAlignment map[] = {
        QTextCharFormat::AlignNormal, QTextCharFormat::AlignTop, QTextCharFormat::AlignMiddle,
        QTextCharFormat::AlignBottom};
    return changeSelectedCells(view, [&](QTextCharFormat& f) { f.setVerticalAlignment(map[align]); });
}

bool TableEditing::setCellBackground(PageView& view, const QColor& color) {
    return changeSelectedCells(view, [&](QTextCharFormat& f) {
        // An invalid colour removes the background; cellBackground() returns an invalid colour for
        // a cell without one, so its answer can be passed back in.
        if (color.isValid()) f.setBackground(color);
        else f.clearBackground();
    });
}


QColor TableEditing::cellBackground(const PageView& view) {
    QTextTable* t = tableOf(view);
    if (!t) return {};
    // Reads the cell at the cursor's position only, even when several cells are selected.
    const QTextCharFormat f = t->cellAt(view.textCursor()).format();
    return f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor();
}

TableEditing::CellAlign TableEditing::cellAlignment(const PageView& view) {
    QTextTable* t = tableOf(view);
    if (!t) return AlignDefault;
    switch (t->cellAt(view.textCursor()).format().verticalAlignment()) {
    case QTextCharFormat::AlignTop: return AlignTop;
    case QTextCharFormat::AlignMiddle: return AlignMiddle;
    case QTextCharFormat::AlignBottom: return AlignBottom;
    default: return AlignDefault;
    }
}

bool TableEditing::mergeCells(PageView& view) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    // A single unmerged cell has nothing to merge with.
    if (r.rows * r.columns < 2) return false;
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    t->mergeCells(r.row, r.column, r.rows, r.columns);
    fmt::applyCellBorders(t);
    edit.endEditBlock();
    view.setTextCursor(t->cellAt(r.row, r.column).firstCursorPosition());
    return true;
}

bool TableEditing::splitCells(PageView& view) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    const CellRange r = selectedCells(view);
    bool any = false;
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            const QTextTableCell cell = t->cellAt(row, col);
            if (cell.row() != row || cell.column() != col) continue;
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1) {
                // Brings the cell down to one row and one column. The positions it gives up become
                // cells of their own, which the loop reaches later and passes over because their
                // span is already 1.
                t->splitCell(row, col, 1, 1);
                any = true;
            }
        }
    // Has to wait until the splits are done, since only then do the freed positions hold cells
    // that can take the plain style.
    if (any) formatNewCells(view, t, r.row, r.rows, r.column, r.columns);
    if (any) fmt::applyCellBorders(t);
    edit.endEditBlock();
    view.setTextCursor(t->cellAt(r.row, r.column).firstCursorPosition());
    return any;
}

bool TableEditing::gridVisible(const PageView& view) {
    QTextTable* t = tableOf(view);
    return t && t->format().border() > 0;
}

bool TableEditing::setGridVisible(PageView& view, bool visible) {
    TableLook look = tableLook(view);
    // Showing keeps a line width already set, otherwise takes 1. Hiding stores 0, so a width of 3
    // comes back as 1 after hiding and showing.
    look.border = visible ? (look.border > 0 ? look.border : 1.0) : 0;
    return setTableLook(view, look);
}

TableLook TableEditing::tableLook(const PageView& view) {
    TableLook look;
    QTextTable* t = tableOf(view);
    if (!t) return look;
    const QTextTableFormat f = t->format();
    look.border = f.border();
    look.cellPadding = f.cellPadding();
    // A column whose width is not a percentage is listed as 0; without width constraints the list
    // stays empty, which setTableLook() takes as leaving the widths alone.
    for (const QTextLength& w : f.columnWidthConstraints())
        look.columnPercents << (w.type() == QTextLength::PercentageLength ? w.rawValue() : 0);
    return look;
}

bool TableEditing::setTableLook(PageView& view, const TableLook& look) {
    QTextTable* t = editableTable(view);
    if (!t) return false;
    QTextTableFormat f = t->format();
    f.setBorder(std::clamp(look.border, 0.0, 20.0));
    f.setCellPadding(std::clamp(look.cellPadding, 0.0, 50.0));
    // Widths are taken only with one entry per column. Any other non-empty list is refused before
    // the table is touched, as `f` is still just a copy.
    if (look.columnPercents.size() == t->columns()) {
        QList<QTextLength> widths;
        for (double w : look.columnPercents) widths << QTextLength(QTextLength::PercentageLength, w);
        f.setColumnWidthConstraints(widths);
    } else if (!look.columnPercents.isEmpty()) {
        return false;
    }
    // A padding the user sets holds for every side of every cell, also those a file gave
    // paddings of their own.
    const bool samePadding = qFuzzyCompare(1 + f.cellPadding(), 1 + t->format().cellPadding());
    // The paddings are compared before setFormat() replaces the old one, and with 1 added because
    // qFuzzyCompare() is relative and cannot match a value near zero against 0.
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    t->setFormat(f);
    if (!samePadding) {
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() != r || cell.column() != c || !fmt::ownPaddingSides(cell.format())) continue;
                QTextCharFormat cf = cell.format();
                fmt::clearCellPaddings(cf);
                cell.setFormat(cf);
            }
    }
    fmt::applyCellBorders(t);  // shown sides take the new line width
    edit.endEditBlock();
    view.viewport()->update();
    return true;
}

int TableEditing::cellBorders(const PageView& view) {
    QTextTable* t = tableOf(view);
    if (!t) return 0;
    return fmt::visibleSides(t->cellAt(view.textCursor()), t->format().border() > 0);
}

bool TableEditing::setCellBorders(PageView& view, int sides, bool visible) {
    QTextTable* t = editableTable(view);
    // Bits that name no side are dropped; if none is left there is nothing to change.
    sides &= AllBorders;
    if (!t || !sides) return false;
    const bool grid = t->format().border() > 0;
    const CellRange r = selectedCells(view);
    QTextCursor edit = view.textCursor();
    edit.beginEditBlock();
    // Starts from the sides the cell shows now, whether from the grid or set on it, and stores the
    // result as the cell's own. Hiding the left side of a fully lined cell therefore keeps the
    // other three, stored explicitly.
    auto setSides = [&](int row, int col, int which) {
        QTextTableCell cell = t->cellAt(row, col);
        QTextCharFormat f = cell.format();
        const int before = fmt::visibleSides(cell, grid);
        const int shown = visible ? (before | which) : (before & ~which);
        f.setProperty(fmt::CellBorders, fmt::OwnBorders | shown);
        cell.setFormat(f);
    };
    // The cell across each changed edge gets the same, so the last change of an edge wins.
    const struct { int side, opposite, dRow, dCol; } across[] = {
        {LeftBorder, RightBorder, 0, -1}, {TopBorder, BottomBorder, -1, 0},
        {RightBorder, LeftBorder, 0, 1}, {BottomBorder, TopBorder, 1, 0}};
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            const QTextTableCell cell = t->cellAt(row, col);
            if (cell.row() != row || cell.column() != col) continue;
            // The sides apply to each selected cell, not to the outline of the selection: a left
            // border over two columns also draws the line between them.
            setSides(row, col, sides);
            for (const auto& a : across) {
                if (!(sides & a.side)) continue;
                const bool vertical = a.dCol != 0;
                // A left or right edge touches one neighbour per row spanned, a top or bottom edge
                // one per column spanned.
                const int span = vertical ? cell.rowSpan() : cell.columnSpan();
                for (int i = 0; i < span; ++i) {
                    // For the right edge of a cell at row 1, column 1, two rows high and one
                    // column wide, this visits (1, 2) and (2, 2); for its bottom edge it visits
                    // (3, 1).
                    const int nr = vertical ? row + i : a.dRow < 0 ? row - 1 : row + cell.rowSpan();
                    const int nc = vertical ? (a.dCol < 0 ? col - 1 : col + cell.columnSpan()) : col + i;
                    // At the rim of the table there is no cell across the edge.
                    if (nr < 0 || nc < 0 || nr >= t->rows() || nc >= t->columns()) continue;
                    const QTextTableCell n = t->cellAt(nr, nc);
                    // A neighbour reaching past this cell keeps its side: the rest of its
                    // edge touches other cells.
                    const bool within = vertical ? n.row() >= row && n.row() + n.rowSpan() <= row + cell.rowSpan()
                                                 : n.column() >= col && n.column() + n.columnSpan() <= col + cell.columnSpan();
                    // For a cell on rows 1 and 2, a neighbour on rows 0 and 1 is left out, while
                    // one on row 2 alone is changed. Its own top left corner is passed, so a
                    // merged neighbour met twice just gets the same result again.
                    if (within) setSides(n.row(), n.column(), a.opposite);
                }
            }
        }
    fmt::applyCellBorders(t);
    edit.endEditBlock();
    view.viewport()->update();
    return true;
}

bool TableEditing::toggleCellBorders(PageView& view, int sides) {
    QTextTable* t = tableOf(view);
    if (!t) return false;
    const bool grid = t->format().border() > 0;
    const CellRange r = selectedCells(view);
    bool allShown = true;
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            // One selected cell lacking one of the sides is enough to make the command show them
            // all; it hides them only when every cell shows every side asked for.
            allShown = allShown && (fmt::visibleSides(t->cellAt(row, col), grid) & sides) == sides;
        }
    // The check for a read-only view happens in this call, which then returns false.
    return setCellBorders(view, sides, !allShown);
}

}  // namespace richtext
