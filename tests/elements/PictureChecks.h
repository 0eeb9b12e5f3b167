#pragma once
// Checks on drawn expression pictures, shared by the tests of the drawers and of the
// special-expression dialog: where the ink is, and whether a rule runs across.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <utility>

namespace picturetest {

// An installed CJK font of the given size.
inline QFont cjkFont(int points) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(points);
    return f;
}

// Metrics as the drawers see them: on a picture of the default resolution.
inline QFontMetrics metrics(const QFont& font) {
    static const QImage probe(1, 1, QImage::Format_RGB32);
    return QFontMetrics(font, &probe);
}

inline bool white(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

// Non-white pixels inside r, leaving out the column skipX and the row skipY (the cross or rule).
inline int inked(const QImage& img, const QRect& r, int skipX = -1, int skipY = -1) {
    int n = 0;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (x != skipX && y != skipY && !white(img.pixel(x, y))) ++n;
    return n;
}

// The horizontal extent [min, max] of the ink in r, or {-1, -1}.
inline std::pair<int, int> inkSpan(const QImage& img, const QRect& r, int skipX = -1, int skipY = -1) {
    int lo = -1, hi = -1;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (x != skipX && y != skipY && !white(img.pixel(x, y))) {
                if (lo < 0 || x < lo) lo = x;
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

// Pixels close to the colour (text is drawn smoothed, so only its cores match).
inline int pixelsOf(const QImage& img, const QColor& color) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 60 && std::abs(c.green() - color.green()) < 60 &&
                std::abs(c.blue() - color.blue()) < 60)
                ++n;
        }
    return n;
}

inline bool blackRow(const QImage& img, int y) {
    for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) != qRgb(0, 0, 0)) return false;
    return true;
}

inline bool blackColumn(const QImage& img, int x) {
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) != qRgb(0, 0, 0)) return false;
    return true;
}

}  // namespace picturetest
