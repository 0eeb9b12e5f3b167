#pragma once
// Lays out flows of paragraphs and tables on pages with the arithmetic of Qt's own document
// layout (line breaking, margins, page breaks, table columns and rows, pages splitting
// tables), but keeps what it laid out: a paragraph is broken into lines again only when it
// changed, a table only where its cells changed, and what follows an edit is moved, not
// laid out again, unless a page break moves through it.

#include "platform/richtext/impl/LayoutBoxes.h"

#include <QHash>
#include <QRectF>
#include <QTextLayout>
#include <QTextTable>

class QTextDocument;

namespace richtext {

class NoteBook;
class PageBands;

struct FlowState {
    Fixed xLeft, xRight;
    Fixed frameY;  // page position of the frame the flow belongs to
    Fixed y;       // within that frame
    Fixed contentsWidth, minimumWidth, maximumWidth = FixedMax;
    Fixed pageHeight = FixedMax, pageBottom, pageTopMargin, pageBottomMargin;
    // Handed to the tables of the flow: their frame's page margins and the table around
    // them (none in the body), and the width they take (0: from their own format).
    Fixed effectiveTop, effectiveBottom;
    const TableBox* table = nullptr;
    Fixed width;
    Fixed bodyContentsWidth;

    // The body's footnotes (none in cells): where their heights come from, what they take
    // of the page, and where the pieces set go (the item being laid out).
    NoteBook* book = nullptr;
    NoteState notes;
    std::vector<NotePiece>* placed = nullptr;

    // The body's bands where sections have page set-ups of their own (none elsewhere).
    const PageBands* bands = nullptr;
    PageBand band() const { return {xLeft, xRight, pageTopMargin, pageBottomMargin}; }
    void setBand(const PageBand& b) {
        xLeft = b.left, xRight = b.right;
        pageTopMargin = effectiveTop = b.top;
        pageBottomMargin = effectiveBottom = b.bottom;
        bodyContentsWidth = b.right - b.left;
    }
    // After the page break that begins a section: the page it began goes by the section's band.
    void enterBand(const PageBand& b) {
        setBand(b);
        const int page = currentPage();
        pageBottom = (page + 1) * pageHeight - pageBottomMargin - notes.room;
        y = page * pageHeight + pageTopMargin - frameY;
    }

    Fixed absoluteY() const { return frameY + y; }
    Fixed contentHeight() const { return pageHeight - pageBottomMargin - pageTopMargin; }
    int currentPage() const { return pageHeight == Fixed() ? 0 : (absoluteY() / pageHeight).truncate(); }
    void newPage() {
        if (pageHeight == FixedMax) return;
        pageBottom += pageHeight + notes.room;
        notes.room = notes.after = Fixed();
        y = std::max(y, pageBottom - pageHeight + pageBottomMargin + pageTopMargin - frameY);
        if (!notes.rests.isEmpty()) goOnWithNotes();
    }
    // The notes a line ending at `lineEnd` (absolute) refers to, below it on its page as far
    // as they fit, the rest going on on the next.
    void placeNotes(const QList<QTextCharFormat>& references, Fixed lineEnd);
    // What those notes need below their line on this page at least: all but the last whole,
    // the last one's first line, the rule (or the space after the note above them).
    Fixed notesNeed(const QList<QTextCharFormat>& references) const;
    Fixed pageTop() const { return pageBottom + notes.room - contentHeight(); }
    // The page's bottom without its notes: the same on the whole page.
    Fixed pageFoot() const { return pageBottom + notes.room; }

private:
    void goOnWithNotes();
};

class FlowLayouter {
public:
    explicit FlowLayouter(QTextDocument* doc) : m_doc(doc) {}

    // Cells holding a position in [from, to] have changed (to: INT_MAX for everything, which
    // also forgets what was measured of the document's fonts).
    void setChange(int from, int to) {
        m_from = from, m_to = to;
        if (to == INT_MAX) m_fontSizes.clear();
    }

    // Lays out `flow` from item `first` (the state `s` is where that item begins). With
    // `mayStop` the walk ends at a clean item that begins as it began before; the answer
    // is that item's index, or the item count when the walk reached the end. `changed`
    // collects the body rectangles that look different now.
    int layoutFlow(FlowBox& flow, FlowState& s, int first, bool mayStop, QRectF* changed);

    // Word processors set a fifth of the font's size between a Chinese letter and a Latin
    // letter or digit beside it: the room after each character before such a meeting.
    static QList<QTextLayout::FormatRange> asianLatinSpacing(const QTextBlock& block);

    // Moves a flow's or table's content so the flow's origin, or the table, stands at `at`.
    static void placeFlow(FlowBox& flow, const QPointF& at);
    static void placeTable(TableBox& t, const QPointF& at);

    // The items of a cell or of the flow between two iterators; tables are reused from
    // `old` where they are still there.
    void buildCellFlow(CellBox& cell, const QTextTableCell& qcell);
    std::unique_ptr<TableBox> takeTable(std::vector<FlowItem>& old, QTextTable* t);

    QRectF itemRect(const FlowItem& it) const;

private:
    // cellEnd: the block ends a table cell's flow.
    void layoutBlock(FlowItem& it, FlowState& s, bool shape, const qreal* previousMargin, bool cellEnd);
    void positionLines(FlowItem& it, QTextLayout* tl, FlowState& s, const QTextBlockFormat* format, bool cellEnd);
    void layoutTable(TableBox& t, FlowState& s);
    void measureAndSizeColumns(TableBox& t);
    // Both measures of a cell of paragraphs that are one line each at unlimited width, from
    // one shaping of each; false (nothing measured) for any other cell.
    bool measureCell(CellBox& cell, bool words, bool anywhere);
    // The options, side margins and first line's width a paragraph is laid out with.
    struct BlockSetup {
        QTextOption option;
        Fixed totalLeft, totalRight, firstLeft, firstRight;
    };
    BlockSetup blockSetup(const QTextBlock& block, const QTextBlockFormat& format, bool anywhere, Fixed left,
                          Fixed right) const;
    void layoutRows(TableBox& t, Fixed absoluteTableY);
    void splitAtPageFoot(TableBox& t, int row, Fixed nextPageTop, Fixed pageBottom);
    FlowState layoutCell(TableBox& t, int cell, Fixed width, Fixed absoluteTableY, bool pageBreaks);
    void syncCells(TableBox& t);
    bool fitsOnOnePage(const TableBox& t, Fixed absoluteY) const;
    bool wrapsAnywhere() const;
    LineFonts lineFonts(const QTextBlock& block);
    // Before a line holding note references: to a new page while its notes do not fit below
    // it (unless it begins a page); answers the references.
    QList<QTextCharFormat> roomForNotes(const FlowItem& it, const QTextLine& line, Fixed breakHeight, FlowState& s,
                                        bool& broken) const;
    // The note references in a table's cells, set below the table's end.
    void placeTableNotes(const TableBox& t, FlowState& s) const;

    QTextDocument* m_doc;
    int m_from = 0, m_to = INT_MAX;
    bool m_anywhere = false;  // a table too wide for its frame measures its cells breaking anywhere
    struct FontSize {
        qreal pointSize = 0, excess = 0, scale = 1;
        qreal ascent = 0, leading = 0;  // as Qt sets the font
    };
    QHash<int, FontSize> m_fontSizes;  // by character format index
};

}  // namespace richtext
