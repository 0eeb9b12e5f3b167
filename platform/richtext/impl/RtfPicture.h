#pragma once
// One \pict of an RTF file: its words and data as read, made into a picture the document
// keeps (PNG or JPEG bytes) at the size the file shows it. Metafiles (\wmetafile, \emfblip)
// are drawn once through the metafile reader, device-independent bitmaps (\dibitmap) made
// PNG; formats we cannot draw (Macintosh PICT, OS/2 metafiles, device bitmaps) give nothing.
// Pictures past the budget of their document are a box of their size instead.

#include "platform/richtext/PictureBudget.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <string_view>

namespace richtext {

class RtfPicture {
public:
    enum Format { Unknown, Png, Jpeg, Emf, Wmf, Dib };

    Format format = Png;  // a \pict without a format word is most often PNG
    int picW = 0, picH = 0;          // \picw, \pich: pixels, for metafiles 0.01 mm
    int goalW = 0, goalH = 0;        // \picwgoal, \pichgoal in twips
    int scaleX = 100, scaleY = 100;  // \picscalex, \picscaley in percent
    QByteArray hex;                  // the data as hexadecimal digits
    QByteArray binary;               // or as \bin bytes

    // Takes a word of the \pict group; false when it is none of the picture's.
    bool control(std::string_view word, bool hasParam, int param);

    struct Result {
        QByteArray encoded;  // PNG or JPEG; empty when the picture does not read
        QString name;        // ".PNG", ".JPG"
        QSizeF size;         // pixels at 96 dpi; empty: the picture's own
        QSize own;           // the pixels it holds
    };
    // `shownTwips` (not empty): the size the file's shape gives the picture. What it costs
    // is taken from `budget`; once that is spent the picture is a placeholder box.
    Result decode(const QSizeF& shownTwips, PictureBudget& budget) const;

    // Pictures drawn from metafiles have at most this many pixels a side.
    static constexpr int MaxDrawnSide = 4000;

private:
    QByteArray data() const;
    Result drawn(const QSizeF& shownTwips, PictureBudget& budget) const;
    Result placeholder(const QSizeF& shownTwips) const;
    QSizeF ownSize(const QSizeF& drawn) const;
    QSizeF shownAt(const QSizeF& shownTwips, const QSizeF& own) const;
    QSizeF shownSize(const QSizeF& own) const;
};

}  // namespace richtext
