/*
 * Adapts a document to PagePrinter, which does the actual printing. Each call builds a fresh
 * PagePrinter through pages(), so page count and paper are those of the document at that moment,
 * and its callback draws the page and then the paint-over on top.
 */
#include "platform/print/DocumentPrinter.h"

#include "platform/richtext/Document.h"

#include <QPainter>

namespace printing {

// Only a reference is kept, so the document must outlive this object.
DocumentPrinter::DocumentPrinter(const richtext::Document& doc) : m_doc(doc) {}

PagePrinter DocumentPrinter::pages() const {
    // Pixels at 96 per inch become millimetres: a width of 794 divided by about 3.78 gives 210 mm.
    // The callback captures this object, which must therefore live as long as the result is used.
    PagePrinter pages(m_doc.hasSectionPages() ? m_doc.pageSize() / (96.0 / 25.4) : m_doc.pageSetup().pageSizeMm(),
                      m_doc.pageCount(), [this](QPainter& painter, int page, const QRectF& pageRect) {
                          m_doc.drawPage(&painter, page, true);
                          if (m_paintOver) m_paintOver(painter, page, pageRect);
                      });
    // Later sections of their own paper put their pages out on it.
    if (m_doc.hasSectionPages()) pages.setPaperOf([this](int page) { return m_doc.pageSetup(page).pageSizeMm(); });
    return pages;
}

int DocumentPrinter::render(QPrinter& printer, const PrintRequest& request) const {
    return pages().render(printer, request);
}

// A part without a printer gets an empty placeholder, which keeps both lists on the same index,
// and is passed on as a null pointer.
PrintResult DocumentPrinter::printParts(const std::vector<JobPart>& parts) {
    std::vector<PagePrinter> printers;
    printers.reserve(parts.size());
    for (const JobPart& part : parts)
        printers.push_back(part.printer ? part.printer->pages() : PagePrinter(QSizeF(210, 297), 0, nullptr));
    std::vector<PagePrinter::JobPart> pageParts;
    // Pointers into the list are taken only now that it is complete, since growing it could move
    // its elements.
    for (size_t i = 0; i < parts.size(); ++i)
        pageParts.push_back({parts[i].printer ? &printers[i] : nullptr, parts[i].pages});
    return PagePrinter::printParts(pageParts);
}

bool DocumentPrinter::chooseWithDialog(QWidget* parent, PrintRequest& request, int minPage) const {
    return pages().chooseWithDialog(parent, request, minPage);
}

PrintResult DocumentPrinter::print(const PrintRequest& request) const { return pages().print(request); }

PrintResult DocumentPrinter::printWithDialog(QWidget* parent, const PrintRequest& defaults) const {
    return pages().printWithDialog(parent, defaults);
}

PrintResult DocumentPrinter::preview(QWidget* parent, const PrintRequest& defaults, const PrintGate& gate) const {
    return pages().preview(parent, defaults, std::nullopt, gate);
}

}  // namespace printing
