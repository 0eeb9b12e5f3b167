/*
 * Turns a list of vector objects into compact JSON text and back. write() puts down the full style
 * of each object, while read() takes the style values as optional and bounds the numbers, so
 * partial text still gives usable objects. Both directions go through KindNames, which ties the
 * number of a kind to its word in the text. No state is kept between calls.
 */
#include "platform/image/Annotations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace image {

namespace {

// The position of a word is the number of its ObjectKind: write() indexes this table with the enum
// and read() casts the index back. A new kind goes in at its enum position, and the bound 5 in
// kindOf() must grow with it.
const char* const KindNames[] = {"polyline", "line", "box", "ellipse", "text"};

int kindOf(const QString& name) {
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(KindNames[i])) return i;
    return -1;
}

// QFont reports -1 for the unit it was not set in, so points are turned into pixels at 96 dpi: 12
// pt becomes 12 * 96 / 72 = 16 px.
int pixelSize(const QFont& f) {
    if (f.pixelSize() > 0) return f.pixelSize();
    return f.pointSizeF() > 0 ? qRound(f.pointSizeF() * 96.0 / 72.0) : 16;
}

QColor colourOf(const QJsonValue& v, const QColor& fallback) {
    const QColor c = QColor::fromString(v.toString());
    return c.isValid() ? c : fallback;
}

}  // namespace

QString Annotations::write(const QList<VectorObject>& objects) {
    QJsonArray list;
    for (const VectorObject& o : objects) {
        QJsonArray pts;
        // Coordinates go in flat, x then y, so two points give four numbers; read() pairs them up
        // again.
        for (const QPointF& p : o.points) pts << p.x() << p.y();
        const ObjectStyle& s = o.style;
        QJsonObject font{{"family", s.font.family()},
                         {"px", pixelSize(s.font)},
                         {"bold", s.font.bold()},
                         {"italic", s.font.italic()},
                         {"underline", s.font.underline()},
                         {"strikeout", s.font.strikeOut()}};
        QJsonObject obj{{"kind", QLatin1String(KindNames[int(o.kind)])},
                        {"points", pts},
                        {"pen", QJsonObject{{"color", s.penColor.name(QColor::HexArgb)},
                                            {"style", int(s.penStyle)},
                                            {"width", s.penWidth}}},
                        {"brush", QJsonObject{{"color", s.brushColor.name(QColor::HexArgb)},
                                              {"style", int(s.brushStyle)}}},
                        {"font", font},
                        {"highlight", s.boxHighlight}};
        if (!o.text.isEmpty()) obj.insert("text", o.text);
        list.append(obj);
    }
    // An empty list gives an empty string instead of a document with no objects; read() accepts
    // that as success.
    if (list.isEmpty()) return {};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"annotations", 1}, {"objects", list}}).toJson(QJsonDocument::Compact));
}

bool Annotations::read(const QString& text, QList<VectorObject>& objects) {
    // Cleared before any check, so the caller's earlier list is gone even when false is returned.
    objects.clear();
    if (text.trimmed().isEmpty()) return true;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject() || doc.object().value("annotations").toInt() != 1) return false;
    for (const QJsonValue& v : doc.object().value("objects").toArray()) {
        const QJsonObject obj = v.toObject();
        const int kind = kindOf(obj.value("kind").toString());
        if (kind < 0) continue;
        VectorObject o;
        o.kind = ObjectKind(kind);
        const QJsonArray pts = obj.value("points").toArray();
        // The bound i + 1 drops a number without a partner: five numbers give two points.
        for (int i = 0; i + 1 < pts.size(); i += 2) o.points << QPointF(pts[i].toDouble(), pts[i + 1].toDouble());
        if (o.points.isEmpty()) continue;
        o.text = obj.value("text").toString();
        ObjectStyle& s = o.style;
        const QJsonObject pen = obj.value("pen").toObject(), brush = obj.value("brush").toObject(),
                          font = obj.value("font").toObject();
        s.penColor = colourOf(pen.value("color"), s.penColor);
        // Stops before Qt's custom dash line, whose pattern the text does not hold.
        s.penStyle = Qt::PenStyle(std::clamp(pen.value("style").toInt(int(s.penStyle)), 0, int(Qt::DashDotDotLine)));
        s.penWidth = std::clamp(pen.value("width").toInt(1), 1, 100);
        s.brushColor = colourOf(brush.value("color"), s.brushColor);
        // Gradient and texture brushes lie above this range; they need data that is not stored
        // here.
        s.brushStyle =
            Qt::BrushStyle(std::clamp(brush.value("style").toInt(int(s.brushStyle)), 0, int(Qt::DiagCrossPattern)));
        if (font.contains("family")) s.font.setFamily(font.value("family").toString());
        s.font.setPixelSize(std::clamp(font.value("px").toInt(16), 1, 1000));
        s.font.setBold(font.value("bold").toBool());
        s.font.setItalic(font.value("italic").toBool());
        s.font.setUnderline(font.value("underline").toBool());
        s.font.setStrikeOut(font.value("strikeout").toBool());
        s.boxHighlight = obj.value("highlight").toBool();
        objects.append(o);
    }
    return true;
}

}  // namespace image
