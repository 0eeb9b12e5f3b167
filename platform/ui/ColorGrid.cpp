/*
 * Paints the standard colours as clickable cells and keeps which of them are foreground and
 * background. cellRect holds the geometry for both painting and hit-testing, so the two agree. A
 * press changes the choice through the setters, which clamp the index and repaint; the release
 * only emits the signal.
 */
#include "platform/ui/ColorGrid.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

// At least one column, because sizeHint and cellRect divide by this number.
ColorGrid::ColorGrid(QWidget* parent, int columns) : QWidget(parent), columns_(std::clamp(columns, 1, 16)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const QList<QColor>& ColorGrid::standardColors() {
    // The position is the colour's index everywhere, so the list of names must keep the same
    // order.
    static const QList<QColor> colours{
        QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255)};
    return colours;
}

const QStringList& ColorGrid::standardColorNames() {
    static const QStringList names{
        QStringLiteral("黑色"), QStringLiteral("褐红色"), QStringLiteral("绿色"), QStringLiteral("橄榄色"),
        QStringLiteral("深蓝色"), QStringLiteral("紫色"), QStringLiteral("深青色"), QStringLiteral("灰色"),
        QStringLiteral("银色"), QStringLiteral("红色"), QStringLiteral("亮绿色"), QStringLiteral("黄色"),
        QStringLiteral("蓝色"), QStringLiteral("紫红色"), QStringLiteral("青色"), QStringLiteral("白色")};
    return names;
}

void ColorGrid::setForegroundIndex(int index) {
    fg_ = std::clamp(index, 0, 15);
    update();
}

void ColorGrid::setBackgroundIndex(int index) {
    bg_ = std::clamp(index, 0, 15);
    update();
}

QSize ColorGrid::sizeHint() const {
    // Rounded up, so a partly filled last row counts: 5 columns give 20 / 5 = 4 rows.
    const int rows = (16 + columns_ - 1) / columns_;
    // The extra pixel holds the right and bottom outline, which drawRect paints just outside the
    // cell's rectangle.
    return QSize(columns_ * 22 + 1, rows * 22 + 1);
}

QRect ColorGrid::cellRect(int index) const {
    // Whole-number division can leave a strip at the right or bottom that belongs to no cell;
    // indexAt gives -1 there.
    const int w = (width() - 1) / columns_, h = (height() - 1) / ((16 + columns_ - 1) / columns_);
    return QRect((index % columns_) * w, (index / columns_) * h, w, h);
}

int ColorGrid::indexAt(const QPoint& p) const {
    for (int i = 0; i < 16; ++i)
        if (cellRect(i).contains(p)) return i;
    return -1;
}

void ColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    for (int i = 0; i < 16; ++i) {
        const QRect r = cellRect(i);
        const QColor c = standardColors()[i];
        p.fillRect(r, c);
        p.setPen(Qt::darkGray);
        p.drawRect(r);
        QString mark = i == fg_ && i == bg_ ? QStringLiteral("FB") : i == fg_ ? QStringLiteral("FG")
                                                                   : i == bg_ ? QStringLiteral("BG")
                                                                              : QString();
        if (!mark.isEmpty()) {
            // Dark cells get white letters and light ones black, so the mark stays readable.
            p.setPen(c.lightness() < 128 ? Qt::white : Qt::black);
            p.drawText(r, Qt::AlignCenter, mark);
        }
    }
}

void ColorGrid::mousePressEvent(QMouseEvent* event) {
    const int i = indexAt(event->position().toPoint());
    // A press beside the cells changes nothing, though its release is still signalled.
    if (i < 0) return;
    if (event->button() == Qt::LeftButton) setForegroundIndex(i);
    else if (event->button() == Qt::RightButton) setBackgroundIndex(i);
}

void ColorGrid::mouseReleaseEvent(QMouseEvent* event) { emit released(event->button()); }

}  // namespace ui
