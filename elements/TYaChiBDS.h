#pragma once
// The tooth-position expression of dental notation: four short texts around a cross
// (upper left, upper right, lower left, lower right), drawn into a picture of its own
// that is exactly as large as the texts need. The special-expression dialog keeps one
// and hands its picture on to the page editor.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class TYaChiBDS {
public:
    TYaChiBDS() = default;

    // Draws the four texts (an empty one as a single space) in the font and colour; the
    // cross is always black.
    void Draw(const QString& topLeft, const QString& topRight, const QString& bottomLeft,
              const QString& bottomRight, const QFont& font, const QColor& color = Qt::black);

    QImage Bitmap;   // null until the first Draw
    QString TopLeft, TopRight, BottomLeft, BottomRight;
    int TotalWidth = 0;
    int RowHeight = 0;
    // The cell of each text (x, y, width, height) in pixels.
    QRect TopLeftRect, TopRightRect, BottomLeftRect, BottomRightRect;

private:
    void Measure(const QFont& font);
    void Paint(const QFont& font, const QColor& color);
};
