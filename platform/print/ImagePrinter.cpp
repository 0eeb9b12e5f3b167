/*
 * Lays one picture out on a single A4 page and hands that page to PagePrinter, so print and
 * preview share one layout and differ only in the PagePrinter call they end in.
 */
#include "platform/print/ImagePrinter.h"

#include <QPainter>

#include <algorithm>

namespace printing {

namespace {
constexpr double MarginMm = 10;
const QSizeF A4Mm(210, 297);
}

QRectF ImagePrinter::placement(const QSizeF& pixels, const QRectF& paintRect, double dpi) {
    if (pixels.isEmpty() || paintRect.isEmpty()) return {};
    QSizeF size = pixels * (dpi / 96.0);
    // The 1.0 keeps small pictures from growing. A 1920 by 960 picture at 96 dpi in an area of 718
    // by 1047 gives 1, 0.374 and 1.09, so it comes out about 718 by 359.
    const double shrink = std::min({1.0, paintRect.width() / size.width(), paintRect.height() / size.height()});
    size *= shrink;
    return QRectF(paintRect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

PagePrinter ImagePrinter::pages() const {
    // The callback captures this copy, so the returned PagePrinter does not depend on this object.
    const QImage image = m_image;
    return PagePrinter(A4Mm, image.isNull() ? 0 : 1, [image](QPainter& painter, int, const QRectF& pageRect) {
        const double margin = MarginMm / 25.4 * 96;  // page pixels are 1/96 inch
        const QRectF paint = pageRect.adjusted(margin, margin, -margin, -margin);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placement(image.size(), paint, 96), image);
    });
}

PrintResult ImagePrinter::print(const PrintRequest& request) const {
    PrintRequest one = request;
    one.range = PrintRequest::AllPages;
    return pages().print(one);
}

PrintResult ImagePrinter::preview(QWidget* parent, const PrintRequest& defaults, const QString& caption) const {
    return pages().preview(parent, defaults, caption);
}

}  // namespace printing
