#pragma once
// Prints a picture on one A4 page: at its own size (96 pixels an inch), made smaller where it
// does not fit within the margins, in the middle of the page. Each copy is a page. Dialogs
// run through PagePrinter's dialog runner, so tests answer them the same way.
//
//   printing::ImagePrinter p(image);
//   printing::PrintRequest r; r.title = jobName;
//   p.preview(this, r);

#include "platform/print/PagePrinter.h"

#include <QImage>
#include <QRectF>

class QWidget;

namespace printing {

class ImagePrinter {
public:
    explicit ImagePrinter(const QImage& image) : m_image(image) {}

    // Copies are counted; the range does not matter for one page.
    PrintResult print(const PrintRequest& request) const;
    // The print preview with `caption` as its title; its print button prints on the
    // printer chosen in it.
    PrintResult preview(QWidget* parent, const PrintRequest& defaults = {},
                        const QString& caption = QStringLiteral("打印预览")) const;
    // Where a picture of `pixels` goes within `paintRect` (device units at `dpi`).
    static QRectF placement(const QSizeF& pixels, const QRectF& paintRect, double dpi);

private:
    PagePrinter pages() const;
    QImage m_image;
};

}  // namespace printing
