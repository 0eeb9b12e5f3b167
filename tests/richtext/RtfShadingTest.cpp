// Cell shading, text backgrounds and tables without lines in other word processors' RTF,
// as drawn on the page and kept by the stored form and our RTF.

#include "tests/richtext/RtfImportCheck.h"

#include <QImage>
#include <QPainter>
#include <QTextTable>

using namespace richtext;

namespace {

// The empty entry before the first semicolon is colour 0, so black is 1, orange 2, blue 3 and
// violet 4. The outer group stays open: each test's own text ends with the brace that closes it.
const QByteArray ShadingHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;"
                               "\\red255\\green200\\blue0;\\red0\\green128\\blue255;\\red200\\green0\\blue200;}";

// One pixel to each unit of the page, on white, so whatever is not white was drawn by the
// document.
QImage firstPage(const Document& doc) {
    QImage page(doc.pageSize().toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    doc.drawPage(&p, 0);
    return page;
}

// Only exact matches count, so the blended edges of letters and lines are left out.
int pixelsOf(const QImage& page, QColor c) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) n += QColor(page.pixel(x, y)) == c;
    return n;
}

// The tables measured with this have empty cells and no text around them, so dark pixels can only
// come from lines.
int darkPixels(const QImage& page) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) n += qGray(page.pixel(x, y)) < 128;
    return n;
}

// The walk goes on past the first table, so the test on t keeps a later one from replacing it. An
// invalid colour means no table or no shading. The property has to be asked for first, because a
// missing background comes back as an empty brush whose colour is a valid black.
QColor cellColour(const Document& doc, int row, int column) {
    QTextTable* t = nullptr;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind == ItemKind::Table && !t) t = doc.table(it);
    });
    if (!t) return {};
    const QTextCharFormat f = t->cellAt(row, column).format();
    return f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor();
}

}  // namespace

TEST(RtfShading, CellsAndTextAreShadedAsTheFileSays) {
    const QColor orange(255, 200, 0), blue(0, 128, 255), violet(200, 0, 200);
    // Over orange, black at 25 %.
    const QColor mixed(191, 150, 0);
    // \clshdng counts in hundredths of a percent, so 2500 leaves three quarters of the orange: 255
    // becomes 191 and 200 becomes 150.
    const QByteArray rtf = ShadingHead +
                           "\\trowd\\clcbpat2\\cellx3000\\clcfpat1\\clcbpat2\\clshdng2500\\cellx6000\\clcbpat0\\cellx9000"
                           "\\pard\\intbl\\cell\\cell\\cell\\row"
                           "\\pard{\\chcbpat3 MMMMMMMM}{\\highlight4 MMMMMMMM}\\par}";
    Document doc;
    rtfimport::readWhole(doc, rtf);
    Document stored, again;
    ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
    ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
    for (const Document* d : {&doc, &stored, &again}) {
        EXPECT_EQ(cellColour(*d, 0, 0), orange);
        EXPECT_EQ(cellColour(*d, 0, 1), mixed);
        EXPECT_FALSE(cellColour(*d, 0, 2).isValid());  // colour 0 is "auto": none
        const QImage page = firstPage(*d);
        // A cell of 3000 twips is 200 pixels wide, so 500 pixels are less than three rows of it.
        // The text backgrounds are smaller and partly covered by their letters, hence the lower
        // bound of 50.
        EXPECT_GT(pixelsOf(page, orange), 500);
        EXPECT_GT(pixelsOf(page, mixed), 500);
        EXPECT_GT(pixelsOf(page, blue), 50);
        EXPECT_GT(pixelsOf(page, violet), 50);
    }
}

TEST(RtfShading, ATableWhoseFileGivesNoLinesIsDrawnWithout) {
    // Words for the whole row can go before this tail. A cell's own border words must stand before
    // its \cellx, so those cases spell the row out.
    const QByteArray cells = "\\cellx3000\\cellx6000\\pard\\intbl\\cell\\cell\\row\\pard\\par}";
    const struct {
        const char* what;
        QByteArray rtf;
        bool lines;
    } cases[] = {
        {"no border words", ShadingHead + "\\trowd" + cells, false},
        {"every side none", ShadingHead + "\\trowd\\clbrdrt\\brdrnone\\clbrdrl\\brdrnone\\clbrdrb\\brdrnone\\clbrdrr\\brdrnone"
                                          "\\cellx3000\\clbrdrt\\brdrnone\\cellx6000\\pard\\intbl\\cell\\cell\\row\\pard\\par}",
         false},
        {"the row's lines", ShadingHead + "\\trowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10" + cells, true},
        {"the row's inner lines alone", ShadingHead + "\\trowd\\trbrdrh\\brdrs\\brdrw10\\trbrdrv\\brdrs\\brdrw10" + cells,
         true},
        {"the cells' lines", ShadingHead + "\\trowd\\clbrdrb\\brdrs\\brdrw10\\cellx3000\\clbrdrb\\brdrs\\brdrw10"
                                           "\\cellx6000\\pard\\intbl\\cell\\cell\\row\\pard\\par}",
         true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Document doc;
        rtfimport::readWhole(doc, k.rtf);
        Document again;
        // A table without lines must also come back without them from our own RTF, and not pick up
        // lines on the way.
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        for (const Document* d : {&doc, &again}) EXPECT_EQ(darkPixels(firstPage(*d)) > 0, k.lines);
    }
}
