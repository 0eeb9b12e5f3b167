// Tables from RTF keep the file's line width and each side's distance to the text, as
// other word processors write them; our own RTF reads back as it was; every table draws one
// line per edge, of its width.

#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TableEditing.h"
#include "platform/richtext/impl/Formats.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

QTextTable* firstTable(const Document& doc) {
    const QList<QTextFrame*> frames = doc.part(Part::Body)->rootFrame()->childFrames();
    return frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.first());
}

// One row of two cells: `row` holds the row's words, `cell` each cell's before its \cellx.
QByteArray tableRtf(const QByteArray& row, const QByteArray& cell) {
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\trowd" + row + cell + "\\cellx3000" + cell +
           "\\cellx6000\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par}";
}

QByteArray sides(const char* width) {
    QByteArray out;
    for (const char* side : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"})
        out += QByteArray(side) + "\\brdrs\\brdrw" + width;
    return out;
}

struct Padding {
    double left, top, right, bottom;  // pixels
};

Padding paddingOf(const QTextTable* t, int column) {
    const QTextCharFormat f = t->cellAt(0, column).format();
    const QTextTableFormat tf = t->format();
    return {fmt::cellPadding(f, fmt::LeftSide, tf), fmt::cellPadding(f, fmt::TopSide, tf),
            fmt::cellPadding(f, fmt::RightSide, tf), fmt::cellPadding(f, fmt::BottomSide, tf)};
}

void expectPadding(const QTextTable* t, const Padding& p, double near) {
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        const Padding got = paddingOf(t, column);
        EXPECT_NEAR(got.left, p.left, near);
        EXPECT_NEAR(got.top, p.top, near);
        EXPECT_NEAR(got.right, p.right, near);
        EXPECT_NEAR(got.bottom, p.bottom, near);
    }
}

// A table of one row of empty cells drawn at `scale`, on screen or on paper: the widths of
// the dark runs a line across it meets, and those a line down its first cell meets.
struct Lines {
    QList<int> across, down;
};

QList<int> runs(const QImage& img, QPoint from, QPoint step) {
    QList<int> out;
    int run = 0;
    for (QPoint p = from; img.rect().contains(p); p += step) {
        if (qGray(img.pixel(p)) < 128) {
            ++run;
        } else if (run > 0) {
            out << run;
            run = 0;
        }
    }
    if (run > 0) out << run;
    return out;
}

enum Output { Screen, Paper };

Lines linesOf(const Document& doc, const QTextTable* t, double scale, Output output) {
    QTextDocument* body = doc.part(Part::Body);
    const QRectF table = body->documentLayout()->frameBoundingRect(const_cast<QTextTable*>(t));
    QImage img(((table.bottomRight() + QPointF(8, 8)) * scale).toPoint().x(), int((table.bottom() + 8) * scale),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    if (output == Screen) {
        QPainter p(&img);
        p.scale(scale, scale);
        body->documentLayout()->draw(&p, {});
    } else {
        // Paper, and the preview of it, take the page as drawn and put it out at their scale.
        QPicture page;
        QPainter p(&page);
        body->documentLayout()->draw(&p, {});
        p.end();
        QPainter out(&img);
        out.scale(scale, scale);
        out.drawPicture(0, 0, page);
    }
    // Across the middle of the row of empty cells, down through its first cell.
    Lines l;
    l.across = runs(img, QPoint(0, int(table.center().y() * scale)), {1, 0});
    l.down = runs(img, QPoint(int((table.left() + table.width() * 0.3) * scale), 0), {0, 1});
    return l;
}

}  // namespace

TEST(RtfTableLook, LineWidthAndEachSidesPaddingAsTheFileGivesThem) {
    struct Case {
        const char* name;
        QByteArray rtf;
        double border;
        Padding padding;
    };
    const double tw = 1 / 15.0;
    const std::vector<Case> cases = {
        // As LibreOffice writes 0.1 cm left and right: Word's and its \clpadt is the left.
        {"half-point lines, the cells' own padding",
         tableRtf("\\trpaddft3\\trpaddt0\\trpaddfl3\\trpaddl0\\trpaddfb3\\trpaddb0\\trpaddfr3\\trpaddr0",
                  sides("10") + "\\clpadfl3\\clpadl0\\clpadft3\\clpadt57\\clpadfb3\\clpadb0\\clpadfr3\\clpadr57"),
         10 * tw, {57 * tw, 0, 57 * tw, 0}},
        {"\\clpadl is the top", tableRtf("", sides("10") + "\\clpadfl3\\clpadl90\\clpadfb3\\clpadb30"), 10 * tw,
         {0, 90 * tw, 0, 30 * tw}},
        {"the row's padding names its sides",
         tableRtf("\\trgaph108\\trpaddfl3\\trpaddl30\\trpaddft3\\trpaddt15"
                  "\\trpaddfr3\\trpaddr108\\trpaddfb3\\trpaddb45",
                  sides("4")),
         4 * tw, {30 * tw, 15 * tw, 108 * tw, 45 * tw}},
        {"only the gap between cells: left and right", tableRtf("\\trgaph60", sides("10")), 10 * tw, {4, 0, 4, 0}},
        {"a cell's padding in a unit to ignore",
         tableRtf("\\trpaddfr3\\trpaddr30", sides("10") + "\\clpadfr0\\clpadr57"), 10 * tw, {0, 0, 2, 0}},
        {"a row's padding in a unit to ignore: the gap", tableRtf("\\trgaph60\\trpaddfl0\\trpaddl300", sides("10")),
         10 * tw, {4, 0, 4, 0}},
        // A file that gives no lines has none (other word processors draw none either).
        {"nothing said: no lines, our own padding", tableRtf("", ""), 0, {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, c.rtf).ok);
        QTextTable* t = firstTable(doc);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->format().border(), c.border, 0.001);
        expectPadding(t, c.padding, 0.001);
        // Kept by the stored form and by our own RTF.
        Document stored, again;
        StoredForm::load(stored, StoredForm::save(doc));
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        for (const Document* d : {&stored, &again}) {
            QTextTable* kept = firstTable(*d);
            ASSERT_TRUE(kept);
            EXPECT_NEAR(kept->format().border(), c.border, 0.07);  // RTF holds whole twips
            expectPadding(kept, c.padding, 0.07);
        }
        // A stored form that holds the paddings gives them back as they were.
        EXPECT_EQ(StoredForm::save(stored), StoredForm::save(doc));
    }
}

TEST(RtfTableLook, TheNewestStoredFormOnlyWhereACellHasPaddingOfItsOwn) {
    Document own, plain;
    ASSERT_TRUE(Rtf::load(own, tableRtf("", sides("10") + "\\clpadft3\\clpadt57\\clpadfr3\\clpadr57")).ok);
    // \trleft30: the row stands on the margin, not 30 twips left of it.
    ASSERT_TRUE(Rtf::load(plain, tableRtf("\\trgaph30\\trleft30\\trpaddft3\\trpaddt30\\trpaddfb3\\trpaddb30", sides("10"))).ok);
    EXPECT_EQ(int(StoredForm::save(own).at(3)), 5);
    EXPECT_EQ(int(StoredForm::save(plain).at(3)), 1);  // one padding for all: as before
    Document ours;
    QTextCursor c(ours.part(Part::Body));
    ours.insertTable(c, 2, 2);
    EXPECT_EQ(int(StoredForm::save(ours).at(3)), 1);
}

TEST(RtfTableLook, EveryEdgeIsOneLineOfTheTablesWidth) {
    Document fromFile, ours;
    ASSERT_TRUE(Rtf::load(fromFile, "{\\rtf1\\ansi\\trowd\\trgaph57" + sides("10") + "\\cellx3000" + sides("10") +
                                        "\\cellx6000\\pard\\intbl\\cell\\cell\\row\\pard after\\par}")
                    .ok);
    QTextCursor c(ours.part(Part::Body));
    ours.insertText(c, "表前", 0);
    QTextTable* made = ours.insertTable(c, 1, 2);
    struct Case {
        const char* name;
        const Document* doc;
        const QTextTable* table;
        double scale;
        Output output;
        int width;  // of each line, device pixels
    };
    const QTextTable* file = firstTable(fromFile);
    const std::vector<Case> cases = {
        {"a 10-twip line on screen", &fromFile, file, 1, Screen, 1},
        {"zoomed in", &fromFile, file, 2, Screen, 1},
        {"zoomed out", &fromFile, file, 0.5, Screen, 1},
        {"on paper half a point", &fromFile, file, 6, Paper, 4},
        {"in the preview", &fromFile, file, 1, Paper, 1},
        {"in the preview made small", &fromFile, file, 0.7, Paper, 1},
        {"our own table", &ours, made, 1, Screen, 1},
        {"our own table zoomed in", &ours, made, 2, Screen, 2},
        {"our own table on paper", &ours, made, 6, Paper, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Lines l = linesOf(*k.doc, k.table, k.scale, k.output);
        // Frame and cells share their edges: three lines across, two down.
        EXPECT_EQ(l.across, QList<int>(3, k.width));
        EXPECT_EQ(l.down, QList<int>(2, k.width));
    }
}

TEST(RtfTableLook, APaddingTheUserSetsHoldsForEverySide) {
    PageView view;
    ASSERT_TRUE(Rtf::load(*view.document(), tableRtf("", sides("10") + "\\clpadft3\\clpadt57\\clpadfr3\\clpadr57")).ok);
    QTextTable* t = firstTable(*view.document());
    ASSERT_TRUE(t);
    view.setTextCursor(t->cellAt(0, 1).firstCursorPosition());
    TableLook look = TableEditing::tableLook(view);
    // The line alone changes: the cells keep their own padding.
    look.border = 2;
    ASSERT_TRUE(TableEditing::setTableLook(view, look));
    expectPadding(t, {57 / 15.0, 0, 57 / 15.0, 0}, 0.001);
    look.cellPadding = 3;
    ASSERT_TRUE(TableEditing::setTableLook(view, look));
    expectPadding(t, {3, 3, 3, 3}, 0.001);
}

TEST(RtfTableLook, ColumnsAreAsWideAsTheFilesCellEdges) {
    const auto widths = [](const Document& doc) {
        QList<int> out;
        const QTextTable* t = firstTable(doc);
        if (!t) return out;
        for (const QTextLength& w : t->format().columnWidthConstraints()) out << qRound(w.rawValue());
        return out;
    };
    Document narrowWide, equal, fitted;
    ASSERT_TRUE(Rtf::load(narrowWide, "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx4000\\cellx5000"
                                      "\\pard\\intbl A\\cell B\\cell C\\cell\\row\\pard after\\par}")
                    .ok);
    EXPECT_EQ(widths(narrowWide), QList<int>({20, 60, 20}));
    // Equal columns stay equal, whatever their cells hold, as other word processors keep them.
    ASSERT_TRUE(Rtf::load(equal, tableRtf("", "")).ok);
    EXPECT_EQ(widths(equal), QList<int>({50, 50}));
    // Columns fitted to their contents follow them, as a table of ours does.
    ASSERT_TRUE(Rtf::load(fitted, tableRtf("\\trautofit1", "")).ok);
    EXPECT_TRUE(widths(fitted).isEmpty());
    // Through our own RTF and the stored form the widths stay.
    for (Document* doc : {&narrowWide, &equal, &fitted}) {
        Document again, stored;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(*doc)).ok);
        EXPECT_EQ(widths(again), widths(*doc));
        ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(*doc)).ok);
        EXPECT_EQ(widths(stored), widths(*doc));
    }
    // A table of ours without widths of its own reads back so from our RTF.
    Document ours, back;
    QTextCursor c(ours.part(Part::Body));
    ours.insertTable(c, 2, 3);
    ASSERT_TRUE(Rtf::load(back, Rtf::save(ours)).ok);
    EXPECT_TRUE(widths(back).isEmpty());
}

namespace {

// Where the text of the table's first cell begins and its last cell ends, from the
// margin, in twips.
std::pair<int, int> cellTextSpan(const Document& doc) {
    const QTextTable* t = firstTable(doc);
    if (!t) return {};
    auto* layout = doc.part(Part::Body)->documentLayout();
    const QRectF first = layout->blockBoundingRect(t->cellAt(0, 0).firstCursorPosition().block());
    const QRectF last = layout->blockBoundingRect(t->cellAt(0, t->columns() - 1).firstCursorPosition().block());
    const double margin = doc.bodyRect().left();
    return {int(std::lround((first.left() - margin) * 15)), int(std::lround((last.right() - margin) * 15))};
}

}  // namespace

// \trleft: Word's tables stand their cells' text on the margins and hang their lines by the
// padding into them; a table narrower than the text is as narrow as its edges.
TEST(RtfTableLook, TablesStandWhereTheirEdgesPutThem) {
    const QByteArray page = "{\\rtf1\\ansi\\paperw11906\\margl1800\\margr1800";  // 8306 twips of text
    const auto table = [&](const QByteArray& row, int right) {
        QByteArray cells;
        for (int e : {right / 2, right})
            cells += "\\clpadfl3\\clpadt108\\clpadfr3\\clpadr108\\cellx" + QByteArray::number(e);
        return page + "\\trowd" + row + cells + "\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par}";
    };
    const struct {
        const char* what;
        QByteArray rtf;
        int from, to;  // the cells' text, in twips from the margin
    } cases[] = {
        {"on the margins", table("", 8306), 108, 8306 - 108},
        {"hanging by its padding", table("\\trleft-108", 8306 + 108), 0, 8306},
        {"narrower, indented", table("\\trleft500", 6000), 500 + 108, 6000 - 108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        ASSERT_TRUE(Rtf::load(doc, c.rtf).ok);
        const auto [from, to] = cellTextSpan(doc);
        EXPECT_NEAR(from, c.from, 20);
        EXPECT_NEAR(to, c.to, 20);
        // Our RTF and the stored form keep it where it stands.
        Document again, stored;
        ASSERT_TRUE(Rtf::load(again, Rtf::save(doc)).ok);
        EXPECT_EQ(cellTextSpan(again), cellTextSpan(doc)) << Rtf::save(doc).constData();
        ASSERT_TRUE(StoredForm::load(stored, StoredForm::save(doc)).ok);
        EXPECT_EQ(cellTextSpan(stored), cellTextSpan(doc));
    }
}
