/*
 * Paints a ruler in layers: background, paper with its margins, centimetre scale, then the indent
 * marks of a horizontal one. Positions are worked out along and across the ruler and turned into
 * points by Axis, so one path serves both orientations. They count from the painter's origin; of
 * the area only its size enters them. The painter's state is saved first and restored at the end.
 */
#include "platform/richtext/impl/RulerPainter.h"

#include "platform/richtext/Ruler.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace richtext {

namespace {

// A point given along the ruler (t) and across it (s).
struct Axis {
    Qt::Orientation orientation;
    // Along 10 and across 3 gives (10, 3) on a horizontal ruler and (3, 10) on a vertical one.
    QPointF at(double t, double s) const { return orientation == Qt::Horizontal ? QPointF(t, s) : QPointF(s, t); }
    QRectF span(double t0, double t1, double s0, double s1) const { return QRectF(at(t0, s0), at(t1, s1)).normalized(); }
};

void drawIndentMark(QPainter* p, double x, double thickness, bool fromTop, bool withBox) {
    constexpr double half = 4.5, height = 5;
    QPolygonF shape;
    if (fromTop) {
        shape << QPointF(x - half, 1) << QPointF(x + half, 1) << QPointF(x, 1 + height);
    } else {
        // With a box the triangle stands on the box's top edge, otherwise 2 pixels above the
        // ruler's end.
        const double base = withBox ? thickness - 5 : thickness - 2;
        shape << QPointF(x, base - height) << QPointF(x + half, base) << QPointF(x - half, base);
    }
    p->drawPolygon(shape);
    if (withBox) p->drawRect(QRectF(x - half, thickness - 5, 2 * half, 4));
}

}  // namespace

void RulerPainter::draw(QPainter* p, const QRect& area, Qt::Orientation orientation, const RulerMarks& m,
                        const QPalette& palette) {
    const Axis axis{orientation};
    const bool horizontal = orientation == Qt::Horizontal;
    const double thickness = horizontal ? area.height() : area.width();
    const double length = horizontal ? area.width() : area.height();
    p->save();
    p->fillRect(area, palette.window());

    // The paper: margins shaded, the text area white.
    const double s0 = 3, s1 = thickness - 3;
    // Cut to one pixel beyond the ruler, so a page edge out of view draws no line at the ruler's
    // end. A page wholly out of view leaves end <= start, and neither paper nor scale is drawn.
    const double start = std::max(m.pageStart, -1.0), end = std::min(m.pageEnd, length + 1);
    if (end > start) {
        const QColor margin(196, 203, 214);
        p->fillRect(axis.span(start, end, s0, s1), margin);
        const double text0 = std::clamp(m.marginStart, start, end), text1 = std::clamp(m.marginEnd, start, end);
        if (text1 > text0) p->fillRect(axis.span(text0, text1, s0, s1), Qt::white);
        p->setPen(QPen(QColor(128, 128, 128), 0));
        p->drawRect(axis.span(m.pageStart, m.pageEnd, s0, s1));
    }

    // The scale: quarter centimetres, counted from the margin outwards.
    const double quarter = m.pixelsPerCm / 4;
    // Also keeps a zero scale out of the divisions below.
    if (quarter > 0.5 && end > start) {
        QFont font = p->font();
        font.setPixelSize(std::max(7, int(thickness * 0.45)));
        p->setFont(font);
        const QFontMetricsF fm(font);
        const double labelRoom = horizontal ? fm.horizontalAdvance(QStringLiteral("88")) + 4 : fm.height() + 1;
        // Labels are thinned until they fit: room for 18 pixels at 10 pixels a centimetre gives a
        // step of 2, so every second centimetre has its number.
        const int labelStep = std::max(1, int(std::ceil(labelRoom / m.pixelsPerCm)));
        p->setPen(QPen(QColor(60, 60, 60), 0));
        p->setClipRect(axis.span(start, end, s0, s1));
        const int first = int(std::floor((start - m.marginStart) / quarter));
        const int last = int(std::ceil((end - m.marginStart) / quarter));
        const double middle = thickness / 2;
        for (int k = first; k <= last; ++k) {
            // k is negative before the margin: with the margin at 100 and quarters of 10 pixels, k
            // = -8 falls at 20 and is labelled 2.
            const double t = m.marginStart + k * quarter;
            if (k % 4 == 0) {
                const int cm = std::abs(k / 4);
                if (cm == 0) continue;
                if (cm % labelStep != 0) {
                    p->drawLine(axis.at(t, middle - 3), axis.at(t, middle + 3));
                    continue;
                }
                const QString label = QString::number(cm);
                const QSizeF size(fm.horizontalAdvance(label), fm.height());
                const QPointF c = axis.at(t, middle);
                p->drawText(QRectF(c - QPointF(size.width() / 2, size.height() / 2), size), Qt::AlignCenter, label);
            } else if (k % 2 == 0) {
                if (quarter * 2 >= 3) p->drawLine(axis.at(t, middle - 2), axis.at(t, middle + 2));
            } else if (quarter >= 3) {
                p->drawLine(axis.at(t, middle - 1), axis.at(t, middle + 1));
            }
        }
        // The indent marks reach outside the paper's strip, so the clip has to go before they are
        // drawn.
        p->setClipping(false);
    }

    if (m.hasIndents && horizontal) {
        p->setPen(QPen(QColor(70, 70, 70), 1));
        p->setBrush(palette.button());
        drawIndentMark(p, m.firstIndent, thickness, true, false);
        drawIndentMark(p, m.leftIndent, thickness, false, true);
        drawIndentMark(p, m.rightIndent, thickness, false, false);
    }
    p->restore();
}

}  // namespace richtext
