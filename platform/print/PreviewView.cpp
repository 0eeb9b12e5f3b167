/*
 * Lays the pages out in one column and paints those in view, at positions worked out afresh from
 * the scroll bars, the zoom and the fixed page stride. Zoom changes pass through applyZoom, which
 * drops the kept pictures, resets the scroll ranges and holds the middle of the view in place.
 * Scrolling, resizing and showing end in noteCurrentPage, which signals when another page takes
 * over. paintEvent draws from kept pictures, or straight from the page painter when a page is too
 * large to keep.
 */
#include "platform/print/PreviewView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <set>

namespace printing {

namespace {

constexpr double MinZoom = 0.1, MaxZoom = 5.0;
// A page larger than this at its zoom (device pixels; an A4 page at about 300 %) is painted
// straight into the view, only where it shows, instead of being kept as a picture.
constexpr qint64 MaxPicturePixels = 8'000'000;

const QColor BackgroundColour(128, 128, 128);
const QColor ShadowColour(90, 90, 90);

}  // namespace

PreviewView::PreviewView(const QSizeF& pageSize, int pageCount, PaintPage paint, QWidget* parent)
    : QAbstractScrollArea(parent), pageSize_(pageSize), pageCount_(std::max(0, pageCount)), paint_(std::move(paint)) {
    setObjectName(QStringLiteral("PreviewView"));
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    updateScrollBars();
}

void PreviewView::setPageSizes(std::function<QSizeF(int page)> sizeOf) {
    sizeOf_ = std::move(sizeOf);
    // Pictures made at the old sizes no longer fit. The scroll ranges can stay, as they rest on
    // pageSize_ alone.
    pictures_.clear();
    viewport()->update();
}

QRectF PreviewView::pageRect(int page) const {
    // A page that fits with a gap on both sides is centred and ignores the horizontal bar: 400
    // wide in a 1000 wide viewport starts at 300.
    const QSizeF size = sizeOf(page) * zoom_;
    const double left = size.width() + 2 * Gap <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                                      : Gap - horizontalScrollBar()->value();
    const double top = Gap + page * pageStride() - verticalScrollBar()->value();
    // Whole pixels: a picture of the page drawn between pixels would come out blurred.
    return QRectF(QPointF(std::round(left), std::round(top)), size);
}

int PreviewView::currentPage() const {
    if (pageCount_ == 0) return 0;
    const QRectF view(viewport()->rect());
    int best = 0;
    // Below zero, so that a page with no visible area can still win and the result is at least 1.
    // Equal areas keep the earlier page.
    double most = -1;
    for (int page = 0; page < pageCount_; ++page) {
        const QRectF r = pageRect(page);
        if (r.top() > view.bottom()) break;
        const QRectF seen = r & view;
        const double area = seen.isValid() ? seen.width() * seen.height() : 0;
        if (area > most) {
            most = area;
            best = page;
        }
    }
    return best + 1;
}

void PreviewView::setCurrentPage(int page) {
    if (pageCount_ == 0) return;
    page = std::clamp(page, 1, pageCount_);
    // With a stride of 510, page 3 scrolls to 1020, and pageRect then puts its top at 10, the gap
    // above it still showing. The bar's range may stop the last pages short of that.
    verticalScrollBar()->setValue(int(std::round((page - 1) * pageStride())));
    noteCurrentPage();
}

void PreviewView::setZoomFactor(double factor) {
    // Set even if the zoom stays the same, or the next resize would fit the page again.
    mode_ = CustomZoom;
    applyZoom(factor);
}

void PreviewView::setZoomMode(ZoomMode mode) {
    // Read before the zoom changes, since another page may take most of the view afterwards.
    const int page = currentPage();
    mode_ = mode;
    updateZoomForMode();
    // The whole page: the one in view, all of it.
    if (mode == FitInView) setCurrentPage(page);
}

void PreviewView::zoomIn(double factor) { setZoomFactor(zoom_ * factor); }

void PreviewView::zoomOut(double factor) { setZoomFactor(zoom_ / factor); }

void PreviewView::updateZoomForMode() {
    // An empty page size would mean dividing by zero below.
    if (mode_ == CustomZoom || pageSize_.isEmpty()) return;
    const double w = (viewport()->width() - 2.0 * Gap) / pageSize_.width();
    const double h = (viewport()->height() - 2.0 * Gap) / pageSize_.height();
    applyZoom(mode_ == FitToWidth ? w : std::min(w, h));
}

void PreviewView::applyZoom(double zoom) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == zoom_) return;
    // The spot of the pages in the middle of the view stays there.
    const QSizeF half(viewport()->width() / 2.0, viewport()->height() / 2.0);
    const double x = (horizontalScrollBar()->value() + half.width()) / zoom_;
    // Counted in strides because the gaps do not grow with the zoom. For pages 1000 high at zoom
    // 0.5, scroll 1020 and half height 255 give 1275 / 510 = 2.5; at zoom 1 the bar goes to 2.5 *
    // 1010 - 255 = 2270.
    const double y = (verticalScrollBar()->value() + half.height()) / pageStride();
    zoom_ = zoom;
    pictures_.clear();
    // The ranges come before the values, which would otherwise be cut off at the old maximum.
    updateScrollBars();
    horizontalScrollBar()->setValue(int(std::round(x * zoom_ - half.width())));
    verticalScrollBar()->setValue(int(std::round(y * pageStride() - half.height())));
    viewport()->update();
    // Signals even when the page is the same, because the zoom has changed.
    shownPage_ = currentPage();
    emit previewChanged();
}

void PreviewView::updateScrollBars() {
    const QSizeF size = pageSize_ * zoom_;
    const int height = int(std::ceil(Gap + pageCount_ * pageStride()));
    const int width = int(std::ceil(size.width() + 2 * Gap));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
}

void PreviewView::noteCurrentPage() {
    const int page = currentPage();
    if (page == shownPage_) return;
    shownPage_ = page;
    emit previewChanged();
}

QImage PreviewView::pageImage(int page) {
    const double ratio = devicePixelRatioF();
    auto it = pictures_.find(page);
    // A picture made for another pixel ratio, as after a move to a different screen, is painted
    // again.
    if (it != pictures_.end() && it->second.devicePixelRatio() == ratio) return it->second;
    const QSizeF size = sizeOf(page) * zoom_ * ratio;
    QImage picture(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that it works in view pixels and needs scaling by zoom_
    // only.
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is copied into the map.
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(zoom_, zoom_);
        if (paint_ && page >= 0 && page < pageCount_) paint_(p, page);
    }
    pictures_[page] = picture;
    return picture;
}

void PreviewView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect dirty = e->rect();
    p.fillRect(dirty, BackgroundColour);
    const double ratio = devicePixelRatioF();
    const QSizeF device = pageSize_ * zoom_ * ratio;
    // Judged by the largest page size, so one choice holds for all pages. At ratio 1, an 800 by
    // 1000 page is kept at zoom 2 (3.2 million pixels) but not at zoom 4 (12.8 million).
    const bool keep = device.width() * device.height() <= double(MaxPicturePixels);
    const QRectF view(viewport()->rect());
    std::set<int> shown;
    const int first = std::max(0, int(verticalScrollBar()->value() / pageStride()) - 1);
    for (int page = first; page < pageCount_; ++page) {
        const QRectF r = pageRect(page);
        if (r.top() > view.bottom()) break;
        if (!r.intersects(view)) continue;
        // Noted before the test against the dirty area: a partial repaint must not drop the
        // pictures of visible pages it leaves alone.
        if (keep) shown.insert(page);
        // Widened to take in the shadow, which reaches 3 pixels past the right and bottom edges.
        if (!r.adjusted(0, 0, 4, 4).intersects(dirty)) continue;
        p.fillRect(r.translated(3, 3), ShadowColour);
        if (keep) {
            p.drawImage(r.topLeft(), pageImage(page));
            continue;
        }
        // Too large to keep: the page paints only what shows.
        p.save();
        // Set in viewport coordinates, before the painter is moved and scaled; the restore undoes
        // all of it for the next page.
        p.setClipRect(r & QRectF(dirty));
        p.fillRect(r, Qt::white);
        p.translate(r.topLeft());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(zoom_, zoom_);
        if (paint_) paint_(p, page);
        p.restore();
    }
    // Pictures are kept for the pages in view only.
    for (auto it = pictures_.begin(); it != pictures_.end();)
        it = shown.count(it->first) ? std::next(it) : pictures_.erase(it);
}

void PreviewView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateZoomForMode();
    // Needed even after fitting, since applyZoom returns early at an unchanged zoom and the ranges
    // depend on the viewport's size.
    updateScrollBars();
    noteCurrentPage();
}

void PreviewView::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    updateZoomForMode();
    updateScrollBars();
    // A preview opens on the top of its first page, at whatever zoom it fits.
    if (!opened_) {
        opened_ = true;
        // After the fitting, which holds the middle of the view and so may scroll off the top.
        // Later showings keep their place.
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
    noteCurrentPage();
}

void PreviewView::scrollContentsBy(int, int) {
    // The distances are not needed: the bars already hold their new values, and pageRect reads
    // them at the next paint.
    viewport()->update();
    noteCurrentPage();
}

}  // namespace printing
