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

#include "platform/print/PagePrinter.h"
#include "platform/print/PrintRequest.h"

#include <QRectF>
#include <functional>
#include <vector>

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
    using PagePainter = PagePrinter::PagePainter;
    // Runs a modal dialog (print, preview) and returns its result code; tests replace it.
    using DialogRunner = PagePrinter::DialogRunner;

    explicit DocumentPrinter(const richtext::Document& doc);

    void setPaintOverPage(PagePainter painter) { m_paintOver = std::move(painter); }

    // What PagePrinter does, with the document's pages on its paper.
    PrintResult print(const PrintRequest& request) const;
    PrintResult printWithDialog(QWidget* parent, const PrintRequest& defaults = {}) const;
    PrintResult preview(QWidget* parent, const PrintRequest& defaults = {}, const PrintGate& gate = {}) const;
    int render(QPrinter& printer, const PrintRequest& request) const;
    bool chooseWithDialog(QWidget* parent, PrintRequest& request, int minPage = 1) const;
    // One job of several documents' pages, as PagePrinter::printParts.
    struct JobPart {
        const DocumentPrinter* printer = nullptr;
        PrintRequest pages;
    };
    static PrintResult printParts(const std::vector<JobPart>& parts);

    static bool printerAvailable() { return PagePrinter::printerAvailable(); }
    static QString noPrinterMessage() { return PagePrinter::noPrinterMessage(); }  // "请安装打印机！"
    // The runner of every print dialog, documents and painted pages alike.
    static void setDialogRunner(DialogRunner runner) { PagePrinter::setDialogRunner(std::move(runner)); }

private:
    // The document's pages as they stand now, on its paper.
    PagePrinter pages() const;
    const richtext::Document& m_doc;
    PagePainter m_paintOver;
};

}  // namespace printing
