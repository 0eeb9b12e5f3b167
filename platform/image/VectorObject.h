#pragma once
// One vector object over a picture: a polyline, line, box, ellipse or text, in picture
// pixels. Every object has its pen (colour, style, width), brush (colour, style) and font;
// a box may be in highlight mode, where it marks what lies under it like a highlighter
// pen (its colours multiply the picture's) instead of covering it.

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPainter;
class QTransform;

namespace image {

enum class ObjectKind { PolyLine, Line, Box, Ellipse, Text };

struct ObjectStyle {
    QColor penColor = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    int penWidth = 1;
    QColor brushColor = Qt::white;
    Qt::BrushStyle brushStyle = Qt::NoBrush;
    QFont font;  // its size in pixels; the text is drawn in the pen colour
    bool boxHighlight = false;

    bool operator==(const ObjectStyle& o) const;
};

struct VectorObject {
    ObjectKind kind = ObjectKind::Box;
    // PolyLine: its points; Line: its two ends; Box, Ellipse, Text: two opposite corners.
    QPolygonF points;
    QString text;
    ObjectStyle style;

    // Box, ellipse and text: the rectangle of the two corners.
    QRectF rect() const;
    // What the object covers, its pen included.
    QRectF bounds() const;
    // Whether a press at `p` hits the object; `tolerance` in picture pixels.
    bool hits(const QPointF& p, double tolerance) const;
    // Drawn as it is painted into the picture.
    void paint(QPainter& painter) const;
    // A text box made as tall as its text needs at its width (never lower).
    void fitText();
    void transform(const QTransform& t);
    void translate(const QPointF& d);

    bool operator==(const VectorObject& o) const;
};

}  // namespace image
