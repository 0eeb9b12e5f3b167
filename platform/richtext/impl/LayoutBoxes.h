#pragma once
// What the body's layout keeps between edits: the flow of the body (paragraphs and tables
// in order), each table's columns, rows and cells with their own flows. Paragraph lines
// live in the paragraphs' QTextLayouts at their place on the pages (body coordinates);
// table geometry is kept relative to the table, which knows where it was put.

#include "platform/richtext/impl/Fixed.h"
#include "platform/richtext/impl/Formats.h"

#include <QList>
#include <QPointF>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextTableFormat>
#include <QVarLengthArray>
#include <memory>
#include <vector>

class QTextTable;

namespace richtext {

struct TableBox;

// Footnotes at the foot of the body's pages: a piece of a note set on a page (the note's
// band [from, from + height), `above` it the space after the note before it on the page),
// the part of a note the pages after go on with, and what the notes take of the page being
// filled.
struct NotePiece {
    int page = 0;
    Fixed from, height;
    QTextCharFormat reference;  // the note's reference (NoteBook.h)
    Fixed above;
};
struct NoteRest {
    QTextCharFormat reference;
    Fixed from;
    bool operator==(const NoteRest&) const = default;
};
struct NoteState {
    Fixed room;              // the page's notes and their rule: the page's bottom stands that much higher
    Fixed after;             // the space after the page's last note, above a note set below it
    QList<NoteRest> rests;   // notes going on on the next page, in order
    bool operator==(const NoteState&) const = default;
};

// Where the body stands on a page of the body's strip (PageBands.h): its left and right edges,
// and the room above and below it within the page's share of the strip.
struct PageBand {
    Fixed left, right, top, bottom;
    bool operator==(const PageBand&) const = default;
};

// What the flow looked like where an item began; an item that begins the same way again
// lays out the same, and so does everything after it.
struct FlowEntry {
    Fixed y, pageBottom;
    int previous = 0;           // PreviousKind
    qreal previousMargin = 0;   // bottom margin of a paragraph before
    Fixed previousRight;        // right edge of a table before
    NoteState notes;
    PageBand band;              // the body's band on its page (body flows of sections only)
    bool operator==(const FlowEntry&) const = default;
};

enum PreviousKind { NothingBefore = 0, ParagraphBefore = 1, TableBefore = 2 };

// What a paragraph's fonts give its single line height beyond the line's ascent and descent.
struct LineFonts {
    qreal excess = 0;  // what whole-pixel fonts add (see FlowLayouter::lineFonts)
    qreal scale = 1;   // the largest font's size over the size Qt sets it at
    // Fonts with a line gap of their own: their ascent, and their ascent with that gap.
    QVarLengthArray<std::pair<qreal, qreal>, 2> gaps;
};

struct FlowItem {
    FlowItem() = default;
    FlowItem(const FlowItem&) = delete;
    FlowItem(FlowItem&&) noexcept = default;
    FlowItem& operator=(FlowItem&&) noexcept = default;
    QTextBlock block;                 // a paragraph, or
    std::unique_ptr<TableBox> table;  // a table
    int start = 0, end = 0;           // document range (body items only)
    bool dirty = true;                // changed since laid out
    bool placed = false;              // laid out at least once
    FlowEntry entry;                  // the flow where it began
    Fixed exitY, exitPageBottom;      // and where it ended

    // A paragraph's format as last laid out (a format change makes it dirty).
    qreal topMargin = 0, bottomMargin = 0;
    int breakPolicy = 0;
    bool keepsSpace = false;  // a rule or a background: never hidden next to a table
    LineFonts fonts;          // what its fonts give its single line height
    // Lines on one page: from the paragraph's top, the room they need and the flow's
    // advance; `broken` when a page break falls between them.
    bool broken = false;
    Fixed need, advance;
    // How it lets pages break (KeepRule flags of its format), whether it was sent to a new
    // page to stay with the paragraphs after it, and the page bottoms of its first and last
    // lines (a table's: of its first row and its end).
    int keep = 0;
    bool pushed = false;
    Fixed firstBottom, lastBottom;
    // Paragraphs: the note references it holds (offset in the paragraph, format; a table sets
    // its cells' below itself), and, in the body, the pieces of notes set while it was laid out.
    std::vector<std::pair<int, QTextCharFormat>> noteRefs;
    std::vector<NotePiece> notes;
    bool boxes = false;  // it anchors floating text boxes, drawn at places on its pages
    // A cell's paragraph measured at unlimited width in one line: its layout stays open with
    // the measure's shaping, for the cell's layout that follows to break it anew unshaped.
    bool measureOpen = false;
    // A page break beginning a section of its own page set-up: the band of the pages after it.
    bool section = false;
    PageBand sectionBand;
};

struct FlowBox {
    std::vector<FlowItem> items;
    QPointF origin;  // offset applied to the positions of its paragraphs and tables
    FlowEntry end;   // the flow after its last item
};

// Empty paragraphs next to a table take no room: one before it sits in the table's top
// border, one after it at the table's bottom right.
inline bool emptyBeforeTable(const FlowBox& flow, int i) {
    const FlowItem& it = flow.items[i];
    return !it.table && i + 1 < int(flow.items.size()) && flow.items[i + 1].table && it.block.length() == 1 &&
           !it.keepsSpace;
}
inline bool emptyAfterTable(const FlowBox& flow, int i) {
    return i > 0 && !flow.items[i].table && flow.items[i - 1].table && flow.items[i].block.length() == 1;
}

// A paragraph that stays on the page of the next item's first lines; an empty paragraph
// before a table keeps what it follows with the table.
inline bool keptWithNext(const FlowBox& flow, int i) {
    const FlowItem& it = flow.items[i];
    if (it.table) return false;
    if (it.keep & fmt::KeepWithNext) return true;
    return i > 0 && emptyBeforeTable(flow, i) && !flow.items[i - 1].table && (flow.items[i - 1].keep & fmt::KeepWithNext);
}

struct CellBox {
    CellBox() = default;
    CellBox(const CellBox&) = delete;
    CellBox(CellBox&&) noexcept = default;
    CellBox& operator=(CellBox&&) noexcept = default;
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    QTextCharFormat format;
    FlowBox flow;
    bool dirty = true;
    // Widths the content needs (from a layout at unlimited width), without padding: with
    // lines broken at words [0] and anywhere [1].
    bool measured[2] = {false, false};
    Fixed minWidth[2], maxWidth[2] = {FixedMax, FixedMax};
    // The width its lines were broken at (-1: not yet).
    Fixed laidWidth = -1;
    bool laidAnywhere = false;
    Fixed padTop, padBottom, padLeft, padRight;
};

struct TableBox {
    QTextTable* table = nullptr;
    QTextTableFormat format;
    int rows = 0, columns = 0;
    std::vector<CellBox> cells;  // cells that hold content, row by row
    std::vector<int> grid;       // row * columns + column -> index into cells
    bool dirty = true;           // some cell or the structure changed

    // Where it stands in its flow and what it was laid out for.
    Fixed x, y;               // relative to the flow's frame
    Fixed laidY;              // its page position when laid out
    Fixed laidFrameWidth = -1;
    Fixed laidEffectiveTop = -1, laidEffectiveBottom = -1;
    bool onOnePage = false;   // no page decision inside: it moves as a whole
    QPointF absolute;         // body position its cells were placed for

    // Geometry, as Qt's table layout defines it (relative to the table).
    Fixed width, height;
    Fixed topMargin, bottomMargin, leftMargin, rightMargin, border, padding;
    Fixed effectiveTopMargin, effectiveBottomMargin;
    Fixed cellSpacing, cellPadding, borderCell;
    Fixed effectiveTopBorder, effectiveBottomBorder, effectiveLeftBorder, effectiveRightBorder;
    Fixed contentsWidth;
    Fixed minimumWidth, maximumWidth = FixedMax;
    bool collapse = false, drawGrid = false;
    QList<Fixed> minWidths, maxWidths, widths, columnPositions, heights, rowPositions, verticalOffsets;

    int cellAt(int row, int column) const {
        return row < 0 || column < 0 || row >= rows || column >= columns ? -1 : grid[row * columns + column];
    }
    QRectF cellRect(const CellBox& c) const {
        const int lastCol = c.column + c.columnSpan - 1, lastRow = c.row + c.rowSpan - 1;
        return QRectF(columnPositions[c.column].real(), rowPositions[c.row].real(),
                      (columnPositions[lastCol] + widths[lastCol] - columnPositions[c.column]).real(),
                      (rowPositions[lastRow] + heights[lastRow] - rowPositions[c.row]).real());
    }
    // Top-left of a cell's content, relative to the table.
    QPointF contentOrigin(const CellBox& c) const {
        return QPointF((columnPositions[c.column] + c.padLeft).real(),
                       (rowPositions[c.row] + verticalOffsets[c.column + c.row * columns] + c.padTop).real());
    }
};

}  // namespace richtext
