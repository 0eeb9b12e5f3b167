// Every document the editor can make loads back whole from its stored form: one table of
// documents, each saved, loaded and saved again.

#include "platform/richtext/Document.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/impl/Formats.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Everything the stored form keeps of a flow: paragraphs with their style, kind and caret
// style, runs with style, tag, hint and text, tables with their cells' own formats.
void describeFrame(QTextFrame* frame, QStringList& out, const QString& indent);

// Writes one line for each paragraph: first what belongs to the block, then one group in braces
// for each run. The caret style is read from the block's own character format and not from a run,
// so an empty paragraph, which has no runs, still shows its style number.
void describeBlock(const QTextBlock& b, QStringList& out, const QString& indent) {
    const QTextBlockFormat bf = b.blockFormat();
    QString line = indent + QStringLiteral("P%1 k%2 pb%3 caret%4 [%5|%6]:")
                                .arg(bf.intProperty(fmt::ParaNo))
                                .arg(fmt::blockKind(bf))
                                .arg(int(bf.pageBreakPolicy()))
                                .arg(b.charFormat().intProperty(fmt::StyleNo))
                                .arg(bf.stringProperty(fmt::Tag), bf.stringProperty(fmt::Hint));
    // Neighbouring text of equal format is one fragment in Qt, so the groups show where runs split
    // as well as what they say.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat cf = it.fragment().charFormat();
        line += QStringLiteral(" {%1 %2|%3 %4}")
                    .arg(cf.intProperty(fmt::StyleNo))
                    .arg(cf.stringProperty(fmt::Tag), cf.stringProperty(fmt::Hint), it.fragment().text());
    }
    out << line;
}

// Calls itself for a table inside a cell, two spaces deeper each time, so the indent tells which
// table a line belongs to.
void describeTable(QTextTable* t, QStringList& out, const QString& indent) {
    const QTextTableFormat tf = t->format();
    out << indent + QStringLiteral("T%1x%2 b%3 [%4]").arg(t->rows()).arg(t->columns()).arg(tf.border())
                        .arg(tf.stringProperty(fmt::Tag));
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // For a merged cell cellAt() returns the same cell at every position it covers, while
            // row() and column() give its top left corner. Skipping the other positions lists the
            // cell once: one that spans rows 0 to 299 of column 0 is written at 0,0 and passed
            // over 299 times.
            if (cell.row() != r || cell.column() != c) continue;
            const QTextCharFormat cf = cell.format();
            // A cell without a background gives "-". The colour of an unset brush is black, so
            // without the check it would read the same as a cell painted black.
            out << indent + QStringLiteral(" C%1,%2 %3x%4 v%5 bg%6 borders%7")
                                .arg(r).arg(c).arg(cell.rowSpan()).arg(cell.columnSpan())
                                .arg(int(cf.verticalAlignment()))
                                .arg(cf.hasProperty(QTextFormat::BackgroundBrush) ? cf.background().color().name()
                                                                                   : QStringLiteral("-"))
                                .arg(cf.intProperty(fmt::CellBorders));
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                // The iterator stands either on a child frame or on a block, and currentFrame() is
                // null for a block. A child frame that is not a table adds nothing to the
                // description.
                if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame()))
                    describeTable(inner, out, indent + QStringLiteral("  "));
                else if (!it.currentFrame())
                    describeBlock(it.currentBlock(), out, indent + QStringLiteral("  "));
            }
        }
}

void describeFrame(QTextFrame* frame, QStringList& out, const QString& indent) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            describeTable(t, out, indent);
        else if (!it.currentFrame())
            describeBlock(it.currentBlock(), out, indent);
    }
}

// Turns a document into lines that can be compared as a whole. Styles are written in list order
// because runs and paragraphs refer to them by number, so two styles that changed places would
// show as a difference.
QStringList describe(const Document& doc) {
    QStringList out;
    for (const TextStyle& t : doc.styles().textStyles())
        out << QStringLiteral("text style %1 %2 %3").arg(t.name, t.fontFamily).arg(t.pointSize) +
                   (t.background.isValid() ? t.background.name() : QString());
    for (const ParaStyle& p : doc.styles().paraStyles())
        out << QStringLiteral("para style %1 align %2 indent %3").arg(p.name).arg(int(p.alignment)).arg(p.leftIndent);
    const PageSetup& s = doc.pageSetup();
    out << QStringLiteral("paper %1 %2x%3").arg(s.paperName).arg(s.paperWidthMm).arg(s.paperHeightMm);
    // The part's number comes before its content, so a paragraph that moved from header to footer
    // makes the lists differ.
    for (Part p : {Part::Body, Part::Header, Part::Footer}) {
        out << QStringLiteral("part %1").arg(int(p));
        describeFrame(doc.part(p)->rootFrame(), out, QString());
    }
    return out;
}

// Styles beyond the built-in ones, each of its own look.
void addTextStyles(Document& doc, int upTo) {
    // Runs until upTo is itself a usable style number: for 12 the list must hold at least 13
    // styles. It ends only because each append makes the list longer.
    while (doc.styles().textStyleCount() <= upTo) {
        TextStyle t = doc.styles().textStyle(0);
        // The size follows the count, so each added style differs from the others: with 7 styles
        // present the next gets 15 points, the one after it 16.
        t.pointSize = 8 + doc.styles().textStyleCount();
        t.standard = false;
        doc.styles().appendTextStyle(t);
    }
}

void addParaStyles(Document& doc, int upTo) {
    while (doc.styles().paraStyleCount() <= upTo) {
        ParaStyle p = doc.styles().paraStyle(0);
        // The indent grows with the list in the same way: the style added as number 9 is indented
        // by 36.
        p.leftIndent = 4 * doc.styles().paraStyleCount();
        p.standard = false;
        doc.styles().appendParaStyle(p);
    }
}

// A body of one paragraph, then a table of `rows` x `cols`, text in its first cell only: the
// last cells are short, so their row numbers are larger than the bytes left after them.
QTextTable* bodyEndingInTable(Document& doc, int rows, int cols) {
    // The returned table belongs to the document, so callers may use it only while the document
    // lives and the table stays in it.
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, QStringLiteral("正文"), 0, QStringLiteral("GUID-BODY"));
    QTextTable* t = doc.insertTable(c, rows, cols, {}, QStringLiteral("DG-T"));
    QTextCursor cc = t->cellAt(0, 0).firstCursorPosition();
    doc.insertText(cc, QStringLiteral("首格"), 1, QStringLiteral("GUID-CELL"));
    return t;
}

QString rtfTable(int rows, int cols) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\paperw11906\\paperh16838 前文\\par ");
    for (int r = 0; r < rows; ++r) {
        rtf += QStringLiteral("\\trowd");
        // Each \cellx gives the right edge of a cell in twips, so the values must rise along the
        // row: two columns end at 1000 and 2000. The edges come before the cell contents they
        // apply to.
        for (int c = 0; c < cols; ++c) rtf += QStringLiteral("\\cellx%1").arg(1000 * (c + 1));
        for (int c = 0; c < cols; ++c) rtf += r == 0 ? QStringLiteral("\\intbl 首行\\cell") : QStringLiteral("\\intbl\\cell");
        rtf += QStringLiteral("\\row");
    }
    return rtf + QStringLiteral("}");
}

// A named recipe: build fills the empty document that the test hands it, and the name labels any
// failure.
struct Case {
    QString name;
    std::function<void(Document&)> build;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    // The lambda copies style, since it runs long after this loop has ended.
    for (int style = 6; style <= 12; ++style)
        all.push_back({QStringLiteral("footer ending in text style %1").arg(style), [style](Document& doc) {
                           // Styles up to 12 are added in all of these cases, so their style lists
                           // are equal and only the number used by the footer's text varies.
                           addTextStyles(doc, 12);
                           QTextCursor b(doc.part(Part::Body));
                           doc.insertText(b, QStringLiteral("正文"), 0);
                           QTextCursor f(doc.part(Part::Footer));
                           doc.insertText(f, QStringLiteral("1"), style);
                       }});
    all.push_back({QStringLiteral("footer's last paragraph in paragraph style 9"), [](Document& doc) {
                       addParaStyles(doc, 9);
                       QTextCursor f(doc.part(Part::Footer));
                       doc.insertText(f, QStringLiteral("页脚"), 0);
                       f.insertBlock();
                       // The cursor moved on with insertBlock(), so the first footer paragraph
                       // keeps its own style.
                       doc.setParagraphStyle(f, 9);  // an empty last paragraph
                   }});
    // Alignments the editor sets and the ones a style may carry with them.
    const Qt::Alignment horizontal[] = {Qt::AlignLeft,  Qt::AlignHCenter,
                                        Qt::AlignRight, Qt::AlignJustify,
                                        Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignRight | Qt::AlignAbsolute};
    // The empty first entry leaves the horizontal flag alone. Six by five flags give 30 cases, and
    // those with AlignBaseline (256) do not fit in one byte: centred on the baseline is 4 + 256 =
    // 260.
    const Qt::Alignment vertical[] = {{}, Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom, Qt::AlignBaseline};
    for (Qt::Alignment h : horizontal)
        for (Qt::Alignment v : vertical)
            all.push_back({QStringLiteral("paragraph style aligned %1").arg(int(h | v)), [h, v](Document& doc) {
                               ParaStyle p = doc.styles().paraStyle(0);
                               p.alignment = h | v;
                               // The paragraph below takes the number returned here, so the case
                               // does not depend on where in the list the style stands.
                               const int no = doc.styles().findOrAppendParaStyle(p);
                               QTextCursor b(doc.part(Part::Body));
                               doc.insertText(b, QStringLiteral("第一段"), 0);
                               b.insertBlock();
                               doc.setParagraphStyle(b, no);
                               doc.insertText(b, QStringLiteral("对齐"), 0, QStringLiteral("GUID-ALIGN"));
                           }});
    // With two columns these are 40, 120 and 1000 cells, and the last row number of the largest
    // table, 499, is more than one byte holds.
    for (int rows : {20, 60, 500})
        all.push_back({QStringLiteral("body ending in a %1-row table").arg(rows),
                       [rows](Document& doc) { bodyEndingInTable(doc, rows, 2); }});
    all.push_back({QStringLiteral("tables nested three deep at the end"), [](Document& doc) {
                       // Built from the outside in, as each table needs a cell of the one around
                       // it. The middle and inner tables both sit in the last cell of their
                       // parent, and 39 empty rows follow the only text of the innermost.
                       QTextTable* outer = bodyEndingInTable(doc, 4, 2);
                       QTextCursor c = outer->cellAt(3, 1).lastCursorPosition();
                       QTextTable* mid = doc.insertTable(c, 30, 2, {}, QStringLiteral("DG-MID"));
                       QTextCursor m = mid->cellAt(29, 1).firstCursorPosition();
                       QTextTable* inner = doc.insertTable(m, 40, 1, {}, QStringLiteral("DG-INNER"));
                       QTextCursor i = inner->cellAt(0, 0).firstCursorPosition();
                       doc.insertText(i, QStringLiteral("最内"), 1, QStringLiteral("GUID-INNER"));
                   }});
    all.push_back({QStringLiteral("merged cells spanning a long table"), [](Document& doc) {
                       QTextTable* t = bodyEndingInTable(doc, 300, 3);
                       // The three merges do not overlap: all of column 0, then rows 100 to 299 of
                       // columns 1 and 2, then row 0 of the same two columns. Rows 1 to 99 keep
                       // single cells there, so merged and plain cells stand side by side.
                       t->mergeCells(0, 0, 300, 1);
                       t->mergeCells(100, 1, 200, 2);
                       t->mergeCells(0, 1, 1, 2);
                   }});
    all.push_back({QStringLiteral("cell whose first paragraph has a background style at its caret"),
                   [](Document& doc) {
                       // As a damaged body leaves it: the caret in style 1 ("Keywords", which
                       // has a background), the cell without one.
                       QTextTable* t = bodyEndingInTable(doc, 2, 2);
                       QTextCursor cc = t->cellAt(1, 0).firstCursorPosition();
                       QTextCharFormat caret;
                       caret.setProperty(fmt::StyleNo, 1);
                       // Only the style number is merged into the block's character format. The
                       // cell's own format is not touched.
                       cc.mergeBlockCharFormat(caret);
                   }});
    all.push_back({QStringLiteral("RTF with a paper 1000 twips high"), [](Document& doc) {
                       // 500 and 1000 twips are about 8.8 and 17.6 mm, and both sides are expected
                       // to be raised to the minimum. A failed ASSERT leaves only this lambda, so
                       // the test still goes on to save the document.
                       ASSERT_TRUE(Rtf::load(doc, "{\\rtf1\\ansi\\paperw500\\paperh1000 短纸\\par}").ok);
                       EXPECT_EQ(doc.pageSetup().paperHeightMm, PageSetup::MinPaperMm);
                       EXPECT_EQ(doc.pageSetup().paperWidthMm, PageSetup::MinPaperMm);
                   }});
    all.push_back({QStringLiteral("RTF table of 50 rows"), [](Document& doc) {
                       ASSERT_TRUE(Rtf::load(doc, rtfTable(50, 2).toUtf8()).ok);
                   }});
    return all;
}

}  // namespace

// Compares each document in two ways: the descriptions show in readable lines what was lost, and
// the bytes also catch differences that describe() does not print.
TEST(StoredRoundTrip, EveryDocumentTheEditorMakesLoadsBackWhole) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name.toStdString());
        Document doc;
        c.build(doc);
        const QByteArray saved = StoredForm::save(doc);
        Document back;
        const LoadResult res = StoredForm::load(back, saved);
        EXPECT_TRUE(res.ok) << res.message.toStdString();
        // After a failed load the comparisons would only repeat the failure, so the loop moves on
        // and the remaining cases still run.
        if (!res.ok) continue;
        EXPECT_EQ(describe(back), describe(doc));
        EXPECT_EQ(StoredForm::save(back), saved) << "save, load and save gives the same bytes";
    }
}

// Sets two cells side by side: one whose caret style is 1 but which has no background itself, and
// one with a background in its own cell format. After loading, only the second may have a brush.
TEST(StoredRoundTrip, ACellKeepsOnlyItsOwnBackground) {
    Document doc;
    QTextTable* t = bodyEndingInTable(doc, 2, 2);
    QTextCursor cc = t->cellAt(0, 1).firstCursorPosition();
    fmt::setParagraphCaretFormat(cc, doc.textFormat(1));
    QTextTableCell own = t->cellAt(1, 1);
    // format() returns a copy, so the colour reaches the cell only through setFormat(). Starting
    // from the cell's present format keeps its other properties.
    QTextCharFormat f = own.format();
    f.setBackground(QColor(200, 220, 255));
    own.setFormat(f);

    Document back;
    ASSERT_TRUE(StoredForm::load(back, StoredForm::save(doc)).ok);
    QTextTable* bt = nullptr;
    back.walkItems(Part::Body, [&](const Item& it) {
        // Takes the first table met and ignores later ones. It is looked up in the loaded
        // document, as the pointer t belongs to the saved one.
        if (it.kind == ItemKind::Table && !bt) bt = back.table(it);
    });
    ASSERT_NE(bt, nullptr);
    EXPECT_FALSE(bt->cellAt(0, 1).format().hasProperty(QTextFormat::BackgroundBrush))
        << "the caret's style is no cell background";
    // The caret must still have its style. Otherwise the missing background above could simply
    // mean that the style was lost on the way.
    EXPECT_EQ(bt->cellAt(0, 1).firstCursorPosition().block().charFormat().intProperty(fmt::StyleNo), 1);
    EXPECT_EQ(bt->cellAt(1, 1).format().background().color(), QColor(200, 220, 255));
}
