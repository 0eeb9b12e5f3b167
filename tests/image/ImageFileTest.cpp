// Picture files by extension, with annotations in the formats that have a text entry.
#include "platform/image/ImageFile.h"
#include "platform/image/Jpeg2000.h"
#include "platform/image/JpegComments.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QBuffer>
#include <gtest/gtest.h>

using image::ImageFile;

namespace {

// Four blocks of colour, so that a turned or mixed-up picture shows.
QImage sample(int w = 64, int h = 48, bool alpha = false) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = x < w / 2 ? (y < h / 2 ? QColor(200, 30, 30) : QColor(30, 200, 30))
                                       : (y < h / 2 ? QColor(30, 30, 200) : QColor(230, 230, 40));
            // Only the column x = 0 is made partly transparent, the rest stays opaque. A 1 × 1
            // sample is therefore a single yellow pixel with alpha 100, since 0 < 1 / 2 is false
            // in integers.
            img.setPixelColor(x, y, alpha && x == 0 ? QColor(c.red(), c.green(), c.blue(), 100) : c);
        }
    return img;
}

// `edge`: pixels this near the blocks' borders are left out (JPEG smears colour there).
int maxDifference(const QImage& a, const QImage& b, int edge = 0) {
    int worst = 0;
    // With size 64 and edge 8 this leaves out 0 to 7, 25 to 39 and 56 to 63, so 8 to 24 and 40 to
    // 55 are compared. An edge of 0 leaves nothing out.
    const auto nearBorder = [&](int v, int size) {
        return edge > 0 && (std::abs(v - size / 2) < edge || v < edge || v >= size - edge);
    };
    // The loops run over the size of `a`, so `b` must be at least as large; callers compare sizes
    // first. Alpha does not enter the result and needs a check of its own.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (nearBorder(x, a.width()) || nearBorder(y, a.height())) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImageFileTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir + "/" + name; }
    QString dir = fixtures::scratchDir();
};

TEST_F(ImageFileTest, FormatsGoByTheExtensionInAnyCase) {
    const std::pair<const char*, ImageFile::Format> cases[] = {
        {".JPG", ImageFile::Jpeg},       {"a.jpeg", ImageFile::Jpeg}, {"/x/b.Png", ImageFile::Png},
        {".BMP", ImageFile::Bmp},        {".DIB", ImageFile::Bmp},    {".ICO", ImageFile::Ico},
        {"c.jp2", ImageFile::Jp2},       {"d.J2K", ImageFile::J2k},   {"e.jpc", ImageFile::J2k},
        {".WMF", ImageFile::Unknown},    {"noext", ImageFile::Unknown}, {"f.gif", ImageFile::Unknown}};
    // Only a name is passed and no such file is made here, so the answer has to come from the
    // extension: a bare one, one after a path, or none.
    for (const auto& [name, format] : cases) EXPECT_EQ(ImageFile::formatOf(QString::fromUtf8(name)), format) << name;
}

TEST_F(ImageFileTest, EachFormatComesBackAndOnlyJpegAndPngKeepAnnotations) {
    struct Case {
        const char* name;
        int tolerance;   // largest channel difference allowed
        bool keepsText;
    };
    const Case cases[] = {{"a.jpg", 12, true}, {"b.png", 0, true},  {"c.bmp", 0, false},
                          {"d.ico", 0, false}, {"e.jp2", 0, false}, {"f.j2k", 0, false}};
    const QString notes = QStringLiteral("{\"annotations\":1,\"objects\":[\"左肺上叶\"]}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromUtf8(c.name));
        QString error;
        ASSERT_TRUE(ImageFile::save(path, ImageFile::formatOf(path), sample(), notes, &error)) << error.toStdString();
        QImage back;
        // Filled beforehand so that a load which leaves the text untouched is noticed: formats
        // without annotations must empty it.
        QString text = QStringLiteral("left over");
        ASSERT_TRUE(ImageFile::load(path, back, &text, &error)) << error.toStdString();
        ASSERT_EQ(back.size(), QSize(64, 48));
        // JPEG is lossy, so it gets a tolerance of 12 and skips 8 pixels around the borders; the
        // others must match in every pixel.
        EXPECT_LE(maxDifference(back, sample(), c.tolerance ? 8 : 0), c.tolerance);
        EXPECT_EQ(text, c.keepsText ? notes : QString());
        // The text does not ride along in the picture to a later save.
        EXPECT_TRUE(back.text(ImageFile::annotationKey()).isEmpty());
    }
}

TEST_F(ImageFileTest, LongAnnotationsSpanSeveralJpegCommentsAndOtherCommentsStay) {
    QString notes;
    // The size is counted in UTF-8 bytes, not characters, because the limit of a JPEG comment is
    // in bytes.
    for (int i = 0; notes.toUtf8().size() < 200000; ++i) notes += QStringLiteral("标注%1;").arg(i);
    // A JPEG with a comment of its own, as a camera writes one.
    QImage withComment = sample();
    withComment.setText(QStringLiteral("Description"), QStringLiteral("camera 1"));
    const QString path = file("long.jpg");
    ASSERT_TRUE(withComment.save(path, "JPEG"));
    QImage img;
    ASSERT_TRUE(ImageFile::load(path, img));
    ASSERT_TRUE(ImageFile::save(path, ImageFile::Jpeg, img, notes));
    const QList<QByteArray> comments = image::JpegComments::read(bytesOf(path));
    // A JPEG segment has a 16-bit length that counts its own two bytes, which leaves 65,533 for
    // data. 200,000 bytes of plain UTF-8 thus need at least four comments, and the camera's makes
    // five.
    EXPECT_GE(comments.size(), 5);
    EXPECT_TRUE(comments.contains(QByteArray("Description: camera 1")));
    QString text;
    ASSERT_TRUE(ImageFile::load(path, img, &text));
    EXPECT_EQ(text, notes);

    // Saved again without annotations: none are left, the camera's comment stays.
    ASSERT_TRUE(ImageFile::save(path, ImageFile::Jpeg, img, QString()));
    ASSERT_TRUE(ImageFile::load(path, img, &text));
    EXPECT_TRUE(text.isEmpty());
    // The whole list is compared, so a single leftover piece of the long annotations would fail
    // here.
    EXPECT_EQ(image::JpegComments::read(bytesOf(path)), QList<QByteArray>({"Description: camera 1"}));
}

TEST_F(ImageFileTest, JpegTwoThousandIsLosslessKeepsTransparencyAndCopesWithTinyPictures) {
    for (const QSize size : {QSize(64, 48), QSize(5, 3), QSize(1, 1)}) {
        SCOPED_TRACE(size.width());
        const QImage original = sample(size.width(), size.height(), true);
        // Both wrappings are tried: the bare codestream and the JP2 file around it. The two
        // recognisers must tell them apart, each refusing the other's bytes.
        for (const bool codestream : {false, true}) {
            QByteArray bytes;
            QString error;
            ASSERT_TRUE(image::Jpeg2000::encode(original, codestream, bytes, &error)) << error.toStdString();
            EXPECT_EQ(image::Jpeg2000::isCodestream(bytes), codestream);
            EXPECT_EQ(image::Jpeg2000::isJp2(bytes), !codestream);
            const QImage back = image::Jpeg2000::decode(bytes, &error);
            // A failed decode gives a null image of size 0 × 0, for which this stops the test
            // before pixels are read from it.
            ASSERT_EQ(back.size(), size) << error.toStdString();
            EXPECT_EQ(maxDifference(back, original), 0);
            // Looks at the column that sample() made partly transparent, as maxDifference()
            // compares colour only.
            EXPECT_EQ(back.pixelColor(0, 0).alpha(), 100);
        }
    }
    QString error;
    // Begins like a codestream and goes on as nonsense, so the decoder itself has to refuse it.
    // The length is 4 marker bytes plus 7 letters; the escape \x51 ends where it does because "g"
    // is no hex digit.
    EXPECT_TRUE(image::Jpeg2000::decode(QByteArray("\xFF\x4F\xFF\x51garbage", 11), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImageFileTest, ContentDecidesWhenTheExtensionIsWrong) {
    // A PNG named .jpg and a JPEG-2000 named .png still open.
    ASSERT_TRUE(sample().save(file("png.jpg"), "PNG"));
    QByteArray j2;
    ASSERT_TRUE(image::Jpeg2000::encode(sample(), false, j2));
    QFile f(file("jp2.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(j2);
    // Closed before loading, so that the buffered bytes are in the file when it is read.
    f.close();
    for (const char* name : {"png.jpg", "jp2.png"}) {
        QImage img;
        EXPECT_TRUE(ImageFile::load(file(name), img)) << name;
        EXPECT_EQ(img.size(), QSize(64, 48)) << name;
    }
}

TEST_F(ImageFileTest, FailuresSayWhyAndLeaveTheFileThereAsItWas) {
    QImage img;
    QString error;
    EXPECT_FALSE(ImageFile::load(file("missing.png"), img, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile junk(file("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture at all");
    junk.close();
    // Emptied so that the message about the missing file cannot pass for one about the junk file.
    error.clear();
    EXPECT_FALSE(ImageFile::load(file("junk.jpg"), img, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(img.isNull());

    // An unknown format, an empty picture and a folder in the way write nothing.
    ASSERT_TRUE(ImageFile::save(file("kept.png"), ImageFile::Png, sample()));
    // The bytes of a good file are kept, to show that the two refused saves under the same name
    // did not touch it.
    const QByteArray before = bytesOf(file("kept.png"));
    EXPECT_FALSE(ImageFile::save(file("kept.png"), ImageFile::Unknown, sample(), {}, &error));
    EXPECT_FALSE(ImageFile::save(file("kept.png"), ImageFile::Png, QImage(), {}, &error));
    EXPECT_EQ(bytesOf(file("kept.png")), before);
    // A folder already holding the target's name makes the save fail at the file system, with
    // format and picture both valid.
    ASSERT_TRUE(QDir(dir).mkdir("folder.png"));
    error.clear();
    EXPECT_FALSE(ImageFile::save(file("folder.png"), ImageFile::Png, sample(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImageFileTest, TransparencyBecomesWhiteInJpegAndBmp) {
    QImage clear(8, 8, QImage::Format_ARGB32);
    // Qt::transparent is black with alpha 0, so merely dropping the alpha would give black rather
    // than white.
    clear.fill(Qt::transparent);
    for (const char* name : {"t.jpg", "t.bmp"}) {
        ASSERT_TRUE(ImageFile::save(file(name), ImageFile::formatOf(name), clear)) << name;
        QImage back;
        ASSERT_TRUE(ImageFile::load(file(name), back));
        // 250 instead of 255 leaves room for JPEG's loss, while black, at 0, is far off.
        EXPECT_GE(back.pixelColor(4, 4).lightness(), 250) << name;
    }
}

}  // namespace
