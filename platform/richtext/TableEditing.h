#pragma once
// The table commands on the table at the caret of a page view's active part. Each change
// is one undo step; all do nothing (and answer false) when the caret is in no table or the
// view is read-only.

#include "platform/richtext/Document.h"

namespace richtext {

class PageView;

class TableEditing {
public:
    static bool inTable(const PageView& view);
    // Row, column and spans of the cells the caret or the selection covers.
    struct CellRange {
        int row = -1, column = -1, rows = 0, columns = 0;
    };
    static CellRange selectedCells(const PageView& view);

    static bool insertColumn(PageView& view, bool right);
    static bool insertRow(PageView& view, bool below);
    static bool deleteRows(PageView& view);
    static bool deleteColumns(PageView& view);
    static bool deleteTable(PageView& view);

    static bool selectTable(PageView& view);
    static bool selectColumns(PageView& view);
    static bool selectRows(PageView& view);
    static bool selectCell(PageView& view);

    enum CellAlign { AlignDefault, AlignTop, AlignMiddle, AlignBottom };
    static bool setCellAlignment(PageView& view, CellAlign align);
    // The fill of the cells the caret or the selection covers; invalid: none.
    static bool setCellBackground(PageView& view, const QColor& color);
    static QColor cellBackground(const PageView& view);
    static CellAlign cellAlignment(const PageView& view);

    static bool mergeCells(PageView& view);
    static bool splitCells(PageView& view);  // merged cells under the caret or selection

    // Grid lines of the table: on draws the grid, off leaves it without lines.
    static bool gridVisible(const PageView& view);
    static bool setGridVisible(PageView& view, bool visible);

    // Cell borders: a side hidden on a cell hides the line of that edge, whatever the
    // neighbouring cell shows; cells that never had borders set follow the grid lines.
    enum BorderSide { LeftBorder = 1, TopBorder = 2, RightBorder = 4, BottomBorder = 8, AllBorders = 15 };
    // Visible sides of the cell at the caret (0 outside tables).
    static int cellBorders(const PageView& view);
    // Shows or hides the given sides of every selected cell (one undo step).
    static bool setCellBorders(PageView& view, int sides, bool visible);
    // Hides the sides when every selected cell shows all of them, else shows them.
    static bool toggleCellBorders(PageView& view, int sides);

    static TableLook tableLook(const PageView& view);
    static bool setTableLook(PageView& view, const TableLook& look);
};

}  // namespace richtext
