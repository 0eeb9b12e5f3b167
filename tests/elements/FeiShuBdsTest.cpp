/*
 * Draws two stacked texts with TFeiShuBds and checks the resulting bitmap and rectangles. Expected
 * sizes are computed from the metrics of the font used for drawing, so no test depends on fixed
 * text sizes. The dividing line is looked for as a black row at the top of the lower half, and ink
 * is counted apart from that row.
 */
#include "elements/TFeiShuBds.h"

#include "tests/elements/PictureChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace picturetest;

QFont font(int points) { return cjkFont(points); }

// Ink in the rows [top, bottom), leaving out one row.
int inkedRows(const QImage& img, int top, int bottom, int skipRow = -1) {
    return inked(img, QRect(0, top, img.width(), bottom - top), -1, skipRow);
}

TEST(FeiShuBdsTest, BlankTextsAreOneSpaceAndTheLineIsAllThatShows) {
    // A null text and a run of blanks both end up as one space, which has width but no ink. The
    // row at fm.height() is therefore the one place where ink may show, and just when the line is
    // on.
    const QFontMetrics fm = metrics(font(11));
    for (const bool line : {true, false}) {
        SCOPED_TRACE(line);
        TFeiShuBds f;
        f.Draw(QString(), QStringLiteral("   "), line, font(11));
        EXPECT_EQ(f.UpperText, QStringLiteral(" "));
        EXPECT_EQ(f.LowerText, QStringLiteral(" "));
        EXPECT_EQ(f.Bitmap.size(), QSize(fm.horizontalAdvance(QStringLiteral(" ")), 2 * fm.height()));
        EXPECT_EQ(f.Height, 2 * fm.height());
        EXPECT_EQ(blackRow(f.Bitmap, fm.height()), line);
        EXPECT_EQ(inkedRows(f.Bitmap, 0, f.Height, fm.height()), 0);
    }
}

TEST(FeiShuBdsTest, TheNarrowerTextIsCentredUnderOrOverTheWider) {
    const QFontMetrics fm = metrics(font(11));
    struct Case {
        QString upper, lower;
    } cases[] = {
        {QStringLiteral("120000"), QStringLiteral("80")},
        {QStringLiteral("80"), QStringLiteral("120000")},
        {QStringLiteral("12"), QStringLiteral("34")},   // digits are equally wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.upper + "/" + c.lower));
        TFeiShuBds f;
        f.Draw(c.upper, c.lower, true, font(11));
        const int u = fm.horizontalAdvance(c.upper), l = fm.horizontalAdvance(c.lower);
        const int h = fm.height();
        EXPECT_EQ(f.Width, std::max(u, l));
        EXPECT_EQ(f.Bitmap.size(), QSize(std::max(u, l), 2 * h));
        // The narrower text is shifted by half the difference in width: at widths 60 and 20 it
        // starts at x = 20. With equal widths both offsets are 0.
        EXPECT_EQ(f.UpperRect, QRect(l > u ? (l - u) / 2 : 0, 0, u, h));
        EXPECT_EQ(f.LowerRect, QRect(l > u ? 0 : (u - l) / 2, h, l, h));
        EXPECT_TRUE(blackRow(f.Bitmap, h));
        EXPECT_GT(inkedRows(f.Bitmap, 0, h), 0);
        EXPECT_GT(inkedRows(f.Bitmap, h + 1, 2 * h), 0);
    }
}

TEST(FeiShuBdsTest, WithoutTheLineTheHalvesTouch) {
    TFeiShuBds f;
    f.Draw(QStringLiteral("120"), QStringLiteral("80"), false, font(11));
    EXPECT_FALSE(blackRow(f.Bitmap, f.LowerRect.y()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 for the first row of the
    // lower half.
    EXPECT_EQ(f.LowerRect.y(), f.UpperRect.bottom() + 1);
}

TEST(FeiShuBdsTest, ATallerFontGivesATallerPictureInItsColour) {
    TFeiShuBds small, large;
    small.Draw(QStringLiteral("120"), QStringLiteral("80"), true, font(10));
    large.Draw(QStringLiteral("120"), QStringLiteral("80"), true, font(30), Qt::blue);
    EXPECT_EQ(large.Height, 2 * metrics(font(30)).height());
    EXPECT_GT(large.Height, 2 * small.Height);
    EXPECT_GT(pixelsOf(large.Bitmap, Qt::blue), 20);
    EXPECT_TRUE(blackRow(large.Bitmap, large.Height / 2));
}

}  // namespace
