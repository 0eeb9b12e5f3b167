/*
 * Measures, hit-tests, paints and moves one vector object, working from its points and style
 * alone. rect() turns the first two points into the rectangle that boxes, ellipses and texts
 * share; bounds(), hits(), paint() and fitText() build on it, while lines use their points
 * directly.
 */
#include "platform/image/VectorObject.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace image {

namespace {

// The foot of the perpendicular is held within the segment. For a (0,0), b (10,0) and p (13,4), t
// is 1.3, becomes 1, and the distance is 5. When both ends coincide, t is 0 and no division
// happens.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

QPen penOf(const ObjectStyle& s) {
    if (s.penStyle == Qt::NoPen) return Qt::NoPen;
    QPen pen(s.penColor, std::max(1, s.penWidth), s.penStyle);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QBrush brushOf(const ObjectStyle& s) {
    return s.brushStyle == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(s.brushColor, s.brushStyle);
}

constexpr double TextPadX = 2, TextPadY = 1;  // between a text box and its text
// Drawn and measured alike, so a box made to fit its text shows all of it.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

bool ObjectStyle::operator==(const ObjectStyle& o) const {
    return penColor == o.penColor && penStyle == o.penStyle && penWidth == o.penWidth && brushColor == o.brushColor &&
           brushStyle == o.brushStyle && font == o.font && boxHighlight == o.boxHighlight;
}

bool VectorObject::operator==(const VectorObject& o) const {
    return kind == o.kind && points == o.points && text == o.text && style == o.style;
}

// The corners may come in any order, as a drag to the upper left gives them. One point makes an
// empty rectangle there.
QRectF VectorObject::rect() const {
    if (points.size() < 2) return points.isEmpty() ? QRectF() : QRectF(points[0], QSizeF(0, 0));
    return QRectF(points[0], points[1]).normalized();
}

// The full pen width is added on each side, though the stroke reaches out only half of it.
QRectF VectorObject::bounds() const {
    const double pen = style.penStyle == Qt::NoPen ? 0 : std::max(1, style.penWidth);
    QRectF r = kind == ObjectKind::PolyLine || kind == ObjectKind::Line ? points.boundingRect() : rect();
    return r.adjusted(-pen, -pen, pen, pen);
}

bool VectorObject::hits(const QPointF& p, double tolerance) const {
    const double reach = tolerance + std::max(1, style.penWidth) / 2.0;
    switch (kind) {
    case ObjectKind::PolyLine:
    case ObjectKind::Line:
        if (points.size() == 1) return QLineF(p, points[0]).length() <= reach;
        for (int i = 1; i < points.size(); ++i)
            if (distanceToSegment(p, points[i - 1], points[i]) <= reach) return true;
        return false;
    case ObjectKind::Ellipse: {
        // The ellipse is grown by the reach and p is scaled to a unit circle. With half axes 11
        // and 6, a point 10 to the side gives 0.83 and hits; one 10 across and 5 down gives 1.52
        // and misses.
        const QRectF r = rect().adjusted(-reach, -reach, reach, reach);
        if (r.width() <= 0 || r.height() <= 0) return false;
        const double dx = (p.x() - r.center().x()) / (r.width() / 2), dy = (p.y() - r.center().y()) / (r.height() / 2);
        return dx * dx + dy * dy <= 1.0;
    }
    default: return rect().adjusted(-reach, -reach, reach, reach).contains(p);
    }
}

void VectorObject::paint(QPainter& painter) const {
    painter.save();
    painter.setPen(penOf(style));
    painter.setBrush(brushOf(style));
    switch (kind) {
    case ObjectKind::PolyLine: painter.drawPolyline(points); break;
    case ObjectKind::Line:
        if (points.size() >= 2) painter.drawLine(points[0], points[1]);
        break;
    case ObjectKind::Box:
        // A highlighter marks: the picture under the box shows through its colour.
        if (style.boxHighlight) painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawRect(rect());
        break;
    case ObjectKind::Ellipse: painter.drawEllipse(rect()); break;
    case ObjectKind::Text: {
        const QRectF r = rect();
        painter.drawRect(r);
        painter.setFont(style.font);
        // Without this a style with no pen would leave the text undrawn.
        painter.setPen(style.penColor);
        painter.drawText(r.adjusted(TextPadX, TextPadY, -TextPadX, -TextPadY), TextFlags, text);
        break;
    }
    }
    painter.restore();
}

void VectorObject::fitText() {
    if (kind != ObjectKind::Text || points.size() < 2 || text.isEmpty()) return;
    const QRectF r = rect();
    // Measured at the width paint() uses, with height to spare. In a box 100 wide the text wraps
    // at 96; if it needs 30, the box becomes 32 tall.
    const QRectF need = QFontMetricsF(style.font).boundingRect(
        QRectF(0, 0, std::max(1.0, r.width() - 2 * TextPadX), 1e6), TextFlags, text);
    const double h = need.height() + 2 * TextPadY;
    if (h <= r.height()) return;
    points = {r.topLeft(), QPointF(r.right(), r.top() + h)};
}

void VectorObject::transform(const QTransform& t) { points = t.map(points); }

void VectorObject::translate(const QPointF& d) { points.translate(d); }

}  // namespace image
