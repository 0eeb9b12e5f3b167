// Line pieces of laid-out paragraphs and the preview mode.

#include "platform/richtext/Document.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/LineSegments.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

TEST(LineSegmentsTest, PiecesCoverAWrappedParagraphLineByLine) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "前一段", 0);
    c.insertBlock();
    const int start = c.position();
    QString longText;
    for (int i = 0; i < 60; ++i) longText += "患者";
    doc.insertText(c, longText, 0);
    doc.insertText(c, "体温", 1, "T");
    doc.insertText(c, "正常。", 0);

    // Asked from inside the paragraph, the pieces still have to begin with its first character.
    // itemNo is an index into the list that items() gives for the same part, so both are read with
    // no edit in between.
    const std::vector<LineSegment> pieces = LineSegments::ofParagraph(doc, Part::Body, start + 3);
    const std::vector<Item> items = doc.items(Part::Body);
    ASSERT_GE(pieces.size(), 4u);  // two lines at least, the element on one of them
    int lines = 0, chars = 0;
    for (const LineSegment& p : pieces) {
        const Item& it = items[p.itemNo];
        EXPECT_EQ(p.position, it.start + p.offset);
        EXPECT_LE(p.offset + p.length, it.length);
        if (p.startsLine) {
            ++lines;
            EXPECT_NEAR(p.left, doc.bodyRect().left(), 0.5);  // left-aligned lines start at the margin
        }
        EXPECT_GT(p.width, 0);
        EXPECT_LE(p.left + p.width, doc.pageSize().width() - doc.pageSetup().marginsPx().right() + 0.5);
        chars += p.length;
    }
    EXPECT_GE(lines, 2);
    // 120 characters of long text, 2 of the element and 3 after it: the lengths must add up to
    // 125, with the paragraph separators left out.
    EXPECT_EQ(chars, longText.size() + 2 + 3);
    EXPECT_TRUE(pieces.front().startsLine);
    EXPECT_EQ(items[pieces.front().itemNo].start, start);
    // The pieces of one line follow each other without gaps.
    for (size_t i = 1; i < pieces.size(); ++i)
        if (!pieces[i].startsLine) {
            EXPECT_NEAR(pieces[i].left, pieces[i - 1].left + pieces[i - 1].width, 0.5);
        }
}

TEST(LineSegmentsTest, PiecesOfARangeAndOfACell) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "甲", 0);
    c.insertBlock();
    doc.insertText(c, "乙", 0);
    // 甲 stands at 0, the paragraph separator at 1 and 乙 at 2, so the range 0 to 3 touches both
    // paragraphs and gives one piece for each.
    EXPECT_EQ(LineSegments::ofRange(doc, Part::Body, 0, 3).size(), 2u);
    c.insertBlock();
    QTextTable* t = doc.insertTable(c, 1, 2);
    QTextCursor cell = t->cellAt(0, 1).firstCursorPosition();
    doc.insertText(cell, "丙", 0);
    const auto inCell = LineSegments::ofParagraph(doc, Part::Body, cell.position());
    ASSERT_EQ(inCell.size(), 1u);
    EXPECT_GT(inCell[0].left, doc.bodyRect().left() + doc.bodyRect().width() / 3);  // the right-hand cell
}

TEST(LineSegmentsTest, PreviewHidesBackgroundsAndGivesThemBack) {
    Document doc;
    QTextCursor c(doc.part(Part::Body));
    doc.insertText(c, "元素", 1, "T");
    doc.setModified(false);
    // Copied before the switch, because preview clears the colours in the style sheet itself;
    // leaving it has to bring back the same values.
    const QColor keyword = doc.styles().textStyle(1).background;
    ASSERT_TRUE(keyword.isValid());
    Editing::setPreviewMode(doc, true);
    EXPECT_TRUE(Editing::isPreviewMode(doc));
    EXPECT_FALSE(doc.styles().textStyle(1).background.isValid());
    EXPECT_FALSE(doc.styles().textStyle(1).hoverBackground.isValid());
    QTextCursor at(doc.part(Part::Body));
    at.setPosition(1);
    // The text's own formats must lose the brush as well as the styles. Position 1 reads the
    // character before it, the first of the element.
    EXPECT_FALSE(at.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    Editing::setPreviewMode(doc, false);
    EXPECT_EQ(doc.styles().textStyle(1).background, keyword);
    EXPECT_EQ(doc.styles().textStyle(1).hoverBackground, QColor(190, 250, 146));
    at.setPosition(1);
    EXPECT_EQ(at.charFormat().background().color(), keyword);
    // Switching preview on and off changes formats in the text, yet must not count as an edit.
    EXPECT_FALSE(doc.isModified());
}

}  // namespace
