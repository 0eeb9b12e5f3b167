/*
 * Draws the button from one of three pixmaps, chosen at paint time from the pressed and hover
 * state; entering and leaving only flip the hover flag and ask for a repaint.
 */
#include "admin/BmpButton.h"

#include <QPainter>

BmpButton::BmpButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

bool BmpButton::LoadBitmaps(const QString& up, const QString& down, const QString& hot) {
    QPixmap u(up), d(down), h(hot);
    // One unreadable file leaves all the earlier pictures in place.
    if (u.isNull() || d.isNull() || h.isNull()) return false;
    up_ = u;
    down_ = d;
    hot_ = h;
    update();
    return true;
}

void BmpButton::paintEvent(QPaintEvent*) {
    if (up_.isNull()) return;
    QPainter p(this);
    // Pressed wins over hover.
    const QPixmap& picture = isDown() ? down_ : hot ? hot_ : up_;
    p.drawPixmap(rect(), picture);
}

void BmpButton::enterEvent(QEnterEvent* e) {
    hot = true;
    update();
    QAbstractButton::enterEvent(e);
}

void BmpButton::leaveEvent(QEvent* e) {
    hot = false;
    update();
    QAbstractButton::leaveEvent(e);
}
