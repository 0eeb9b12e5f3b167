#include "platform/print/ImagePrinter.h"

#include "platform/print/DocumentPrinter.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace printing {

namespace {
constexpr double MarginMm = 10;
}

QRectF ImagePrinter::placement(const QSizeF& pixels, const QRectF& paintRect, double dpi) {
    if (pixels.isEmpty() || paintRect.isEmpty()) return {};
    QSizeF size = pixels * (dpi / 96.0);
    const double shrink = std::min({1.0, paintRect.width() / size.width(), paintRect.height() / size.height()});
    size *= shrink;
    return QRectF(paintRect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

bool ImagePrinter::setUp(QPrinter& printer, const PrintRequest& request) const {
    if (request.pdfFile.isEmpty()) {
        if (!DocumentPrinter::printerAvailable()) return false;
        if (!request.printerName.isEmpty()) printer.setPrinterName(request.printerName);
        if (!printer.isValid()) return false;
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(request.pdfFile);
    }
    printer.setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
    printer.setCopyCount(1);  // copies are put out by render()
    printer.setDocName(request.title);
    return true;
}

int ImagePrinter::render(QPrinter& printer, int copies) const {
    if (m_image.isNull()) return 0;
    QPainter painter;
    if (!painter.begin(&printer)) return -1;
    const QRectF target = placement(m_image.size(), printer.pageLayout().paintRectPixels(printer.resolution()),
                                    printer.resolution());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int sheets = std::max(1, copies);
    for (int i = 0; i < sheets; ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return -1;
        }
        painter.drawImage(target, m_image);
    }
    painter.end();
    return sheets;
}

PrintResult ImagePrinter::print(const PrintRequest& request) const {
    QPrinter printer(QPrinter::HighResolution);
    PrintResult r;
    if (!setUp(printer, request)) {
        r.message = DocumentPrinter::noPrinterMessage();
        return r;
    }
    r.sheets = render(printer, request.copies);
    r.ok = r.sheets >= 0;
    if (!r.ok) r.message = DocumentPrinter::noPrinterMessage();
    return r;
}

PrintResult ImagePrinter::preview(QWidget* parent, const PrintRequest& defaults, const QString& caption) const {
    return DocumentPrinter::runPreview(
        parent, defaults, [this](QPrinter& printer, const PrintRequest& r) { return setUp(printer, r); },
        [this](QPrinter& p) { return render(p, 1); }, caption);
}

}  // namespace printing
