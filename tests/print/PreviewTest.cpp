// The print preview shows what paper gets: glyphs of lines that mix Latin fonts and Chinese
// stand where the PDF file has them at every zoom, and the preview's keys page, zoom and print.

#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"
#include "tests/print/PreviewPages.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/print/PagePrinter.h"
#include "platform/print/PreviewDialog.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/StyleSheet.h"
#include "platform/richtext/TextStyle.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace richtext;
using printing::DocumentPrinter;
using printing::PreviewDialog;
using printing::PreviewView;
using printing::PrintRequest;

namespace {

// Lines as records have them: Latin fonts beside Chinese both ways, each line a paragraph
// of its own with an empty one between, so the lines stand apart on the sheet.
void fillMixedLines(Document& doc) {
    auto style = [&](const char* family, double points, bool bold = false) {
        TextStyle s;
        s.fontFamily = QString::fromUtf8(family);
        s.pointSize = points;
        s.bold = bold;
        s.standard = false;
        return doc.styles().appendTextStyle(s);
    };
    const int times = style("Times New Roman", 11), arial = style("Arial", 12), song = style("宋体", 11);
    const int timesBold = style("Times New Roman", 14, true);
    const std::vector<std::vector<std::pair<int, QString>>> lines = {
        {{song, QStringLiteral("体温")}, {times, QStringLiteral("36.8")}, {song, QStringLiteral("℃，脉搏")},
         {times, QStringLiteral("56")}, {song, QStringLiteral("次/分，血氧")}, {times, QStringLiteral("70%")}},
        {{times, QStringLiteral("Times New Roman 56次 2级 70%好转")}},
        {{song, QStringLiteral("宋体数字56次，2级，70%好转 abc")}},
        {{arial, QStringLiteral("Arial 血压 120/80 mmHg 正常")}},
        {{timesBold, QStringLiteral("WBC 12.5×10^9/L 白细胞偏高")}, {song, QStringLiteral("（复查）")}},
    };
    QTextCursor c(doc.part(Part::Body));
    for (const auto& line : lines) {
        for (const auto& [no, text] : line) doc.insertText(c, text, no);
        c.insertBlock();
        c.insertBlock();
    }
}

double darkness(QRgb pixel) { return (255 - qGray(pixel)) / 255.0; }

// Rows of the sheet's lines: runs of rows with ink in either picture.
std::vector<std::pair<int, int>> lineBands(const QImage& a, const QImage& b) {
    std::vector<std::pair<int, int>> bands;
    const int h = std::min(a.height(), b.height()), w = std::min(a.width(), b.width());
    int start = -1;
    for (int y = 0; y <= h; ++y) {
        double dark = 0;
        for (int x = 0; y < h && x < w; ++x) dark += darkness(a.pixel(x, y)) + darkness(b.pixel(x, y));
        const bool any = dark > 0.5;
        if (any && start < 0) start = y;
        if (!any && start >= 0) {
            bands.emplace_back(start, y);
            start = -1;
        }
    }
    return bands;
}

struct Comparison {
    int glyphs = 0;      // ink clusters of a line found in both pictures
    int misplaced = 0;   // of those, standing elsewhere by more than the tolerance
    double worst = 0;    // the largest distance, in pixels
    QString first;       // the first misplaced one, for the failure message
};

// Cuts each line into clusters of ink (columns with ink in either picture, so both are cut
// alike) and compares where each cluster's ink stands: its centre across and up and down.
// A glyph set higher or lower, or wider or narrower in another face, moves it.
Comparison compareGlyphs(const QImage& shown, const QImage& paper, double zoom) {
    Comparison c;
    // The screen rounds baselines to whole pixels and hints small glyphs (a comma stands a
    // pixel and a half off at 100 %); a glyph set anew stood 3 to 18 pixels off.
    const double tolerance = 1.5 + 0.25 * zoom;
    const int w = std::min(shown.width(), paper.width());
    for (const auto& [top, bottom] : lineBands(shown, paper)) {
        auto column = [&](const QImage& img, int x) {
            double dark = 0;
            for (int y = top; y < bottom; ++y) dark += darkness(img.pixel(x, y));
            return dark;
        };
        for (int x = 0; x < w;) {
            if (column(shown, x) + column(paper, x) < 0.25) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < w && column(shown, x) + column(paper, x) >= 0.25) ++x;
            auto centre = [&](const QImage& img) {
                double mass = 0, sx = 0, sy = 0;
                for (int y = top; y < bottom; ++y)
                    for (int i = from; i < x; ++i) {
                        const double d = darkness(img.pixel(i, y));
                        mass += d, sx += d * i, sy += d * y;
                    }
                return mass < 1 ? QPointF(-1, -1) : QPointF(sx / mass, sy / mass);
            };
            const QPointF a = centre(shown), b = centre(paper);
            if (a.x() < 0 || b.x() < 0) continue;
            ++c.glyphs;
            const double off = std::max(std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
            c.worst = std::max(c.worst, off);
            if (off > tolerance && c.misplaced++ == 0)
                c.first = QStringLiteral("x %1-%2, line %3-%4: preview (%5, %6), PDF (%7, %8)")
                              .arg(from).arg(x).arg(top).arg(bottom)
                              .arg(a.x(), 0, 'f', 1).arg(a.y(), 0, 'f', 1).arg(b.x(), 0, 'f', 1).arg(b.y(), 0, 'f', 1);
        }
    }
    return c;
}

QImage opaque(const QImage& img) { return img.convertToFormat(QImage::Format_RGB32); }

class PreviewTest : public ::testing::Test {
protected:
    void TearDown() override { DocumentPrinter::setDialogRunner({}); }
    QString dir = fixtures::scratchDir();
};

// The preview paints each page as paper gets it, at the scale it shows: the same glyphs, the
// same baselines. (Recorded and replayed, as Qt's preview widget does it, digits in 宋体 stood
// 3 pixels higher and Chinese in Times New Roman 4 pixels lower than on paper.)
TEST_F(PreviewTest, MixedLatinAndChineseStandWhereThePdfHasThemAtEveryZoom) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm missing";
    Document doc;
    fillMixedLines(doc);
    DocumentPrinter printer(doc);
    PrintRequest req;
    req.pdfFile = dir + "/mixed.pdf";
    ASSERT_TRUE(printer.print(req).ok);

    const double zooms[] = {0.75, 1.0, 2.0, 3.5};
    std::vector<QImage> shown, viewed;
    DocumentPrinter::setDialogRunner([&](QDialog& d) {
        auto* preview = dynamic_cast<PreviewDialog*>(&d);
        EXPECT_NE(preview, nullptr);
        if (!preview) return int(QDialog::Rejected);
        d.show();
        QApplication::processEvents();
        PreviewView* view = preview->view();
        for (double zoom : zooms) {
            view->setZoomFactor(zoom);
            view->horizontalScrollBar()->setValue(0);
            view->verticalScrollBar()->setValue(0);
            QApplication::processEvents();
            const QImage page = opaque(view->pageImage(0));
            shown.push_back(page);
            // What the view puts on the screen is that picture, pixel for pixel (at 350 % the
            // page is painted straight into the view, only where it shows).
            const QRect at = view->pageRect(0).toRect() & view->viewport()->rect();
            const QImage screen = opaque(view->viewport()->grab(at).toImage());
            viewed.push_back(screen);
            EXPECT_EQ(screen, page.copy(at.translated(-view->pageRect(0).topLeft().toPoint())))
                << "zoom " << zoom;
        }
        return int(QDialog::Rejected);
    });
    printer.preview(nullptr);
    ASSERT_EQ(shown.size(), std::size(zooms));
    for (size_t i = 0; i < std::size(zooms); ++i) {
        const double zoom = zooms[i];
        SCOPED_TRACE(QStringLiteral("zoom %1").arg(zoom).toStdString());
        const QImage paper = opaque(pdftext::firstSheet(req.pdfFile, 96 * zoom));
        ASSERT_FALSE(paper.isNull());
        EXPECT_LE(std::abs(paper.width() - shown[i].width()), 1);
        // The lines stand in the top quarter of the sheet.
        const QRect lines(0, 0, paper.width(), paper.height() / 4);
        const Comparison c = compareGlyphs(shown[i].copy(lines), paper.copy(lines), zoom);
        EXPECT_GT(c.glyphs, 40);
        EXPECT_EQ(c.misplaced, 0) << "of " << c.glyphs << " glyphs; first " << c.first.toStdString();
    }
}

// Pages, zoom and 打印 as the bar offers them.
TEST_F(PreviewTest, TheBarPagesZoomsAndPrints) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    for (int page = 0; page < 3; ++page) {
        doc.insertText(c, QStringLiteral("第%1页").arg(page + 1), 0);
        if (page < 2) doc.insertBreak(c);
    }
    ASSERT_EQ(doc.pageCount(), 3);
    DocumentPrinter printer(doc);
    PrintRequest req;
    req.pdfFile = dir + "/bar.pdf";
    bool ran = false;
    DocumentPrinter::setDialogRunner([&](QDialog& d) {
        auto* preview = dynamic_cast<PreviewDialog*>(&d);
        EXPECT_NE(preview, nullptr);
        if (!preview) return int(QDialog::Rejected);
        ran = true;
        d.show();
        QApplication::processEvents();
        PreviewView* view = preview->view();
        auto* label = d.findChild<QLabel*>(QStringLiteral("page"));
        auto press = [&](const char* text) {
            QAction* a = previewpages::action(d, QString::fromUtf8(text));
            EXPECT_NE(a, nullptr) << text;
            if (a) a->trigger();
            QApplication::processEvents();
        };
        EXPECT_EQ(label->text(), QStringLiteral(" 第 1 页 / 共 3 页 "));
        // It opens on the top of the first page.
        EXPECT_EQ(view->pageRect(0).top(), PreviewView::Gap);
        // The page width fills the view: the page as wide as the view less its margins.
        EXPECT_EQ(view->zoomMode(), PreviewView::FitToWidth);
        EXPECT_NEAR(view->pageRect(0).width(), view->viewport()->width() - 2 * PreviewView::Gap, 1.0);
        press("下一页");
        EXPECT_EQ(label->text(), QStringLiteral(" 第 2 页 / 共 3 页 "));
        EXPECT_EQ(view->currentPage(), 2);
        EXPECT_NEAR(view->pageRect(1).top(), PreviewView::Gap, 1.0);
        press("下一页");
        press("下一页");  // no page after the last
        EXPECT_EQ(label->text(), QStringLiteral(" 第 3 页 / 共 3 页 "));
        press("上一页");
        EXPECT_EQ(view->currentPage(), 2);
        // Zooming keeps the page in view.
        const double before = view->zoomFactor();
        press("放大");
        EXPECT_NEAR(view->zoomFactor(), before * 1.1, 1e-9);
        EXPECT_EQ(view->currentPage(), 2);
        press("缩小");
        press("缩小");
        EXPECT_NEAR(view->zoomFactor(), before / 1.1, 1e-9);
        EXPECT_EQ(view->currentPage(), 2);
        // The whole page fits: all of it inside the view.
        press("整页");
        EXPECT_TRUE(QRectF(view->viewport()->rect()).contains(view->pageRect(view->currentPage() - 1)));
        press("页宽");
        EXPECT_NEAR(view->pageRect(0).width(), view->viewport()->width() - 2 * PreviewView::Gap, 1.0);
        // Scrolled to the end the bar names the last page.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_EQ(label->text(), QStringLiteral(" 第 3 页 / 共 3 页 "));
        // 打印 prints every page and closes the preview.
        press("打印");
        return d.result();
    });
    const printing::PrintResult res = printer.preview(nullptr, req);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(res.ok) << res.message.toStdString();
    EXPECT_EQ(res.sheets, 3);
    EXPECT_EQ(pdftext::pageObjects(req.pdfFile), 3);
}

}  // namespace
