#include "platform/richtext/impl/PagePainter.h"

#include "platform/richtext/Document.h"

#include <QPainter>
#include <QTextDocument>

namespace richtext {

namespace {

void drawPart(QTextDocument* td, QPainter* p, const QRectF& clip, const PartPaint* paint) {
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    if (paint) {
        ctx.cursorPosition = paint->cursorPosition;
        ctx.selections = paint->selections;
    }
    td->documentLayout()->draw(p, ctx);
}

}  // namespace

void PagePainter::draw(const Document& doc, QPainter* p, int page, const PartPaint* active, int activePart) {
    const QSizeF size = doc.pageSize();
    p->save();
    p->setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    p->fillRect(QRectF(QPointF(0, 0), size), Qt::white);

    const QRectF header = doc.headerRect();
    p->save();
    p->translate(header.topLeft());
    drawPart(doc.part(Part::Header), p, QRectF(QPointF(0, 0), header.size() + QSizeF(0, 2)),
             activePart == 1 ? active : nullptr);
    p->restore();

    const QRectF footer = doc.footerRect();
    p->save();
    p->translate(footer.topLeft());
    drawPart(doc.part(Part::Footer), p, QRectF(QPointF(0, 0), footer.size() + QSizeF(0, 2)),
             activePart == 2 ? active : nullptr);
    p->restore();

    // The body is one long strip of equal pages; this page is its band [page*h, (page+1)*h).
    p->save();
    const double top = page * size.height();
    p->translate(0, -top);
    drawPart(doc.part(Part::Body), p, QRectF(0, top, size.width(), size.height()),
             activePart == 0 ? active : nullptr);
    p->restore();
    p->restore();
}

}  // namespace richtext
