#pragma once
// A fraction expression: an upper text over a lower text, the narrower one centred, with
// an optional rule between them, drawn into a picture of its own. The special-expression
// dialog keeps one and hands its picture on to the page editor.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class TFeiShuBds {
public:
    TFeiShuBds() = default;

    // Draws the texts (one of blanks only as a single space) in the font and colour; the
    // rule is always black.
    void Draw(const QString& upper, const QString& lower, bool showLine, const QFont& font,
              const QColor& color = Qt::black);

    QImage Bitmap;   // null until the first Draw
    QString UpperText, LowerText;
    bool ShowLine = false;
    int Width = 0;
    int Height = 0;
    // Where each text is drawn (x, y, width, height) in pixels.
    QRect UpperRect, LowerRect;

private:
    void Measure(const QFont& font);
    void Render(const QFont& font, const QColor& color);
};
