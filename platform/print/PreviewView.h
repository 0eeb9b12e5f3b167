#pragma once
// The pages of a print preview, one below another, each painted by the page painter that
// paper gets, at the scale it is shown at. Nothing is recorded to be played back: a
// recorded page (Qt's preview widget keeps a QPicture) holds text as a font and a string
// and sets it anew when played, with fallback fonts and baselines of its own, so digits in
// a Chinese font stood higher and Chinese in a Latin font lower than on paper. Painting the
// page itself puts every glyph of the layout where the paper has it, sharp at any zoom.
// Only the pages in view are painted, and kept as pictures at the zoom until they leave it.

#include <QAbstractScrollArea>
#include <QImage>
#include <QSizeF>
#include <functional>
#include <map>

namespace printing {

class PreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Paints page `page` (0-based) in page pixels, 96 to the inch, origin at the paper's top left.
    using PaintPage = std::function<void(QPainter& painter, int page)>;
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };

    PreviewView(const QSizeF& pageSize, int pageCount, PaintPage paint, QWidget* parent = nullptr);

    int pageCount() const { return pageCount_; }
    // 1-based: the page that takes most of the view (0 without pages).
    int currentPage() const;
    // Scrolls page `page` (1-based, clamped) to the top of the view.
    void setCurrentPage(int page);

    // Screen pixels per page pixel.
    double zoomFactor() const { return zoom_; }
    void setZoomFactor(double factor);  // also switches to CustomZoom
    ZoomMode zoomMode() const { return mode_; }
    void setZoomMode(ZoomMode mode);
    void zoomIn(double factor = 1.1);
    void zoomOut(double factor = 1.1);
    void fitToWidth() { setZoomMode(FitToWidth); }
    void fitInView() { setZoomMode(FitInView); }

    // Pages of their own sizes (a document's later sections), each within the stride of the
    // size the view was made with, the largest; unset, every page has that size.
    void setPageSizes(std::function<QSizeF(int page)> sizeOf);

    // Page `page` (0-based) as the view shows it at its zoom, in device pixels.
    QImage pageImage(int page);
    // Where page `page` (0-based) stands in the viewport.
    QRectF pageRect(int page) const;

    static constexpr int Gap = 10;

signals:
    // The zoom or the current page changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyZoom(double zoom);
    void updateZoomForMode();
    void updateScrollBars();
    void noteCurrentPage();
    double pageStride() const { return pageSize_.height() * zoom_ + Gap; }
    QSizeF sizeOf(int page) const { return sizeOf_ ? sizeOf_(page) : pageSize_; }

    QSizeF pageSize_;
    std::function<QSizeF(int)> sizeOf_;
    int pageCount_ = 0;
    PaintPage paint_;
    double zoom_ = 1.0;
    ZoomMode mode_ = FitToWidth;
    int shownPage_ = 0;
    bool opened_ = false;
    // Pages painted at zoom_, by page.
    std::map<int, QImage> pictures_;
};

}  // namespace printing
