// Hostile metafiles: files of a few bytes or megabytes that made the readers ask for
// gigabytes or run for minutes are refused, in bounded time, while the pictures of the
// fixtures still read.
#include "platform/image/Metafile.h"
#include "platform/image/MetafileCheck.h"
#include "tests/editor/MetafileFixtures.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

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
