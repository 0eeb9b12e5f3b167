/*
 * Paints one page in page coordinates, back to front: background, header and footer, the page's
 * band of the body, then footnotes and floating boxes on top. Each text part is painted twice
 * over, first by its Qt layout and then by the document's run painter, if it has one, which gets
 * the rectangle of each stretch of text. The painter's origin is moved for each part and put back
 * afterwards, since notes and boxes count from the page's corner. Notes and boxes need the body's
 * own layout class and its notes; without them they are skipped.
 */
#include "platform/richtext/impl/PagePainter.h"

#include "platform/richtext/Document.h"
#include "platform/richtext/PageBackground.h"
#include "platform/richtext/impl/BodyLayout.h"
#include "platform/richtext/impl/FieldHandler.h"
#include "platform/richtext/impl/Formats.h"
#include "platform/richtext/impl/NoteBook.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace richtext {

namespace {

// Lets the part's layout paint itself in the painter's present coordinates. Black is set as the
// text colour so that text without a colour of its own does not take on the application's palette.
// With a null `paint` the context keeps its defaults, so no caret or selection shows.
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

// Splits a paragraph into pieces that share one format and lie on one line, and calls `paint` for
// each piece that touches the clip.
void drawBlockRuns(const Document::TextRunPainter& paint, QTextDocument* td, const QTextBlock& b, QPainter* p,
                   const QRectF& clip) {
    const QTextLayout* layout = b.layout();
    if (!layout || !b.length()) return;
    const QRectF blockRect = td->documentLayout()->blockBoundingRect(b);
    if (!blockRect.intersects(clip)) return;
    for (auto f = b.begin(); !f.atEnd(); ++f) {
        const QTextFragment frag = f.fragment();
        if (!frag.isValid() || frag.charFormat().isImageFormat()) continue;
        // Fragments count from the start of the document, lines from the start of the paragraph.
        // In a paragraph at 100, a fragment at 105 of length 10 covers 5 to 15; if the first line
        // ends at 12, it yields the pieces 5 to 12 and 12 to 15.
        const int from = frag.position() - b.position(), to = from + frag.length();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int s = std::max(from, line.textStart());
            const int e = std::min(to, line.textStart() + line.textLength());
            if (s >= e) continue;
            // In right-to-left text the end lies left of the start, hence the smaller x and the
            // absolute width below.
            const double x1 = line.cursorToX(s), x2 = line.cursorToX(e);
            const QRectF run(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(), std::abs(x2 - x1),
                             line.height());
            if (!run.intersects(clip)) continue;
            // Saved for each run, so whatever pen or state the callback leaves behind does not
            // reach the next one.
            p->save();
            p->setPen(frag.charFormat().foreground().color());
            paint(p, frag.charFormat().intProperty(fmt::StyleNo), run);
            p->restore();
        }
    }
}

// Hands every laid-out piece of text within the clip to the document's run painter.
void drawRuns(const Document& doc, QTextDocument* td, QPainter* p, const QRectF& clip) {
    const Document::TextRunPainter& paint = doc.textRunPainter();
    if (!paint) return;
    // The body knows which paragraphs lie in the clip; header and footer are short.
    if (auto* body = qobject_cast<BodyLayout*>(td->documentLayout())) {
        body->forEachBlockIn(clip.top(), clip.bottom(),
                             [&](const QTextBlock& b) { drawBlockRuns(paint, td, b, p, clip); });
        return;
    }
    for (QTextBlock b = td->begin(); b.isValid(); b = b.next()) drawBlockRuns(paint, td, b, p, clip);
}

// The page's colour, then its picture as large as the page allows, in its own proportions,
// centred. The last picture decoded is kept: every page of every repaint draws the same one.
void drawBackground(const Document& doc, QPainter* p, const QRectF& pageArea, const QRectF& area) {
    const PageBackground b = PageBackground::of(doc);
    // Only the asked-for area is filled; an invalid colour means white paper.
    p->fillRect(area, b.color.isValid() ? b.color : QColor(Qt::white));
    if (b.picture.isEmpty()) return;
    static QByteArray decodedFrom;
    static QImage decoded;
    // The bytes are remembered even if decoding fails, so a broken picture is not tried again on
    // each repaint.
    if (decodedFrom != b.picture) {
        decodedFrom = b.picture;
        decoded = QImage::fromData(b.picture);
    }
    if (decoded.isNull()) return;
    // A 400 x 200 picture on an 800 x 1000 page becomes 800 x 400 and, once centred, leaves 300
    // free above and below.
    QRectF fitted(QPointF(), QSizeF(decoded.size()).scaled(pageArea.size(), Qt::KeepAspectRatio));
    fitted.moveCenter(pageArea.center());
    p->drawImage(fitted, decoded);
}

// The page's footnotes at the foot of its body band, below a short rule, as the body's
// layout set them.
void drawNotes(const Document& doc, QPainter* p, int page) {
    const auto* body = qobject_cast<const BodyLayout*>(doc.part(Part::Body)->documentLayout());
    if (!body || !body->notes()) return;
    const std::vector<const NotePiece*> pieces = body->notesOn(page);
    if (pieces.empty()) return;
    const QRectF band = doc.bodyRect(page);
    // The notes are stacked downwards from a start that lies their whole height above the band's
    // bottom, so the last one ends at the foot.
    qreal y = band.bottom() - BodyLayout::notesHeight(pieces).real();
    p->save();
    p->setPen(QPen(Qt::black, NoteBook::RuleWidth));
    // A line is stroked around its centre, so half its width is added to keep its upper edge at
    // RuleAbove.
    const qreal rule = y + NoteBook::RuleAbove + NoteBook::RuleWidth / 2;
    p->drawLine(QPointF(band.left(), rule), QPointF(band.left() + band.width() / 4, rule));
    p->restore();
    y += NoteBook::Separator.real();
    // Each piece is a slice of a note, given by its start and height, as a long note may be split
    // between pages.
    for (const NotePiece* piece : pieces) {
        y += piece->above.real();
        body->notes()->draw(p, piece->reference, piece->from, piece->height, QPointF(band.left(), y));
        y += piece->height.real();
    }
}

// The floating text boxes whose anchors stand on the page, at their places, over the body;
// the layout knows the paragraphs holding anchors.
void drawBoxes(const Document& doc, QPainter* p, int page) {
    const auto* body = qobject_cast<const BodyLayout*>(doc.part(Part::Body)->documentLayout());
    if (!body || !body->notes()) return;
    const double height = doc.pageSize().height(), top = page * height;
    const QRectF band = doc.bodyRect(page);
    body->forEachBlockIn(top, top + height, [&](const QTextBlock& b) {
        const QTextLayout* layout = b.layout();
        if (!layout || layout->lineCount() == 0) return;
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat cf = f.fragment().charFormat();
            if (!fmt::isBoxAnchor(cf)) continue;
            // Where the layout finds no line for the anchor, the paragraph's top serves as the
            // line's top.
            const QTextLine line = layout->lineForTextPosition(f.fragment().position() - b.position());
            const double lineTop = layout->position().y() + (line.isValid() ? line.y() : 0);
            // A paragraph running over a page break can be met on both pages. The half-open range
            // gives each anchor line to one of them: with pages 1000 high, a line at 1000 belongs
            // to page 1 and not to page 0.
            if (lineTop < top || lineTop >= top + height) continue;  // drawn with the anchor's page
            const QList<int> place = cf.property(fmt::BoxPlace).value<QList<int>>();
            const double x = place[fmt::BoxFromX] == fmt::FromPage ? 0 : band.left();
            // The result is a page coordinate, so a paragraph's position in the body strip has the
            // page's top taken off.
            const double y = place[fmt::BoxFromY] == fmt::FromPage        ? 0
                             : place[fmt::BoxFromY] == fmt::FromParagraph ? layout->position().y() - top
                                                                          : band.top();
            // Neighbouring characters of equal format share one fragment, so it can hold several
            // anchors. Offsets are in fifteenths of a pixel: 300 moves the box by 20.
            for (int i = 0; i < f.fragment().length(); ++i)
                body->notes()->drawBox(p, cf, QPointF(x + (place[fmt::BoxLeft] + place[fmt::BoxInsetLeft]) / 15.0,
                                                      y + (place[fmt::BoxTop] + place[fmt::BoxInsetTop]) / 15.0));
        }
    }, true);
}

}  // namespace

void PagePainter::draw(const Document& doc, QPainter* p, int page, const PartPaint* active, int activePart,
                       const QRectF& clip) {
    const QRectF pageArea(QPointF(0, 0), doc.pageSize(page));
    const QRectF area = clip.isEmpty() ? pageArea : clip.intersected(pageArea);
    p->save();
    // Intersecting keeps a clip the caller has already set, and stops anything from running over
    // the paper's edge.
    p->setClipRect(pageArea, Qt::IntersectClip);
    drawBackground(doc, p, pageArea, area);
    // Must exist before the first part is painted and lasts until the function returns, so it
    // spans all the parts.
    const FieldHandler::PageScope fieldsOnThisPage(page);

    // A title page shows its own header and footer.
    for (Part part : {doc.headerOf(page), doc.footerOf(page)}) {
        const QRectF band = doc.bandRect(part, page);
        // Header and footer are laid out from their own origin, so their clip starts at 0,0. It
        // reaches two units below the band, so text touching that strip still counts as inside.
        const QRectF partClip(QPointF(0, 0), band.size() + QSizeF(0, 2));
        if (!partClip.translated(band.topLeft()).intersects(area)) continue;
        p->save();
        p->translate(band.topLeft());
        drawPart(doc.part(part), p, partClip, activePart == int(part) ? active : nullptr);
        drawRuns(doc, doc.part(part), p, partClip);
        p->restore();
    }

    // The body is one long strip of equal shares; this page is its band [page*h, (page+1)*h).
    p->save();
    // On page 2 of pages 1000 high, `top` is 2000: strip position 2050 lands at 50 on the page,
    // and the clip moves the other way, into strip coordinates.
    const double top = page * doc.pageSize().height();
    p->translate(0, -top);
    const QRectF bodyClip = area.translated(0, top);
    drawPart(doc.part(Part::Body), p, bodyClip, activePart == 0 ? active : nullptr);
    drawRuns(doc, doc.part(Part::Body), p, bodyClip);
    p->restore();
    // Comes after the restore, because notes and boxes are placed in page coordinates and not in
    // those of the strip.
    drawNotes(doc, p, page);
    drawBoxes(doc, p, page);
    p->restore();
}

}  // namespace richtext
