#pragma once
// Draws one page of a document: paper, header, body band with its footnotes and floating text
// boxes, footer (a title page's own header and footer on the first page). Shared by the page view and printing, so what is printed is what the screen
// shows.

#include <QAbstractTextDocumentLayout>

namespace richtext {

class Document;

struct PartPaint {
    int cursorPosition = -1;
    QList<QAbstractTextDocumentLayout::Selection> selections;
};

class PagePainter {
public:
    // `active` paints caret and selections over one part (an index of Part).
    // Only what lies in `clip` (page coordinates; empty: the whole page) is drawn.
    static void draw(const Document& doc, QPainter* p, int page, const PartPaint* active, int activePart,
                     const QRectF& clip = {});
};

}  // namespace richtext
