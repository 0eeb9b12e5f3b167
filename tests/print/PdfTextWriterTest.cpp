// The PDF file's text as this project writes it, beside Qt's own PDF writer: the same words
// in the same places, the same ink on the sheet, the document's own characters; and the
// embedded fonts' glyphs with the outlines of the fonts they come from.

#include "../richtext/SampleDocument.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/print/PdfTextLayer.h"
#include "platform/print/TrueTypeFile.h"
#include "platform/richtext/Document.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <gtest/gtest.h>

using printing::PagePrinter;
using printing::PrintRequest;

namespace {

constexpr double PxPerMm = 96.0 / 25.4;
const QSizeF A4(210, 297);

// Texts of many kinds drawn straight by a painter: sizes, spacing, slant, colour, a turned
// and scaled painter, a clip.
void paintTexts(QPainter& p, const QFont& base) {
    QFont f = base;
    f.setPointSizeF(11);
    p.setFont(f);
    p.drawText(QPointF(60, 80), QStringLiteral("体温 39.2℃ 10:30 WBC 12.5×10^9/L 一人入力"));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(f);
    p.drawText(QPointF(60, 110), QStringLiteral("间隔 spaced 字距 123"));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    f.setItalic(true);  // the CJK faces have no italic: slanted by Qt
    f.setPointSizeF(15);
    p.setFont(f);
    p.setPen(Qt::darkRed);
    p.drawText(QPointF(60, 150), QStringLiteral("斜体病程 italic office"));
    f.setItalic(false);
    f.setBold(true);
    f.setPointSizeF(8);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(60, 180), QStringLiteral("粗体 Bold 2024-03-01"));
    p.save();
    p.translate(400, 300);
    p.rotate(30);
    p.scale(1.5, 0.8);
    f.setBold(false);
    f.setPointSizeF(10);
    p.setFont(f);
    p.drawText(QPointF(0, 0), QStringLiteral("旋转 turned 45.6"));
    p.restore();
    p.save();
    p.setClipRect(QRectF(60, 200, 120, 40));
    p.drawText(QPointF(60, 225), QStringLiteral("裁剪之内 clipped text beyond"));
    p.restore();
}

class PdfTextWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pdftext::available()) GTEST_SKIP() << "pdftotext missing";
        sample::fillEveryKind(doc);
        paint = [this](QPainter& p, int page, const QRectF&) {
            if (page < doc.pageCount()) doc.drawPage(&p, page, true);
            else paintTexts(p, doc.styles().font(0));
        };
    }

    // The same pages through Qt's own writer, its text layer put right as before.
    QString byQt() const {
        const QString file = dir + "/qt.pdf";
        QPdfWriter writer(file);
        writer.setPageLayout(QPageLayout(QPageSize(A4, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(96);
        printing::PdfTextLayer layer;
        {
            QPainter p(&writer);
            for (int page = 0; page < pages(); ++page) {
                if (page) writer.newPage();
                paint(p, page, QRectF(QPointF(0, 0), A4 * PxPerMm));
            }
        }
        for (int page = 0; page < pages(); ++page)
            layer.recordPage(A4 * PxPerMm, [&](QPainter& p) { paint(p, page, QRectF(QPointF(0, 0), A4 * PxPerMm)); });
        EXPECT_TRUE(layer.applyTo(file));
        return file;
    }

    QString ours() const {
        PrintRequest req;
        req.pdfFile = dir + "/ours.pdf";
        EXPECT_TRUE(PagePrinter(A4, pages(), paint).print(req).ok);
        return req.pdfFile;
    }

    int pages() const { return doc.pageCount() + 1; }

    richtext::Document doc;
    PagePrinter::PagePainter paint;
    QString dir = fixtures::scratchDir();
};

TEST_F(PdfTextWriterTest, WordsStandWhereQtsWriterPutsThemAndSayWhatTheySay) {
    const auto qt = pdftext::words(byQt()), mine = pdftext::words(ours());
    ASSERT_EQ(mine.size(), pages());
    ASSERT_EQ(qt.size(), mine.size());
    for (int page = 0; page < qt.size(); ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(mine[page].size(), qt[page].size());
        for (int i = 0; i < qt[page].size(); ++i) {
            EXPECT_EQ(mine[page][i].text, qt[page][i].text);
            EXPECT_NEAR(mine[page][i].left, qt[page][i].left, 0.1) << qt[page][i].text.toStdString();
            EXPECT_NEAR(mine[page][i].top, qt[page][i].top, 0.1) << qt[page][i].text.toStdString();
        }
    }
    // The painted page's texts, as typed (the clip hides nothing from the text layer, as
    // with Qt's writer).
    QStringList last;
    for (const auto& w : mine.last()) last << w.text;
    const QString all = last.join(QString());
    for (const QString& expected : {QStringLiteral("39.2℃"), QStringLiteral("一人入力"), QStringLiteral("斜体病程"),
                                    QStringLiteral("office"), QStringLiteral("2024-03-01"), QStringLiteral("45.6")})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString();
}

TEST_F(PdfTextWriterTest, TheSheetsShowTheSameInk) {
    const QString a = byQt(), b = ours();
    for (int page = 1; page <= pages(); ++page) {
        SCOPED_TRACE(page);
        const auto sheet = [&](const QString& file) {
            QProcess p;
            const QString out = file + QStringLiteral(".p%1").arg(page);
            p.start("pdftoppm", {"-gray", "-png", "-r", "96", "-f", QString::number(page), "-l", QString::number(page),
                                 "-singlefile", file, out});
            p.waitForFinished(60000);
            return QImage(out + ".png").convertToFormat(QImage::Format_Grayscale8);
        };
        const QImage x = sheet(a), y = sheet(b);
        ASSERT_FALSE(x.isNull());
        ASSERT_EQ(x.size(), y.size());
        int ink = 0, differ = 0;
        for (int row = 0; row < x.height(); ++row) {
            const uchar* p = x.constScanLine(row);
            const uchar* q = y.constScanLine(row);
            for (int col = 0; col < x.width(); ++col) {
                if (p[col] < 128) ++ink;
                if (std::abs(p[col] - q[col]) > 96) ++differ;
            }
        }
        EXPECT_GT(ink, 500);
        // Edges of letters fall a little apart where positions round; whole glyphs never.
        EXPECT_LT(differ, ink / 50) << ink;
    }
}

// A glyph of the subset has the outline of the font's glyph: both filled on a grid of the
// font's units, nearly every cell the same.
TEST(TrueTypeFile, SubsetGlyphsHaveTheFontsOutlines) {
    struct Case {
        const char* family;
        QString text;
    };
    const Case cases[] = {
        {"Noto Serif CJK SC", QStringLiteral("永國體温℃，")},  // CFF outlines: cubic curves
        {"Liberation Serif", QStringLiteral("g@&Q8ß")},       // TrueType outlines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(100);
        QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        ASSERT_TRUE(raw.familyName().contains(QString::fromLatin1(c.family).section(' ', 0, 1)));
        const int em = int(raw.unitsPerEm());
        raw.setPixelSize(em);
        const QList<quint32> glyphs = raw.glyphIndexesForString(c.text);
        printing::TrueTypeFile file(em, int(raw.ascent()), int(raw.descent()));
        for (quint32 g : glyphs) file.add(raw.pathForGlyph(g), qRound(raw.advancesForGlyphIndexes({g}).value(0).x()));
        QRawFont subset(file.file("Subset"), em);
        ASSERT_TRUE(subset.isValid());
        for (int i = 0; i < glyphs.size(); ++i) {
            SCOPED_TRACE(i);
            const quint32 g = quint32(i + 1);
            EXPECT_NEAR(subset.advancesForGlyphIndexes({g}).value(0).x(),
                        raw.advancesForGlyphIndexes({glyphs[i]}).value(0).x(), 1.0);
            const auto fill = [em](const QPainterPath& path) {
                QImage img(256, 256, QImage::Format_Grayscale8);
                img.fill(0);
                QPainter p(&img);
                p.scale(256.0 / em, 256.0 / em);
                p.translate(em * 0.1, em * 0.9);
                p.fillPath(path, Qt::white);
                return img;
            };
            const QImage a = fill(raw.pathForGlyph(glyphs[i])), b = fill(subset.pathForGlyph(g));
            int inkA = 0, differ = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const int pa = a.constScanLine(y)[x], pb = b.constScanLine(y)[x];
                    if (pa > 128) ++inkA;
                    if (std::abs(pa - pb) > 128) ++differ;
                }
            EXPECT_GT(inkA, 200);
            EXPECT_LT(differ, inkA / 100 + 3);
        }
    }
}

// Cubic curves come back as quadratic pieces close to them; quadratic ones exactly.
TEST(TrueTypeFile, CurvesBecomeQuadraticPiecesOnTheOutline) {
    QPainterPath quad;
    quad.moveTo(0, 0);
    quad.quadTo(50, -100, 100, 0);
    quad.closeSubpath();
    auto contours = printing::TrueTypeFile::contours(quad);
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(contours[0].size(), 3u);  // start, control, end; the closing line implied
    EXPECT_EQ(contours[0][1].at, QPoint(50, 100));
    EXPECT_FALSE(contours[0][1].onCurve);

    QPainterPath cubic;
    cubic.moveTo(0, 0);
    cubic.cubicTo(0, -550, 1000, -550, 1000, 0);
    cubic.closeSubpath();
    contours = printing::TrueTypeFile::contours(cubic);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_GT(contours[0].size(), 5u);
    // Every on-curve point lies on the cubic (y = -0.75·550·4·t(1-t)... checked by the top).
    int top = 0;
    for (const auto& p : contours[0]) {
        EXPECT_GE(p.at.x(), 0);
        EXPECT_LE(p.at.x(), 1000);
        if (p.onCurve) top = std::max(top, p.at.y());
    }
    EXPECT_NEAR(top, 413, 1);  // the cubic's height at its middle: 0.75 · 550
}

}  // namespace
