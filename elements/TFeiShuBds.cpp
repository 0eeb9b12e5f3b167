#include "elements/TFeiShuBds.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QString orSpace(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral(" ") : text; }

}  // namespace

void TFeiShuBds::Draw(const QString& upper, const QString& lower, bool showLine, const QFont& font,
                      const QColor& color) {
    UpperText = orSpace(upper);
    LowerText = orSpace(lower);
    ShowLine = showLine;
    Measure(font);
    Bitmap.fill(Qt::white);
    Render(font, color);
}

void TFeiShuBds::Measure(const QFont& font) {
    // Measured on a picture of the same kind as the one drawn, so sizes match the drawing.
    const QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(font, &probe);
    const QSize t(fm.horizontalAdvance(QStringLiteral("test")), fm.height());
    const QSize u(fm.horizontalAdvance(UpperText), fm.height());
    const QSize l(fm.horizontalAdvance(LowerText), fm.height());

    int h = t.height();
    if (u.height() != 0)
        h = u.height();
    else if (l.height() != 0)
        h = l.height();

    UpperRect = QRect(QPoint(0, 0), u);
    LowerRect = QRect(QPoint(0, h), l);
    if (l.width() > u.width()) {
        UpperRect.moveLeft((l.width() - u.width()) / 2);
        Width = l.width();
    } else {
        LowerRect.moveLeft((u.width() - l.width()) / 2);
        Width = u.width();
    }
    if (Width == 0) Width = t.width();
    Height = 2 * h;
    Bitmap = QImage(Width, Height, QImage::Format_RGB32);
}

void TFeiShuBds::Render(const QFont& font, const QColor& color) {
    QPainter p(&Bitmap);
    p.setFont(font);
    p.setPen(color);
    // Each text starts at its rectangle's top, centred across it.
    p.drawText(UpperRect, Qt::AlignHCenter | Qt::AlignTop, UpperText);
    p.drawText(LowerRect, Qt::AlignHCenter | Qt::AlignTop, LowerText);
    if (ShowLine) {
        // The rule is the first pixel row of the lower half, across the whole picture.
        p.setPen(QPen());   // black, one pixel, solid
        p.drawLine(0, LowerRect.y(), Width - 1, LowerRect.y());
    }
}
