// Pictures of other word processors' RTF: the ones they write for themselves and for
// readers without shapes, every format a \pict holds, sizes and scales, and \bin data.

#include "tests/editor/MetafileFixtures.h"
#include "tests/richtext/RtfImportCheck.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>

using namespace richtext;

namespace {

// The image becomes a whole file of the given format, in memory. The buffer writes to a byte array
// of its own, so the array is returned by value before the buffer goes.
QByteArray encoded(const QImage& image, const char* format) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format);
    return buf.data();
}

// One flat colour all over, so a single pixel from the middle tells which picture was drawn, at
// any scale.
QImage filled(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// The header's outer group is closed here, so a body passes only its own words.
QByteArray rtfWith(const QByteArray& body) { return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0 SimSun;}}" + body + "}"; }

// The data goes in as hex digits. The space before them ends the last control word: without it a
// PNG, which starts with 89, would turn \pich30 into \pich3089.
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
    // The expected sizes are in pixels at 96 to the inch, so 15 twips make one. A goal of 600 by
    // 450 twips gives 40 by 30; scaled by 189 and 188 percent that is 75.6 by 56.4, rounded to 76
    // by 56. Without a goal the JPEG's 40 by 30 pixels are halved to 20 by 15. The metafile's 3175
    // hundredths of a millimetre are 1.25 inches, so 120 pixels. The shape's 1500 by 750 twips win
    // over the 40 by 30 of the picture inside it.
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
        // Exactly one: a second would mean that the fallback beside the picture, or the shape's
        // result, was read as well.
        ASSERT_EQ(pics.size(), 1);
        EXPECT_EQ(pics[0].shown, k.shown);
        const QColor middle(pics[0].middle);
        // The three channels' differences are summed, and 24 leaves room for JPEG's loss. The
        // black fallback is at least 240 away from each expected colour, so it cannot pass for the
        // right picture.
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
        // Unreadable data leaves no picture at all, unlike a picture past the budget, which leaves
        // a box.
        EXPECT_TRUE(rtfimport::pictures(doc).isEmpty());
    }
}

namespace {

// A Windows metafile as RTF holds it, of `count` small rectangles: legal, and slow to draw.
QByteArray busyWmf(int count) {
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        // The record's size is counted in 16-bit words and includes itself: two for the size, one
        // for the function and four for the corners make 7.
        metafiles::u32(records, 7);
        metafiles::u16(records, 0x041B);
        // Bottom and right come before top and left, as the format orders them. Each rectangle is
        // 3 by 3 and moves with i: for i = 100 the values are 6, 14, 3 and 11.
        for (int v : {i % 97 + 3, i % 89 + 3, i % 97, i % 89}) metafiles::u16(records, v);
    }
    return metafiles::wmfOf(records, 7);
}

// Where a picture was left out there is a box of its size: light, with a grey cross.
bool isBox(const rtfimport::Picture& p) { return QColor(p.middle) == QColor(0x99, 0x99, 0x99); }

}  // namespace

// One read's pictures together cost at most its budget, in time and in memory; the pictures
// past it are boxes at their size (none is lost), and the read says how many.
TEST(RtfPictures, ADocumentsPicturesStayWithinOneBudgetAndTheRestAreBoxes) {
    {
        SCOPED_TRACE("ten metafiles of 30,000 rectangles, two seconds for all");
        QByteArray body;
        for (int i = 0; i < 10; ++i)
            body += "\\pard " + pict("\\wmetafile8\\picw2646\\pich2646\\picwgoal1500\\pichgoal1500", busyWmf(30000)) + "\\par";
        Document doc;
        const PictureBudget budget(2000, qint64(256) << 20);
        QElapsedTimer clock;
        clock.start();
        const LoadResult r = Rtf::load(doc, rtfWith(body), budget);
        // The extra 2.5 seconds cover the rest of the load and a picture already being drawn when
        // the time runs out.
        EXPECT_LT(clock.elapsed(), budget.limits().waitMs + 2500);
        ASSERT_TRUE(r.ok);
        const QList<rtfimport::Picture> pics = rtfimport::pictures(doc);
        ASSERT_EQ(pics.size(), 10);
        // How many metafiles fit into two seconds depends on the machine, so the number of boxes
        // is counted here and the checks below are built on it. Only that there is at least one is
        // fixed.
        const int boxes = int(std::count_if(pics.begin(), pics.end(), isBox));
        EXPECT_GE(boxes, 1);
        // The boxes are the last ones, each at the picture's size.
        for (int i = 0; i < 10; ++i) {
            // With 3 boxes, pictures 0 to 6 are drawn and 7 to 9 are boxes: once the budget is
            // spent, no later picture is read.
            EXPECT_EQ(isBox(pics[i]), i >= 10 - boxes) << i;
            EXPECT_EQ(pics[i].shown, QSize(100, 100)) << i;
        }
        EXPECT_EQ(r.notice, QStringLiteral("文档中的图片超出了一次读入的限度（共2秒、256MB），其余%1张图片未读入，以方框代替。").arg(boxes));
    }
    {
        SCOPED_TRACE("five pictures of 16 MB each, 40 MB for all");
        // At four bytes a pixel, 2000 by 2000 takes 16,000,000 bytes once decoded, though one flat
        // colour packs into a far smaller PNG. It is the decoded size that the memory limit has to
        // count.
        const QByteArray png = encoded(filled(2000, 2000, QColor(30, 60, 200)), "PNG");
        QByteArray body;
        for (int i = 0; i < 5; ++i) body += "\\pard " + pict("\\pngblip\\picw2000\\pich2000\\picwgoal1500\\pichgoal1500", png) + "\\par";
        Document doc;
        // 40 MB are 41,943,040 bytes: two pictures take 32,000,000 and a third would make
        // 48,000,000, so the boxes start at index 2. Fifteen seconds are plenty, so that memory
        // alone decides and the count is the same on each machine.
        const LoadResult r = Rtf::load(doc, rtfWith(body), PictureBudget(15000, qint64(40) << 20));
        ASSERT_TRUE(r.ok);
        const QList<rtfimport::Picture> pics = rtfimport::pictures(doc);
        ASSERT_EQ(pics.size(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(isBox(pics[i]), i >= 2) << i;
            EXPECT_EQ(pics[i].shown, QSize(100, 100)) << i;
        }
        // A picture within the budget keeps all its pixels, though it is shown at 100 by 100.
        EXPECT_EQ(pics[0].pixels, QSize(2000, 2000));
        EXPECT_EQ(r.notice, QStringLiteral("文档中的图片超出了一次读入的限度（共15秒、40MB），其余3张图片未读入，以方框代替。"));
    }
    // Within the budget nothing is left out and nothing is said.
    Document doc;
    // No budget is passed, so this runs under the default one.
    const LoadResult r = Rtf::load(doc, rtfWith("\\pard " + pict("\\wmetafile8\\picw2646\\pich2646", busyWmf(100)) + "\\par"));
    EXPECT_TRUE(r.notice.isEmpty());
    ASSERT_EQ(rtfimport::pictures(doc).size(), 1);
    EXPECT_FALSE(isBox(rtfimport::pictures(doc)[0]));
}
