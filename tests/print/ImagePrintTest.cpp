// One picture on a page: its place on the paper, copies, and the preview through the
// dialog runner that DocumentPrinter's tests use.

#include "platform/print/DocumentPrinter.h"
#include "platform/print/ImagePrinter.h"
#include "tests/fixtures/TestEnv.h"

#include <QApplication>
#include <QFile>
#include "platform/print/PreviewDialog.h"
#include <gtest/gtest.h>

using printing::ImagePrinter;

namespace {

// Checks where a picture lands on the paper, how many sheets come out and what the preview
// reports. Printing goes to a PDF file, whose pages are counted from its raw bytes. The count
// matches the page type only with a following newline, space, slash or bracket, so the page tree's
// "/Type /Pages" is left out; a file that cannot be opened gives -1.
int pdfPages(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") +
               pdf.count("/Type /Page>"));
}

QImage picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

TEST(ImagePrint, APictureKeepsItsSizeUnlessItDoesNotFitAndSitsInTheMiddle) {
    const QRectF page(100, 100, 2000, 3000);  // device pixels at 300 dpi
    struct Case {
        QSizeF pixels;
        QRectF expected;
    };
    // Pictures count 96 pixels to the inch. The first is 300 by 150 at 300 dpi, so x is 100 +
    // (2000 - 300) / 2 = 950 and y is 100 + (3000 - 150) / 2 = 1525. The third would be 1500 by
    // 9000, so a third of that is used. An empty size gives an empty rectangle.
    const Case cases[] = {
        {QSizeF(96, 48), QRectF(950, 1525, 300, 150)},         // one inch by half an inch
        {QSizeF(1920, 960), QRectF(100, 1100, 2000, 1000)},    // too wide: made narrower, shape kept
        {QSizeF(480, 2880), QRectF(850, 100, 500, 3000)},      // too tall
        {QSizeF(), QRectF()},
    };
    for (const Case& c : cases) {
        const QRectF r = ImagePrinter::placement(c.pixels, page, 300);
        EXPECT_NEAR(r.x(), c.expected.x(), 0.01) << c.pixels.width();
        EXPECT_NEAR(r.y(), c.expected.y(), 0.01) << c.pixels.width();
        EXPECT_NEAR(r.width(), c.expected.width(), 0.01) << c.pixels.width();
        EXPECT_NEAR(r.height(), c.expected.height(), 0.01) << c.pixels.width();
    }
}

TEST(ImagePrint, EachCopyIsAPage) {
    printing::PrintRequest r;
    r.pdfFile = fixtures::scratchDir() + "/picture.pdf";
    r.copies = 2;
    r.title = QStringLiteral("/程序/data/tempimage1.JPG");
    const printing::PrintResult res = ImagePrinter(picture(400, 300)).print(r);
    ASSERT_TRUE(res.ok) << res.message.toStdString();
    EXPECT_EQ(res.sheets, 2);
    EXPECT_EQ(pdfPages(r.pdfFile), 2);
}

TEST(ImagePrint, ThePreviewRunsThroughTheDialogRunnerAndDrawsThePicture) {
    // A non-empty start value proves that the runner ran and read an empty window title.
    QString caption = QStringLiteral("unset");
    printing::DocumentPrinter::setDialogRunner([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<printing::PreviewDialog*>(&d), nullptr);
        caption = d.windowTitle();
        d.show();
        QApplication::processEvents();
        d.hide();
        return int(QDialog::Rejected);
    });
    const printing::PrintResult res = ImagePrinter(picture(400, 300)).preview(nullptr, {}, QString());
    // The runner is shared by the whole program and captures a local by reference, so it must be
    // removed before the test ends.
    printing::DocumentPrinter::setDialogRunner(nullptr);
    EXPECT_TRUE(caption.isEmpty());
    EXPECT_TRUE(res.cancelled);
    EXPECT_EQ(res.sheets, 1);
}

}  // namespace
