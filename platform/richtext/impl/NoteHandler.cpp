#include "platform/richtext/impl/NoteHandler.h"

#include "platform/richtext/impl/Formats.h"

#include <QFontMetricsF>
#include <QPainter>

namespace richtext {

namespace {

bool raised(const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }

// Qt's own size of superscript text: two thirds of the font.
QFont markFont(const QTextCharFormat& f) {
    QFont font = f.font();
    if (raised(f)) font.setPointSizeF(font.pointSizeF() * 2 / 3);
    return font;
}

}  // namespace

NoteHandler::NoteHandler(QObject* parent) : QObject(parent) {}

// As high as the text's ascent, so a mark makes its line no taller.
QSizeF NoteHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    const QTextCharFormat f = format.toCharFormat();
    const QFontMetricsF m(markFont(f));
    return {m.horizontalAdvance(f.stringProperty(fmt::NoteMark)), QFontMetricsF(f.font()).ascent()};
}

void NoteHandler::drawObject(QPainter* p, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) {
    const QTextCharFormat f = format.toCharFormat();
    const QFont font = markFont(f);
    p->save();
    p->setFont(font);
    p->setPen(f.foreground().color());
    const qreal baseline = raised(f) ? rect.top() + QFontMetricsF(font).ascent() : rect.bottom();
    p->drawText(QPointF(rect.left(), baseline), f.stringProperty(fmt::NoteMark));
    p->restore();
}

}  // namespace richtext
