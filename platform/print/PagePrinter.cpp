/*
 * Turns a print request into a list of sheets and has the page callback paint them on a printer,
 * into a PDF file or in the preview. sheetsOf() settles range, copies and collation, setUp()
 * prepares the device for the first sheet's paper, and drawSheets() paints the sheets one by one,
 * changing paper between them. Jobs for a PDF file go through printParts() and QPdfWriter, while
 * jobs for paper go through render() and QPrinter. Every dialog passes through runDialog(), and a
 * job that cannot be put out comes back with the no-printer message.
 */
#include "platform/print/PagePrinter.h"

#include "platform/print/PdfTextLayer.h"
#include "platform/print/PdfTextWriter.h"
#include "platform/print/PreviewDialog.h"
#include "platform/os/PrivateFile.h"

#include <QFileDialog>
#include <QPageSize>
#include <QPdfWriter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <set>

namespace printing {

namespace {

// Returned by reference, because setDialogRunner() replaces the runner by assigning to it.
PagePrinter::DialogRunner& dialogRunner() {
    static PagePrinter::DialogRunner runner = [](QDialog& d) { return d.exec(); };
    return runner;
}

PrintResult noPrinter() {
    PrintResult r;
    r.message = PagePrinter::noPrinterMessage();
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
    // The count is read from the printer, where the callers also preset it before the dialog runs.
    request.copies = std::max(1, printer.copyCount());
    request.collate = printer.collateCopies();
}

constexpr double PixelsPerMm = 96.0 / 25.4;

// Paper of exactly the page's size, never a near standard one.
QPageSize paperSize(const QSizeF& paperMm) { return QPageSize(paperMm, QPageSize::Millimeter, {}, QPageSize::ExactMatch); }

// The next sheet, on paper of its own size where its page has one (Qt takes a size set
// before the new page for that page).
bool nextSheet(QPagedPaintDevice& device, const QSizeF& paperMm) {
    const QPageSize size = paperSize(paperMm);
    // The size is set only where it differs from the current one, so a job on a single paper
    // leaves the layout as setUp() made it.
    if (!device.pageLayout().pageSize().isEquivalentTo(size)) device.setPageSize(size);
    return device.newPage();
}

bool writesPdfFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// A PDF of records is its owner's alone: made anew with that mode before Qt writes into it.
bool beginPainting(QPainter& painter, QPrinter& printer) {
    // The file has to exist with its private mode before begin() lets Qt write to it. If it cannot
    // be made, nothing is painted.
    if (writesPdfFile(printer) && !os::createPrivateFile(printer.outputFileName())) return false;
    return painter.begin(&printer);
}

}  // namespace

// Calls the page callback again for the same sheets in the same order, copies included, so that
// the recorded pages match those of the file. A callback must therefore draw the same content when
// it is called a second time for a page.
void PagePrinter::recordText(PdfTextLayer& layer, const std::vector<int>& sheets) const {
    for (int sheet : sheets) {
        const QRectF pageRect = sheetRect(sheet);
        layer.recordPage(pageRect.size(), [&](QPainter& painter) {
            if (m_painter) m_painter(painter, sheet, pageRect);
        });
    }
}

// A negative count becomes 0, for which sheetsOf() gives no sheets.
PagePrinter::PagePrinter(const QSizeF& paperMm, int pageCount, PagePainter painter)
    : m_paperMm(paperMm), m_pageCount(std::max(0, pageCount)), m_painter(std::move(painter)) {}

// An A4 sheet of 210 by 297 mm comes to about 793.7 by 1122.5 page pixels.
QSizeF PagePrinter::pageSize() const { return m_paperMm * PixelsPerMm; }

QRectF PagePrinter::sheetRect(int page) const { return {QPointF(0, 0), paperOf(page) * PixelsPerMm}; }

// The device needs its paper before painting begins, and the job may start on any page: with the
// current page 3 chosen, this is the paper of page index 2. A request that selects no page gets
// the common paper.
QSizeF PagePrinter::firstPaper(const PrintRequest& request) const {
    if (!m_paperOf) return m_paperMm;
    const std::vector<int> sheets = sheetsOf(request);
    return sheets.empty() ? m_paperMm : m_paperOf(sheets.front());
}

QString PagePrinter::noPrinterMessage() { return QStringLiteral("请安装打印机！"); }

bool PagePrinter::printerAvailable() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void PagePrinter::setDialogRunner(DialogRunner runner) {
    // An empty runner puts the default back, so runDialog() always has something to call.
    dialogRunner() = runner ? std::move(runner) : [](QDialog& d) { return d.exec(); };
}

int PagePrinter::runDialog(QDialog& dialog) { return dialogRunner()(dialog); }

// Only the branch for a real printer can fail: when none is installed, or when the chosen one is
// not valid. The layout settings after it apply to paper and PDF alike.
bool PagePrinter::setUp(QPrinter& printer, const PrintRequest& request) const {
    if (request.pdfFile.isEmpty()) {
        if (!printerAvailable()) return false;
        if (!request.printerName.isEmpty()) printer.setPrinterName(request.printerName);
        if (!printer.isValid()) return false;
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(request.pdfFile);
    }
    // The sheet is given as laid out (orientation applied), so the printer never turns it.
    printer.setPageOrientation(QPageLayout::Portrait);
    // Later sheets get their paper from nextSheet(), just before their page starts.
    printer.setPageSize(paperSize(firstPaper(request)));
    // Together with the zero margins this puts the origin at the corner of the paper, where the
    // page callback expects it. Otherwise drawings would shift by the printer's margins.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Page pixels are 1/96 inch, as on screen: fonts set in point sizes then come out the
    // same size on paper (a printer painter resolves point sizes at its own resolution).
    printer.setResolution(96);
    printer.setCopyCount(1);  // copies are put out by render(), the same for PDF and paper
    printer.setDocName(request.title);
    return true;
}

void PagePrinter::setUp(QPdfWriter& writer, const PrintRequest& request) const {
    writer.setPageLayout(QPageLayout(paperSize(firstPaper(request)),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setResolution(96);  // page pixels, as for a printer (see setUp above)
    writer.setTitle(request.title);
}

void PagePrinter::setUpForDialog(QPrinter& printer, const PrintRequest& request) const {
    if (setUp(printer, request)) return;
    PrintRequest pdf = request;
    // The name only steers setUp() into its PDF branch, which does not fail. It is cleared again
    // below, so the dialog's printer does not keep it.
    pdf.pdfFile = QStringLiteral("preview.pdf");
    setUp(printer, pdf);
    printer.setOutputFileName({});
}

// Gives the 0-based pages in the order they are put out, one entry per sheet. The page numbers in
// the request are 1-based.
std::vector<int> PagePrinter::sheetsOf(const PrintRequest& request) const {
    const int count = m_pageCount;
    std::vector<int> pages;
    if (count <= 0) return pages;
    if (request.range == PrintRequest::CurrentPage) {
        // Out of range numbers go to the nearest page: of 4 pages, a current page of 9 gives index
        // 3 and one of 0 gives index 0.
        pages.push_back(std::clamp(request.currentPage, 1, count) - 1);
    } else {
        // A toPage of 0 or less means up to the last page. With 5 pages, from 3 to 0 gives the
        // indexes 2, 3 and 4, while from 4 to 2 gives none.
        const int from = request.range == PrintRequest::PageRange ? std::max(1, request.fromPage) : 1;
        const int to = request.range == PrintRequest::PageRange && request.toPage > 0 ? std::min(count, request.toPage)
                                                                                     : count;
        for (int p = from; p <= to; ++p) pages.push_back(p - 1);
    }
    std::vector<int> sheets;
    if (pages.empty()) return sheets;
    const int copies = std::max(1, request.copies);
    // Two copies of three pages come out as 0 1 2 0 1 2 when collated, and as 0 0 1 1 2 2 when
    // not.
    if (request.collate) {
        for (int c = 0; c < copies; ++c) sheets.insert(sheets.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages) sheets.insert(sheets.end(), copies, p);
    }
    return sheets;
}

bool PagePrinter::drawSheets(QPainter& painter, QPaintDevice& device, const NewPage& newPage,
                             const std::vector<int>& sheets, bool& first) const {
    // Brings page pixels to device units. At the 96 dpi that setUp() sets both factors are 1; a
    // printer given to render() at 600 dpi is scaled by 6.25.
    const double sx = device.logicalDpiX() / 96.0, sy = device.logicalDpiY() / 96.0;
    for (int sheet : sheets) {
        const QRectF pageRect = sheetRect(sheet);
        // begin() has already opened the first page, so a new one is asked for only from the
        // second sheet on. `first` belongs to the caller, so it carries over from one part of a
        // job to the next.
        if (!first && !newPage(paperOf(sheet))) return false;
        first = false;
        // Restoring after each sheet keeps the scale from multiplying up, and keeps pens, fonts or
        // clips set for one page off the next.
        painter.save();
        painter.scale(sx, sy);
        if (m_painter) m_painter(painter, sheet, pageRect);
        painter.restore();
    }
    return true;
}

int PagePrinter::render(QPrinter& printer, const PrintRequest& request) const {
    const std::vector<int> sheets = sheetsOf(request);
    // Returns before painting begins, so a request without pages makes no file and starts no print
    // job.
    if (sheets.empty()) return 0;
    QPainter painter;
    if (!beginPainting(painter, printer)) return -1;
    bool first = true;
    const bool ok = drawSheets(painter, printer, [&printer](const QSizeF& mm) { return nextSheet(printer, mm); }, sheets, first);
    // Qt completes the file when painting ends, so this has to come before the text layer is
    // applied to it.
    painter.end();
    if (!ok) return -1;
    // The file's text must say what the pages say, to be searched and copied.
    if (writesPdfFile(printer)) {
        PdfTextLayer layer;
        recordText(layer, sheets);
        layer.applyTo(printer.outputFileName());
    }
    return int(sheets.size());
}

// `sheets` runs parallel to `parts`, one list for each part. All parts share one painter session
// and so form one job.
bool PagePrinter::drawParts(QPainter& painter, QPaintDevice& device, const NewPage& newPage,
                            const std::vector<JobPart>& parts, const std::vector<std::vector<int>>& sheets) {
    bool first = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (sheets[i].empty()) continue;
        // Painting begins with the first part that has sheets. If none has any, the device is
        // never opened.
        if (!painter.isActive() && !painter.begin(&device)) return false;
        if (!parts[i].printer->drawSheets(painter, device, newPage, sheets[i], first)) {
            painter.end();
            return false;
        }
    }
    if (painter.isActive()) painter.end();
    return true;
}

PrintResult PagePrinter::printParts(const std::vector<JobPart>& parts) {
    std::vector<std::vector<int>> sheets;
    size_t total = 0;
    for (const JobPart& part : parts) {
        // A part without a printer gets an empty list, which drawParts() skips before it would use
        // the pointer.
        sheets.push_back(part.printer ? part.printer->sheetsOf(part.pages) : std::vector<int>{});
        total += sheets.back().size();
    }
    PrintResult r;
    if (parts.empty() || !parts.front().printer) return r;
    // Only the first part's printer name, file and title count; the other parts give just their
    // pages, copies and collation.
    const PrintRequest& where = parts.front().pages;
    QPainter painter;
    if (!where.pdfFile.isEmpty()) {
        // A PDF file needs no printer: Qt's PDF writer spares the print plugin and the print
        // system it talks to, most of what a small job would wait for. The file is made
        // private first, as beginPainting does for a printer's file.
        if (total > 0 && !os::createPrivateFile(where.pdfFile)) return noPrinter();
        // The text goes into the file as the document's, to be searched and copied.
        QPdfWriter writer(where.pdfFile);
        parts.front().printer->setUp(writer, where);
        PdfTextWriter text(writer);
        if (!drawParts(painter, *text.device(), [&](const QSizeF& mm) {
                // Each page is ended before the writer starts the next. The last sheet has no new
                // page after it, so no call here follows it; finish() comes once the painter has
                // ended.
                text.endPage();
                return nextSheet(writer, mm);
            }, parts, sheets))
            return noPrinter();
        if (total > 0 && !text.finish(where.pdfFile)) return noPrinter();
    } else {
        QPrinter printer(QPrinter::HighResolution);
        if (!parts.front().printer->setUp(printer, where)) return noPrinter();
        if (!drawParts(painter, printer, [&printer](const QSizeF& mm) { return nextSheet(printer, mm); }, parts, sheets)) return noPrinter();
    }
    r.ok = true;
    r.sheets = int(total);
    return r;
}

// The printer made here only feeds the dialog and is dropped afterwards. The choice goes back
// through `request`, which stays untouched on cancel.
bool PagePrinter::chooseWithDialog(QWidget* parent, PrintRequest& request, int minPage) const {
    QPrinter printer(QPrinter::HighResolution);
    setUpForDialog(printer, request);  // the choice needs no printer yet
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintSelection);
    const int count = m_pageCount;
    dialog.setMinMax(minPage, count);
    if (request.range == PrintRequest::PageRange) {
        // The preset is kept within the pages there are: of 5 pages, a range from 0 to 9 shows as
        // 1 to 5. std::clamp requires that minPage is not above the page count.
        dialog.setFromTo(std::clamp(request.fromPage, minPage, count),
                         request.toPage > 0 ? std::min(request.toPage, count) : count);
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    } else {
        dialog.setFromTo(std::max(1, minPage), count);
    }
    printer.setCopyCount(std::max(1, request.copies));
    if (runDialog(dialog) != QDialog::Accepted) return false;
    takeChoice(dialog, printer, request);
    return true;
}

PrintResult PagePrinter::print(const PrintRequest& request) const {
    // A single PDF job is a job of one part, so both kinds write their files along the same path.
    if (!request.pdfFile.isEmpty()) return printParts({JobPart{this, request}});
    QPrinter printer(QPrinter::HighResolution);
    if (!setUp(printer, request)) return noPrinter();
    PrintResult r;
    r.sheets = render(printer, request);
    // Only a negative count is a failure; 0 sheets is a successful print of nothing.
    if (r.sheets < 0) return noPrinter();
    r.ok = true;
    return r;
}

PrintResult PagePrinter::printWithDialog(QWidget* parent, const PrintRequest& defaults) const {
    QPrinter printer(QPrinter::HighResolution);
    if (!setUp(printer, defaults)) return noPrinter();
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, m_pageCount);
    dialog.setFromTo(1, m_pageCount);
    printer.setCopyCount(std::max(1, defaults.copies));
    if (runDialog(dialog) != QDialog::Accepted) {
        PrintResult r;
        r.cancelled = true;
        return r;
    }
    PrintRequest request = defaults;
    // The dialog's range, copies and collation replace those of `defaults`; the title and the rest
    // stay.
    takeChoice(dialog, printer, request);
    // sheetsOf() already repeats the pages for the copies. With 3 left here, the printer could
    // repeat those 3 copies 3 times over.
    printer.setCopyCount(1);
    PrintResult r;
    r.sheets = render(printer, request);
    if (r.sheets < 0) return noPrinter();
    r.ok = true;
    return r;
}

// A file name in `defaults` wins even where a printer is installed. `all` is used for the PDF ways
// only; the print dialog lets the user choose the range.
PrintResult PagePrinter::printOrSaveAsPdf(QWidget* parent, const PrintRequest& defaults) const {
    PrintRequest all = defaults;
    all.range = PrintRequest::AllPages;
    if (!defaults.pdfFile.isEmpty()) return print(all);
    if (printerAvailable()) return printWithDialog(parent, defaults);
    // Without a printer the pages go into a PDF file.
    QFileDialog files(parent, QStringLiteral("打印到PDF文件"));
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setNameFilter(QStringLiteral("PDF文件 (*.pdf)"));
    files.setDefaultSuffix(QStringLiteral("pdf"));
    if (runDialog(files) != QDialog::Accepted || files.selectedFiles().isEmpty()) {
        PrintResult r;
        r.cancelled = true;
        return r;
    }
    all.pdfFile = files.selectedFiles().first();
    return print(all);
}

PrintResult PagePrinter::preview(QWidget* parent, const PrintRequest& defaults,
                                 const std::optional<QString>& caption, const PrintGate& gate) const {
    // The result stands as cancelled until a print goes through or fails, so closing the preview
    // needs no handling of its own.
    PrintResult r;
    r.cancelled = true;
    // Until something is printed the result counts the pages the preview drew.
    std::set<int> drawn;
    // The pages are painted as paper gets them, at the scale they are shown at (needing no printer).
    PreviewDialog dialog(pageSize(), m_pageCount, [&](QPainter& painter, int page) {
        if (m_painter) m_painter(painter, page, sheetRect(page));
        // A set, because a page is painted again on scrolling or zooming and must count once.
        // After a print, r.sheets holds the printed sheets and is no longer changed here.
        drawn.insert(page);
        if (r.cancelled) r.sheets = int(drawn.size());
    }, parent);
    if (m_paperOf) dialog.view()->setPageSizes([this](int page) { return sheetRect(page).size(); });
    if (caption) dialog.setWindowTitle(*caption);
    dialog.onPrint = [&] {
        // A refusing gate or a cancelled dialog returns before `r` is replaced, so the user can
        // try again and the count of drawn pages is kept.
        if (gate.allow && !gate.allow()) return false;
        const PrintResult printed = printOrSaveAsPdf(&dialog, defaults);
        if (printed.cancelled) return false;
        r = printed;
        if (!printed.ok) {
            dialog.reject();
            return false;
        }
        if (gate.printed) gate.printed(printed);
        return true;
    };
    dialog.resize(900, 700);
    // The dialog's result code is not needed: onPrint has put the outcome into `r`. It captures
    // locals by reference, which holds because the dialog lives and runs within this call.
    runDialog(dialog);
    return r;
}

}  // namespace printing
