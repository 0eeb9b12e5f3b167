/*
 * Lays out, paints and hit-tests the body as a vertical run of items, each a top-level paragraph
 * or a table whose cells hold flows of their own. A change arrives in documentChanged, which
 * either rebuilds the list or replaces only the touched items. Both ways run the flow layouter and
 * end in finish, which works out the size, page count and section pages and then emits the
 * signals. Drawing, hit testing and the page queries read the placed items, finding where to begin
 * by binary search over their heights, and answer with nothing until a layout is valid.
 */
#include "platform/richtext/impl/BodyLayout.h"

#include "platform/richtext/impl/BoxPainter.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteBook.h"
#include "platform/richtext/impl/PageBands.h"
#include "platform/richtext/impl/PictureHandler.h"
#include "platform/richtext/impl/SectionPage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>

namespace richtext {

namespace {

// The order matters: hitFlow takes everything from PointInside up as a hit, and hitTest takes
// everything below PointExact as a miss for an exact test.
enum HitPoint { PointBefore, PointAfter, PointInside, PointExact };

int itemPosition(const FlowItem& it) { return it.table ? it.table->table->firstPosition() : it.block.position(); }

// Places the point against one paragraph. `*l` is set only when the point is level with the
// paragraph, so the caller can tell whose preedit text matters; `*position` is set on every path.
HitPoint hitBlock(const QTextBlock& bl, const QPointF& point, int* position, QTextLayout** l, Qt::HitTestAccuracy accuracy) {
    QTextLayout* tl = bl.layout();
    const QRectF text = tl->boundingRect().translated(tl->position());
    *position = bl.position();
    // The top margin belongs to the paragraph: a point in it falls through to the line loop, where
    // each line lies below it and the offset stays 0.
    if (point.y() < text.top() - bl.blockFormat().topMargin()) return PointBefore;
    // Below the text the answer is the position after the paragraph: one at 10 with length 5 gives
    // 15.
    if (point.y() > text.bottom()) {
        *position += bl.length();
        return PointAfter;
    }
    const QPointF pos = point - tl->position();
    HitPoint hit = PointInside;
    *l = tl;
    int off = 0;
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        const QRectF lr = line.naturalTextRect();
        if (lr.top() > pos.y()) {
            off = std::min(off, line.textStart());
        } else if (lr.bottom() <= pos.y()) {
            off = std::max(off, line.textStart() + line.textLength());
        } else {
            // Left or right of the line's text the nearest cursor place is still found, but the
            // hit stays PointInside, which an exact test rejects.
            if (lr.left() <= pos.x() && lr.right() >= pos.x()) hit = PointExact;
            off = line.xToCursor(pos.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                   : QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    *position += off;
    return hit;
}

HitPoint hitFlow(const FlowBox& flow, int first, const QPointF& p, int* position, QTextLayout** l,
                 Qt::HitTestAccuracy accuracy, HitPoint hit, bool body);

// Narrows the point down to a row and column, then searches that cell's flow. Points outside the
// table answer the position just before or just after it.
HitPoint hitTable(const TableBox& t, const QPointF& p, int* position, QTextLayout** l, Qt::HitTestAccuracy accuracy) {
    const QPointF rel = p - t.absolute;
    if (rel.y() < 0 || rel.x() < 0) {
        *position = t.table->firstPosition() - 1;
        return PointBefore;
    }
    // A table whose row positions do not match its row count has no usable layout, so it is passed
    // as if the point lay after it.
    if (rel.y() > t.height.real() || rel.x() > t.width.real() || t.rowPositions.size() != t.rows) {
        *position = t.table->lastPosition() + 1;
        return PointAfter;
    }
    // lower_bound finds the first row starting at or below the point, and one step back gives the
    // row holding it. With rows at 0, 20 and 50, a height of 30 finds 50 and steps back to row 1;
    // 70 finds the end and steps back to row 2. Columns work the same way.
    auto row = std::lower_bound(t.rowPositions.begin(), t.rowPositions.end(), Fixed::from(rel.y()));
    if (row == t.rowPositions.end()) --row;
    else if (row != t.rowPositions.begin()) --row;
    auto col = std::lower_bound(t.columnPositions.begin(), t.columnPositions.end(), Fixed::from(rel.x()));
    if (col == t.columnPositions.end()) --col;
    else if (col != t.columnPositions.begin()) --col;
    const int r = int(row - t.rowPositions.begin()), c = int(col - t.columnPositions.begin());
    const int ci = t.cellAt(r, c);
    if (ci < 0) return PointBefore;
    const QTextTableCell cell = t.table->cellAt(r, c);
    *position = cell.firstPosition();
    // The point goes on unshifted, because paragraphs in cells are compared in the same
    // coordinates as those of the body.
    const HitPoint hp = hitFlow(t.cells[ci].flow, 0, p, position, l, accuracy, PointInside, false);
    if (hp == PointExact) return hp;
    // Below the cell's last paragraph the caret goes to the end of the cell, not past it. The
    // table then claims the point as PointInside, so the search in the outer flow ends here.
    if (hp == PointAfter) *position = cell.lastPosition();
    return PointInside;
}

// Asks the items in turn and stops at the first that holds the point. Until then `*position` keeps
// the best miss: smaller for PointBefore, larger for PointAfter. Below paragraphs 0-10 and 10-25
// it goes to 10 and then 25. The caller must set `*position` first, since it is compared against.
HitPoint hitFlow(const FlowBox& flow, int first, const QPointF& p, int* position, QTextLayout** l,
                 Qt::HitTestAccuracy accuracy, HitPoint hit, bool body) {
    const int n = int(flow.items.size());
    for (int i = first; i < n; ++i) {
        const FlowItem& it = flow.items[i];
        int pos = -1;
        const HitPoint hp = it.table ? hitTable(*it.table, p, &pos, l, accuracy) : hitBlock(it.block, p, &pos, l, accuracy);
        if (hp >= PointInside) {
            // An empty paragraph before a table does not take the hit; the search goes on to the
            // items after it.
            if (emptyBeforeTable(flow, i)) continue;
            *position = pos;
            return hp;
        }
        if (hp == PointBefore && pos < *position) {
            *position = pos;
            hit = hp;
        } else if (hp == PointAfter && pos > *position) {
            *position = pos;
            hit = hp;
        }
        // Further down the body nothing can hold the point.
        if (body && i + 1 < n && flow.items[i + 1].entry.y.real() > p.y() + 1) break;
    }
    return hit;
}

// The range `first` to `last` is inclusive and limits only this level: a table within it has all
// its cells visited in full.
void visitFlow(const FlowBox& flow, int first, int last, const std::function<void(const QTextBlock&)>& visit,
               bool anchorsOnly) {
    for (int i = first; i <= last && i < int(flow.items.size()); ++i) {
        const FlowItem& it = flow.items[i];
        if (!it.table) {
            if (!anchorsOnly || it.boxes) visit(it.block);
            continue;
        }
        for (const CellBox& c : it.table->cells)
            visitFlow(c.flow, 0, int(c.flow.items.size()) - 1, visit, anchorsOnly);
    }
}

}  // namespace

// Images are sized and drawn through this handler; resizeInlineObject looks it up by object type.
BodyLayout::BodyLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc), m_layouter(doc) {
    registerHandler(QTextFormat::ImageObject, new PictureHandler(this));
}

BodyLayout::~BodyLayout() = default;

// Builds the state a layout pass starts from, and also tells the note book the text width before
// any note is set.
FlowState BodyLayout::bodyState() const {
    const QTextDocument* doc = document();
    const QTextFrameFormat f = doc->rootFrame()->frameFormat();
    // The page's margins at their length, not in whole pixels as Qt's layout sets them: other
    // word processors' lines are that much wider and their pages that much longer.
    const Fixed top = Fixed::from(f.topMargin()), bottom = Fixed::from(f.bottomMargin());
    const Fixed left = Fixed::from(f.leftMargin()), right = Fixed::from(f.rightMargin());
    const Fixed border = Fixed::from(f.border()).round(), padding = Fixed::from(f.padding()).round();
    const QSizeF page = doc->pageSize();
    // A frame without a set width takes the page's. On a page 800 wide with margins of 100, border
    // 1 and padding 4, the contents are 800 - 10 - 200 = 590, from 105 to 695.
    const Fixed width = Fixed::from(f.width().value(page.width()));
    const Fixed contents = width - 2 * (border + padding) - left - right;
    FlowState s;
    s.xLeft = left + border + padding;
    s.xRight = s.xLeft + contents;
    s.y = top + border + padding;
    s.pageHeight = Fixed::from(page.height());
    // A negative page height means no pages, so the limit is put out of reach and the flow is not
    // broken.
    if (s.pageHeight < Fixed()) s.pageHeight = FixedMax;
    s.pageTopMargin = top + border + padding;
    s.pageBottomMargin = bottom + border + padding;
    s.pageBottom = s.pageHeight - s.pageBottomMargin;
    s.effectiveTop = s.pageTopMargin;
    s.effectiveBottom = s.pageBottomMargin;
    s.bodyContentsWidth = contents;
    s.contentsWidth = Fixed();
    s.minimumWidth = Fixed();
    s.book = m_notes;
    if (m_notes) m_notes->setWidth(contents.real());
    if (m_bands && m_bands->any) s.bands = m_bands;
    return s;
}

// Lists the paragraphs and tables standing in [from, to) without laying them out. Tables are
// looked for in `old` first, so that the cell layouts of one that survived the edit can be kept.
std::vector<FlowItem> BodyLayout::scan(int from, int to, std::vector<FlowItem>& old) {
    QTextDocument* doc = document();
    const QList<QTextFrame*> frames = doc->rootFrame()->childFrames();
    std::vector<FlowItem> out;
    int pos = from;
    while (pos < to) {
        FlowItem item;
        // Finds the first frame ending after `pos`, which relies on child frames being in document
        // order. If it also starts at or before `pos`, the position is inside it; otherwise a
        // plain paragraph stands here.
        auto f = std::lower_bound(frames.begin(), frames.end(), pos,
                                  [](QTextFrame* frame, int p) { return frame->lastPosition() + 1 <= p; });
        if (f != frames.end() && (*f)->firstPosition() <= pos) {
            item.start = (*f)->firstPosition();
            item.end = (*f)->lastPosition() + 1;
            auto* table = qobject_cast<QTextTable*>(*f);
            if (!table) {  // only tables stand in the body
                // Moves on by at least one position, so the loop cannot stall on a frame.
                pos = std::max(pos + 1, item.end);
                continue;
            }
            item.table = m_layouter.takeTable(old, table);
            item.table->dirty = true;
        } else {
            const QTextBlock b = doc->findBlock(pos);
            if (!b.isValid()) break;
            item.block = b;
            item.start = b.position();
            item.end = b.position() + b.length();
        }
        // An item that does not lead forward ends the scan instead of repeating it for ever.
        if (item.end <= pos) break;
        pos = item.end;
        out.push_back(std::move(item));
    }
    return out;
}

void BodyLayout::settle() {
    // m_laidRevision is set only by layoutAll, so after any later edit this does nothing and the
    // pending change is handled normally.
    if (!m_valid || m_laidRevision != document()->revision()) return;
    m_settling = true;
    // Makes Qt hand over its pending change at once through documentChanged, which returns early
    // while m_settling is set.
    document()->markContentsDirty(0, 0);
    m_settling = false;
}

void BodyLayout::documentChanged(int from, int oldLength, int length) {
    QTextDocument* doc = document();
    // The page size and frame format are checked as well, since either may call for a new layout
    // even while settling.
    if (m_settling && m_laidRevision == doc->revision() && doc->pageSize() == m_pageSize &&
        doc->rootFrame()->frameFormat() == m_frameFormat)
        return;
    // Drops the line layouts of the changed paragraphs, including the one holding the last changed
    // character, so that they are broken afresh.
    QTextBlock b = doc->findBlock(from);
    QTextBlock end = doc->findBlock(std::max(0, from + length - 1));
    if (end.isValid()) end = end.next();
    for (; b.isValid() && b != end; b = b.next()) b.clearLayout();

    if (doc->pageSize().isNull()) {  // filling without a page: laid out once it has one
        m_valid = false;
        return;
    }
    // A change is laid out in part only if the earlier layout is valid and was made with the same
    // page size, frame format and section bands. A report of the whole document as new text also
    // goes the full way.
    const bool full = !m_valid || (oldLength == 0 && length == doc->characterCount()) ||
                      doc->pageSize() != m_pageSize || !(doc->rootFrame()->frameFormat() == m_frameFormat) ||
                      m_body.items.empty() ||
                      (m_bands && !laidWith(*m_bands));
    if (full) layoutAll();
    else layoutChange(from, oldLength, length);
}

void BodyLayout::layoutAll() {
    QTextDocument* doc = document();
    std::vector<FlowItem> none;
    m_body.items = scan(0, doc->characterCount(), none);
    m_body.origin = QPointF();
    // These are the inputs documentChanged compares on the next change; one left out here would be
    // seen as changed, or stay unnoticed.
    m_pageSize = doc->pageSize();
    m_frameFormat = doc->rootFrame()->frameFormat();
    if (m_bands) m_bandsRevision = m_bands->revision(), m_bandsAny = m_bands->any;
    m_valid = true;
    // The whole document counts as changed, and no rectangle is collected below because finish is
    // given an area covering everything.
    m_layouter.setChange(0, INT_MAX);
    FlowState s = bodyState();
    m_layouter.layoutFlow(m_body, s, 0, false, nullptr);
    m_laidRevision = doc->revision();
    finish(s, QRectF(0, 0, INT_MAX, INT_MAX));
}

// Replaces the items the change touched and lays out from just before them. With items 0-10, 10-25
// and 25-40, a character typed at 12 touches only the second: positions 10 to 26 are scanned again
// and the third becomes 26-41.
void BodyLayout::layoutChange(int from, int oldLength, int length) {
    std::vector<FlowItem>& items = m_body.items;
    const int n = int(items.size());
    const int delta = length - oldLength;
    // The items the change touched, by their positions before it.
    int i0 = int(std::lower_bound(items.begin(), items.end(), from,
                                  [](const FlowItem& it, int p) { return it.end <= p; }) -
                 items.begin());
    if (i0 >= n) i0 = n - 1;
    // An item starting right where the removed text ended is included, because it may have merged
    // with the one before: removing the separator at 24 reaches the item at 25.
    int i1 = int(std::upper_bound(items.begin(), items.end(), from + oldLength,
                                  [](int p, const FlowItem& it) { return p < it.start; }) -
                 items.begin()) - 1;
    if (i1 < i0) i1 = i0;
    const int newStart = items[i0].start;
    const int newEnd = items[i1].end + delta;
    // Only text positions move here; heights are left to the layouter.
    for (int k = i1 + 1; k < n; ++k) {
        items[k].start += delta;
        items[k].end += delta;
    }
    // What stood there is gone (its paragraphs may be too): its band is repainted.
    const double width = std::max(m_size.width(), document()->pageSize().width());
    // Must be gathered before the old items are moved away below, as their heights are needed.
    QRectF changed;
    const double pageHeight = document()->pageSize().height();
    for (int k = i0; k <= i1; ++k) {
        if (!items[k].placed) continue;
        changed |= QRectF(0, items[k].entry.y.real(), width, std::max(1.0, (items[k].exitY - items[k].entry.y).real()));
        // Its floating boxes stood anywhere on its pages.
        if (items[k].boxes && pageHeight > 0) {
            // Widens the area to whole pages: at page height 1000, an item from 1200 to 2100
            // repaints 1000 to 3000.
            const double top = std::floor(items[k].entry.y.real() / pageHeight) * pageHeight;
            changed |= QRectF(0, top, width, std::floor(items[k].exitY.real() / pageHeight) * pageHeight + pageHeight - top);
        }
    }
    std::vector<FlowItem> old;
    for (int k = i0; k <= i1; ++k) old.push_back(std::move(items[k]));
    std::vector<FlowItem> fresh = scan(newStart, newEnd, old);
    if (fresh.empty() || fresh.back().end != newEnd) {  // not what the change said: start afresh
        layoutAll();
        return;
    }
    // The counts may differ, as when one paragraph is split in two. Items before i0 keep their
    // indexes, which the start of the layout below depends on.
    items.erase(items.begin() + i0, items.begin() + i1 + 1);
    items.insert(items.begin() + i0, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    m_layouter.setChange(from, from + length);
    FlowState s = bodyState();
    int first = std::max(0, i0 - 1);
    // Paragraphs kept with what changed may go to another page with it.
    while (first > 0 && keptWithNext(m_body, first - 1)) --first;
    // Unlike in layoutAll, the layouter resumes at `first` and gets the rectangle by address, so
    // it can add what moved.
    m_layouter.layoutFlow(m_body, s, first, true, &changed);
    finish(s, changed);
}

// Publishes the result of a pass: stores size, pages and sections first, then emits the signals.
void BodyLayout::finish(const FlowState&, QRectF changed) {
    QTextDocument* doc = document();
    const QTextFrameFormat f = doc->rootFrame()->frameFormat();
    const Fixed bottom = Fixed::from(f.bottomMargin()).round();
    const Fixed border = Fixed::from(f.border()).round(), padding = Fixed::from(f.padding()).round();
    const Fixed height = m_body.end.y + border + padding + bottom;
    const QSizeF size(Fixed::from(f.width().value(doc->pageSize().width())).real(), height.real());
    const double pageHeight = doc->pageSize().height();
    // A started page counts in full: a height of 2500 on pages of 1000 gives 3. Without a page
    // height there is one page.
    const int pages = pageHeight > 0 ? std::max(1, int(std::ceil(size.height() / pageHeight))) : 1;
    // Both are set before either is told: a listener to the size asks for the page count
    // (a paste of many pages left the view's pages stale until the next change).
    const bool sizeChanged = size != m_size, pagesChanged = pages != m_pages;
    // Adds the strip between the old and new lower ends, so it must come before m_size is
    // overwritten: growing from 2000 to 2500 repaints from 2000 down.
    if (sizeChanged)
        changed |= QRectF(0, std::min(size.height(), m_size.height()), std::max(size.width(), m_size.width()),
                          std::abs(size.height() - m_size.height()) + 1);
    m_size = size;
    m_pages = pages;
    // Rebuilt on each pass. Items come in flow order, so the entries are sorted by page as
    // sectionSetupOf needs. The page counts from 0: an exit height of 3100 on pages of 1000 gives
    // page 3.
    m_sections.clear();
    if (m_bands && m_bands->any && pageHeight > 0)
        for (const FlowItem& it : m_body.items)
            if (it.section)
                if (const std::optional<PageSetup> setup = SectionPage::of(it.block.blockFormat()))
                    m_sections.emplace_back(int(it.exitY.real() / pageHeight), *setup);
    if (sizeChanged) emit documentSizeChanged(size);
    if (pagesChanged) emit pageCountChanged(pages);
    if (changed.isValid()) emit update(changed);
}

// Binary search over exit heights, then one item back as a margin. With exits at 100, 250 and 400,
// a height of 300 finds item 2 and answers 1. An empty list answers 0, so callers that index with
// it check for that first.
int BodyLayout::firstItemReaching(qreal y) const {
    const auto& items = m_body.items;
    const Fixed fy = Fixed::from(y);
    const int i = int(std::lower_bound(items.begin(), items.end(), fy,
                                       [](const FlowItem& it, Fixed v) { return it.exitY < v; }) -
                      items.begin());
    return std::max(0, std::min(i, int(items.size()) - 1) - 1);
}

void BodyLayout::draw(QPainter* painter, const PaintContext& context) {
    if (!m_valid || m_body.items.empty()) return;
    const QTextFrameFormat f = document()->rootFrame()->frameFormat();
    // Sections of other widths: each page's own paper clips what stands out.
    const QRectF textClip =
        m_bands && m_bands->any
            ? QRectF(QPointF(0, 0), m_size)
            : QRectF(QPointF(0, 0), m_size).adjusted(Fixed::from(f.leftMargin()).real(), 0, -Fixed::from(f.rightMargin()).real(), 0);
    // Without a clip all items are drawn. With one, `last` is the first item starting below the
    // clip, one more than strictly needed, and is cut to the list's end because drawFlow gets an
    // inclusive index.
    int first = 0, last = int(m_body.items.size()) - 1;
    if (context.clip.isValid()) {
        first = firstItemReaching(context.clip.top());
        const Fixed bottom = Fixed::from(context.clip.bottom());
        last = int(std::upper_bound(m_body.items.begin(), m_body.items.end(), bottom,
                                    [](Fixed v, const FlowItem& it) { return v < it.entry.y; }) -
                   m_body.items.begin());
        last = std::min(last, int(m_body.items.size()) - 1);
    }
    BoxPainter p(document(), painter, textClip);
    QTextBlock repaint;
    p.drawFlow(m_body, first, last, QPointF(), context, &repaint);
    // The caret of this paragraph is drawn after all items, so none of them can cover it. Its
    // position is made relative to the paragraph, and the painter gets its old pen back.
    if (repaint.isValid()) {
        const QPen oldPen = painter->pen();
        painter->setPen(context.palette.color(QPalette::Text));
        repaint.layout()->drawCursor(painter, QPointF(), context.cursorPosition - repaint.position(), 1);
        painter->setPen(oldPen);
    }
}

int BodyLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    if (!m_valid || m_body.items.empty()) return -1;
    // Rounds the point to the layout's own units, so that it compares evenly with stored heights.
    const QPointF p(Fixed::from(point.x()).real(), Fixed::from(point.y()).real());
    const int first = firstItemReaching(p.y());
    // Starting value for the best-miss comparison in hitFlow; it is also the answer if no item
    // changes it.
    int position = itemPosition(m_body.items[first]);
    QTextLayout* l = nullptr;
    const HitPoint hit = hitFlow(m_body, first, p, &position, &l, accuracy, PointBefore, true);
    if (accuracy == Qt::ExactHit && hit < PointExact) return -1;
    int lastPos = document()->rootFrame()->lastPosition();
    // Text still being composed is in the line but not in the document, so positions may run past
    // the document's end by its length.
    if (l && !l->preeditAreaText().isEmpty()) lastPos += int(l->preeditAreaText().size());
    return std::clamp(position, 0, lastPos);
}

int BodyLayout::pageCount() const { return m_pages; }

// Revisions matter only while sections exist: with none then and none now, the layout still holds
// whatever the revision.
bool BodyLayout::laidWith(const PageBands& bands) const {
    return m_bandsAny == bands.any && (!bands.any || m_bandsRevision == bands.revision());
}

// Takes the last entry starting at or before the page. With sections from pages 3 and 7, page 2
// answers null, pages 3 to 6 the first set-up, and page 7 onwards the second. The pointer is good
// until the next layout rebuilds the list.
const PageSetup* BodyLayout::sectionSetupOf(int page) const {
    const auto after = std::upper_bound(m_sections.begin(), m_sections.end(), page,
                                        [](int p, const std::pair<int, PageSetup>& s) { return p < s.first; });
    return after == m_sections.begin() ? nullptr : &std::prev(after)->second;
}

// Collects the pieces in item order, for a page counted from 0. The pointers lead into the body's
// items, so they must not be kept across a layout.
std::vector<const NotePiece*> BodyLayout::notesOn(int page) const {
    std::vector<const NotePiece*> out;
    if (!m_valid || m_body.items.empty() || !m_notes) return out;
    const qreal height = document()->pageSize().height();
    const Fixed end = Fixed::from((page + 1) * height);
    // Notes going on past the last page are set with the last item.
    for (int i = firstItemReaching(page * height); i < int(m_body.items.size()); ++i) {
        const FlowItem& it = m_body.items[i];
        // Items starting below the page end the search, so later ones are not looked at.
        if (it.entry.y > end) break;
        for (const NotePiece& piece : it.notes)
            if (piece.page == page) out.push_back(&piece);
    }
    return out;
}

// The separator is counted even for an empty list, so callers should ask only for pages with notes
// if they want no height otherwise.
Fixed BodyLayout::notesHeight(const std::vector<const NotePiece*>& pieces) {
    Fixed total = NoteBook::Separator;
    for (const NotePiece* piece : pieces) total += piece->above + piece->height;
    return total;
}

QSizeF BodyLayout::documentSize() const { return m_size; }

const TableBox* BodyLayout::findTable(const QTextFrame* frame) const {
    // The tables around it, outermost first.
    QList<const QTextFrame*> chain;
    for (const QTextFrame* f = frame; f && f->parentFrame(); f = f->parentFrame()) chain.prepend(f);
    const FlowBox* flow = &m_body;
    const TableBox* found = nullptr;
    // Goes down one nesting level per round: finds the table in the current flow, then the cell
    // holding the wanted frame, whose flow is searched next. A frame that is not a laid-out table,
    // or the root frame, answers null.
    for (const QTextFrame* f : chain) {
        found = nullptr;
        for (const FlowItem& it : flow->items)
            if (it.table && it.table->table == f) found = it.table.get();
        if (!found) return nullptr;
        if (f == frame) break;
        const int ci = [&] {
            const QTextTableCell c = found->table->cellAt(frame->firstPosition());
            return c.isValid() ? found->cellAt(c.row(), c.column()) : -1;
        }();
        if (ci < 0) return nullptr;
        flow = &found->cells[ci].flow;
    }
    return found;
}

QRectF BodyLayout::frameBoundingRect(QTextFrame* frame) const {
    if (!m_valid) return {};
    if (frame == document()->rootFrame()) return QRectF(QPointF(0, 0), m_size);
    const TableBox* t = findTable(frame);
    // A table not yet laid out has no meaningful rectangle, so an empty one is returned.
    if (!t || t->cells.empty() || t->rowPositions.size() != t->rows) return {};
    // As Qt's layout answers for a table: from the content of its first cell.
    const int first = t->cellAt(0, 0);
    const QPointF at = t->absolute + (first >= 0 ? t->contentOrigin(t->cells[first]) : QPointF());
    return QRectF(at, QSizeF(t->width.real(), t->height.real()));
}

// Covers the paragraph's lines at their place in the body, without its margins.
QRectF BodyLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!m_valid || !block.isValid()) return {};
    const QTextLayout* tl = block.layout();
    QRectF r = tl->boundingRect();
    r.moveTopLeft(tl->position());
    return r;
}

void BodyLayout::forEachBlockIn(qreal top, qreal bottom, const std::function<void(const QTextBlock&)>& visit,
                                bool anchorsOnly) const {
    if (!m_valid || m_body.items.empty()) return;
    const int first = firstItemReaching(top);
    const Fixed fb = Fixed::from(bottom);
    int last = int(std::upper_bound(m_body.items.begin(), m_body.items.end(), fb,
                                    [](Fixed v, const FlowItem& it) { return v < it.entry.y; }) -
                   m_body.items.begin());
    // A visited paragraph may still lie outside the band, since the search starts an item early
    // and tables are visited whole.
    visitFlow(m_body, first, std::min(last, int(m_body.items.size()) - 1), visit, anchorsOnly);
}

// Gives an inline object its width and its height above and below the baseline, from which Qt
// works out the line's height.
void BodyLayout::resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format) {
    const QTextCharFormat f = format.toCharFormat();
    QTextObjectInterface* handler = handlerForObject(f.objectType());
    if (!handler) return;
    const QSizeF size = handler->intrinsicSize(document(), posInDocument, format);
    item.setWidth(size.width());
    if (f.objectType() == fmt::BoxObject) {
        // A floating box's anchor: a paragraph of nothing else is as high as an empty one.
        const QFontMetricsF m(f.font());
        item.setAscent(m.ascent());
        item.setDescent(m.descent());
    } else if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        // Splits the height around the middle of the small letters: for a height of 40 and an
        // x-height of 10, ascent is 22.5 and descent 17.5, together 40 again.
        const QFontMetrics m(f.font());
        const qreal halfX = m.xHeight() / 2.;
        item.setAscent((size.height() + halfX) / 2.);
        item.setDescent((size.height() - halfX) / 2.);
    } else {
        // Otherwise the object stands on the baseline with its full height above it.
        item.setDescent(0);
        item.setAscent(size.height());
    }
}

}  // namespace richtext
