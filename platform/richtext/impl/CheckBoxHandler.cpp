/*
 * Sizes and paints a check box that sits in the text like a character, with a tick when the
 * format's Checked property is set.
 */
#include "platform/richtext/impl/CheckBoxHandler.h"

#include "platform/richtext/impl/Formats.h"

#include <QPainter>
#include <QPainterPath>

namespace richtext {

QSizeF CheckBoxHandler::intrinsicSize(QTextDocument*, int, const QTextFormat&) {
    // The extra width leaves room at both sides of the box, which starts one pixel in.
    return {fmt::CheckBoxSize + 2, fmt::CheckBoxSize};
}

void CheckBoxHandler::drawObject(QPainter* p, const QRectF& rect, QTextDocument*, int,
                                 const QTextFormat& format) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    // The pen reaches half a pixel past this rectangle, so the outline spans exactly CheckBoxSize
    // in height.
    const QRectF box(rect.left() + 1, rect.top() + 0.5, fmt::CheckBoxSize - 1, fmt::CheckBoxSize - 1);
    p->setPen(QPen(Qt::black, 1));
    p->setBrush(Qt::white);
    p->drawRect(box);
    if (format.boolProperty(fmt::Checked)) {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.5);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
        tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.25);
        p->setPen(QPen(Qt::black, 1.6));
        p->setBrush(Qt::NoBrush);
        p->drawPath(tick);
    }
    p->restore();
}

}  // namespace richtext
