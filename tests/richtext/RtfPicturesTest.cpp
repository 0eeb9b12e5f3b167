// Pictures of other word processors' RTF: the ones they write for themselves and for
// readers without shapes, every format a \pict holds, sizes and scales, and \bin data.

#include "tests/editor/MetafileFixtures.h"
#include "tests/richtext/RtfImportCheck.h"

#include <QBuffer>
#include <QImage>

using namespace richtext;

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format);
    return buf.data();
}

QImage filled(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

QByteArray rtfWith(const QByteArray& body) { return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0 SimSun;}}" + body + "}"; }

QByteArray pict(const QByteArray& words, const QByteArray& data) { return "{\\pict" + words + " " + data.toHex() + "}"; }

// A fallback picture of another colour that must not show.
const QByteArray Fallback = "{\\nonshppict" + pict("\\wmetafile8\\picw100\\pich100", metafiles::wmf(10, 10, Qt::black).mid(22)) + "}";

}  // namespace

TEST(RtfPictures, EveryKindOfPictureIsReadAtTheSizeTheFileShowsIt) {
    const QColor red(200, 30, 30), blue(30, 60, 200), green(20, 160, 60);
    const QByteArray png = encoded(filled(40, 30, red), "PNG");
    const QByteArray jpeg = encoded(filled(40, 30, blue), "JPEG");
    const QByteArray dib = encoded(filled(8, 4, green), "BMP").mid(14);  // the bitmap without its file header
    const QByteArray wmf = metafiles::wmf(120, 60, green).mid(22);      // as RTF holds it: no placeable header
    const QByteArray emf = metafiles::emf(90, 70, blue);
    struct Case {
        const char* what;
        QByteArray rtf;
        QSize shown;
        QColor colour;
    } cases[] = {
        {"PNG as word processors write it, the metafile beside it skipped",
         "\\pard 图：{\\*\\shppict" + pict("\\pngblip\\picw40\\pich30\\picwgoal600\\pichgoal450", png) + "}" + Fallback +
             "\\par",
         {40, 30}, red},
        {"scaled to its goal", "\\pard " + pict("\\pngblip\\picw40\\pich30\\picwgoal600\\pichgoal450\\picscalex189\\picscaley188", png) + "\\par",
         {76, 56}, red},
        {"JPEG at half its own size", "\\pard " + pict("\\jpegblip\\picw40\\pich30\\picscalex50\\picscaley50", jpeg) + "\\par",
         {20, 15}, blue},
        {"a device-independent bitmap", "\\pard " + pict("\\dibitmap0\\picw8\\pich4\\picwgoal1200\\pichgoal600", dib) + "\\par",
         {80, 40}, green},
        {"a Windows metafile in hundredths of a millimetre",
         "\\pard " + pict("\\wmetafile8\\picw3175\\pich1588", wmf) + "\\par", {120, 60}, green},
        {"an enhanced metafile", "\\pard " + pict("\\emfblip\\picw2381\\pich1852\\picwgoal1350\\pichgoal1050", emf) + "\\par",
         {90, 70}, blue},
        {"a picture shape (pib) at the shape's size, its result skipped",
         "\\pard {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1500\\shpbottom750{\\sp{\\sn shapeType}{\\sv 75}}"
         "{\\sp{\\sn pib}{\\sv " + pict("\\pngblip\\picw40\\pich30", png) + "}}}{\\shprslt " + Fallback + "}}\\par",
         {100, 50}, red},
        {"data as \\bin bytes", "\\pard {\\pict\\pngblip\\picw40\\pich30\\bin" + QByteArray::number(png.size()) + " " + png +
                                    "}\\par",
         {40, 30}, red},
        {"in a table cell, at its size",
         "\\trowd\\cellx4000\\pard\\intbl " + pict("\\pngblip\\picwgoal300\\pichgoal300", png) + "\\cell\\row\\pard\\par",
         {20, 20}, red},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        const rtfimport::Printed printed = rtfimport::readWhole(doc, rtfWith(k.rtf));
        const QList<rtfimport::Picture> pics = rtfimport::pictures(doc);
        ASSERT_EQ(pics.size(), 1);
        EXPECT_EQ(pics[0].shown, k.shown);
        const QColor middle(pics[0].middle);
        EXPECT_LE(std::abs(middle.red() - k.colour.red()) + std::abs(middle.green() - k.colour.green()) +
                      std::abs(middle.blue() - k.colour.blue()),
                  24)
            << middle.name().toStdString();
        EXPECT_EQ(printed.pictures, 1);
    }
}

TEST(RtfPictures, PicturesWeCannotDrawAndBrokenDataLeaveTheTextAlone) {
    const struct {
        const char* what;
        QByteArray rtf;
    } cases[] = {
        {"a Macintosh picture", "\\pard \\u21069?{\\pict\\macpict 0011aabb}\\u21518?\\par"},
        {"PNG words over bytes of no picture", "\\pard \\u21069?{\\pict\\pngblip 00112233445566778899}\\u21518?\\par"},
        {"a metafile of nothing", "\\pard \\u21069?{\\pict\\wmetafile8\\picw100\\pich100 0100}\\u21518?\\par"},
        {"a \\bin past the end of the file", "\\pard \\u21069?\\u21518?{\\pict\\pngblip\\bin99999 \\x89PNG"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        Rtf::load(doc, rtfWith(k.rtf));
        EXPECT_EQ(rtfimport::body(doc).toStdString(), "前后");
        EXPECT_TRUE(rtfimport::pictures(doc).isEmpty());
    }
}
