// Justifying lines ("两端对齐"): each short line of the caret's paragraph is stretched to
// its right limit by widening its first characters, and every line keeps its break.

#include "platform/richtext/Editing.h"
#include "platform/richtext/LineSegments.h"
#include "platform/richtext/PageView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// One laid-out line, recorded before and after justifying so that the two can be compared. end and
// limit are horizontal positions on the page, so limit - end is the room left on the line.
struct Line {
    int start = 0;     // part position of its first character
    double end = 0;    // drawn end
    double limit = 0;  // where the layout would break it
};

// A line can consist of several pieces. The one that starts it supplies the line's first position,
// end and limit, and the others are passed over. position may lie anywhere in the paragraph.
std::vector<Line> linesOf(const Document& doc, int position) {
    std::vector<Line> out;
    for (const LineSegment& p : LineSegments::ofParagraph(doc, Part::Body, position))
        if (p.startsLine) out.push_back({p.position, p.lineEnd, p.lineLimit});
    return out;
}

// The style change handed to justifyLines along with the code 14. It widens for that code alone
// and returns the style unchanged for another, so the lines grow only if 14 is passed back to it.
TextStyle spacing(const TextStyle& s, int code) {
    TextStyle t = s;
    if (code == 14) t.charSpacing = 1;
    return t;
}

QString repeat(const QString& s, int n) {
    QString out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// gtest builds a new fixture for each test, so a test starts with a view and a document of its
// own.
class JustifyLinesTest : public ::testing::Test {
protected:
    Document& doc() { return *view.document(); }
    QTextDocument* body() { return doc().part(Part::Body); }
    // The caret, set without a selection, is what tells justifyLines which paragraph to work on.
    void justifyAt(int position) {
        QTextCursor c(body());
        c.setPosition(position);
        view.setTextCursor(c);
        Editing::justifyLines(view, 14, spacing);
    }
    // Every line keeps its start and stays within its limit; all but the last reach to
    // within a pixel or two of it. The last line grows, unless `skipLast`.
    void expectFilled(const std::vector<Line>& before, const std::vector<Line>& after, bool skipLast) {
        // A failed ASSERT leaves this helper but not the calling test. It has to come first, since
        // before[i] below relies on equal sizes.
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i].start, before[i].start);
            EXPECT_LE(after[i].end, after[i].limit);
            if (i + 1 < after.size()) {
                // Characters widen in steps of 1, so a line with 20 pixels of room needs about 20
                // wider characters to end just short of its limit. A last line of 10 characters
                // with 300 pixels of room gains about 10 and stays far from it, hence the weaker
                // check below.
                EXPECT_GT(after[i].end, after[i].limit - 2);
            } else if (skipLast) {
                EXPECT_EQ(after[i].end, before[i].end);
            } else {
                // A last line with fewer characters than missing pixels grows as far as they take it.
                EXPECT_GT(after[i].end, before[i].end);
            }
        }
    }
    PageView view;
};

struct TextCase {
    const char* name;
    double pointSize;
    bool bold;
    QString text;
};

TEST_F(JustifyLinesTest, LinesKeepTheirBreaksAndFillTheirWidth) {
    const TextCase cases[] = {
        {"chinese", 11, false, repeat(QStringLiteral("患者"), 70)},
        {"large bold", 16, true, repeat(QStringLiteral("主诉头痛三天，"), 20)},
        {"mixed", 11, false, repeat(QStringLiteral("体温 36.5℃，BP 120/80 mmHg，心率 78 次/分。"), 8)},
        {"small", 9, false, repeat(QStringLiteral("既往体健否认肝炎结核病史"), 12)},
    };
    for (const TextCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The cases share the fixture's document, so the text of the previous one has to go first.
        doc().clear();
        TextStyle look = doc().styles().textStyle(0);
        look.pointSize = tc.pointSize;
        look.bold = tc.bold;
        const int styleNo = doc().styles().findOrAppendTextStyle(look);
        QTextCursor c(body());
        doc().insertText(c, tc.text, styleNo);
        // A following paragraph keeps the tested one from being the document's last, whose last
        // line would not be stretched.
        c.insertBlock();
        doc().insertText(c, QStringLiteral("下一段"), 0);
        const std::vector<Line> before = linesOf(doc(), 0);
        ASSERT_GE(before.size(), 3u);
        justifyAt(5);
        expectFilled(before, linesOf(doc(), 0), false);
        // The next paragraph is not the caret's and stays as it was.
        const int next = body()->lastBlock().position();
        for (const Item& it : doc().items(Part::Body))
            if (it.start >= next) {
                EXPECT_EQ(doc().styles().textStyle(it.styleNo).charSpacing, 0);
            }
    }
}

TEST_F(JustifyLinesTest, IndentedParagraphsFillTheirOwnWidth) {
    QTextCursor c(body());
    doc().insertText(c, repeat(QStringLiteral("右侧缩进的段落"), 20), 0);
    c.insertBlock();
    doc().insertText(c, QStringLiteral("下一段"), 0);
    // A new cursor stands at position 0, so the indents below go to the first paragraph, the one
    // that is measured.
    view.setTextCursor(QTextCursor(body()));
    Editing::convertParagraphs(view, [](const ParaStyle& p) {
        ParaStyle q = p;
        q.leftIndent = 37;
        q.rightIndent = 61;
        return q;
    });
    const std::vector<Line> before = linesOf(doc(), 0);
    ASSERT_GE(before.size(), 2u);
    const double margin = doc().pageSize().width() - doc().pageSetup().marginsPx().right();
    // The right indent of 61 moves the limit that far inside the page margin; comparing with 60
    // leaves a slack of 1.
    EXPECT_LT(before[0].limit, margin - 60);
    justifyAt(0);
    expectFilled(before, linesOf(doc(), 0), false);
}

TEST_F(JustifyLinesTest, TableCellsFillTheCellsWidth) {
    QTextCursor c(body());
    TableLook look;
    look.columnPercents = {50, 50};
    QTextTable* table = doc().insertTable(c, 1, 2, look);
    ASSERT_NE(table, nullptr);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    doc().insertText(cell, repeat(QStringLiteral("表格内的文字"), 12), 0);
    const int start = table->cellAt(0, 0).firstPosition();
    const std::vector<Line> before = linesOf(doc(), start);
    ASSERT_GE(before.size(), 3u);
    EXPECT_LT(before[0].limit, doc().bodyRect().center().x() + 5);  // the cell, not the page
    justifyAt(start + 2);
    // The paragraph is the last in its cell but not in the document, so its last line is expected
    // to grow as well.
    expectFilled(before, linesOf(doc(), start), false);
}

TEST_F(JustifyLinesTest, ElementsAndWidenedTextKeepTheirPlace) {
    QTextCursor c(body());
    for (int i = 0; i < 6; ++i) {
        doc().insertText(c, QStringLiteral("查体：神志清楚，精神可，"), 0);
        // Six elements with tags of their own break the text into many items, so the lines are put
        // together from several pieces.
        doc().insertText(c, QStringLiteral("体温正常"), 1, QStringLiteral("K-%1").arg(i));
        doc().insertText(c, QStringLiteral("，双肺呼吸音清。"), 0);
    }
    c.insertBlock();
    doc().insertText(c, QStringLiteral("末段"), 0);
    const std::vector<Line> before = linesOf(doc(), 0);
    ASSERT_GE(before.size(), 2u);
    justifyAt(0);
    const std::vector<Line> once = linesOf(doc(), 0);
    expectFilled(before, once, false);
    // Tags stay with their elements.
    int tagged = 0;
    // 体 occurs once in an element's text. If justifying splits an element into items of different
    // styles, one of them holds that character, so the element is still counted once.
    for (const Item& it : doc().items(Part::Body))
        if (it.tag.startsWith(QStringLiteral("K-")) && doc().itemText(it).contains(QStringLiteral("体"))) ++tagged;
    EXPECT_GE(tagged, 6);
    // Again: only plain characters count, so nothing moves to another line.
    justifyAt(0);
    // Compared with the lines from before the first run, so that a shift adding up over both runs
    // would show.
    expectFilled(before, linesOf(doc(), 0), false);
}

TEST_F(JustifyLinesTest, LastParagraphKeepsItsLastLine) {
    QTextCursor c(body());
    doc().insertText(c, QStringLiteral("首段"), 0);
    c.insertBlock();
    const int start = c.position();
    doc().insertText(c, repeat(QStringLiteral("病情平稳"), 30), 0);
    const std::vector<Line> before = linesOf(doc(), start);
    ASSERT_GE(before.size(), 2u);
    justifyAt(start + 1);
    // No paragraph follows this one, so its last line must end exactly where it did before.
    expectFilled(before, linesOf(doc(), start), true);
}

TEST_F(JustifyLinesTest, FullLinesAndReadOnlyPagesStayUnchanged) {
    QTextCursor c(body());
    doc().insertText(c, repeat(QStringLiteral("患"), 400), 0);
    c.insertBlock();
    doc().insertText(c, QStringLiteral("尾"), 0);
    view.setReadOnly(true);
    justifyAt(0);
    // Widened characters get a style with a spacing of 1, so a spacing of 0 on the items shows
    // that the read-only view took no change.
    for (const Item& it : doc().items(Part::Body)) EXPECT_EQ(doc().styles().textStyle(it.styleNo).charSpacing, 0);
}

}  // namespace
