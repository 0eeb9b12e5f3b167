/*
 * Draws the card pictures in code with painter paths, so no image files are loaded. Each picture
 * is built from back to front on a transparent pixmap, and the order of the steps decides what
 * covers what. The public functions keep the results in static variables and hand out references
 * that stay valid while the program runs.
 */
#include "patients/PatientPictures.h"

#include <QPainter>
#include <QPainterPath>

const QPixmap& PatientPictures::face(bool female) {
    // Both faces are painted at the first call, whichever is asked for. A QPixmap needs the GUI
    // application object, so that call must come after its creation.
    static const QPixmap woman = paintFace(true);
    static const QPixmap man = paintFace(false);
    return female ? woman : man;
}

const QPixmap& PatientPictures::arrow() {
    static const QPixmap mark = paintArrow();
    return mark;
}

QPixmap PatientPictures::paintFace(bool female) {
    QPixmap pm(faceSize());
    // A new pixmap has undefined content, which would show around the figure.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor skin(250, 218, 190), skinLine(205, 160, 125);
    const QColor hair = female ? QColor(92, 52, 28) : QColor(40, 36, 34);

    // Long hair behind the face.
    if (female) {
        // The face drawn later spans x 13 to 35 and hides the middle of this shape, leaving hair
        // visible on both sides.
        QPainterPath back;
        back.moveTo(9, 44);
        back.cubicTo(5, 26, 8, 6, 24, 5);
        back.cubicTo(40, 6, 43, 26, 39, 44);
        back.closeSubpath();
        p.fillPath(back, hair);
    }

    // Shoulders and clothes.
    QPainterPath body;
    // Starts and ends on the lower edge, y 64, so the shoulders run out of the picture.
    body.moveTo(3, 64);
    body.cubicTo(3, 50, 12, 45, 24, 45);
    body.cubicTo(36, 45, 45, 50, 45, 64);
    body.closeSubpath();
    const QColor cloth = female ? QColor(226, 84, 136) : QColor(52, 104, 192);
    p.fillPath(body, cloth);
    p.setPen(QPen(cloth.darker(130), 1));
    p.drawPath(body);

    // Neck, then the collar over it.
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    // Reaches from y 36 to 47: the face, which ends at y 40, covers its top, and it overlaps the
    // clothes from y 45, so no gap appears.
    p.drawRect(QRectF(20, 36, 8, 11));
    if (!female) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(17, 45), QPointF(24, 52), QPointF(31, 45), QPointF(28, 44), QPointF(24, 48),
                                 QPointF(20, 44)}));
    }

    // The face.
    p.setBrush(skin);
    p.setPen(QPen(skinLine, 1));
    p.drawEllipse(QRectF(13, 13, 22, 27));

    // Hair on top.
    QPainterPath top;
    // Both shapes run over the crown from one temple to the other and back along the hairline,
    // covering the upper rim of the face.
    if (female) {
        top.moveTo(12, 26);
        top.cubicTo(11, 12, 18, 9, 25, 9);
        top.cubicTo(32, 9, 37, 13, 36, 26);
        top.cubicTo(33, 18, 28, 17, 24, 15);
        top.cubicTo(21, 19, 16, 20, 12, 26);
    } else {
        top.moveTo(12, 25);
        top.cubicTo(10, 11, 18, 8, 24, 8);
        top.cubicTo(31, 8, 38, 11, 36, 25);
        top.cubicTo(35, 19, 33, 17, 31, 16);
        top.cubicTo(25, 18, 19, 17, 15, 16);
        top.cubicTo(13, 18, 13, 21, 12, 25);
    }
    p.fillPath(top, hair);

    // Eyes, brows, mouth, cheeks.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QRectF(18, 25, 3, 3));
    p.drawEllipse(QRectF(27, 25, 3, 3));
    p.setPen(QPen(hair, 1.2));
    p.drawLine(QPointF(17, 22.5), QPointF(21.5, 22));
    p.drawLine(QPointF(26.5, 22), QPointF(31, 22.5));
    p.setPen(QPen(female ? QColor(210, 40, 70) : QColor(170, 80, 70), 1.4));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: from 200 to 340
    // degrees the arc passes the bottom, which makes a smile.
    p.drawArc(QRectF(20, 29, 8, 5), 200 * 16, 140 * 16);
    if (female) {
        p.setPen(Qt::NoPen);
        // The alpha of 110 out of 255 lets the skin show through.
        p.setBrush(QColor(255, 150, 160, 110));
        p.drawEllipse(QRectF(15, 29, 4, 3));
        p.drawEllipse(QRectF(29, 29, 4, 3));
    }
    return pm;
}

QPixmap PatientPictures::paintArrow() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    p.setBrush(QColor(30, 90, 255));
    // A shaft from y 5.5 to 10.5 and a head with its tip at x 14.5. The half coordinates centre
    // the one-pixel outline on whole pixels.
    p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(8, 5.5), QPointF(8, 1.5), QPointF(14.5, 8), QPointF(8, 14.5),
                             QPointF(8, 10.5), QPointF(1.5, 10.5)}));
    return pm;
}
