// Printing pages that a callback paints: the sheets and their order, the paper, the shared
// dialog hook, the preview and the missing printer.

#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"
#include "tests/print/PreviewPages.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/print/PagePrinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include "platform/print/PreviewDialog.h"
#include <gtest/gtest.h>

using printing::PagePrinter;
using printing::PrintRequest;

namespace {

// Runs PagePrinter over a callback that paints numbered pages, and compares the recorded page
// indexes with the sheets expected. Output goes to PDF files in a scratch folder, so most tests
// need no printer, and pdftext reads the result back. The dialog runner is shared by the whole
// program and the tests' lambdas capture locals, so TearDown resets it even when an assertion ends
// a test early. The painted list grows across prints, so a test that prints more than once clears
// it in between.
class PagePrinterTest : public ::testing::Test {
protected:
    void TearDown() override { PagePrinter::setDialogRunner({}); }

    // Three pages, each with its number written large; every call onto paper noted (a PDF
    // file's text layer paints the sheets once more, onto a device of its own).
    PagePrinter threePages(const QSizeF& paperMm = QSizeF(210, 297)) {
        // The callback captures the fixture, so the returned printer must not outlive the test.
        return PagePrinter(paperMm, 3, [this](QPainter& p, int page, const QRectF& r) {
            // Without this check the text layer's extra pass would add each sheet to the list
            // again and break the order comparisons.
            if (p.paintEngine()->type() != QPaintEngine::User) {
                painted.push_back(page);
                rects.push_back(r);
            }
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(40);
            p.setFont(f);
            // The page index starts at 0 while the printed label starts at 1, so index 0 prints
            // PAGE1.
            p.drawText(QRectF(0, 100, r.width(), 60), Qt::AlignCenter, QStringLiteral("PAGE%1").arg(page + 1));
        });
    }
    PrintRequest toPdf(const QString& name) const {
        PrintRequest r;
        r.pdfFile = dir + "/" + name;
        return r;
    }

    std::vector<int> painted;
    std::vector<QRectF> rects;
    QString dir = fixtures::scratchDir();
};

TEST_F(PagePrinterTest, EachPageIsPaintedOnA4InPagePixels) {
    const PagePrinter printer = threePages();
    const PrintRequest req = toPdf("three.pdf");
    const printing::PrintResult res = printer.print(req);
    ASSERT_TRUE(res.ok) << res.message.toStdString();
    EXPECT_EQ(res.sheets, 3);
    EXPECT_EQ(painted, (std::vector<int>{0, 1, 2}));
    // 96 pixels to the inch: an A4 sheet is 793.7 by 1122.5 page pixels.
    ASSERT_EQ(rects.size(), 3u);
    // 210 mm / 25.4 * 96 = 793.7, and 297 mm / 25.4 * 96 = 1122.5. The callback works in these
    // units whatever the resolution of the output.
    EXPECT_NEAR(rects[0].width(), 793.7, 0.1);
    EXPECT_NEAR(rects[0].height(), 1122.5, 0.1);
    EXPECT_EQ(pdftext::pageObjects(req.pdfFile), 3);
    const QSizeF points = pdftext::firstMediaBox(req.pdfFile);
    // PDF sizes are in points, 72 to the inch: 210 / 25.4 * 72 = 595.3.
    EXPECT_NEAR(points.width(), 595.3, 1.0);
    EXPECT_NEAR(points.height(), 841.9, 1.0);
    // The skip comes after the checks that need no external tool, so those still run on a machine
    // without it.
    if (!pdftext::available()) GTEST_SKIP() << "pdftotext missing";
    const QStringList pages = pdftext::pages(req.pdfFile);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i].trimmed(), QStringLiteral("PAGE%1").arg(i + 1));
}

TEST_F(PagePrinterTest, ALandscapeSheetIsNotTurned) {
    const PagePrinter printer = threePages(QSizeF(297, 210));
    const PrintRequest req = toPdf("landscape.pdf");
    ASSERT_TRUE(printer.print(req).ok);
    const QSizeF points = pdftext::firstMediaBox(req.pdfFile);
    // The wide side stays horizontal in the file: 297 mm is 841.9 points. The callback's rectangle
    // has to agree, with 1122.5 page pixels across.
    EXPECT_NEAR(points.width(), 841.9, 1.0);
    EXPECT_NEAR(points.height(), 595.3, 1.0);
    EXPECT_NEAR(rects.at(0).width(), 1122.5, 0.1);
}

// Requests count pages from 1, the expected sheets from 0. A last page of 0 means up to the end,
// so 2 to 0 gives sheets 1 and 2. A current page of 9 falls back to the last sheet, a range of 3
// to 7 is cut to page 3, and 5 to 7 selects nothing but still succeeds. Uncollated copies repeat
// each sheet before moving on.
TEST_F(PagePrinterTest, RangesCopiesAndCollation) {
    struct Case {
        const char* name;
        PrintRequest::Range range;
        int from, to, current, copies;
        bool collate;
        std::vector<int> sheets;
    } cases[] = {
        {"all", PrintRequest::AllPages, 1, 0, 1, 1, true, {0, 1, 2}},
        {"all twice collated", PrintRequest::AllPages, 1, 0, 1, 2, true, {0, 1, 2, 0, 1, 2}},
        {"all twice uncollated", PrintRequest::AllPages, 1, 0, 1, 2, false, {0, 0, 1, 1, 2, 2}},
        {"current page", PrintRequest::CurrentPage, 1, 0, 2, 1, true, {1}},
        {"current page past the end", PrintRequest::CurrentPage, 1, 0, 9, 1, true, {2}},
        {"range to the end", PrintRequest::PageRange, 2, 0, 1, 1, true, {1, 2}},
        {"range past the end", PrintRequest::PageRange, 3, 7, 1, 1, true, {2}},
        {"empty range", PrintRequest::PageRange, 5, 7, 1, 1, true, {}},
    };
    const PagePrinter printer = threePages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The printer is shared by all rows and its callback keeps appending, so each row starts
        // from an empty list.
        painted.clear();
        PrintRequest req = toPdf("range.pdf");
        req.range = c.range;
        req.fromPage = c.from;
        req.toPage = c.to;
        req.currentPage = c.current;
        req.copies = c.copies;
        req.collate = c.collate;
        const printing::PrintResult res = printer.print(req);
        EXPECT_TRUE(res.ok);
        EXPECT_EQ(res.sheets, int(c.sheets.size()));
        EXPECT_EQ(painted, c.sheets);
    }
}

// A document of zero pages is a success with zero sheets, and the callback is not called at all.
TEST_F(PagePrinterTest, NoPagesPrintsNothingAndSucceeds) {
    const PagePrinter printer(QSizeF(210, 297), 0, [this](QPainter&, int page, const QRectF&) { painted.push_back(page); });
    const printing::PrintResult res = printer.print(toPdf("none.pdf"));
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.sheets, 0);
    EXPECT_TRUE(painted.empty());
}

TEST_F(PagePrinterTest, TheDocumentPrintersDialogHookAnswersThisDialogToo) {
    const PagePrinter printer = threePages();
    PrintRequest req = toPdf("dialog.pdf");
    int dialogs = 0;
    // Set through DocumentPrinter on purpose: PagePrinter must consult the same runner. The lambda
    // stands in for the user and sets the range on the dialog without showing it.
    printing::DocumentPrinter::setDialogRunner([&](QDialog& d) {
        ++dialogs;
        auto* pd = qobject_cast<QPrintDialog*>(&d);
        // Any other kind of dialog is turned down, so the result would fail the checks below.
        if (!pd) return int(QDialog::Rejected);
        pd->setPrintRange(QAbstractPrintDialog::PageRange);
        pd->setFromTo(2, 2);
        return int(QDialog::Accepted);
    });
    printing::PrintResult res = printer.printWithDialog(nullptr, req);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.sheets, 1);
    // Page 2 in the dialog is index 1 in the callback.
    EXPECT_EQ(painted, std::vector<int>{1});
    EXPECT_EQ(pdftext::pageObjects(req.pdfFile), 1);

    // The accepted run left this file behind; it has to go so that the last check speaks about the
    // rejected run alone.
    QFile::remove(req.pdfFile);
    painted.clear();
    PagePrinter::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    res = printer.printWithDialog(nullptr, req);
    // A dismissed dialog is neither a success nor an error: cancelled is set, ok is not, and there
    // is no message to show.
    EXPECT_TRUE(res.cancelled);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(res.message.isEmpty());
    EXPECT_TRUE(painted.empty());
    EXPECT_FALSE(QFile::exists(req.pdfFile));
}

TEST_F(PagePrinterTest, ThePreviewPaintsEveryPageWithoutAPrinter) {
    const PagePrinter printer = threePages();
    bool sawPreview = false;
    PagePrinter::setDialogRunner([&](QDialog& d) {
        sawPreview = dynamic_cast<printing::PreviewDialog*>(&d) != nullptr;
        previewpages::showEveryPage(d);  // the preview paints its pages as they come into view
        return int(QDialog::Rejected);
    });
    const printing::PrintResult res = printer.preview(nullptr);
    EXPECT_TRUE(sawPreview);
    EXPECT_TRUE(res.cancelled);
    // The preview may paint a page again when it is redrawn, so only a minimum count and the first
    // three entries are checked.
    ASSERT_GE(painted.size(), 3u);
    EXPECT_EQ(std::vector<int>(painted.begin(), painted.begin() + 3), (std::vector<int>{0, 1, 2}));
}

TEST_F(PagePrinterTest, NoPrinterIsReportedBeforeAnyDialog) {
    if (PagePrinter::printerAvailable()) GTEST_SKIP() << "this machine has a printer";
    int dialogs = 0;
    PagePrinter::setDialogRunner([&](QDialog&) { return ++dialogs, int(QDialog::Accepted); });
    const PagePrinter printer = threePages();
    // Both calls finish before the loop body starts. The empty request names no PDF file, so it
    // needs a printer just as the dialog route does.
    for (const printing::PrintResult& res : {printer.print(PrintRequest{}), printer.printWithDialog(nullptr)}) {
        EXPECT_FALSE(res.ok);
        // A missing printer must differ from a dismissed dialog: here cancelled stays false and a
        // message is given.
        EXPECT_FALSE(res.cancelled);
        EXPECT_EQ(res.message, QStringLiteral("请安装打印机！"));
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(painted.empty());
}

}  // namespace
