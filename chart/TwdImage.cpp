/*
 * Paints the exposed part of a stored canvas without rendering it again.
 */
#include "chart/TwdImage.h"

#include <QPainter>
#include <QPaintEvent>

TwdImage::TwdImage(QWidget* parent) : QWidget(parent) {
    // Qt then skips erasing the background, so paintEvent must fill the whole exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TwdImage::ResetCanvas() {
    if (canvas_.size() != size()) canvas_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::white);
}

void TwdImage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    if (!canvas_.isNull()) p.drawImage(event->rect().topLeft(), canvas_, event->rect());
}
