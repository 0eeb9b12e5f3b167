// Tables inside table cells through RTF: ours out and back in, Word's nesting words, and
// a file LibreOffice wrote; cell borders go along.

#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/TableEditing.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/richtext/OfficeRtf.h"
#include "tests/richtext/SampleDocument.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Tables of the body as "depth:rows x columns", in walk order.
QStringList tableShapes(const Document& doc) {
    // The walk also visits tables inside cells, each with its own depth: the outer table of
    // fillNested gives "0:2x2", the one in its cell "1:2x3" and the innermost "2:1x2".
    QStringList out;
    doc.walkItems(Part::Body, [&](const Item& it) {
        if (it.kind != ItemKind::Table) return;
        QTextTable* t = doc.table(it);
        out << QStringLiteral("%1:%2x%3").arg(it.depth).arg(t->rows()).arg(t->columns());
    });
    return out;
}

// Texts of the body with the depth and cell they stand in.
QStringList placedTexts(const Document& doc) {
    QStringList out;
    doc.walkItems(Part::Body, [&](const Item& it) {
        // A text in a cell is one deeper than its table, so a cell of a depth 0 table reads
        // "1/0,1:top", while text outside tables has row and column -1. Empty texts are left out,
        // so empty cells and paragraphs don't show in the list. The text is filled in last, so a
        // "%1" inside it is not taken for a place marker.
        if (it.kind == ItemKind::Text && !doc.itemText(it).isEmpty())
            out << QStringLiteral("%1/%2,%3:%4").arg(it.depth).arg(it.row).arg(it.column).arg(doc.itemText(it));
    });
    return out;
}

// Counts from 0 in walk order, an outer table before those in its cells: in fillNested's document
// 0 is the outer table, 1 the one in its cell and 2 the innermost. Null where the body has too few
// tables.
QTextTable* tableNo(const Document& doc, int n) {
    QTextTable* found = nullptr;
    int i = 0;
    doc.walkItems(Part::Body, [&](const Item& it) {
        // The counter moves on only for tables. The walk runs on after the hit, but the counter is
        // then past n, so the hit is not overwritten.
        if (it.kind == ItemKind::Table && i++ == n) found = doc.table(it);
    });
    return found;
}

// Inserts at the start of the cell, so text already there would end up behind the new text;
// fillNested calls it on cells that are still empty.
void put(Document& doc, QTextTable* t, int r, int c, const QString& text) {
    QTextCursor cc = t->cellAt(r, c).firstCursorPosition();
    doc.insertText(cc, text, 0);
}

// An outer 2 x 2 table; its cell (0, 1) holds text, a 2 x 3 table and text after it, and
// that table holds a 1 x 2 table in its cell (1, 2).
void fillNested(Document& doc) {
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "表前", 0);
    QTextTable* outer = doc.insertTable(c, 2, 2);
    // One past the table's last position is the paragraph after it. The cursor is set there
    // explicitly, so the text lands outside the table wherever insertTable left the cursor.
    c.setPosition(outer->lastPosition() + 1);
    doc.insertText(c, "表后", 0);
    put(doc, outer, 0, 0, "左上");
    put(doc, outer, 1, 1, "右下");
    QTextCursor cc = outer->cellAt(0, 1).firstCursorPosition();
    doc.insertText(cc, "诊断：", 0);
    QTextTable* inner = doc.insertTable(cc, 2, 3);
    // The same step inside the cell: the text goes behind the inner table but stays in outer cell
    // (0, 1). The position is asked for now, since every later insertion moves it.
    cc.setPosition(inner->lastPosition() + 1);
    doc.insertText(cc, "以上", 0);
    put(doc, inner, 0, 0, "编码");
    put(doc, inner, 0, 2, "名称");
    put(doc, inner, 1, 0, "I10");
    QTextCursor deep = inner->cellAt(1, 2).firstCursorPosition();
    QTextTable* third = doc.insertTable(deep, 1, 2);
    put(doc, third, 0, 0, "甲");
    put(doc, third, 0, 1, "乙");
}

TEST(RtfNestedTables, OurNestedTablesComeBackNestedWithTheirTextInPlace) {
    Document doc;
    fillNested(doc);
    const QByteArray rtf = Rtf::save(doc);
    // \itap2 marks a paragraph at the second nesting level and \nestrow ends a nested row, so the
    // inner tables are written as real nested tables and not flattened into the outer cell.
    EXPECT_TRUE(rtf.contains("\\itap2")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\nestrow"));

    Document back;
    ASSERT_TRUE(Rtf::load(back, rtf).ok);
    EXPECT_EQ(tableShapes(back), tableShapes(doc));
    // The shapes are also held against fixed values, since two equally wrong or empty lists would
    // pass the comparison above.
    EXPECT_EQ(tableShapes(back), QStringList({"0:2x2", "1:2x3", "2:1x2"}));
    EXPECT_EQ(placedTexts(back), placedTexts(doc));
    // The plain text also covers the empty paragraphs and cells that placedTexts leaves out.
    EXPECT_EQ(back.part(Part::Body)->toPlainText(), doc.part(Part::Body)->toPlainText());
    // Once read, writing and reading again changes nothing (the first load may round the
    // margins to whole twips).
    Document again;
    const QByteArray second = Rtf::save(back);
    ASSERT_TRUE(Rtf::load(again, second).ok);
    EXPECT_EQ(Rtf::save(again).toStdString(), second.toStdString());
}

TEST(RtfNestedTables, TheSampleDocumentKeepsItsTablesThroughRtf) {
    Document doc;
    sample::fillEveryKind(doc);
    Document back;
    ASSERT_TRUE(Rtf::load(back, Rtf::save(doc)).ok);
    // Compared with the sample itself, not with a fixed list, so the sample's tables can change
    // without touching this test.
    EXPECT_EQ(tableShapes(back), tableShapes(doc));
}

TEST(RtfNestedTables, MergedCellsAndHiddenBordersOfANestedTableSurvive) {
    PageView view;
    Document& doc = *view.document();
    fillNested(doc);
    QTextTable* inner = tableNo(doc, 1);
    QTextCursor sel = inner->cellAt(0, 0).firstCursorPosition();
    // Spans from the start of cell (0, 0) to the end of (0, 1). The merge works on the view's
    // cursor, so the selection has to be set there first.
    sel.setPosition(inner->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    view.setTextCursor(sel);
    ASSERT_TRUE(TableEditing::mergeCells(view));
    view.setTextCursor(tableNo(doc, 0)->cellAt(1, 0).firstCursorPosition());
    ASSERT_TRUE(TableEditing::setCellBorders(view, TableEditing::TopBorder | TableEditing::LeftBorder, false));

    PageView other;
    ASSERT_TRUE(Rtf::load(*other.document(), Rtf::save(doc)).ok);
    QTextTable* innerBack = tableNo(*other.document(), 1);
    // Null if the nested table did not come back as a second table; the lines below would then
    // dereference it.
    ASSERT_TRUE(innerBack);
    EXPECT_EQ(innerBack->cellAt(0, 0).columnSpan(), 2);
    other.setTextCursor(tableNo(*other.document(), 0)->cellAt(1, 0).firstCursorPosition());
    EXPECT_EQ(TableEditing::cellBorders(other), TableEditing::RightBorder | TableEditing::BottomBorder);
    other.setTextCursor(tableNo(*other.document(), 0)->cellAt(0, 0).firstCursorPosition());
    // Cell (0, 0) lies above (1, 0) and shares an edge with it, so hiding the top border of (1, 0)
    // also takes the bottom border of (0, 0).
    EXPECT_EQ(TableEditing::cellBorders(other), TableEditing::AllBorders & ~TableEditing::BottomBorder);
}

TEST(RtfNestedTables, WordsNestingWordsLoadAsANestedTable) {
    // As Word writes it: the inner rows' definitions follow their cells in
    // {\*\nesttableprops}, and {\nonesttables} holds text for readers without nesting.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
        "\\pard\\plain before\\par\n"
        "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\cellx3000\\clbrdrt\\brdrs\\brdrw10\\cellx6000\n"
        "\\pard\\plain\\intbl\\itap1 outer A\\cell\n"
        "\\pard\\plain\\intbl\\itap1 top\\par\n"
        "\\pard\\plain\\intbl\\itap2 in1\\nestcell\\pard\\plain\\intbl\\itap2 in2\\nestcell\n"
        "{\\*\\nesttableprops\\trowd\\trgaph108\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}\n"
        "\\pard\\plain\\intbl\\itap2 in3\\nestcell\\pard\\plain\\intbl\\itap2 in4\\nestcell\n"
        "{\\*\\nesttableprops\\trowd\\trgaph108\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}\n"
        "\\pard\\plain\\intbl\\itap1 bottom\\cell\n"
        "\\pard\\plain\\intbl\\itap1{\\trowd\\trgaph108\\cellx3000\\cellx6000\\row}\n"
        "\\pard\\plain after\\par}\n";
    Document doc;
    ASSERT_TRUE(Rtf::load(doc, rtf).ok);
    // The outer row is defined twice, before its cells and again in the group with \row, yet
    // counts as one row. Each \nestrow closes an inner row of two cells, which gives 2 x 2.
    EXPECT_EQ(tableShapes(doc), QStringList({"0:1x2", "1:2x2"}));
    // "top" and "bottom" share cell (0, 1) with the inner table between them: the return to \itap1
    // after the last \nestrow carries on the outer cell, and only \cell ends it.
    EXPECT_EQ(placedTexts(doc), QStringList({"0/-1,-1:before", "1/0,0:outer A", "1/0,1:top", "2/0,0:in1",
                                             "2/0,1:in2", "2/1,0:in3", "2/1,1:in4", "1/0,1:bottom",
                                             "0/-1,-1:after"}));
}

TEST(RtfNestedTables, ANestedTableWrittenByLibreOfficeLoadsNested) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed";
    const QString dir = fixtures::scratchDir();
    QString error;
    const QString rtf = officeRtfOf(soffice, dir, "nested",
                                    "<html><head><meta charset=\"utf-8\"></head><body><p>入院记录</p>"
                                    "<table border=\"1\"><tr><td>诊断</td><td><p>初步诊断</p>"
                                    "<table border=\"1\"><tr><td>高血压</td><td>I10</td></tr><tr><td>糖尿病</td><td>E11</td></tr></table>"
                                    "</td></tr><tr><td>医师</td><td>张明</td></tr></table><p>完</p></body></html>", &error);
    ASSERT_FALSE(rtf.isEmpty()) << error.toStdString();

    Document doc;
    ASSERT_TRUE(Rtf::loadFile(doc, rtf).ok);
    const QStringList shapes = tableShapes(doc);
    // Has to stop the test on failure, as the next lines index both entries.
    ASSERT_EQ(shapes.size(), 2) << shapes.join(' ').toStdString();
    EXPECT_EQ(shapes[0], "0:2x2");
    EXPECT_EQ(shapes[1], "1:2x2");
    // Single entries are looked up instead of comparing the whole list, so other text items in the
    // converted file do no harm. The entry "1/1,1" shows that the outer table goes on with its
    // second row after the nested one.
    const QStringList texts = placedTexts(doc);
    EXPECT_TRUE(texts.contains("2/0,0:高血压")) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains("2/1,1:E11")) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains("1/1,1:张明")) << texts.join(' ').toStdString();
    EXPECT_TRUE(doc.part(Part::Body)->toPlainText().contains("完"));
}

}  // namespace
