/*
 * Works out where a page's edges, its margins and the indents of the caret's paragraph fall along
 * the ruler, and paints them. marks() computes this anew at each paint and nothing of it is
 * stored, so a change only has to ask for a repaint. setView ties the ruler to a view by
 * connections and event filters; followDocument keeps a second set of connections on the document
 * that view holds, and refresh runs it before asking for a repaint. Without a view the page set-up
 * in Impl::own is used.
 */
#include "platform/richtext/Ruler.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/impl/RulerPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace richtext {

namespace {

constexpr int Thickness = 20;
// An unbound ruler starts its page this far in.
constexpr double OwnPageStart = PageView::PageGap;

}  // namespace

// The links to the view and to its document are kept in two lists, because the document can be
// exchanged while the view stays.
struct Ruler::Impl {
    Qt::Orientation orientation;
    QPointer<PageView> view;
    QPointer<Document> doc;   // the view's document the ruler listens to
    PageSetup own;            // the page of a ruler without a view
    QList<QMetaObject::Connection> viewLinks;
    QList<QMetaObject::Connection> docLinks;

    const PageSetup& setup() const { return view ? view->document()->pageSetup() : own; }
};

Ruler::Ruler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    d->orientation = orientation;
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("HorizontalRuler") : QStringLiteral("VerticalRuler"));
    if (orientation == Qt::Horizontal) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// Unbinds while d still exists, since the event filter and the connected lambdas read it.
Ruler::~Ruler() { setView(nullptr); }

Qt::Orientation Ruler::orientation() const { return d->orientation; }
PageView* Ruler::view() const { return d->view; }

QSize Ruler::sizeHint() const {
    return d->orientation == Qt::Horizontal ? QSize(400, Thickness) : QSize(Thickness, 400);
}

QSize Ruler::minimumSizeHint() const { return {Thickness, Thickness}; }

void Ruler::setView(PageView* view) {
    if (view == d->view) return;
    for (const auto& c : std::as_const(d->viewLinks)) disconnect(c);
    d->viewLinks.clear();
    if (d->view) {
        d->view->removeEventFilter(this);
        d->view->viewport()->removeEventFilter(this);
    }
    d->view = view;
    if (view) {
        auto redraw = [this] { refresh(); };
        d->viewLinks << connect(view, &PageView::zoomChanged, this, redraw)
                     << connect(view, &PageView::caretMoved, this, redraw)
                     << connect(view, &PageView::activePartChanged, this, redraw)
                     << connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, redraw)
                     << connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, redraw)
                     << connect(view, &QObject::destroyed, this, [this] {
                            // Nothing of the view may be touched any more.
                            d->viewLinks.clear();
                            d->view = nullptr;
                            // With the view null this drops the document's links too, so its later
                            // edits no longer reach a ruler that now shows its own page.
                            followDocument();
                            update();
                        });
        // The page is centred in the viewport: its size moves the page.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    followDocument();
    update();
}

// Compares documents instead of waiting for a signal of the exchange: a view given another
// document is noticed at the next scroll, zoom, caret move or resize, and the links move over
// then.
void Ruler::followDocument() {
    Document* doc = d->view ? d->view->document() : nullptr;
    if (doc == d->doc) return;
    for (const auto& c : std::as_const(d->docLinks)) disconnect(c);
    d->docLinks.clear();
    d->doc = doc;
    if (!doc) return;
    auto redraw = [this] { refresh(); };
    // Margins and paper (page set-up) and the caret paragraph's indents (any edit).
    d->docLinks << connect(doc, &Document::pagesChanged, this, redraw)
                << connect(doc, &Document::contentsChanged, this, redraw);
}

void Ruler::refresh() {
    followDocument();
    update();
}

bool Ruler::eventFilter(QObject* watched, QEvent* e) {
    if (d->view && (watched == d->view || watched == d->view->viewport())) {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show: refresh(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// The page set-up is in millimetres: a left margin of 25.4 reads as 2.54.
double Ruler::startMarginCm() const {
    const PageSetup& s = d->setup();
    return (d->orientation == Qt::Horizontal ? s.leftMm : s.topMm) / 10;
}

double Ruler::endMarginCm() const {
    const PageSetup& s = d->setup();
    return (d->orientation == Qt::Horizontal ? s.rightMm : s.bottomMm) / 10;
}

void Ruler::setMarginsCm(double start, double end) {
    PageSetup s = d->setup();
    (d->orientation == Qt::Horizontal ? s.leftMm : s.topMm) = start * 10;
    (d->orientation == Qt::Horizontal ? s.rightMm : s.bottomMm) = end * 10;
    if (d->view) {
        // An equal set-up is not handed on, so setting the margins already in force leaves the
        // document alone.
        if (!(s == d->view->document()->pageSetup())) d->view->document()->setPageSetup(s);
    } else {
        d->own = s;
    }
    update();
}

// Layout distances are unzoomed pixels and are multiplied by zoom, while pageRect comes from the
// view already zoomed. At 150 % a body starting 100 pixels in puts marginStart 150 after
// pageStart.
RulerMarks Ruler::marks() const {
    RulerMarks m;
    const bool horizontal = d->orientation == Qt::Horizontal;
    const PageSetup& setup = d->setup();
    PageView* view = d->view;
    const double zoom = view ? view->zoomPercent() / 100 : 1;
    m.pixelsPerCm = PageSetup::pixelsPerMm * 10 * zoom;
    const QSizeF page = setup.pageSizePx() * zoom;

    if (!view) {
        m.pageStart = OwnPageStart;
        m.pageEnd = OwnPageStart + (horizontal ? page.width() : page.height());
        const QMarginsF margins = setup.marginsPx() * zoom;
        m.marginStart = m.pageStart + (horizontal ? margins.left() : margins.top());
        m.marginEnd = m.pageEnd - (horizontal ? margins.right() : margins.bottom());
        return m;
    }

    const Document& doc = *view->document();
    // Every page has the same width; the vertical ruler stands by the caret's page.
    const QRectF pageRect = view->pageRect(horizontal ? 0 : view->currentPage());
    // The way through global coordinates carries the viewport's corner into the ruler's own
    // pixels, whatever widgets the two sit in.
    const QPointF origin = pageRect.topLeft() + QPointF(mapFromGlobal(view->viewport()->mapToGlobal(QPoint(0, 0))));
    const QRectF body = doc.bodyRect();
    if (horizontal) {
        m.pageStart = origin.x();
        m.pageEnd = origin.x() + pageRect.width();
        m.marginStart = m.pageStart + body.left() * zoom;
        m.marginEnd = m.pageStart + body.right() * zoom;
    } else {
        m.pageStart = origin.y();
        m.pageEnd = origin.y() + pageRect.height();
        m.marginStart = m.pageStart + body.top() * zoom;
        m.marginEnd = m.pageStart + body.bottom() * zoom;
        return m;
    }

    // The caret paragraph's indents, from where its part (or table cell) lets text start.
    const Part part = view->activePart();
    QTextDocument* td = doc.part(part);
    const QTextBlock block = view->textCursor().block();
    // The cursor may stand in no valid block, or in another document than the active part's; page
    // and margins are answered then, without indents.
    if (!block.isValid() || block.document() != td) return m;
    const QRectF blockRect = td->documentLayout()->blockBoundingRect(block);
    // Body blocks are placed from the page's left edge, those of the other parts from the header
    // band's, so its offset is added for them.
    const double partLeft = part == Part::Body ? 0 : doc.headerRect().left();
    const double contentLeft = partLeft + blockRect.left();
    const QTextBlockFormat f = block.blockFormat();
    // With a left margin of 20, one indent step and a step width of 40, text starts 60 past
    // contentLeft.
    const double left = contentLeft + f.leftMargin() + f.indent() * td->indentWidth();
    double right = (part == Part::Body ? body.right() : doc.headerRect().right()) - f.rightMargin();
    // Laid out, the first line tells how far the paragraph may reach (also in a cell).
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        // line.width() is the room the line was given, not the length of its text, so a short
        // paragraph still shows its right limit. line.x() is added to contentLeft and not to left,
        // or the margins would count twice.
        right = contentLeft + line.x() + line.width();
    }
    m.hasIndents = true;
    m.leftIndent = m.pageStart + left * zoom;
    m.firstIndent = m.pageStart + (left + f.textIndent()) * zoom;
    m.rightIndent = m.pageStart + right * zoom;
    return m;
}

void Ruler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    RulerPainter::draw(&p, rect(), d->orientation, marks(), palette());
}

}  // namespace richtext
