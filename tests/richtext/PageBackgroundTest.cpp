// A page background picture keeps its proportions: as large as the page allows, centred,
// the page's colour around it.

#include "SampleDocument.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageBackground.h"
#include "platform/richtext/impl/PagePainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace richtext;

TEST(PageBackground, ThePictureKeepsItsProportionsCentredOnThePage) {
    // One wide, one tall and one extremely narrow picture, so that the free room falls at
    // different sides of the page.
    for (const QSize picture : {QSize(200, 120), QSize(120, 200), QSize(30, 2000)}) {
        SCOPED_TRACE(testing::Message() << picture.width() << " x " << picture.height());
        Document doc;
        PageBackground::restore(doc, {QColor(Qt::blue), sample::picture(picture, Qt::red, "PNG")});
        const QSizeF page = doc.pageSize();
        QImage shot(page.toSize(), QImage::Format_RGB32);
        // Black is neither colour expected below, so a pixel left unpainted fails every check.
        shot.fill(Qt::black);
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter p(&shot);
            PagePainter::draw(doc, &p, 0, nullptr, -1);
        }
        // The largest size of the same proportions that fits. On a page of 800 x 1100, a 200 x 120
        // picture would become 800 x 480, with its top at (1100 - 480) / 2 = 310.
        const QSizeF fit = QSizeF(picture).scaled(page, Qt::KeepAspectRatio);
        const QRectF where((page.width() - fit.width()) / 2, (page.height() - fit.height()) / 2, fit.width(),
                           fit.height());
        const auto at = [&](double x, double y) { return shot.pixelColor(int(x), int(y)); };
        EXPECT_EQ(at(where.center().x(), where.center().y()), QColor(Qt::red));
        // Inside along its edges, the page's colour just outside.
        EXPECT_EQ(at(where.left() + 2, where.top() + 2), QColor(Qt::red));
        EXPECT_EQ(at(where.right() - 2, where.bottom() - 2), QColor(Qt::red));
        // A side is probed only if more than 3 pixels lie between picture and page edge. In that
        // example left is 0, so the left and right probes, which would fall off the image, are
        // skipped.
        const struct {
            bool room;
            double x, y;
        } outside[] = {{where.top() > 3, where.center().x(), where.top() - 3},
                       {where.left() > 3, where.left() - 3, where.center().y()},
                       {where.bottom() < page.height() - 3, where.center().x(), where.bottom() + 3},
                       {where.right() < page.width() - 3, where.right() + 3, where.center().y()}};
        for (const auto& o : outside) {
            if (!o.room) continue;
            EXPECT_EQ(at(o.x, o.y), QColor(Qt::blue)) << o.x << ", " << o.y;
        }
    }
}
