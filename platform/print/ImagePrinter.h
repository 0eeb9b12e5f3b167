#pragma once
// Prints a picture on one page: at its own size (96 pixels an inch), made smaller where it
// does not fit within the margins, in the middle of the page. Dialogs run through
// DocumentPrinter's dialog runner, so tests answer them the same way.
//
//   printing::ImagePrinter p(image);
//   printing::PrintRequest r; r.title = jobName;
//   p.preview(this, r);

#include "platform/print/PrintRequest.h"

#include <QImage>
#include <QRectF>

class QPrinter;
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
    // Puts the picture out `copies` times on a printer that is set up; the sheets, or -1.
    int render(QPrinter& printer, int copies) const;
    // Where a picture of `pixels` goes within `paintRect` (device units at `dpi`).
    static QRectF placement(const QSizeF& pixels, const QRectF& paintRect, double dpi);

private:
    bool setUp(QPrinter& printer, const PrintRequest& request) const;
    QImage m_image;
};

}  // namespace printing
