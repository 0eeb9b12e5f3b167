#include "platform/print/DocumentPrinter.h"

#include "platform/richtext/Document.h"

#include <QPageSize>
#include <algorithm>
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

// The range and copies the user chose in the dialog (a selection prints the current page).
void takeChoice(const QPrintDialog& dialog, const QPrinter& printer, PrintRequest& request) {
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        request.range = PrintRequest::PageRange;
        request.fromPage = dialog.fromPage();
        request.toPage = dialog.toPage();
        break;
    case QAbstractPrintDialog::CurrentPage:
    case QAbstractPrintDialog::Selection: request.range = PrintRequest::CurrentPage; break;
    default: request.range = PrintRequest::AllPages; break;
    }
    request.copies = std::max(1, printer.copyCount());
    request.collate = printer.collateCopies();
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

std::vector<int> DocumentPrinter::sheetsOf(const PrintRequest& request) const {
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
    std::vector<int> sheets;
    if (pages.empty()) return sheets;
    const int copies = std::max(1, request.copies);
    if (request.collate) {
        for (int c = 0; c < copies; ++c) sheets.insert(sheets.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages) sheets.insert(sheets.end(), copies, p);
    }
    return sheets;
}

bool DocumentPrinter::drawSheets(QPainter& painter, QPrinter& printer, const std::vector<int>& sheets,
                                 bool& first) const {
    const double sx = printer.logicalDpiX() / 96.0, sy = printer.logicalDpiY() / 96.0;
    const QRectF pageRect(QPointF(0, 0), m_doc.pageSize());
    for (int sheet : sheets) {
        if (!first && !printer.newPage()) return false;
        first = false;
        painter.save();
        painter.scale(sx, sy);
        m_doc.drawPage(&painter, sheet, true);
        if (m_paintOver) m_paintOver(painter, sheet, pageRect);
        painter.restore();
    }
    return true;
}

int DocumentPrinter::render(QPrinter& printer, const PrintRequest& request) const {
    const std::vector<int> sheets = sheetsOf(request);
    if (sheets.empty()) return 0;
    QPainter painter;
    if (!painter.begin(&printer)) return -1;
    bool first = true;
    const bool ok = drawSheets(painter, printer, sheets, first);
    painter.end();
    return ok ? int(sheets.size()) : -1;
}

PrintResult DocumentPrinter::printParts(const std::vector<JobPart>& parts) {
    std::vector<std::vector<int>> sheets;
    size_t total = 0;
    for (const JobPart& part : parts) {
        sheets.push_back(part.printer ? part.printer->sheetsOf(part.pages) : std::vector<int>{});
        total += sheets.back().size();
    }
    PrintResult r;
    if (parts.empty() || !parts.front().printer) return r;
    QPrinter printer(QPrinter::HighResolution);
    if (!parts.front().printer->setUp(printer, parts.front().pages)) return noPrinter();
    r.ok = true;
    if (total == 0) return r;
    QPainter painter;
    if (!painter.begin(&printer)) return noPrinter();
    bool first = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (sheets[i].empty()) continue;
        if (!parts[i].printer->drawSheets(painter, printer, sheets[i], first)) {
            painter.end();
            return noPrinter();
        }
    }
    painter.end();
    r.sheets = int(total);
    return r;
}

bool DocumentPrinter::chooseWithDialog(QWidget* parent, PrintRequest& request, int minPage) const {
    QPrinter printer(QPrinter::HighResolution);
    PrintRequest pdf = request;
    if (!setUp(printer, request)) {  // the choice needs no printer yet
        pdf.pdfFile = QStringLiteral("choice.pdf");
        setUp(printer, pdf);
        printer.setOutputFileName({});
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintSelection);
    const int count = m_doc.pageCount();
    dialog.setMinMax(minPage, count);
    if (request.range == PrintRequest::PageRange) {
        dialog.setFromTo(std::clamp(request.fromPage, minPage, count),
                         request.toPage > 0 ? std::min(request.toPage, count) : count);
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    } else {
        dialog.setFromTo(std::max(1, minPage), count);
    }
    printer.setCopyCount(std::max(1, request.copies));
    if (dialogRunner()(dialog) != QDialog::Accepted) return false;
    takeChoice(dialog, printer, request);
    return true;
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
    takeChoice(dialog, printer, request);
    printer.setCopyCount(1);
    PrintResult r;
    r.sheets = render(printer, request);
    if (r.sheets < 0) return noPrinter();
    r.ok = true;
    return r;
}

PrintResult DocumentPrinter::preview(QWidget* parent, const PrintRequest& defaults) const {
    return runPreview(
        parent, defaults, [this](QPrinter& printer, const PrintRequest& r) { return setUp(printer, r); },
        [&](QPrinter& p) {
            PrintRequest all = defaults;
            all.range = PrintRequest::AllPages;
            all.copies = 1;
            return render(p, all);
        });
}

PrintResult DocumentPrinter::runPreview(QWidget* parent, const PrintRequest& defaults,
                                        const std::function<bool(QPrinter&, const PrintRequest&)>& setUp,
                                        const std::function<int(QPrinter&)>& draw,
                                        const std::optional<QString>& caption) {
    QPrinter printer(QPrinter::HighResolution);
    if (!setUp(printer, defaults)) {
        // A preview needs no printer: show it on a PDF printer when none is installed.
        PrintRequest pdf = defaults;
        pdf.pdfFile = QStringLiteral("preview.pdf");
        setUp(printer, pdf);
        printer.setOutputFileName({});
    }
    QPrintPreviewDialog dialog(&printer, parent);
    if (caption) dialog.setWindowTitle(*caption);
    PrintResult r;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* p) { r.sheets = draw(*p); });
    dialog.resize(900, 700);
    r.ok = dialogRunner()(dialog) == QDialog::Accepted;
    r.cancelled = !r.ok;
    return r;
}

}  // namespace printing
