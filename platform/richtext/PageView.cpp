/*
 * Shows a document as a column of pages and turns mouse, keyboard and input-method events into
 * cursor moves and edits. Each part has its own text cursor, and m_active names the part being
 * edited. hitTest maps a viewport point to a part and position, and caretRectOnPage maps a
 * position back to a page. Code that moves the cursor or changes text ends in afterCursorChange,
 * which emits the caret and style signals and repaints. A style chosen without a selection waits
 * in m_pendingStyle until text is typed or the caret moves.
 */
#include "platform/richtext/PageView.h"

#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/PagePainter.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QToolTip>

namespace richtext {

namespace {

// The format of such a character carries the object itself, so a text format must not be laid over
// it, nor may typed text take it over.
bool isObject(const QTextCharFormat& f) { return f.isImageFormat() || f.objectType() == fmt::CheckBoxObject; }

// The format of the character at `pos` of the block (an offset inside it).
QTextCharFormat formatAt(const QTextBlock& block, int pos) {
    // Matches half-open ranges: a fragment of 3 characters at offset 2 answers for 2, 3 and 4. An
    // empty block, or an offset at the paragraph's end, gives a default format, which reads as
    // style 0 without a tag.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const int from = f.position() - block.position();
        if (pos >= from && pos < from + f.length()) return f.charFormat();
    }
    return {};
}

// Text typed at `c` is inside the tagged run of `tag` only between two of its characters.
// At the run's end (or start) and in an empty paragraph after it the text is the run's
// neighbour: it gets the style that stood before the run, a jump style (an element's
// look) giving way to the first style, and no tag.
QTextCharFormat untaggedTyping(const Document& doc, const QTextCursor& c, const QTextCharFormat& f) {
    const QString tag = f.stringProperty(fmt::Tag);
    const QTextBlock block = c.block();
    const int at = c.position() - block.position();
    // A block's length counts its paragraph separator, so this is the length of the text, and `at`
    // equals it at the paragraph's end.
    const int length = block.length() - 1;
    if (at > 0 && at < length && formatAt(block, at - 1).stringProperty(fmt::Tag) == tag &&
        formatAt(block, at).stringProperty(fmt::Tag) == tag)
        return f;
    int style = f.intProperty(fmt::StyleNo);
    int from = at - 1;
    while (from >= 0 && formatAt(block, from).stringProperty(fmt::Tag) == tag) --from;
    // With plain "ab" before a tagged "xyz" and the caret at 5, the walk goes over 4, 3 and 2 and
    // stops at 1, so the style of "b" is taken. It ends at -1 when the run opens the paragraph;
    // then, as behind another tagged run or an object, the run's own style stays unless it is a
    // hypertext one.
    const QTextCharFormat before = from >= 0 ? formatAt(block, from) : QTextCharFormat();
    if (from >= 0 && before.stringProperty(fmt::Tag).isEmpty() && !isObject(before))
        style = before.intProperty(fmt::StyleNo);
    else if (doc.styles().textStyle(style).hypertext)
        style = 0;
    return doc.textFormat(style);
}

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // The view starts with a document of its own, since the geometry and painting code uses m_doc
    // without a null test.
    m_ownDoc = std::make_unique<Document>();
    setDocument(m_ownDoc.get());
}

PageView::~PageView() = default;

void PageView::setDocument(Document* doc) {
    // Null falls back to the view's own document, reused with whatever it holds, or created if
    // there is none yet.
    if (!doc) doc = m_ownDoc ? m_ownDoc.get() : (m_ownDoc = std::make_unique<Document>()).get();
    if (m_doc) disconnect(m_doc, nullptr, this, nullptr);
    m_doc = doc;
    // A QTextCursor stays bound to the document it was made for, so all five are made anew; the
    // old ones would go on editing the previous document. The hover range is dropped below for the
    // same reason.
    for (Part p : AllParts) m_cursor[int(p)] = QTextCursor(doc->part(p));
    m_active = Part::Body;
    m_hover = QTextCursor();
    connect(doc, &Document::pagesChanged, this, [this] {
        // Zoom comes first because the scroll ranges are computed from it.
        updateZoomForMode();
        updateScrollBars();
        viewport()->update();
    });
    connect(doc, &Document::modificationChanged, this, &PageView::modificationChanged);
    // What a layout reports as changed is repainted, on every page it shows on.
    for (Part p : AllParts)
        connect(doc->part(p)->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                [this, p](const QRectF& r) { updatePartRect(p, r); });
    updateScrollBars();
    afterCursorChange();
    viewport()->update();
}

// --- geometry ---

double PageView::pageTop(int page) const {
    // Pages of one size allow a direct product: 1000 pixels high with gaps of 20, page 2 starts at
    // 20 + 2 * 1020 = 2060. With section pages the heights differ and are summed. Asked for the
    // page count, it gives the height of the whole column including the last gap.
    if (!m_doc->hasSectionPages()) return PageGap + page * (m_doc->pageSize().height() * m_zoom + PageGap);
    double y = PageGap;
    for (int i = 0; i < page; ++i) y += m_doc->pageSize(i).height() * m_zoom + PageGap;
    return y;
}

int PageView::pageAtHeight(double y) const {
    // Half the gap above and below a page counts as that page. With gaps of 20 and pages of 1000,
    // page 0 reaches from 10 to 1030 and page 1 begins there. The result can be negative or past
    // the last page, so callers bound it.
    if (!m_doc->hasSectionPages())
        return int(std::floor((y - PageGap / 2.0) / (m_doc->pageSize().height() * m_zoom + PageGap)));
    // The same half-gap borders for pages of differing heights, with -1 above the first page and
    // the page count below the last.
    if (y < PageGap / 2.0) return -1;
    double top = PageGap / 2.0;
    const int n = m_doc->pageCount();
    for (int i = 0; i < n; ++i) {
        top += m_doc->pageSize(i).height() * m_zoom + PageGap;
        if (y < top) return i;
    }
    return n;
}

QPointF PageView::pageOrigin(int page) const {
    const QSizeF size = m_doc->pageSize(page) * m_zoom;
    // A page narrower than the viewport is centred: 600 in 1000 starts at 200. A wider one would
    // start at a negative x, so it begins at the gap and is reached by scrolling.
    const double x = std::max<double>(PageGap, (viewport()->width() - size.width()) / 2) -
                     horizontalScrollBar()->value();
    return {x, pageTop(page) - verticalScrollBar()->value()};
}

QRectF PageView::pageRect(int page) const { return {pageOrigin(page), m_doc->pageSize(page) * m_zoom}; }

int PageView::pageAt(const QPoint& pos, QPointF* pagePoint) const {
    const int page = pageAtHeight(pos.y() + verticalScrollBar()->value());
    const int clamped = std::clamp(page, 0, m_doc->pageCount() - 1);
    const QPointF local = (QPointF(pos) - pageOrigin(clamped)) / m_zoom;
    // Filled in even when the result is -1, then relative to the nearest page. The point may lie
    // outside the page's rectangle, because half of the gap around it counts as the page.
    if (pagePoint) *pagePoint = local;
    return page == clamped ? page : -1;
}

PageView::Hit PageView::hitTest(const QPoint& pos) const {
    Hit hit;
    QPointF local;
    int page = pageAt(pos, &local);
    if (page < 0) {  // in a gap or beyond the last page: the nearest page
        page = std::clamp(pageAtHeight(pos.y() + verticalScrollBar()->value() + PageGap / 2.0), 0,
                          m_doc->pageCount() - 1);
        local = (QPointF(pos) - pageOrigin(page)) / m_zoom;
    }
    hit.page = page;
    hit.pagePoint = local;
    const QRectF body = m_doc->bodyRect(page);
    // Height alone decides between body and band, so a click in the side margin still reaches the
    // nearest text. The fuzzy hit gives the closest position, not an exact one.
    if (local.y() < body.top() || local.y() > body.bottom()) {
        // The band this page shows: a title page's own on the first page.
        hit.part = local.y() < body.top() ? m_doc->headerOf(page) : m_doc->footerOf(page);
        const QRectF band = m_doc->bandRect(hit.part, page);
        hit.position = m_doc->part(hit.part)->documentLayout()->hitTest(local - band.topLeft(), Qt::FuzzyHit);
    } else {
        hit.part = Part::Body;
        // The body is laid out as one strip in which page n begins at n page heights: y 100 on
        // page 2 of 1000-pixel pages is 2100 in the strip. caretRectOnPage undoes this.
        const QPointF inBody(local.x(), local.y() + page * m_doc->pageSize().height());
        hit.position = m_doc->part(Part::Body)->documentLayout()->hitTest(inBody, Qt::FuzzyHit);
    }
    return hit;
}

QRectF PageView::caretRectOnPage(Part part, int position, int* page) const {
    QTextDocument* td = m_doc->part(part);
    const QTextBlock block = td->findBlock(position);
    *page = 0;
    if (!block.isValid() || !block.layout()) return {};
    const QRectF br = td->documentLayout()->blockBoundingRect(block);
    QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid() && block.layout()->lineCount() > 0) line = block.layout()->lineAt(0);
    // Start values for a block without any line: the caret then stands at the block's top left, as
    // tall as the default font.
    double x = br.left(), y = br.top(), h = QFontMetricsF(td->defaultFont()).height();
    if (line.isValid()) {
        x += line.cursorToX(position - block.position());
        y += line.y();
        h = line.height();
    }
    QPointF origin;
    if (part == Part::Body) {
        const double pageH = m_doc->pageSize().height();
        *page = std::clamp(int(y / pageH), 0, m_doc->pageCount() - 1);
        // Back from the strip to the page: with pages 1000 high, y 2100 is page 2 at 100. The
        // clamp above keeps the page within the document while the layout and the page count
        // disagree.
        y -= *page * pageH;
    } else {
        *page = showingPage(part);
        origin = m_doc->bandRect(part, *page).topLeft();
    }
    return {origin.x() + x, origin.y() + y, 1, h};
}

QRect PageView::caretRect() const {
    int page = 0;
    const QRectF r = caretRectOnPage(m_active, textCursor().position(), &page);
    const QPointF o = pageOrigin(page);
    // The caret is one page pixel wide, so below 100 % zoom it is held at one viewport pixel to
    // stay visible.
    return QRectF(o + r.topLeft() * m_zoom, QSizeF(std::max(1.0, m_zoom), r.height() * m_zoom)).toAlignedRect();
}

QRect PageView::viewportRectOf(int page, const QRectF& pageRect) const {
    const QPointF o = pageOrigin(page);
    return QRectF(o + pageRect.topLeft() * m_zoom, pageRect.size() * m_zoom).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void PageView::updatePartRect(Part part, const QRectF& r) {
    if (!r.isValid()) return;
    const QSizeF size = m_doc->pageSize();
    // One page more at either end than the scroll position suggests; the clipping to the viewport
    // at the end removes what is too much.
    const int firstVisible = std::max(0, pageAtHeight(verticalScrollBar()->value()) - 1);
    const int lastVisible =
        std::min(m_doc->pageCount() - 1, pageAtHeight(verticalScrollBar()->value() + viewport()->height()) + 1);
    QRegion region;
    if (part == Part::Body) {
        // The body is one strip of pages: each page shows its own band of the rectangle.
        const int from = std::max(firstVisible, int(std::floor(std::max(0.0, r.top()) / size.height())));
        // The layout's update signal reports a rectangle of 1e9 by 1e9 when it means everything,
        // so the bottom is capped before the division is turned into an int.
        const int to = std::min(lastVisible, int(std::min(r.bottom(), 1e9) / size.height()));
        for (int page = from; page <= to; ++page) {
            // A change from 900 to 1100 on pages 1000 high repaints 900 to 1000 on page 0 and 0 to
            // 100 on page 1.
            const QRectF band(0, page * size.height(), size.width(), size.height());
            const QRectF piece = r.intersected(QRectF(r.left(), band.top(), r.width(), band.height()));
            if (piece.isEmpty()) continue;
            region += viewportRectOf(page, piece.translated(0, -band.top()).intersected(QRectF(QPointF(), size)));
        }
    } else {
        // Header and footer stand on every page that shows them.
        for (int page = firstVisible; page <= lastVisible; ++page) {
            if (!showsBand(page, part)) continue;
            const QRectF band = m_doc->bandRect(part, page);
            const QRectF piece = r.translated(band.topLeft()).intersected(QRectF(QPointF(), size));
            if (!piece.isEmpty()) region += viewportRectOf(page, piece.adjusted(-4, -4, 4, 4));
        }
    }
    viewport()->update(region.intersected(viewport()->rect()));
}

bool PageView::showsBand(int page, Part band) const {
    return band == m_doc->headerOf(page) || band == m_doc->footerOf(page);
}

// The page the caret of a header or footer stands on: the one in view showing it.
int PageView::showingPage(Part band) const {
    const int page = currentPage();
    if (showsBand(page, band)) return page;
    // When the page in view does not show the band, a first-page band is on page 0. A running band
    // missing there means the view is on the title page, so the caret goes to the page after it,
    // or to the last page when there is no further one.
    return band == Part::FirstHeader || band == Part::FirstFooter ? 0 : std::min(page + 1, m_doc->pageCount() - 1);
}

int PageView::currentPage() const {
    // In the body the caret decides. Header and footer text repeats on many pages, so there the
    // page at the middle of the viewport counts; caretRectOnPage needs that answer through
    // showingPage, which is why this must not ask for the caret's rectangle.
    if (m_active == Part::Body) return m_doc->pageOfPosition(textCursor().position());
    return std::clamp(pageAtHeight(verticalScrollBar()->value() + viewport()->height() / 2 + PageGap / 2.0), 0,
                      m_doc->pageCount() - 1);
}

void PageView::ensureCaretVisible(bool sideways) {
    // Before the first show the viewport is still tiny: every caret would look out of view
    // and a freshly loaded document would open scrolled down.
    if (!isVisible()) {
        // resizeEvent and showEvent look at this flag and repeat the call once the view is
        // visible.
        m_caretVisiblePending = true;
        return;
    }
    m_caretVisiblePending = false;
    const QRect r = caretRect();
    QScrollBar* v = verticalScrollBar();
    // Scrolls just far enough to leave a gap's breadth between caret and edge: a caret ending at
    // 650 in a viewport 600 high moves the view by 50 plus PageGap. A caret already in view moves
    // nothing.
    if (r.top() < 0) v->setValue(v->value() + r.top() - PageGap);
    else if (r.bottom() > viewport()->height()) v->setValue(v->value() + r.bottom() - viewport()->height() + PageGap);
    if (!sideways) return;
    QScrollBar* h = horizontalScrollBar();
    if (r.left() < 0) h->setValue(h->value() + r.left() - PageGap);
    else if (r.right() > viewport()->width()) h->setValue(h->value() + r.right() - viewport()->width() + PageGap);
}

void PageView::updateScrollBars() {
    const QSizeF size = m_doc->pageSize() * m_zoom;
    const int n = m_doc->pageCount();
    // The top of the page that would follow the last one, which is the height of all pages with
    // their gaps.
    const int total = int(pageTop(n));
    const int width = int(size.width() + 2 * PageGap);
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void PageView::setZoomPercent(double percent) {
    // Leaves the fitting modes even when the zoom itself stays the same, so that later resizes no
    // longer change it.
    m_zoomMode = CustomZoom;
    const double z = std::clamp(percent, 10.0, 500.0) / 100;
    if (z == m_zoom) return;
    m_zoom = z;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged(zoomPercent());
}

void PageView::setZoomMode(ZoomMode mode) {
    m_zoomMode = mode;
    updateZoomForMode();
}

void PageView::updateZoomForMode() {
    // A zoom set by hand is not touched by resizing or by new pages.
    if (m_zoomMode == CustomZoom) return;
    const QSizeF size = m_doc->pageSize();
    const double w = (viewport()->width() - 2.0 * PageGap) / size.width();
    const double h = (viewport()->height() - 2.0 * PageGap) / size.height();
    // Width fit uses the width alone, page fit the smaller ratio so that both sides fit. With a
    // gap of 20, a viewport 1000 wide and a page 794 wide, the first gives 960 / 794, about 1.21.
    // The lower bound keeps the zoom positive when the viewport is smaller than its gaps.
    const double z = std::max(0.1, m_zoomMode == PageWidth ? w : std::min(w, h));
    // New scroll ranges can show or hide a scroll bar, which resizes the viewport and leads back
    // here; an unchanged zoom ends that round.
    if (z == m_zoom) return;
    m_zoom = z;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged(zoomPercent());
}

void PageView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateZoomForMode();
    // Needed besides the zoom update, which returns early in custom zoom or when the fitted zoom
    // is the same, although the viewport's size has changed.
    updateScrollBars();
    if (m_caretVisiblePending && isVisible()) ensureCaretVisible();
}

void PageView::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    if (m_caretVisiblePending) ensureCaretVisible();
}

// Pages are placed from the scroll bar values at paint time, so a repaint is all that scrolling
// needs.
void PageView::scrollContentsBy(int, int) { viewport()->update(); }

// --- painting ---

void PageView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect dirty = e->rect();
    // The viewport does not fill its own background, so the grey must cover the whole dirty area
    // before any page is drawn.
    p.fillRect(dirty, QColor(128, 128, 128));
    const QTextCursor& cur = textCursor();

    PartPaint active;
    // The caret appears just in its lit phase, with the focus, and never in a read-only view;
    // otherwise the painter gets no cursor position.
    if (hasFocus() && m_caretOn && !m_readOnly) active.cursorPosition = cur.position();
    if (cur.hasSelection()) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = cur;
        sel.format.setBackground(palette().brush(QPalette::Highlight));
        sel.format.setForeground(palette().brush(QPalette::HighlightedText));
        active.selections << sel;
    }
    // Elements light up under the mouse in the part being edited.
    if (!m_hover.isNull() && m_hover.document() == cur.document()) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = m_hover;
        sel.format.setBackground(m_hoverColor);
        // Put ahead of the text selection, so that the selection comes later in the list and wins
        // where the two overlap.
        active.selections.prepend(sel);
    }

    const int first = std::max(0, pageAtHeight(verticalScrollBar()->value()) - 1);
    for (int page = first; page < m_doc->pageCount(); ++page) {
        const QRectF r = pageRect(page);
        if (r.top() > dirty.bottom() + 4) break;
        // The slack of 4 pixels stands for the page's shadow, which is drawn shifted by 3: a dirty
        // strip just below or beside a page still has to redraw it.
        if (r.bottom() + 4 < dirty.top() || !r.adjusted(0, 0, 4, 4).intersects(dirty)) continue;
        p.save();
        p.fillRect(r.translated(3, 3), QColor(90, 90, 90));
        p.translate(r.topLeft());
        p.scale(m_zoom, m_zoom);
        // Only the part of the page that needs it is drawn.
        const QRectF clip((QPointF(dirty.topLeft()) - r.topLeft()) / m_zoom, QSizeF(dirty.size()) / m_zoom);
        PagePainter::draw(*m_doc, &p, page, &active, int(m_active), clip.adjusted(-2, -2, 2, 2));
        if (m_active != Part::Body && showsBand(page, m_active)) {  // show where the band being edited ends
            const QRectF band = m_doc->bandRect(m_active, page);
            // Width 0 makes a cosmetic pen, so the line stays one pixel wide at any zoom.
            p.setPen(QPen(QColor(70, 110, 200), 0, Qt::DashLine));
            p.drawRect(band.adjusted(-2, -2, 2, 2));
        }
        // Receivers draw in page pixels, with the origin at the page's corner and the zoom already
        // applied; the restore below undoes whatever they change on the painter.
        emit paintOverPage(&p, page, QRectF(QPointF(0, 0), m_doc->pageSize(page)));
        p.restore();
    }
}

void PageView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_blink.timerId()) {
        m_caretOn = !m_caretOn;
        viewport()->update(caretRect().adjusted(-2, -2, 2, 2));
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

void PageView::focusInEvent(QFocusEvent* e) {
    m_caretOn = true;
    // The flash time covers a full cycle of on and off, so half of it is one phase: 1000 ms gives
    // a tick every 500 ms.
    m_blink.start(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 500, this);
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void PageView::focusOutEvent(QFocusEvent* e) {
    m_blink.stop();
    // Painting asks for the focus itself, so this repaint takes the caret away.
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

// --- caret, parts, selection ---

void PageView::setActivePart(Part part) {
    if (part == m_active) return;
    // Composition text belongs to the part being left, so it is cleared before the switch.
    clearPreedit();
    m_active = part;
    m_pendingStyle = -1;
    emit activePartChanged(part);
    afterCursorChange();
    viewport()->update();
}

void PageView::setTextCursor(const QTextCursor& c) {
    // The cursor's own document tells which part it belongs to. A cursor of some other document
    // matches none, and the call does nothing.
    for (Part p : AllParts) {
        if (c.document() == m_doc->part(p)) {
            m_cursor[int(p)] = c;
            if (p != m_active) {
                m_active = p;
                emit activePartChanged(p);
            }
            m_pendingStyle = -1;
            afterCursorChange();
            ensureCaretVisible();
            return;
        }
    }
}

Item PageView::caretItem() const { return m_doc->itemAt(m_active, textCursor().position()); }

int PageView::caretOffset() const {
    const Item it = caretItem();
    return it.isValid() ? textCursor().position() - it.start : 0;
}

Item PageView::caretTable() const { return m_doc->tableAt(m_active, textCursor().position()); }

void PageView::select(const Item& from, int fromOffset, const Item& to, int toOffset) {
    QTextCursor c(m_doc->part(from.part));
    // A document ends in a paragraph separator, so its last cursor position is one less than its
    // character count. Both items must be of the same part: positions of `to` are used in the
    // document of `from`. The caret ends up at `to`.
    const int max = m_doc->part(from.part)->characterCount() - 1;
    c.setPosition(std::clamp(from.start + fromOffset, 0, max));
    c.setPosition(std::clamp(to.start + toOffset, 0, max), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString PageView::selectedText() const {
    QString s = textCursor().selectedText();
    // QTextCursor separates selected paragraphs by U+2029 rather than by a newline.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

void PageView::afterCursorChange(bool keepPending) {
    // Moving the caret gives up a style chosen for the next typing; the two places that have just
    // set one pass true to keep it.
    if (!keepPending) m_pendingStyle = -1;
    // The blink restarts in its lit phase, so the caret can be seen right after it moved.
    m_caretOn = true;
    const int pos = textCursor().position();
    // Compared with the last reported place, so that callers may call this freely and listeners
    // hear of real moves alone. An edit that leaves the position as it was reports no move.
    if (pos != m_lastPos || m_active != m_lastPart) {
        m_lastPos = pos;
        m_lastPart = m_active;
        emit caretMoved();
    }
    const int style = currentTextStyle();
    if (style != m_lastStyle) {
        m_lastStyle = style;
        emit currentTextStyleChanged(style);
    }
    // The caret where it was and where it is now; a selection is repainted whole.
    const bool selection = textCursor().hasSelection();
    // The former state counts too: a selection that has just been dropped must still be painted
    // away.
    if (selection || m_hadSelection) {
        viewport()->update();
    } else {
        // First the spot where the caret was last drawn, to erase it, then the new one, remembered
        // for next time.
        viewport()->update(m_caretShown);
        m_caretShown = caretRect().adjusted(-2, -2, 2, 2);
        viewport()->update(m_caretShown);
    }
    m_hadSelection = selection;
}

// --- styles ---

int PageView::currentTextStyle() const {
    // A waiting style wins over the text at the caret, so that formatting commands used one after
    // another build on each other before anything is typed.
    if (m_pendingStyle >= 0) return m_pendingStyle;
    return std::max(0, textCursor().charFormat().intProperty(fmt::StyleNo));
}

void PageView::setCurrentTextStyle(int styleNo) {
    if (styleNo < 0 || styleNo >= m_doc->styles().textStyleCount()) return;
    if (hasSelection()) {
        // A handler that ignores the old style gives all selected text the asked one, with tags
        // and hints kept by convertSelection.
        convertSelection([&](const TextStyle&) { return m_doc->styles().textStyle(styleNo); });
        return;
    }
    m_pendingStyle = styleNo;
    afterCursorChange(true);
}

void PageView::convertSelection(const std::function<TextStyle(const TextStyle&)>& change) {
    StyleSheet& sheet = m_doc->styles();
    QTextCursor& c = cursor();
    if (!c.hasSelection()) {
        // Nothing in the text changes here: the converted style waits for the next typing.
        m_pendingStyle = sheet.findOrAppendTextStyle(change(sheet.textStyle(currentTextStyle())));
        afterCursorChange(true);
        return;
    }
    if (!editable()) return;
    struct Piece {
        int start, end, style;
        QString tag, hint;
    };
    // Gathered before anything is changed, since setting a format splits and joins fragments under
    // a running iterator. The positions stay good throughout because formats move no text.
    std::vector<Piece> pieces;
    const int from = c.selectionStart(), to = c.selectionEnd();
    QTextDocument* td = m_doc->part(m_active);
    for (QTextBlock b = td->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A selection from 5 to 12 takes just 10 to 12 of a fragment spanning 10 to 20.
            const int s = std::max(from, f.position()), e = std::min(to, f.position() + f.length());
            if (s >= e || isObject(f.charFormat())) continue;
            const QTextCharFormat cf = f.charFormat();
            pieces.push_back({s, e, cf.intProperty(fmt::StyleNo), cf.stringProperty(fmt::Tag),
                              cf.stringProperty(fmt::Hint)});
        }
    }
    // Groups the format changes of all pieces into one undo step.
    c.beginEditBlock();
    for (const Piece& p : pieces) {
        const int no = sheet.findOrAppendTextStyle(change(sheet.textStyle(p.style)));
        QTextCursor pc(td);
        pc.setPosition(p.start);
        pc.setPosition(p.end, QTextCursor::KeepAnchor);
        // The format is replaced as a whole, so tag and hint have to be handed over again or the
        // text would drop out of its element.
        pc.setCharFormat(m_doc->textFormat(no, p.tag, p.hint));
    }
    c.endEditBlock();
    afterCursorChange();
}

void PageView::setParagraphStyle(int paraNo) {
    if (!editable()) return;
    QTextCursor& c = cursor();
    c.beginEditBlock();
    QTextCursor each(c.document());
    const int from = c.selectionStart(), to = c.selectionEnd();
    // With `<=`, a paragraph is included when the selection ends at its very start; this also lets
    // a bare caret at the start of a paragraph reach that paragraph.
    for (QTextBlock b = c.document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        each.setPosition(b.position());
        // Blocks of another kind, such as page breaks and horizontal lines, keep their own format.
        if (fmt::blockKind(b.blockFormat()) == fmt::NormalBlock) m_doc->setParagraphStyle(each, paraNo);
    }
    c.endEditBlock();
    viewport()->update();
}

// --- editing ---

bool PageView::editable() const { return !m_readOnly; }

QTextCharFormat PageView::typingFormat() const {
    // The chosen style comes first, and its text carries no tag even inside a tagged run.
    if (m_pendingStyle >= 0) return m_doc->textFormat(m_pendingStyle);
    const QTextCursor& c = textCursor();
    QTextCharFormat f = c.charFormat();
    // Behind a picture or check box the text keeps the object's style number in a plain format.
    if (isObject(f)) return m_doc->textFormat(f.intProperty(fmt::StyleNo));
    // Typing over a selection keeps what it replaces; otherwise a closed run grows only
    // from inside.
    if (m_closedRuns && !c.hasSelection() && !f.stringProperty(fmt::Tag).isEmpty())
        return untaggedTyping(*m_doc, c, f);
    return f;
}

void PageView::insertTyped(const QString& text) {
    if (!editable() || text.isEmpty()) return;
    QTextCursor& c = cursor();
    const QTextCharFormat f = typingFormat();
    c.insertText(text, f);
    const int keep = m_pendingStyle;
    // Drops the waiting style, which has done its work: the typed characters carry it, and typing
    // on takes it from them.
    afterCursorChange();
    if (keep >= 0 && !text.isEmpty()) m_lastStyle = currentTextStyle();
    ensureCaretVisible();
}

void PageView::insertText(const QString& text) { insertTyped(text); }

LoadResult PageView::insertStoredDocument(const QByteArray& bytes) {
    if (!editable()) return {false, QStringLiteral("文档是只读的，不能插入。")};
    const QScrollBar* h = horizontalScrollBar();
    const int left = h->value();
    const LoadResult res = StoredForm::insert(*m_doc, cursor(), bytes);
    afterCursorChange();
    // A block of lines (a sub-template, a paste) is read from the start of its lines: the
    // view keeps where it was sideways, so a narrow one does not hide the left margin.
    horizontalScrollBar()->setValue(left);
    ensureCaretVisible(false);
    return res;
}

void PageView::undo() {
    if (!editable()) return;
    // Each part is a QTextDocument with its own undo stack, so this takes back the last change of
    // the active part, whatever was done elsewhere since. The cursor is passed along to be set
    // where the undone change was.
    m_doc->part(m_active)->undo(&cursor());
    afterCursorChange();
}

void PageView::redo() {
    if (!editable()) return;
    m_doc->part(m_active)->redo(&cursor());
    afterCursorChange();
}

bool PageView::canUndo() const { return m_doc->part(m_active)->isUndoAvailable(); }
bool PageView::canRedo() const { return m_doc->part(m_active)->isRedoAvailable(); }

void PageView::copy() const {
    if (!hasSelection()) return;
    auto* mime = new QMimeData;
    // The stored form keeps styles and objects for pasting here, and the plain text serves other
    // programs.
    mime->setData(MimeType, StoredForm::saveSelection(*m_doc, textCursor()));
    mime->setText(selectedText());
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void PageView::cut() {
    if (!editable() || !hasSelection()) return;
    copy();
    cursor().removeSelectedText();
    afterCursorChange();
}

void PageView::paste() {
    if (!editable()) return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return;
    // Richest form first: the stored form, then RTF, an image, and last plain text.
    if (mime->hasFormat(MimeType)) {
        insertStoredDocument(mime->data(MimeType));
        return;
    }
    // What another word processor copies comes as RTF too: read as its file would be, so
    // pictures, list numbers and notes come along. RTF that does not read is pasted as text.
    for (const QString& type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"), QStringLiteral("text/richtext")}) {
        if (!mime->hasFormat(type)) continue;
        Document read;
        read.styles() = m_doc->styles();
        int bodyLength = -1;
        const LoadResult loaded = Rtf::load(read, mime->data(type), &bodyLength);
        if (!loaded.ok) continue;
        QTextCursor all(read.part(Part::Body));
        all.select(QTextCursor::Document);
        insertStoredDocument(StoredForm::saveSelection(read, all));
        // The caret stays at the end of the pasted text, not of its notes below it: what is
        // typed next belongs to the text.
        const int notes = all.selectionEnd() - bodyLength;
        // If the pasted body ends at 120 and the whole at 150, notes is 30 and a caret at 400 goes
        // back to 370. A body length still at -1 leaves the caret where the insertion put it.
        if (bodyLength >= 0 && notes > 0 && cursor().position() - notes >= 0) {
            cursor().setPosition(cursor().position() - notes);
            afterCursorChange();
        }
        if (!loaded.notice.isEmpty()) ui::MessageBox::information(QStringLiteral("粘贴"), loaded.notice);
        return;
    }
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        // An image that cannot be converted falls through to the plain text.
        if (!image.isNull()) {
            m_doc->insertPicture(cursor(), image, QStringLiteral(".BMP"));
            afterCursorChange();
            return;
        }
    }
    pasteAsText();
}

void PageView::pasteAsText() {
    if (!editable()) return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText()) return;
    QString text = mime->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Taken as typed text, so it gets the style in use at the caret.
    insertTyped(text);
}

void PageView::selectAll() {
    // Reaches over the active part, not over the other parts.
    cursor().select(QTextCursor::Document);
    afterCursorChange();
}

void PageView::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // A composition still open would otherwise stay on show in a view that no longer accepts it.
    clearPreedit();
    viewport()->update();
}

bool PageView::isModified() const { return m_doc->isModified(); }
void PageView::setModified(bool modified) { m_doc->setModified(modified); }

// --- keyboard ---

bool PageView::handleMove(QKeyEvent* e) {
    struct Move {
        QKeySequence::StandardKey key;
        QTextCursor::MoveOperation op;
        QTextCursor::MoveMode mode;
    };
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
        {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
        {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
        {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
        {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
        {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
        {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
    };
    for (const Move& m : moves) {
        if (!e->matches(m.key)) continue;
        QTextCursor& c = cursor();
        if (m.mode == QTextCursor::MoveAnchor && c.hasSelection() &&
            (m.op == QTextCursor::Left || m.op == QTextCursor::Right)) {
            // Left and Right without Shift close a selection at its edge rather than step from the
            // caret: with 5 to 9 selected they lead to 5 and 9.
            c.setPosition(m.op == QTextCursor::Left ? c.selectionStart() : c.selectionEnd());
        } else {
            c.movePosition(m.op, m.mode);
        }
        afterCursorChange();
        ensureCaretVisible();
        return true;
    }
    if (e->matches(QKeySequence::MoveToNextPage) || e->matches(QKeySequence::MoveToPreviousPage) ||
        e->matches(QKeySequence::SelectNextPage) || e->matches(QKeySequence::SelectPreviousPage)) {
        const bool down = e->matches(QKeySequence::MoveToNextPage) || e->matches(QKeySequence::SelectNextPage);
        const bool keep = e->matches(QKeySequence::SelectNextPage) || e->matches(QKeySequence::SelectPreviousPage);
        // Taken before scrolling: the caret then goes to whatever text has come to the same spot
        // of the viewport. The step is a gap short of a full viewport, which leaves a strip of the
        // old view in sight.
        const QRect r = caretRect();
        const int step = viewport()->height() - PageGap;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + (down ? step : -step));
        const Hit hit = hitTest(QPoint(r.left(), std::clamp(r.center().y(), 0, viewport()->height() - 1)));
        // A spot on a part other than the active one leaves the caret where it was.
        // ensureCaretVisible is not called afterwards, as it would scroll straight back in that
        // case.
        if (hit.part == m_active && hit.position >= 0)
            cursor().setPosition(hit.position, keep ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        afterCursorChange();
        return true;
    }
    return false;
}

bool PageView::handleEdit(QKeyEvent* e) {
    QTextCursor& c = cursor();
    // The commands test for read-only themselves, and their keys count as handled even when they
    // are refused.
    if (e->matches(QKeySequence::Undo)) return undo(), true;
    // Ctrl+Y as well, the redo key hospital users know.
    if (e->matches(QKeySequence::Redo) ||
        (e->key() == Qt::Key_Y && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier))
        return redo(), true;
    if (e->matches(QKeySequence::Copy)) return copy(), true;
    if (e->matches(QKeySequence::Cut)) return cut(), true;
    if (e->matches(QKeySequence::Paste)) return paste(), true;
    if (e->matches(QKeySequence::SelectAll)) return selectAll(), true;
    const bool del = e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteEndOfWord) ||
                     e->key() == Qt::Key_Backspace || e->matches(QKeySequence::DeleteStartOfWord);
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QString text = e->text();
    const bool typing = !text.isEmpty() && (text[0].isPrint() || text[0] == QLatin1Char('\t')) &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Other keys go back to keyPressEvent, which hands them to the base class.
    if (!del && !enter && !typing) return false;
    if (!editable()) {
        QApplication::beep();
        return true;
    }
    if (del) {
        // Deleting a word first selects up to its border and then uses the ordinary removal. At
        // the end or start of the text nothing gets selected, and the single-character calls below
        // find nothing to delete.
        if (!c.hasSelection()) {
            if (e->matches(QKeySequence::DeleteStartOfWord)) c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            else if (e->matches(QKeySequence::DeleteEndOfWord)) c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        }
        if (c.hasSelection()) c.removeSelectedText();
        else if (e->key() == Qt::Key_Backspace) c.deletePreviousChar();
        else c.deleteChar();
    } else if (enter) {
        if (e->modifiers() & Qt::ShiftModifier) {
            c.insertText(QString(QChar::LineSeparator), typingFormat());
        } else {
            const QTextCharFormat f = typingFormat();
            QTextBlockFormat bf = c.blockFormat();
            // Enter in a page break or on a horizontal line starts a normal paragraph in style 0;
            // a copied format would make a second break or line.
            if (fmt::blockKind(bf) != fmt::NormalBlock) bf = fmt::blockFormat(m_doc->styles(), 0);
            // The policy would be copied with the rest of the format and send the new paragraph to
            // another page.
            bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            c.insertBlock(bf, f);
        }
    } else {
        insertTyped(text);
        // insertTyped has already updated the caret and scrolled to it.
        return true;
    }
    afterCursorChange();
    ensureCaretVisible();
    return true;
}

bool PageView::handleTab(QKeyEvent* e) {
    if ((e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
    QTextCursor& c = cursor();
    QTextTable* table = c.currentTable();
    if (!table) {
        // Shift+Tab has nothing to take back in text; Tab is a character.
        if (!back) {
            if (editable())
                insertTyped(QStringLiteral("\t"));
            else
                QApplication::beep();
        }
        return true;
    }
    // Cell by cell in reading order, a merged cell where it starts. The last cell stays
    // the last: Tab adds no row.
    const QTextTableCell here = table->cellAt(c);
    int row = here.row(), column = here.column();
    const int rows = table->rows(), columns = table->columns();
    QTextTableCell target;
    while (true) {
        if (back) {
            if (--column < 0) {
                column = columns - 1;
                if (--row < 0) break;
            }
        } else if (++column >= columns) {
            column = 0;
            if (++row >= rows) break;
        }
        const QTextTableCell cell = table->cellAt(row, column);
        // cellAt answers for any place a merged cell covers, so just the cell's own first row and
        // column are accepted. A cell merged over columns 0 and 1 is a stop at column 0 and is
        // passed over at column 1.
        if (cell.isValid() && cell.row() == row && cell.column() == column) {
            target = cell;
            break;
        }
    }
    // Without a target, at the first or last cell, the caret stays and the key still counts as
    // handled.
    if (target.isValid()) {
        c.setPosition(target.firstPosition());
        afterCursorChange();
        ensureCaretVisible();
    }
    return true;
}

bool PageView::focusNextPrevChild(bool next) {
    // Qt asks this before it delivers Tab as a key press. False keeps the focus here, so that
    // handleTab gets the key; a read-only view lets Tab move on to the next widget.
    if (!m_readOnly) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void PageView::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    // Listeners can take the key before the view does. They answer through a pointer to a local
    // variable, so they have to be connected directly.
    emit keyDown(e, &handled);
    if (handled) return e->accept();
    if (e->key() == Qt::Key_Escape && m_active != Part::Body) {
        setActivePart(Part::Body);
        return e->accept();
    }
    // Tab comes first, because handleEdit would type it as a character even inside a table.
    if (handleTab(e) || handleMove(e) || handleEdit(e)) return e->accept();
    QAbstractScrollArea::keyPressEvent(e);
}

// --- mouse ---

void PageView::mousePressEvent(QMouseEvent* e) {
    const Hit hit = hitTest(e->position().toPoint());
    bool handled = false;
    emit mousePressed(e, hit.part, &handled);
    if (handled) return;
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
    if (hit.part != m_active) {
        if (hit.part != Part::Body) return;  // header and footer are entered by double click
        setActivePart(Part::Body);
    }
    if (hit.position < 0) return;
    QTextCursor& c = cursor();
    if (e->button() == Qt::RightButton) {
        // A right click inside the selection keeps it for the context menu; elsewhere it moves the
        // caret.
        if (c.hasSelection() && hit.position >= c.selectionStart() && hit.position <= c.selectionEnd()) return;
        c.setPosition(hit.position);
        afterCursorChange();
        return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    c.setPosition(hit.position, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_dragging = true;
    // A click on a check box ticks it.
    const Item it = m_doc->itemAt(m_active, hit.position + 1);
    if (!extend && editable() && it.kind == ItemKind::CheckBox && it.start == hit.position) {
        int page = 0;
        const QRectF r = caretRectOnPage(m_active, it.start, &page);
        // The hit is fuzzy, so a click well beside the box can give its position as well. The box
        // is ticked just when x is within its width and 2 page pixels more.
        if (hit.pagePoint.x() >= r.left() && hit.pagePoint.x() <= r.left() + fmt::CheckBoxSize + 2)
            m_doc->setChecked(it, !m_doc->isChecked(it));
    }
    afterCursorChange();
}

void PageView::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging || !(e->buttons() & Qt::LeftButton)) {
        updateHover(e->position().toPoint());
        return;
    }
    const Hit hit = hitTest(e->position().toPoint());
    // Parts are separate documents, so a selection cannot run from one into another; dragging over
    // another part leaves it as it is.
    if (hit.part != m_active || hit.position < 0) return;
    cursor().setPosition(hit.position, QTextCursor::KeepAnchor);
    afterCursorChange();
    ensureCaretVisible();
}

void PageView::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

void PageView::mouseDoubleClickEvent(QMouseEvent* e) {
    const Hit hit = hitTest(e->position().toPoint());
    if (hit.part != m_active) {
        // A single press on another header or footer is ignored, so this is how one becomes the
        // active part.
        setActivePart(hit.part);
    }
    if (hit.position >= 0) {
        QTextCursor& c = cursor();
        c.setPosition(hit.position);
        c.select(QTextCursor::WordUnderCursor);
        afterCursorChange();
    }
    emit doubleClicked(hit.part);
}

void PageView::contextMenuEvent(QContextMenuEvent* e) { emit contextMenuRequested(e->globalPos()); }

void PageView::updateHover(const QPoint& pos) {
    const Hit hit = hitTest(pos);
    QTextCursor hover;
    QColor color;
    if (hit.position >= 0) {
        // At a border two items meet. With items over 5 to 10 and 10 to 15, a hit at 10 is asked
        // as 11 and finds the second, which covers 10 and is taken; an item not covering the hit
        // gives way to the one found at the position itself.
        const Item it = m_doc->itemAt(hit.part, hit.position + 1);
        const Item at = it.isValid() && it.start <= hit.position && hit.position < it.end()
                            ? it
                            : m_doc->itemAt(hit.part, hit.position);
        if (at.kind == ItemKind::Text && at.length > 0) {
            const TextStyle& s = m_doc->styles().textStyle(at.styleNo);
            if (s.hoverBackground.isValid()) {
                hover = QTextCursor(m_doc->part(hit.part));
                hover.setPosition(at.start);
                hover.setPosition(at.end(), QTextCursor::KeepAnchor);
                color = s.hoverBackground;
            }
        }
    }
    const bool same = hover.isNull() == m_hover.isNull() &&
                      (hover.isNull() || (hover.document() == m_hover.document() &&
                                          hover.selectionStart() == m_hover.selectionStart() &&
                                          hover.selectionEnd() == m_hover.selectionEnd()));
    // Runs on every mouse move, so the full repaint below is kept for a change of the highlighted
    // range.
    if (same) return;
    m_hover = hover;
    m_hoverColor = color;
    viewport()->setCursor(hover.isNull() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    viewport()->update();
}

bool PageView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const Hit hit = hitTest(he->pos());
        Item it;
        if (hit.position >= 0) {
            it = m_doc->itemAt(hit.part, hit.position + 1);
            if (!it.isValid() || it.start > hit.position) it = m_doc->itemAt(hit.part, hit.position);
        }
        QString hint = it.hint;
        // The item's own hint is filled in first; a listener may replace it, or empty it so that
        // no tip is shown.
        if (it.isValid()) emit itemHintRequested(it, &hint);
        if (hint.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(he->globalPos(), hint, viewport());
        return true;
    }
    // No further mouse move arrives once the pointer is outside, so the highlight has to be
    // dropped here.
    if (e->type() == QEvent::Leave && !m_hover.isNull()) {
        m_hover = QTextCursor();
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// --- input methods ---

void PageView::clearPreedit() {
    if (m_preedit.isEmpty()) return;
    m_preedit.clear();
    for (Part p : AllParts) {
        QTextBlock b = m_cursor[int(p)].block();
        if (b.isValid() && b.layout()) {
            // Composition text lives in the block's layout and not in the document, so removing it
            // leaves no undo step; the block must be marked dirty to be laid out again without it.
            b.layout()->setPreeditArea(-1, QString());
            m_doc->part(p)->markContentsDirty(b.position(), b.length());
        }
    }
}

void PageView::inputMethodEvent(QInputMethodEvent* e) {
    if (!editable()) return e->ignore();
    QTextCursor& c = cursor();
    const bool changes = !e->commitString().isEmpty() || e->replacementLength() > 0;
    if (changes) {
        // Removing the selection, the replacement and the insertion make one undo step.
        c.beginEditBlock();
        if (c.hasSelection()) c.removeSelectedText();
        if (e->replacementLength() > 0) {
            // The replaced range is given relative to the caret: with the caret at 10, a start of
            // -2 and a length of 2 remove 8 to 10.
            c.setPosition(c.position() + e->replacementStart());
            c.setPosition(c.position() + e->replacementLength(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        if (!e->commitString().isEmpty()) c.insertText(e->commitString(), typingFormat());
        c.endEditBlock();
    }
    // The old composition goes before the new one is set, as the commit may have moved the caret
    // into another block.
    clearPreedit();
    m_preedit = e->preeditString();
    QTextBlock block = c.block();
    if (block.layout()) {
        block.layout()->setPreeditArea(m_preedit.isEmpty() ? -1 : c.position() - block.position(), m_preedit);
        m_doc->part(m_active)->markContentsDirty(block.position(), block.length());
    }
    afterCursorChange();
    ensureCaretVisible();
    e->accept();
}

QVariant PageView::inputMethodQuery(Qt::InputMethodQuery query) const {
    const QTextCursor& c = textCursor();
    switch (query) {
    case Qt::ImEnabled: return !m_readOnly;
    // Moved from viewport to widget coordinates, in which input methods expect it.
    case Qt::ImCursorRectangle: return QRect(caretRect().translated(viewport()->pos()));
    case Qt::ImFont: return m_doc->styles().font(currentTextStyle());
    // Counted from the start of the block, to match the surrounding text, which is the text of
    // that block.
    case Qt::ImCursorPosition: return c.position() - c.block().position();
    case Qt::ImAnchorPosition: return c.anchor() - c.block().position();
    case Qt::ImSurroundingText: return c.block().text();
    case Qt::ImCurrentSelection: return selectedText();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace richtext
