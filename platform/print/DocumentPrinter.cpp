#include "platform/print/DocumentPrinter.h"

#include "platform/richtext/Document.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace printing {

namespace {

DocumentPrinter::DialogRunner& dialogRunner() {
    static DocumentPrinter::DialogRunner runner = [](QDialog& d) { return d.exec(); };
    return runner;
}

PrintResult noPrinter() {
    PrintResult r;
    r.message = DocumentPrinter::noPrinterMessage();
    return r;
}

}  // namespace

DocumentPrinter::DocumentPrinter(const richtext::Document& doc) : m_doc(doc) {}

QString DocumentPrinter::noPrinterMessage() { return QStringLiteral("请安装打印机！"); }

bool DocumentPrinter::printerAvailable() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void DocumentPrinter::setDialogRunner(DialogRunner runner) {
    dialogRunner() = runner ? std::move(runner) : [](QDialog& d) { return d.exec(); };
}

bool DocumentPrinter::setUp(QPrinter& printer, const PrintRequest& request) const {
    if (request.pdfFile.isEmpty()) {
        if (!printerAvailable()) return false;
        if (!request.printerName.isEmpty()) printer.setPrinterName(request.printerName);
        if (!printer.isValid()) return false;
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(request.pdfFile);
    }
    // The page is given as laid out (orientation applied), so the printer never turns it.
    const QSizeF mm = m_doc.pageSetup().pageSizeMm();
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(QPageSize(mm, QPageSize::Millimeter, {}, QPageSize::ExactMatch));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Page pixels are 1/96 inch, as on screen: fonts set by paint-over hooks then come out
    // the same size on paper (a printer painter resolves point sizes at its own resolution).
    printer.setResolution(96);
    printer.setCopyCount(1);  // copies are put out by render(), the same for PDF and paper
    printer.setDocName(request.title);
    return true;
}

int DocumentPrinter::render(QPrinter& printer, const PrintRequest& request) const {
    const int count = m_doc.pageCount();
    std::vector<int> pages;
    if (request.range == PrintRequest::CurrentPage) {
        pages.push_back(std::clamp(request.currentPage, 1, count) - 1);
    } else {
        const int from = request.range == PrintRequest::PageRange ? std::max(1, request.fromPage) : 1;
        const int to = request.range == PrintRequest::PageRange && request.toPage > 0 ? std::min(count, request.toPage)
                                                                                     : count;
        for (int p = from; p <= to; ++p) pages.push_back(p - 1);
    }
    if (pages.empty()) return 0;
    std::vector<int> sheets;
    const int copies = std::max(1, request.copies);
    if (request.collate) {
        for (int c = 0; c < copies; ++c) sheets.insert(sheets.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages) sheets.insert(sheets.end(), copies, p);
    }

    QPainter painter;
    if (!painter.begin(&printer)) return -1;
    const double sx = printer.logicalDpiX() / 96.0, sy = printer.logicalDpiY() / 96.0;
    const QRectF pageRect(QPointF(0, 0), m_doc.pageSize());
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return -1;
        }
        painter.save();
        painter.scale(sx, sy);
        m_doc.drawPage(&painter, sheets[i], true);
        if (m_paintOver) m_paintOver(painter, sheets[i], pageRect);
        painter.restore();
    }
    painter.end();
    return int(sheets.size());
}

PrintResult DocumentPrinter::print(const PrintRequest& request) const {
    QPrinter printer(QPrinter::HighResolution);
    if (!setUp(printer, request)) return noPrinter();
    PrintResult r;
    r.sheets = render(printer, request);
    if (r.sheets < 0) return noPrinter();
    r.ok = true;
    return r;
}

PrintResult DocumentPrinter::printWithDialog(QWidget* parent, const PrintRequest& defaults) const {
    QPrinter printer(QPrinter::HighResolution);
    if (!setUp(printer, defaults)) return noPrinter();
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, m_doc.pageCount());
    dialog.setFromTo(1, m_doc.pageCount());
    printer.setCopyCount(std::max(1, defaults.copies));
    if (dialogRunner()(dialog) != QDialog::Accepted) {
        PrintResult r;
        r.cancelled = true;
        return r;
    }
    PrintRequest request = defaults;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        request.range = PrintRequest::PageRange;
        request.fromPage = dialog.fromPage();
        request.toPage = dialog.toPage();
        break;
    case QAbstractPrintDialog::CurrentPage: request.range = PrintRequest::CurrentPage; break;
    default: request.range = PrintRequest::AllPages; break;
    }
    request.copies = std::max(1, printer.copyCount());
    request.collate = printer.collateCopies();
    printer.setCopyCount(1);
    PrintResult r;
    r.sheets = render(printer, request);
    if (r.sheets < 0) return noPrinter();
    r.ok = true;
    return r;
}

PrintResult DocumentPrinter::preview(QWidget* parent, const PrintRequest& defaults) const {
    QPrinter printer(QPrinter::HighResolution);
    if (!setUp(printer, defaults)) {
        // A preview needs no printer: show it on a PDF printer when none is installed.
        PrintRequest pdf = defaults;
        pdf.pdfFile = QStringLiteral("preview.pdf");
        setUp(printer, pdf);
        printer.setOutputFileName({});
    }
    QPrintPreviewDialog dialog(&printer, parent);
    PrintResult r;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
        PrintRequest all = defaults;
        all.range = PrintRequest::AllPages;
        all.copies = 1;
        r.sheets = render(*p, all);
    });
    dialog.resize(900, 700);
    r.ok = dialogRunner()(dialog) == QDialog::Accepted;
    r.cancelled = !r.ok;
    return r;
}

}  // namespace printing
