#pragma once
// Draws a ruler from its marks: the paper with its margins shaded, a centimetre scale
// counted from the margin outwards, and on the horizontal ruler the indent marks.

#include <Qt>

class QPainter;
class QPalette;
class QRect;

namespace richtext {

struct RulerMarks;

class RulerPainter {
public:
    static void draw(QPainter* p, const QRect& area, Qt::Orientation orientation, const RulerMarks& marks,
                     const QPalette& palette);
};

}  // namespace richtext
