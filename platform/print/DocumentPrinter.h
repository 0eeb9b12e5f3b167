#pragma once
// Prints a richtext::Document page for page as the page view shows it: the same layout is
// drawn scaled onto the paper, so line and page breaks match the screen. Header, footer
// and the paint-over hook (page numbers, continuation masks, revision marks) go on every
// page. No message box is shown here: failures come back in PrintResult ("请安装打印机！"
// when no printer can be had) for the caller to show.
//
//   printing::DocumentPrinter p(doc);
//   p.setPaintOverPage([&](QPainter& painter, int page, const QRectF& r) { ... });
//   printing::PrintResult res = p.printWithDialog(this, view->currentPage() + 1);
//   if (!res.ok && !res.cancelled) showError(res.message);

#include "platform/print/PrintRequest.h"

#include <QRectF>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QPainter;
class QPrinter;
class QWidget;

namespace richtext {
class Document;
}

namespace printing {

class DocumentPrinter {
public:
    // Called after each page is drawn, painter in page pixels (96 per inch, 100 %), the
    // coordinates of PageView::paintOverPage. `page` is 0-based.
    using PagePainter = std::function<void(QPainter& painter, int page, const QRectF& pageRect)>;
    // Runs a modal dialog (print, preview) and returns its result code; tests replace it.
    using DialogRunner = std::function<int(QDialog& dialog)>;

    explicit DocumentPrinter(const richtext::Document& doc);

    void setPaintOverPage(PagePainter painter) { m_paintOver = std::move(painter); }

    PrintResult print(const PrintRequest& request) const;
    // The print dialog (all, current page, range, copies), preset from `defaults`.
    PrintResult printWithDialog(QWidget* parent, const PrintRequest& defaults = {}) const;
    // The print preview; printing from it uses the dialog's printer.
    PrintResult preview(QWidget* parent, const PrintRequest& defaults = {}) const;

    // Draws the pages of `request` on a printer that is already set up; the sheets put out.
    int render(QPrinter& printer, const PrintRequest& request) const;

    // The print dialog alone, preset from `request` (a PageRange preset shows its range;
    // `minPage` is the lowest page a range may name). On OK `request` holds the user's
    // range and copies; false when cancelled.
    bool chooseWithDialog(QWidget* parent, PrintRequest& request, int minPage = 1) const;
    // One job made of several parts, each some pages of its printer's document; where it
    // goes (printer, PDF file, title) comes from the first part. Sheets of all parts count.
    struct JobPart {
        const DocumentPrinter* printer = nullptr;
        PrintRequest pages;
    };
    static PrintResult printParts(const std::vector<JobPart>& parts);

    static bool printerAvailable();
    static QString noPrinterMessage();  // "请安装打印机！"
    static void setDialogRunner(DialogRunner runner);
    // The print preview (through the dialog runner): `setUp` readies the printer for
    // `defaults` (false when there is none: the preview is then shown on a PDF printer),
    // `draw` puts the pages out on the preview's printer and answers the sheets. A caption
    // given replaces Qt's own. ImagePrinter shows its preview here too.
    static PrintResult runPreview(QWidget* parent, const PrintRequest& defaults,
                                  const std::function<bool(QPrinter&, const PrintRequest&)>& setUp,
                                  const std::function<int(QPrinter&)>& draw,
                                  const std::optional<QString>& caption = std::nullopt);

private:
    bool setUp(QPrinter& printer, const PrintRequest& request) const;
    std::vector<int> sheetsOf(const PrintRequest& request) const;
    // Draws sheets (0-based pages) on an open painter; false when the printer gave up.
    bool drawSheets(QPainter& painter, QPrinter& printer, const std::vector<int>& sheets, bool& first) const;
    const richtext::Document& m_doc;
    PagePainter m_paintOver;
};

}  // namespace printing
