#pragma once
// The text form of a picture's vector objects, kept in its text entry (ImageFile): one
// JSON document, {"annotations": 1, "objects": [...]}, each object with its kind, points,
// text, pen, brush, font and highlight flag. Pen and brush styles are written as Qt's
// style numbers, colours as "#aarrggbb", the font size in pixels.

#include "platform/image/VectorObject.h"

#include <QList>
#include <QString>

namespace image {

class Annotations {
public:
    static QString write(const QList<VectorObject>& objects);
    // False when the text is not ours (nothing is read then); an empty text is no objects.
    // Objects of a kind we do not know are left out.
    static bool read(const QString& text, QList<VectorObject>& objects);
};

}  // namespace image
