#include "elements/TYaChiBDS.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QString orSpace(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

}  // namespace

void TYaChiBDS::Draw(const QString& topLeft, const QString& topRight, const QString& bottomLeft,
                     const QString& bottomRight, const QFont& font, const QColor& color) {
    TopLeft = orSpace(topLeft);
    TopRight = orSpace(topRight);
    BottomLeft = orSpace(bottomLeft);
    BottomRight = orSpace(bottomRight);
    Measure(font);
    Bitmap.fill(Qt::white);
    Paint(font, color);
}

void TYaChiBDS::Measure(const QFont& font) {
    // Measured on a picture of the same kind as the one drawn, so sizes match the drawing.
    const QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(font, &probe);
    RowHeight = fm.height();
    const auto extent = [&fm](const QString& text) { return QSize(fm.horizontalAdvance(text), fm.height()); };

    // A column is as wide as its wider text; on a tie the lower text decides.
    const QSize tl = extent(TopLeft), bl = extent(BottomLeft);
    const QSize left = tl.width() > bl.width() ? tl : bl;
    TopLeftRect = QRect(QPoint(0, 0), left);
    BottomLeftRect = QRect(QPoint(0, RowHeight), left);

    const QSize tr = extent(TopRight), br = extent(BottomRight);
    const QSize right = tr.width() > br.width() ? tr : br;
    const int x0 = left.width();
    TopRightRect = QRect(QPoint(x0, 0), right);
    BottomRightRect = QRect(QPoint(x0, RowHeight), right);

    TotalWidth = left.width() + right.width();
    Bitmap = QImage(TotalWidth, 2 * RowHeight, QImage::Format_RGB32);
}

void TYaChiBDS::Paint(const QFont& font, const QColor& color) {
    QPainter p(&Bitmap);
    p.setFont(font);
    p.setPen(color);
    const int flags = Qt::AlignHCenter | Qt::AlignTop;
    p.drawText(TopLeftRect, flags, TopLeft);
    p.drawText(BottomLeftRect, flags, BottomLeft);
    p.drawText(TopRightRect, flags, TopRight);
    p.drawText(BottomRightRect, flags, BottomRight);

    // The cross touches the picture's edges: across at the row boundary, down at the
    // left column's right edge.
    p.setPen(QPen());   // black, one pixel, solid
    p.drawLine(0, RowHeight, TotalWidth - 1, RowHeight);
    const int x = TopLeftRect.x() + TopLeftRect.width();
    p.drawLine(x, 0, x, 2 * RowHeight - 1);
}
