#pragma once
// JPEG-2000 pictures through OpenJPEG, opened when first needed: the JP2 file form and the
// bare code stream (J2K). Without the library neither reads nor writes, with the reason.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace image {

class Jpeg2000 {
public:
    // Which form the bytes start with; false for both when they are no JPEG-2000.
    static bool isJp2(const QByteArray& head);
    static bool isCodestream(const QByteArray& head);

    // Null image with a message in `error` when the bytes cannot be read.
    static QImage decode(const QByteArray& data, QString* error = nullptr);
    // Lossless, so a picture saved and opened again is the same picture.
    static bool encode(const QImage& image, bool codestream, QByteArray& out, QString* error = nullptr);
};

}  // namespace image
