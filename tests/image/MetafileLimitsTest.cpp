// Hostile metafiles: files of a few bytes or megabytes that made the readers ask for
// gigabytes or run for minutes are refused, in bounded time, while the pictures of the
// fixtures still read.
#include "platform/image/Metafile.h"
#include "platform/image/MetafileCheck.h"
#include "platform/image/MetafileSvg.h"
#include "tests/editor/MetafileFixtures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using metafiles::emfOf;
using metafiles::emfRecords;
using metafiles::u16;
using metafiles::u32;
using metafiles::wmfOf;
using metafiles::wmfRecords;

// EMR_STRETCHDIBITS with a bitmap header of that size and no pixels behind it.
QByteArray emfBitmap(qint32 width, qint32 height) {
    QByteArray r;
    u32(r, 81);
    u32(r, 80 + 40);
    for (int i = 0; i < 4; ++i) u32(r, 0);          // bounds
    for (quint32 v : {0u, 0u, 0u, 0u, 10u, 10u}) u32(r, v);
    for (quint32 v : {80u, 40u, 120u, 0u, 0u, 0x00CC0020u, 10u, 10u}) u32(r, v);
    u32(r, 40);
    u32(r, quint32(width));
    u32(r, quint32(height));
    u16(r, 1);
    u16(r, 24);
    for (int i = 0; i < 6; ++i) u32(r, 0);
    return r;
}

struct Hostile {
    const char* name;
    QByteArray bytes;
    image::Metafile::Kind kind;
};

TEST(MetafileLimits, HostileFilesAreRefusedBeforeTheReaderRuns) {
    const Hostile cases[] = {
        // 1.2 MB of SaveDC records (libwmf took 105 s at full CPU).
        {"200000 SaveDC", metafiles::savedStatesWmf(), image::Metafile::Wmf},
        // 41 bytes whose header names a largest record of 1.9 G words (3.9 GB asked for).
        {"largest record past the file", wmfOf(wmfRecords(1, 0x001E).left(5), 0x7A000000).left(41), image::Metafile::Wmf},
        {"a record longer than the file", wmfOf(QByteArray::fromHex("00100000" "1e00"), 0x1000), image::Metafile::Wmf},
        {"a record of no length", wmfOf(QByteArray::fromHex("00000000" "1e00"), 3), image::Metafile::Wmf},
        {"a bitmap of a billion pixels in a WMF",
         wmfOf([] {
             QByteArray r;
             u32(r, 3 + 11 + 20);
             u16(r, 0x0F43);
             for (int i = 0; i < 11; ++i) u16(r, 0);
             u32(r, 40);
             u32(r, 40000);
             u32(r, 40000);
             u16(r, 1);
             u16(r, 24);
             for (int i = 0; i < 6; ++i) u32(r, 0);
             return r;
         }(), 64),
         image::Metafile::Wmf},
        // 12 MB of SaveDC records (libemf2svg took 26 s and 567 MB).
        {"1.5 million EMF SaveDC", metafiles::savedStatesEmf(), image::Metafile::Emf},
        {"more records than the limit", emfOf(emfRecords(150000, 34, {quint32(-1)})), image::Metafile::Emf},
        {"an EMF bitmap of a billion pixels", emfOf(emfBitmap(40000, -40000)), image::Metafile::Emf},
        {"an EMF record past the end", emfOf(QByteArray::fromHex("2100000000010000")), image::Metafile::Emf},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(image::MetafileCheck::acceptable(c.bytes, c.kind, {}, &why));
        EXPECT_FALSE(why.isEmpty());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(image::Metafile::render(c.bytes, c.kind).isNull());
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST(MetafileLimits, WhatPassesTheChecksStillStopsAtTheTimeAndMemoryLimits) {
    // Many ordinary records, each cheap: within the count, but not within a short time.
    QByteArray lines;
    for (int i = 0; i < 90000; ++i) {
        u32(lines, 5);
        u16(lines, 0x0213);   // LineTo
        u16(lines, i % 100);
        u16(lines, (i * 7) % 100);
    }
    const QByteArray busy = wmfOf(lines, 5);
    ASSERT_TRUE(image::MetafileCheck::acceptable(busy, image::Metafile::Wmf, {}, nullptr));
    image::MetafileLimits quick;
    quick.timeMs = 20;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(image::Metafile::toSvg(busy, image::Metafile::Wmf, quick).isEmpty());
    EXPECT_LT(clock.elapsed(), 1000);
    // A drawing larger than its cap is not taken either.
    image::MetafileLimits small;
    small.maxSvgBytes = 1024;
    EXPECT_TRUE(image::Metafile::toSvg(busy, image::Metafile::Wmf, small).isEmpty());
    // Nor one whose reader needs more memory than it is given (its drawing is megabytes).
    image::MetafileLimits tight;
    tight.memoryBytes = 256 << 10;
    EXPECT_TRUE(image::Metafile::toSvg(busy, image::Metafile::Wmf, tight).isEmpty());
    // With the defaults it reads.
    EXPECT_FALSE(image::Metafile::toSvg(busy, image::Metafile::Wmf).isEmpty());
}

// A picture file beside the document that tells when anyone (this process or the reader's
// copy) opens it.
class Planted {
public:
    Planted() {
        m_path = m_dir.path() + QStringLiteral("/s.png");
        QImage red(100, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        red.save(m_path);
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_watch, m_path.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS);
    }
    ~Planted() { ::close(m_watch); }
    const QString& path() const { return m_path; }
    bool opened() const {
        char events[4096];
        return ::read(m_watch, events, sizeof events) > 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_watch = -1;
};

// What a cleaned drawing holds: the names of its elements, its texts and its font families.
struct Held {
    QStringList elements, texts, families;
};
Held heldIn(const QByteArray& svg) {
    Held h;
    QXmlStreamReader in(svg);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement) {
            h.elements << in.name().toString();
            const QString style = in.attributes().value(QLatin1String("style")).toString();
            const qsizetype at = style.indexOf(QLatin1String("font-family:"));
            if (at >= 0) h.families << style.mid(at + 12).section(QLatin1Char(';'), 0, 0).trimmed();
            if (in.name() == QLatin1String("text")) h.texts << in.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(in.hasError()) << qPrintable(in.errorString());
    return h;
}

// Rectangles, each a record of its own: legal, and as large as the record limit allows.
QByteArray manyRectanglesWmf(int count) {
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        u32(records, 7);
        u16(records, 0x041B);
        for (int v : {i % 97 + 3, i % 89 + 3, i % 97, i % 89}) u16(records, v);
    }
    return wmfOf(records, 7);
}

// Text in a picture is text: markup in a metafile's text or font name stays its characters,
// no file beside the document is opened by anyone, and each drawing ends within its bound.
TEST(MetafileLimits, HostilePicturesOpenNothingAndDrawWithinTheBound) {
    const Planted planted;
    const QString image = QStringLiteral("<image xlink:href=\"%1\" width=\"100\" height=\"100\"/>").arg(planted.path());
    const QString wmfInjection = QStringLiteral("A</text>") + image + QStringLiteral("<rect width=\"99\" height=\"99\"/><text>B");
    const QString emfInjection = QStringLiteral("]]></text>") + image + QStringLiteral("<text><![CDATA[B");
    const QString face = QStringLiteral("F;\"/><image href=\"s.png\"/><a b=\"");
    struct Case {
        const char* name;
        QByteArray bytes;
        image::Metafile::Kind kind;
        QString text, family;   // what the drawing's one text and font family say
    };
    const Case cases[] = {
        {"markup in a WMF text", metafiles::wmf(100, 100, Qt::white, {wmfInjection, Qt::black, {}, {}}),
         image::Metafile::Wmf, wmfInjection, QStringLiteral("宋体")},
        {"markup in a WMF font name", metafiles::wmf(100, 100, Qt::white, {QStringLiteral("字"), Qt::black, {}, {}, face}),
         image::Metafile::Wmf, QStringLiteral("字"), QStringLiteral("F/&gt;&lt;image href=s.png/&gt;&lt;a b=").replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&lt;"), QLatin1String("<"))},
        {"a WMF text that says fill:", metafiles::wmf(100, 100, Qt::white, {QStringLiteral("fill:red;"), Qt::black, {}, {}}),
         image::Metafile::Wmf, QStringLiteral("fill:red;"), QStringLiteral("宋体")},
        {"a CDATA end in an EMF text", metafiles::emfText(emfInjection), image::Metafile::Emf, emfInjection, {}},
        {"brackets in an EMF text", metafiles::emfText(QStringLiteral("[a]] ]]]>")), image::Metafile::Emf,
         QStringLiteral("[a]] ]]]>"), {}},
        {"99,000 rectangles", manyRectanglesWmf(99000), image::Metafile::Wmf, {}, {}},
    };
    const image::MetafileLimits limits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(image::MetafileCheck::acceptable(c.bytes, c.kind, limits, nullptr));
        QElapsedTimer clock;
        clock.start();
        const QByteArray svg = image::Metafile::toSvg(c.bytes, c.kind);
        EXPECT_LT(clock.elapsed(), limits.waitMs + 1000);
        // The large one may pass its limits on a busy machine; all else reads.
        ASSERT_TRUE(!svg.isEmpty() || c.text.isEmpty());
        const Held held = heldIn(svg);
        EXPECT_FALSE(held.elements.contains(QStringLiteral("image"))) << svg.left(2000).constData();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(held.texts, QStringList{c.text}) << svg.left(2000).constData();
            EXPECT_FALSE(held.elements.contains(QStringLiteral("rect")) && c.kind == image::Metafile::Emf);
        }
        if (!c.family.isEmpty()) EXPECT_EQ(held.families, QStringList{c.family});
        clock.restart();
        const QImage drawn = image::Metafile::render(c.bytes, c.kind);
        EXPECT_LT(clock.elapsed(), limits.waitMs + 1000);
        if (!c.text.isEmpty()) {
            ASSERT_FALSE(drawn.isNull());
            EXPECT_NE(drawn.pixelColor(50, 60), QColor(Qt::red));
        }
        EXPECT_FALSE(planted.opened());
    }
}

// What the readers hand back is written again with only a metafile's drawing in it, also when
// a reader wrote something else: pictures from files or addresses, uses of anything but a
// held picture (nesting that costs minutes to draw), scripts and styles.
TEST(MetafileLimits, TheDrawingKeepsOnlyWhatAMetafileMakes) {
    const Planted planted;
    const QByteArray png = [] {
        QImage dot(2, 2, QImage::Format_RGB32);
        dot.fill(Qt::blue);
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
        return b.toBase64();
    }();
    QByteArray nested = "<g id=\"l0\"><rect width=\"1\" height=\"1\"/></g>";
    for (int i = 1; i < 12; ++i)
        nested += "<g id=\"l" + QByteArray::number(i) + "\">" +
                  QByteArray("<use xlink:href=\"#l" + QByteArray::number(i - 1) + "\"/>").repeated(10) + "</g>";
    const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\">"
                           "<script>alert(1)</script><style>rect{fill:url(" + planted.path().toUtf8() + ")}</style>"
                           "<defs>" + nested + "</defs><use xlink:href=\"#l11\"/>"
                           "<image xlink:href=\"" + planted.path().toUtf8() + "\" width=\"100\" height=\"100\"/>"
                           "<image xlink:href=\"file://" + planted.path().toUtf8() + "\" width=\"100\" height=\"100\"/>"
                           "<image xlink:href=\"data:image/png;base64," + QByteArray("<svg/>").toBase64() + "\"/>"
                           "<image id=\"held\" xlink:href=\"data:image/png;base64," + png + "\" width=\"2\" height=\"2\"/>"
                           "<use xlink:href=\"#held\" x=\"10\"/><use xlink:href=\"" + planted.path().toUtf8() + "#a\"/>"
                           "<rect width=\"5\" height=\"5\" fill=\"url(" + planted.path().toUtf8() + ")\" stroke=\"url(#clip)\" "
                           "onload=\"x()\"/><foreignObject><p>x</p></foreignObject></svg>";
    const QByteArray cleaned = image::MetafileSvg::clean(svg);
    ASSERT_FALSE(cleaned.isEmpty());
    const Held held = heldIn(cleaned);
    EXPECT_EQ(held.elements, (QStringList{"svg", "defs", "g", "rect", "g", "g", "g", "g", "g", "g", "g", "g", "g", "g", "g",
                                          "image", "use", "rect"}));
    EXPECT_FALSE(cleaned.contains(planted.path().toUtf8())) << cleaned.constData();
    EXPECT_FALSE(cleaned.contains("onload"));
    EXPECT_TRUE(cleaned.contains("stroke=\"url(#clip)\""));
    EXPECT_TRUE(cleaned.contains("xlink:href=\"#held\""));
    EXPECT_FALSE(planted.opened());
    // Not SVG at all is no drawing.
    QString why;
    EXPECT_TRUE(image::MetafileSvg::clean("<svg><rect></svg>", &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(image::MetafileSvg::clean("<html/>").isEmpty());
}

// A bitmap's header is looked at whole: every size it gives against the others and against
// the bytes of its record, before the reader takes one for an allocation.
TEST(MetafileLimits, BitmapHeadersAreCheckedWhole) {
    using metafiles::wmfBitmap;
    const image::MetafileLimits limits;
    const QByteArray good = wmfBitmap();
    ASSERT_TRUE(image::MetafileCheck::acceptable(good, image::Metafile::Wmf, limits, nullptr));
    const QImage drawn = image::Metafile::render(good, image::Metafile::Wmf);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(16, 16), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(30, 30), QColor(Qt::white));
    // Top-down rows, and a size of its pixels that it gives, are fine.
    EXPECT_TRUE(image::MetafileCheck::acceptable(wmfBitmap({{8, 4, -4}, {20, 4, 48}}), image::Metafile::Wmf, limits, nullptr));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"788,529,152 colours on a 4 x 4 picture", wmfBitmap({{32, 4, 788529152}})},
        {"1 x 65,512 pixels at 48,896 bits", wmfBitmap({{4, 4, 1}, {8, 4, 65512}, {14, 2, 48896}})},
        {"17 colours at 4 bits", wmfBitmap({{14, 2, 4}, {32, 4, 17}})},
        {"a colour table past the record", wmfBitmap({{14, 2, 8}})},
        {"7 bits a pixel", wmfBitmap({{14, 2, 7}})},
        {"two planes", wmfBitmap({{12, 2, 2}})},
        {"a row more than its bytes", wmfBitmap({{8, 4, 5}})},
        {"more pixel bytes said than the record holds", wmfBitmap({{20, 4, 49}})},
        {"a header of 41 bytes", wmfBitmap({{0, 4, 41}})},
        {"run-length compression at 24 bits", wmfBitmap({{16, 4, 1}})},
        {"an unknown compression", wmfBitmap({{16, 4, 11}})},
        {"no width", wmfBitmap({{4, 4, 0}})},
        {"a negative width", wmfBitmap({{4, 4, -4}})},
        {"a height of -2^31", wmfBitmap({{8, 4, qint64(0x80000000)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(image::MetafileCheck::acceptable(c.bytes, image::Metafile::Wmf, limits, &why));
        EXPECT_TRUE(why.startsWith(QLatin1String("a bitmap"))) << qPrintable(why);
        EXPECT_TRUE(image::Metafile::render(c.bytes, image::Metafile::Wmf).isNull());
    }
}

TEST(MetafileLimits, TheFixturesStillRead) {
    const QImage wmf = image::Metafile::render(metafiles::wmf(120, 60, QColor(201, 13, 77)), image::Metafile::Wmf);
    ASSERT_FALSE(wmf.isNull());
    EXPECT_EQ(wmf.size(), QSize(120, 60));
    EXPECT_EQ(wmf.pixelColor(60, 30), QColor(201, 13, 77));
    const QImage emf = image::Metafile::render(metafiles::emf(90, 70, QColor(30, 60, 200)), image::Metafile::Emf);
    ASSERT_FALSE(emf.isNull());
    EXPECT_EQ(emf.size(), QSize(90, 70));
    EXPECT_EQ(emf.pixelColor(45, 35), QColor(30, 60, 200));
}

}  // namespace
