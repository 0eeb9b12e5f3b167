/*
 * Checks the layout and painting of four texts around a cross by calling Draw() directly, without
 * a dialog. Draw() fills the rectangles, the sizes and the bitmap, and the tests compare these
 * with metrics of the same font and then look at the pixels. Each column is as wide as the wider
 * of its two texts, and both rows have the font's height.
 */
#include "elements/TYaChiBDS.h"

#include "tests/elements/PictureChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace picturetest;

QFont songti(int points) { return cjkFont(points); }

TEST(YaChiBdsTest, EmptyTextsGiveASpaceInEachQuadrantAndTheCross) {
    TYaChiBDS t;
    const QFont font = songti(11);
    // An empty text becomes a space, so no column collapses to nothing. If a space is 4 wide and
    // the font 15 high, the bitmap is 8 by 30.
    t.Draw({}, {}, {}, {}, font);
    const QFontMetrics fm = metrics(font);
    const int space = fm.horizontalAdvance(QStringLiteral(" "));
    EXPECT_EQ(t.TopLeft, QStringLiteral(" "));
    EXPECT_EQ(t.BottomRight, QStringLiteral(" "));
    EXPECT_EQ(t.RowHeight, fm.height());
    EXPECT_EQ(t.Bitmap.size(), QSize(2 * space, 2 * fm.height()));
    EXPECT_TRUE(blackRow(t.Bitmap, t.RowHeight));
    EXPECT_TRUE(blackColumn(t.Bitmap, space));
    EXPECT_EQ(inked(t.Bitmap, t.Bitmap.rect(), space, t.RowHeight), 0);
}

TEST(YaChiBdsTest, TheWiderTextSizesItsColumnAndTheNarrowerIsCentred) {
    TYaChiBDS t;
    const QFont font = songti(11);
    // The left column gets its width from the lower text and the right one from the upper, so
    // measuring a single row would fail here.
    t.Draw(QStringLiteral("1"), QStringLiteral("右上"), QStringLiteral("12345678"), QString(), font);
    const QFontMetrics fm = metrics(font);
    const int left = fm.horizontalAdvance(QStringLiteral("12345678"));
    const int right = fm.horizontalAdvance(QStringLiteral("右上"));
    // The rectangles cover the whole cell, not just the text, so the digit's rectangle is as wide
    // as the eight digits below it.
    EXPECT_EQ(t.TopLeftRect, QRect(0, 0, left, fm.height()));
    EXPECT_EQ(t.BottomLeftRect, QRect(0, t.RowHeight, left, fm.height()));
    EXPECT_EQ(t.TopRightRect, QRect(left, 0, right, fm.height()));
    EXPECT_EQ(t.BottomRightRect, QRect(left, t.RowHeight, right, fm.height()));
    EXPECT_EQ(t.TotalWidth, left + right);
    EXPECT_EQ(t.Bitmap.size(), QSize(left + right, 2 * fm.height()));
    EXPECT_TRUE(blackColumn(t.Bitmap, left));
    EXPECT_TRUE(blackRow(t.Bitmap, t.RowHeight));

    // The single digit sits above the line, in the middle of the wide column.
    const auto [lo, hi] = inkSpan(t.Bitmap, QRect(0, 0, left, t.RowHeight), left, t.RowHeight);
    ASSERT_GE(lo, 0);
    // A glyph's ink need not sit exactly in the middle of its advance width, hence the tolerance:
    // in a column 64 wide the ink's centre may lie from 29 to 35.
    EXPECT_NEAR((lo + hi) / 2.0, left / 2.0, 3.0);
    EXPECT_GT(inked(t.Bitmap, QRect(left + 1, 0, right - 1, t.RowHeight), left, t.RowHeight), 0);   // 右上
    EXPECT_GT(inked(t.Bitmap, QRect(0, t.RowHeight + 1, left, t.RowHeight - 1), left, t.RowHeight), 0);
    EXPECT_EQ(inked(t.Bitmap, QRect(left + 1, t.RowHeight + 1, right - 1, t.RowHeight - 1), left, t.RowHeight), 0);
}

TEST(YaChiBdsTest, TextsTakeTheirColourAndTheCrossStaysBlack) {
    TYaChiBDS t;
    t.Draw(QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("8"), songti(20), Qt::red);
    // Smoothed glyph edges can blend with the background, so the larger font makes sure enough
    // pixels are pure red.
    EXPECT_GT(pixelsOf(t.Bitmap, Qt::red), 20);
    EXPECT_TRUE(blackRow(t.Bitmap, t.RowHeight));
    EXPECT_TRUE(blackColumn(t.Bitmap, t.TopLeftRect.width()));
}

TEST(YaChiBdsTest, RowHeightFollowsTheFontAndRedrawingShrinks) {
    TYaChiBDS t;
    t.Draw(QStringLiteral("12345"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), songti(11));
    const QSize small = t.Bitmap.size();
    t.Draw(QStringLiteral("12345"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), songti(22));
    EXPECT_EQ(t.RowHeight, metrics(songti(22)).height());
    EXPECT_GT(t.Bitmap.width(), small.width());
    EXPECT_GT(t.Bitmap.height(), small.height());
    // Draws with the same object again: the bitmap must follow the shorter texts down to two
    // digits' width and not keep the size of the previous drawing.
    t.Draw(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), songti(22));
    EXPECT_EQ(t.Bitmap.width(), 2 * metrics(songti(22)).horizontalAdvance(QStringLiteral("1")));
}

}  // namespace
