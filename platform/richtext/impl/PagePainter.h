#pragma once
// Draws one page of a document: paper, header, body band with its footnotes, footer. Shared by the page
// view and printing, so what is printed is what the screen shows.

#include <QAbstractTextDocumentLayout>

namespace richtext {

class Document;

struct PartPaint {
    int cursorPosition = -1;
    QList<QAbstractTextDocumentLayout::Selection> selections;
};

class PagePainter {
public:
    // `active` paints caret and selections over one part (index: 0 body, 1 header, 2 footer).
    // Only what lies in `clip` (page coordinates; empty: the whole page) is drawn.
    static void draw(const Document& doc, QPainter* p, int page, const PartPaint* active, int activePart,
                     const QRectF& clip = {});
};

}  // namespace richtext
