/*
 * Paints a laid-out flow of paragraphs and tables. drawFlow walks the items and hands each one to
 * drawBlock or drawTable; drawTable calls drawCell, which calls drawFlow again for the cell's
 * content, so nested tables recurse. Borders are cut at page breaks with Paginator. One result
 * travels upwards: drawFlow reports an empty paragraph before a table that holds the caret, and
 * the enclosing drawTable paints that caret after its cells. m_inRoot is shared state, false while
 * the content of a table is drawn.
 */
#include "platform/richtext/impl/BoxPainter.h"

#include "platform/richtext/impl/TableEdges.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>

namespace richtext {

namespace {

void fillBackground(QPainter* p, const QRectF& rect, const QBrush& brush, const QPointF& origin) {
    p->save();
    // Patterns and textures are anchored at the given origin. The three gradient styles keep the
    // origin the painter already has, which drawCell may have moved to the cell's corner.
    if (brush.style() < Qt::LinearGradientPattern || brush.style() > Qt::ConicalGradientPattern) p->setBrushOrigin(origin);
    p->fillRect(rect, brush);
    p->restore();
}

// The pages a rectangle spans, each piece clipped to the band a split table keeps there.
struct Paginator {
    // Zero or less means the document has no pages, and everything then counts as page 0. It must
    // stay declared before the page numbers, because members are initialized in declaration order
    // and both divisions read it.
    qreal pageHeight;
    // Zero-based and inclusive. With pages 1000 high, a rectangle from 950 to 1040 with border 2
    // spans pages 0 to int(1042 / 1000) = 1.
    int topPage, bottomPage;
    QRectF rect;
    qreal topMargin, bottomMargin, border;
    Paginator(const QTextDocument* doc, const QRectF& r, qreal top, qreal bottom, qreal b)
        : pageHeight(doc->pageSize().height()), topPage(pageHeight > 0 ? int(r.top() / pageHeight) : 0),
          bottomPage(pageHeight > 0 ? int((r.bottom() + b) / pageHeight) : 0), rect(r), topMargin(top),
          bottomMargin(bottom), border(b) {}
    // On a single page the rectangle is only rounded to whole pixels. Otherwise, with pages 1000
    // high, margins 20 and border 2, a rectangle from 950 to 1040 gives 950 to 980 on page 0 and
    // 1018 to 1040 on page 1. A page whose band holds nothing of it yields an invalid rectangle,
    // which the callers skip.
    QRectF clip(int page) const {
        QRectF clipped = rect.toRect();
        if (topPage != bottomPage) {
            clipped.setTop(std::max(clipped.top(), page * pageHeight + topMargin - border));
            clipped.setBottom(std::min(clipped.bottom(), (page + 1) * pageHeight - bottomMargin));
            if (clipped.bottom() <= clipped.top()) return {};
        }
        return clipped;
    }
};

}  // namespace

// The right and bottom strips lie outside `rect`, so callers pass the outer size less one border.
// A rectangle 100 wide at x = 0 with border 2 gets its left strip at 0 to 2 and its right strip at
// 100 to 102. Each page's piece gets all four edges.
void BoxPainter::drawBorder(const QRectF& rect, qreal topMargin, qreal bottomMargin, qreal border, const QBrush& brush,
                            int style) {
    const Paginator pages(m_doc, rect, topMargin, bottomMargin, border);
    // The hint is set only for the edges; the caller's setting is put back at the end.
    const bool antialiasing = m_p->renderHints() & QPainter::Antialiasing;
    m_p->setRenderHint(QPainter::Antialiasing);
    for (int i = pages.topPage; i <= pages.bottomPage; ++i) {
        const QRectF c = pages.clip(i);
        if (!c.isValid()) continue;
        edges::drawEdge(m_p, c.left(), c.top(), c.left() + border, c.bottom() + border, edges::Left, style, brush);
        edges::drawEdge(m_p, c.left() + border, c.top(), c.right() + border, c.top() + border, edges::Top, style, brush);
        edges::drawEdge(m_p, c.right(), c.top() + border, c.right() + border, c.bottom(), edges::Right, style, brush);
        edges::drawEdge(m_p, c.left() + border, c.bottom(), c.right() + border, c.bottom() + border, edges::Bottom, style,
                        brush);
    }
    if (!antialiasing) m_p->setRenderHint(QPainter::Antialiasing, false);
}

void BoxPainter::drawBlock(const QTextBlock& bl, const QPointF& delta, const Context& ctx, bool inRoot,
                           bool hiddenBeforeTable) {
    const QTextLayout* tl = bl.layout();
    QRectF r = tl->boundingRect();
    // Document coordinates, used for the clip test, the fill and the rule. The layout's own draw
    // calls below get plain `delta`, because QTextLayout adds its position itself.
    r.translate(delta + tl->position());
    // An invalid clip means there is no limit, so everything is drawn.
    if (ctx.clip.isValid() && (r.bottom() < ctx.clip.y() || r.top() > ctx.clip.bottom())) return;
    const QTextBlockFormat format = bl.blockFormat();
    const QBrush bg = format.background();
    // In a paragraph that carries a rule the background brush colours the line further down, so it
    // must not fill the box too.
    if (bg != Qt::NoBrush && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        QRectF rect = r;
        // Without a page width the fill of a body paragraph runs to the edge of the text area
        // instead of ending with the laid-out text.
        if (inRoot && m_doc->pageSize().width() <= 0) rect.setRight(m_textClip.right());
        fillBackground(m_p, rect, bg, r.topLeft());
    }
    QList<QTextLayout::FormatRange> selections;
    const int blpos = bl.position(), bllen = bl.length();
    for (const auto& range : ctx.selections) {
        // Relative to the block, so the start may be negative. For a block at 100 with length 10,
        // a selection from 95 to 105 becomes start -5 and length 10, and one ending at 100 has
        // selEnd 0 and is left out.
        const int selStart = range.cursor.selectionStart() - blpos;
        const int selEnd = range.cursor.selectionEnd() - blpos;
        if (selStart < bllen && selEnd > 0 && selEnd > selStart) {
            QTextLayout::FormatRange o;
            o.start = selStart;
            o.length = selEnd - selStart;
            o.format = range.format;
            selections.append(o);
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   bl.contains(range.cursor.position())) {
            QTextLayout::FormatRange o;
            // A bare caret with the full-width property marks the whole line it stands in.
            const QTextLine l = tl->lineForTextPosition(range.cursor.position() - blpos);
            o.start = l.textStart();
            o.length = l.textLength();
            // The block's length includes its paragraph separator. In a block of 10 characters the
            // length is 11, so a last line ending at 10 is extended to take in the separator.
            if (o.start + o.length == bllen - 1) ++o.length;
            o.format = range.format;
            selections.append(o);
        }
    }
    const QPen oldPen = m_p->pen();
    m_p->setPen(ctx.palette.color(QPalette::Text));
    tl->draw(m_p, delta, selections, ctx.clip.isValid() ? (ctx.clip & m_textClip) : m_textClip);
    // The caret of an empty paragraph before a table is left out here, as it is painted later over
    // the table's border.
    if (!hiddenBeforeTable && ((ctx.cursorPosition >= blpos && ctx.cursorPosition < blpos + bllen) ||
                               (ctx.cursorPosition < -1 && !tl->preeditAreaText().isEmpty()))) {
        int cpos = ctx.cursorPosition;
        // Values below -1 count positions inside the input method's preedit text: with that text
        // at 5, -2 gives 5 and -4 gives 7.
        if (cpos < -1) cpos = tl->preeditAreaPosition() - (cpos + 2);
        else cpos -= blpos;
        tl->drawCursor(m_p, delta, cpos, 1);
    }
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        // A percentage is taken of the paragraph's width: 50% of 400 gives a line of 200, centred
        // from 100 to 300 past the left edge.
        const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(r.width());
        const QColor color = format.hasProperty(QTextFormat::BackgroundBrush)
                                 ? qvariant_cast<QBrush>(format.property(QTextFormat::BackgroundBrush)).color()
                                 : ctx.palette.color(QPalette::Dark);
        m_p->setPen(color);
        // Length 1 means only the paragraph separator, so the rule goes through the middle of the
        // empty line; with text it goes below.
        const qreal y = bl.length() == 1 ? r.top() + r.height() / 2 : r.bottom();
        const qreal middle = r.left() + r.width() / 2;
        m_p->drawLine(QLineF(middle - width / 2, y, middle + width / 2, y));
    }
    m_p->setPen(oldPen);
}

// `last` may lie past the end, and -1 draws nothing. The output block is written only when the
// caret is in an empty paragraph before a table, so an invalid block tells the caller there is
// nothing to repaint.
void BoxPainter::drawFlow(const FlowBox& flow, int first, int last, const QPointF& delta, const Context& ctx,
                          QTextBlock* cursorBlockNeedingRepaint) {
    // Kept so that it can be put back after a table: this flow may itself be a cell's content,
    // where resetting to true would be wrong.
    const bool inRoot = m_inRoot;
    for (int i = first; i <= last && i < int(flow.items.size()); ++i) {
        const FlowItem& it = flow.items[i];
        if (it.table) {
            m_inRoot = false;
            drawTable(*it.table, delta, ctx);
            m_inRoot = inRoot;
            // An empty paragraph before the table sits in its border: its caret goes over it.
            if (i > 0 && emptyBeforeTable(flow, i - 1) && flow.items[i - 1].block.contains(ctx.cursorPosition))
                *cursorBlockNeedingRepaint = flow.items[i - 1].block;
            continue;
        }
        // The empty paragraph after a table shows no selection; the context is copied because the
        // other items still need theirs.
        if (emptyAfterTable(flow, i) && !ctx.selections.isEmpty()) {
            Context plain = ctx;
            plain.selections.clear();
            drawBlock(it.block, delta, plain, inRoot, false);
        } else {
            drawBlock(it.block, delta, ctx, inRoot, emptyBeforeTable(flow, i));
        }
    }
}

void BoxPainter::drawTable(const TableBox& t, const QPointF& delta, const Context& ctx) {
    // Row positions are searched and indexed below, so there must be exactly one for each row.
    if (t.rows == 0 || t.columns == 0 || t.rowPositions.size() != t.rows) return;
    // Tables are drawn at whole pixels, so neighbouring borders meet.
    const QPointF off = QPointF((t.absolute + delta).toPoint());
    // Passes the rounding on to the cells' content, so text moves with its borders. A table at y =
    // 10.4 with delta 5 is drawn at 15, and its content gets 4.6 instead of 5.
    const QPointF contentDelta = off - t.absolute;
    const QRectF frameRect(off, QSizeF(t.width.real(), t.height.real()));
    if (ctx.clip.isValid() && (off.y() > ctx.clip.bottom() || off.y() + t.height.real() < ctx.clip.top() ||
                               off.x() > ctx.clip.right() || off.x() + t.width.real() < ctx.clip.left()))
        return;
    QTextBlock cursorBlock;
    QPointF cursorOffset = contentDelta;

    // With collapsed borders there is no frame of the table's own; the lines come from
    // drawCellBorders alone.
    if (!t.collapse) {
        const QBrush bg = t.format.background();
        if (bg != Qt::NoBrush) {
            const QRectF bgRect = frameRect.adjusted((t.leftMargin + t.border).real(), (t.topMargin + t.border).real(),
                                                     -(t.rightMargin + t.border).real(), -(t.bottomMargin + t.border).real());
            fillBackground(m_p, bgRect, bg, bgRect.topLeft());
        }
        if (t.border != Fixed()) {
            m_p->save();
            m_p->setBrush(Qt::lightGray);
            m_p->setPen(Qt::NoPen);
            const qreal border = t.border.real();
            const qreal w = frameRect.width() - 2 * border - t.leftMargin.real() - t.rightMargin.real();
            const qreal h = frameRect.height() - 2 * border - t.topMargin.real() - t.bottomMargin.real();
            // One border is added back because drawBorder puts the right and bottom strips
            // outside. In a frame 200 wide with border 2 and no margins, w is 196, the rectangle
            // 198, and the right strip ends at 200.
            drawBorder(QRectF(frameRect.left() + t.leftMargin.real(), frameRect.top() + t.topMargin.real(), w + border,
                              h + border),
                       t.effectiveTopMargin.real(), t.effectiveBottomMargin.real(), border, t.format.borderBrush(),
                       t.format.borderStyle());
            m_p->restore();
        }
    }

    // Whole cells of a table selection are drawn selected.
    struct Selected {
        // A row of -1 means the selection does not cover whole cells of this table; its cursor
        // then reaches the cells unchanged.
        int row = -1, column = -1, rows = -1, columns = -1;
    };
    QList<Selected> cellSelections(ctx.selections.size());
    for (int i = 0; i < ctx.selections.size(); ++i) {
        const auto& s = ctx.selections[i];
        if (s.cursor.currentTable() == t.table)
            s.cursor.selectedTableCells(&cellSelections[i].row, &cellSelections[i].rows, &cellSelections[i].column,
                                        &cellSelections[i].columns);
    }

    // `lastRow` is exclusive. With rows at 0, 20, 40 and 60 and a clip from 25 to 45, the searches
    // give firstRow 1 and lastRow 4. If the clip starts below the last row's position, firstRow
    // stays 0 and the test for each cell does the skipping.
    int firstRow = 0, lastRow = t.rows;
    if (ctx.clip.isValid()) {
        auto it = std::lower_bound(t.rowPositions.begin(), t.rowPositions.end(), Fixed::from(ctx.clip.top() - off.y()));
        if (it != t.rowPositions.end() && it != t.rowPositions.begin()) firstRow = int(it - t.rowPositions.begin()) - 1;
        it = std::upper_bound(t.rowPositions.begin(), t.rowPositions.end(), Fixed::from(ctx.clip.bottom() - off.y()));
        if (it != t.rowPositions.end()) lastRow = int(it - t.rowPositions.begin()) + 1;
    }
    // A cell is drawn only from its top left grid position. One that begins above firstRow and
    // spans into it would be lost unless the loop started at the cell's own row.
    for (int c = 0; c < t.columns; ++c) {
        const int ci = t.cellAt(firstRow, c);
        if (ci >= 0) firstRow = std::min(firstRow, t.cells[ci].row);
    }
    for (int r = firstRow; r < lastRow && r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            const int ci = t.cellAt(r, c);
            if (ci < 0) continue;
            const CellBox& cell = t.cells[ci];
            // Every grid position a spanning cell covers leads to the same cell, so this draws it
            // once.
            if (cell.row != r || cell.column != c) continue;
            // A copy for each cell, because its selections are rewritten below.
            Context cellCtx = ctx;
            for (int i = 0; i < cellCtx.selections.size(); ++i) {
                const Selected& s = cellSelections[i];
                if (s.row != -1) {
                    auto& cur = cellCtx.selections[i].cursor;
                    if (r >= s.row && r < s.row + s.rows && c >= s.column && c < s.column + s.columns) {
                        const QTextTableCell qc = t.table->cellAt(r, c);
                        int firstPos = qc.firstPosition(), lastPos = qc.lastPosition();
                        // An empty cell has equal first and last positions; one step further makes
                        // the selection non-empty, so drawBlock shows it.
                        if (firstPos == lastPos) ++lastPos;
                        cur.setPosition(firstPos);
                        cur.setPosition(lastPos, QTextCursor::KeepAnchor);
                    } else {
                        // In document order a selected block of columns also runs through the
                        // cells beside it, which must not appear selected.
                        cur.clearSelection();
                    }
                }
                // Without this property drawBlock does not mark the caret's line, so that marking
                // stays out of table cells.
                cellCtx.selections[i].format.clearProperty(QTextFormat::FullWidthSelection);
            }
            QRectF cellRect = t.cellRect(cell).translated(off);
            // Borders reach outside the cell's rectangle, by half their width when collapsed and
            // by the full border otherwise. Without the widening, a repaint of just the border
            // strip would skip the cell.
            if (cellCtx.clip.isValid()) {
                QRectF test = cellRect;
                if (t.collapse) {
                    test.adjust(-edges::axisEdge(t, ci, edges::Left).width / 2, -edges::axisEdge(t, ci, edges::Top).width / 2,
                                edges::axisEdge(t, ci, edges::Right).width / 2,
                                edges::axisEdge(t, ci, edges::Bottom).width / 2);
                } else {
                    const qreal b = t.border.real();
                    test.adjust(-b, -b, b, b);
                }
                if (!test.intersects(cellCtx.clip)) continue;
            }
            drawCell(t, ci, cellRect, contentDelta, cellCtx, &cursorBlock, &cursorOffset);
        }
    }
    // Drawn after all cells, so that no later background or border covers the caret.
    if (cursorBlock.isValid()) {
        const QPen oldPen = m_p->pen();
        m_p->setPen(ctx.palette.color(QPalette::Text));
        cursorBlock.layout()->drawCursor(m_p, cursorOffset, ctx.cursorPosition - cursorBlock.position(), 1);
        m_p->setPen(oldPen);
    }
}

void BoxPainter::drawCell(const TableBox& t, int ci, const QRectF& cellRect, const QPointF& contentDelta,
                          const Context& ctx, QTextBlock* cursorBlock, QPointF* cursorOffset) {
    const CellBox& cell = t.cells[ci];
    // The space a split cell keeps from the page's edges: the table's margin, the cell spacing and
    // the border.
    const qreal topMargin = (t.effectiveTopMargin + t.cellSpacing + t.border).real();
    const qreal bottomMargin = (t.effectiveBottomMargin + t.cellSpacing + t.border).real();
    if (!t.collapse && t.border != Fixed()) {
        const QBrush oldBrush = m_p->brush();
        const QPen oldPen = m_p->pen();
        const qreal border = t.border.real();
        // The border lies around the cell. The size grows by one border only, since drawBorder
        // adds the other: a cell from 10 to 60 with border 2 gives 8 to 60, and the right strip
        // covers 60 to 62.
        const QRectF borderRect(cellRect.left() - border, cellRect.top() - border, cellRect.width() + border,
                                cellRect.height() + border);
        int style = t.format.borderStyle();
        switch (style) {  // cells take the table's border the other way round
        case QTextFrameFormat::BorderStyle_Inset: style = QTextFrameFormat::BorderStyle_Outset; break;
        case QTextFrameFormat::BorderStyle_Outset: style = QTextFrameFormat::BorderStyle_Inset; break;
        case QTextFrameFormat::BorderStyle_Groove: style = QTextFrameFormat::BorderStyle_Ridge; break;
        case QTextFrameFormat::BorderStyle_Ridge: style = QTextFrameFormat::BorderStyle_Groove; break;
        default: break;
        }
        drawBorder(borderRect, topMargin, bottomMargin, border, t.format.borderBrush(), style);
        m_p->setBrush(oldBrush);
        m_p->setPen(oldPen);
    }
    const QBrush bg = cell.format.background();
    const QPointF brushOrigin = m_p->brushOrigin();
    if (bg.style() != Qt::NoBrush) {
        const qreal pageHeight = m_doc->pageSize().height();
        const int topPage = pageHeight > 0 ? int(cellRect.top() / pageHeight) : 0;
        const int bottomPage = pageHeight > 0 ? int(cellRect.bottom() / pageHeight) : 0;
        if (topPage == bottomPage) {
            fillBackground(m_p, cellRect, bg, cellRect.topLeft());
        } else {
            // One fill for each page, within the page's band and the clip. With pages 1000 high,
            // both margins 25 and a clip covering both pages, a cell from 900 to 1100 is filled
            // from 900 to 975 and from 1025 to 1100. The origin stays at the cell's corner, so a
            // pattern runs on across the break.
            for (int i = topPage; i <= bottomPage; ++i) {
                QRectF clipped = cellRect.toRect();
                const qreal top = std::max(i * pageHeight + topMargin, ctx.clip.top());
                const qreal bottom = std::min((i + 1) * pageHeight - bottomMargin, ctx.clip.bottom());
                clipped.setTop(std::max(clipped.top(), top));
                clipped.setBottom(std::min(clipped.bottom(), bottom));
                if (clipped.bottom() <= clipped.top()) continue;
                fillBackground(m_p, clipped, bg, cellRect.topLeft());
            }
        }
        // Gradient backgrounds of paragraphs in the cell use the painter's origin, so it is moved
        // here and put back once the content is drawn.
        if (bg.style() > Qt::SolidPattern) m_p->setBrushOrigin(cellRect.topLeft());
    }
    // After the background, which would otherwise cover the inner half of collapsed borders.
    drawCellBorders(t, ci, cellRect);
    QTextBlock repaint;
    drawFlow(cell.flow, 0, int(cell.flow.items.size()) - 1, contentDelta, ctx, &repaint);
    if (repaint.isValid()) {
        *cursorBlock = repaint;
        *cursorOffset = contentDelta;
    }
    if (bg.style() > Qt::SolidPattern) m_p->setBrushOrigin(brushOrigin);
}

// Left and right edges are drawn on each page the cell has a piece on, the top only on its first
// page and the bottom only on its last. A cell on pages 0 and 1 thus stays open at the break.
void BoxPainter::drawCellBorders(const TableBox& t, int ci, const QRectF& cellRect) {
    const CellBox& cell = t.cells[ci];
    const qreal topMargin = (t.effectiveTopMargin + t.cellSpacing + t.border).real();
    const qreal bottomMargin = (t.effectiveBottomMargin + t.cellSpacing + t.border).real();
    const Paginator pages(m_doc, cellRect, topMargin, bottomMargin, 0);
    const bool antialiasing = m_p->renderHints() & QPainter::Antialiasing;
    m_p->setRenderHint(QPainter::Antialiasing);
    // The shift from row positions to painted coordinates. Neighbours need the same shift before
    // their pages can be compared with this cell's; x is left alone, as pages depend on y only.
    const qreal offset = cellRect.top() - t.rowPositions[cell.row].real();
    auto cellPages = [&](int other) {
        const CellBox& o = t.cells[other];
        return Paginator(m_doc, t.cellRect(o).translated(0, offset), topMargin, bottomMargin, 0);
    };
    const int above = edges::adjacentCell(t, ci, edges::Top);
    const int below = edges::adjacentCell(t, ci, edges::Bottom);
    for (int page = pages.topPage; page <= pages.bottomPage; ++page) {
        const QRectF clipped = pages.clip(page);
        if (!clipped.isValid()) continue;
        const bool firstRow = cell.row == 0;
        const bool lastRow = cell.row + cell.rowSpan >= t.rows;
        // True when the cell above ends on an earlier page, so that this cell is the first of its
        // column here.
        const bool previousOnPreviousPage = !firstRow && above >= 0 && cellPages(above).bottomPage < page;
        const bool nextOnNextPage = !lastRow && below >= 0 && cellPages(below).topPage > page;
        const bool startsOnPage = page == pages.topPage;
        const bool endsOnPage = page == pages.bottomPage;
        const bool startsOnPageTop = startsOnPage && previousOnPreviousPage;
        const bool suppressTop = !startsOnPage;
        // With collapsed borders the bottom edge is also left out when the cell below starts on a
        // later page.
        const bool suppressBottom = t.collapse ? (!endsOnPage || nextOnNextPage) : !endsOnPage;
        const bool keepTopAnchor = !startsOnPage;
        if (!suppressTop) edges::drawCellBorder(m_p, t, ci, clipped, edges::Top, -1, true, true, startsOnPageTop);
        // The two flags tell the side edges whether a top and a bottom edge are drawn with them on
        // this page.
        edges::drawCellBorder(m_p, t, ci, clipped, edges::Left, -1, !keepTopAnchor, !suppressBottom,
                              startsOnPageTop);
        edges::drawCellBorder(m_p, t, ci, clipped, edges::Right, -1, !keepTopAnchor, !suppressBottom, startsOnPageTop);
        if (!suppressBottom) edges::drawCellBorder(m_p, t, ci, clipped, edges::Bottom, -1, true, true, false);
    }
    if (!antialiasing) m_p->setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace richtext
