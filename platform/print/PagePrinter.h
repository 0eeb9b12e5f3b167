#pragma once
// Prints pages that a callback paints: order sheets, lab reports, the vital-sign chart, and
// the pages of a document (DocumentPrinter prints through this class). The callback draws
// page `page` (0-based) in page pixels, 96 to the inch with the origin at the paper's top
// left, the painter already scaled to the printer. No message box is shown here: failures
// come back in PrintResult ("请安装打印机！" when no printer can be had) for the caller to
// show. Dialogs (print, preview) run through one runner that tests replace.
//
//   printing::PagePrinter p(QSizeF(210, 297), 1, [&](QPainter& painter, int, const QRectF&) {
//       painter.drawImage(QPointF(0, 15), chart);
//   });
//   printing::PrintResult res = p.printWithDialog(this);
//   if (!res.ok && !res.cancelled) showError(res.message);

#include "platform/print/PrintRequest.h"

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;
class QWidget;

namespace printing {

class PdfTextLayer;

class PagePrinter {
public:
    using PagePainter = std::function<void(QPainter& painter, int page, const QRectF& pageRect)>;
    // Runs a modal dialog (print, preview) and returns its result code.
    using DialogRunner = std::function<int(QDialog& dialog)>;

    // paperMm: the sheet as laid out (a landscape sheet is wider than high); it is never turned.
    PagePrinter(const QSizeF& paperMm, int pageCount, PagePainter painter);

    QSizeF paperSizeMm() const { return m_paperMm; }
    // Pages of their own paper (a document's later sections): each sheet is put out on the
    // paper `paperMm` gives its page, in the preview too; paperSizeMm() is then the largest.
    void setPaperOf(std::function<QSizeF(int page)> paperMm) { m_paperOf = std::move(paperMm); }
    QSizeF pageSize() const;  // in page pixels
    int pageCount() const { return m_pageCount; }

    PrintResult print(const PrintRequest& request) const;
    // The print dialog (all, current page, range, copies), preset from `defaults`.
    PrintResult printWithDialog(QWidget* parent, const PrintRequest& defaults = {}) const;
    // The print preview of every page. Its "打印" passes the gate, then prints through the
    // print dialog, or without a printer into a PDF file asked for (`defaults.pdfFile`
    // when given), and closes the preview; ok tells that it printed. A print that failed
    // closes it too, with the message. A caption given replaces the preview's own.
    PrintResult preview(QWidget* parent, const PrintRequest& defaults = {},
                        const std::optional<QString>& caption = std::nullopt, const PrintGate& gate = {}) const;

    // All pages through the print dialog where a printer is installed, else into a PDF file
    // asked for (`defaults.pdfFile` when given): the print of the preview's "打印".
    PrintResult printOrSaveAsPdf(QWidget* parent, const PrintRequest& defaults = {}) const;

    // Draws the pages of `request` on a printer that is already set up; the sheets put
    // out, -1 when the printer gave up.
    int render(QPrinter& printer, const PrintRequest& request) const;

    // The print dialog alone, preset from `request` (a PageRange preset shows its range;
    // `minPage` is the lowest page a range may name). On OK `request` holds the user's
    // range and copies; false when cancelled.
    bool chooseWithDialog(QWidget* parent, PrintRequest& request, int minPage = 1) const;
    // One job made of several parts, each some pages of its printer; where it goes
    // (printer, PDF file, title) and the paper come from the first part. Sheets of all
    // parts count.
    struct JobPart {
        const PagePrinter* printer = nullptr;
        PrintRequest pages;
    };
    static PrintResult printParts(const std::vector<JobPart>& parts);

    static bool printerAvailable();
    static QString noPrinterMessage();  // "请安装打印机！"
    static void setDialogRunner(DialogRunner runner);  // empty: QDialog::exec
    static int runDialog(QDialog& dialog);

private:
    bool setUp(QPrinter& printer, const PrintRequest& request) const;
    // setUp for a dialog that needs no printer yet: a PDF printer stands in when none is installed.
    void setUpForDialog(QPrinter& printer, const PrintRequest& request) const;
    std::vector<int> sheetsOf(const PrintRequest& request) const;
    void setUp(QPdfWriter& writer, const PrintRequest& request) const;
    // `newPage` starts the next sheet of the device painted on, on paper of that size (mm).
    using NewPage = std::function<bool(const QSizeF& paperMm)>;
    QSizeF paperOf(int page) const { return m_paperOf ? m_paperOf(page) : m_paperMm; }
    QRectF sheetRect(int page) const;  // page `page`'s paper in page pixels
    QSizeF firstPaper(const PrintRequest& request) const;
    static bool drawParts(QPainter& painter, QPaintDevice& device, const NewPage& newPage,
                          const std::vector<JobPart>& parts, const std::vector<std::vector<int>>& sheets);
    bool drawSheets(QPainter& painter, QPaintDevice& device, const NewPage& newPage, const std::vector<int>& sheets,
                    bool& first) const;
    // The text the sheets draw, for the text layer of a PDF file.
    void recordText(PdfTextLayer& layer, const std::vector<int>& sheets) const;

    QSizeF m_paperMm;
    std::function<QSizeF(int)> m_paperOf;
    int m_pageCount = 0;
    PagePainter m_painter;
};

}  // namespace printing
