// The editing command set on a real page view: each command changes the document as a
// word processor would, and undo gives the document back.

#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/LineSegments.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TableEditing.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolBar>
#include <QWidgetAction>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Runs editing commands on a shown page view and compares the document before and after each one.
// A test fills the body, places the selection, triggers a command by its id or calls Editing
// directly, then reads the result back through style numbers stored in the text formats. These
// numbers (character property UserProperty + 1, paragraph property UserProperty + 7) index the
// document's shared style tables, which outlive a cleared body. Dialogs never wait for a user: the
// installed runner passes them to the test's current answer function. Undo is checked by comparing
// text snapshots, so a snapshot must be taken before the command runs.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(900, 700);
        view.show();
        commands.setView(&view);
        QApplication::processEvents();
        // The runner reads answer when a dialog opens, not now, so a test can replace the function
        // between two commands. While answer is empty a dialog counts as rejected.
        CommandDialogs::setDialogRunner([this](QDialog& d) { return answer ? answer(d) : int(QDialog::Rejected); });
    }
    // Runner and chooser are set through the class, not on this fixture's objects, and the runner
    // holds this. Clearing both keeps a later dialog from calling into a destroyed fixture or a
    // test's dead locals.
    void TearDown() override {
        CommandDialogs::setDialogRunner(nullptr);
        CommandDialogs::setFileChooser(nullptr);
    }
    Document& doc() { return *view.document(); }
    QTextDocument* body() { return doc().part(Part::Body); }
    // "姓名：" "张三"(style 1, tagged) " 男", then a second paragraph "主诉：头痛".
    void fillTwoParagraphs() {
        // The one cursor moves on with each insertion, so the pieces land one after the other: 姓名：
        // at 0 to 3, 张三 at 3 to 5, then the space and 男.
        QTextCursor c(body());
        doc().insertText(c, "姓名：", 0);
        doc().insertText(c, "张三", 1, "GUID-NAME");
        doc().insertText(c, " 男", 0);
        c.insertBlock();
        doc().insertText(c, "主诉：头痛", 0);
        // Drops the steps made by filling, so that an undo in a test can take back the command's
        // work but not the sample text.
        body()->clearUndoRedoStacks();
        // Caret at the very start with nothing selected: paragraph commands triggered from here
        // act on the first paragraph.
        view.setTextCursor(QTextCursor(body()));
    }
    // Everything a command may change: items with kind, style, text, tag, cell; and each
    // paragraph's style.
    QString snapshot() {
        // Builds one line of text per item and one per paragraph, so that a failed comparison
        // prints a readable difference. Style numbers are recorded rather than looks, so an undo
        // that restores the look through another style number still fails.
        QStringList out;
        doc().walkItems(Part::Body, [&](const Item& it) {
            // The last field packs a table's size as rows * 100 + columns, so 2 rows by 3 columns
            // gives 203. Other items get 0.
            out << QStringLiteral("%1|%2|%3|%4|%5,%6|%7")
                       .arg(int(it.kind))
                       .arg(it.styleNo)
                       .arg(doc().itemText(it), it.tag)
                       .arg(it.row)
                       .arg(it.column)
                       .arg(it.kind == ItemKind::Table ? doc().table(it)->rows() * 100 + doc().table(it)->columns() : 0);
        });
        // The document's block chain also runs through table cells, so paragraphs inside tables
        // are listed too. A block without the property reads as style 0.
        for (QTextBlock b = body()->begin(); b.isValid(); b = b.next())
            out << QStringLiteral("p%1").arg(b.blockFormat().intProperty(QTextFormat::UserProperty + 7));
        return out.join('\n');
    }
    // Selects the first match from the start of the body. The ASSERT leaves only this helper, so
    // the calling test goes on with its old selection after a failure.
    void selectText(const QString& text) {
        QTextCursor c = body()->find(text);
        ASSERT_FALSE(c.isNull()) << text.toStdString();
        view.setTextCursor(c);
    }
    const TextStyle& styleOf(const QString& text) {
        QTextCursor c = body()->find(text);
        // A cursor's charFormat describes the character before it, so the cursor is put one past
        // the start of the match. For 张三 at 3 to 5 it stands at 4 and reads 张: the first character
        // speaks for the whole match.
        c.setPosition(c.selectionStart() + 1);
        return doc().styles().textStyle(c.charFormat().intProperty(QTextFormat::UserProperty + 1));
    }
    ParaStyle paraAt(int blockNo) {
        return doc().styles().paraStyle(body()->findBlockByNumber(blockNo).blockFormat().intProperty(QTextFormat::UserProperty + 7));
    }
    // Calls undo exactly once, so a command checked this way must form a single undo step, however
    // many runs or paragraphs it touched.
    void expectUndoRestores(const QString& before) {
        view.undo();
        EXPECT_EQ(snapshot().toStdString(), before.toStdString());
    }

    // The view is declared before the commands that point to it. Members are destroyed in reverse
    // order, so the view outlives them.
    PageView view;
    Commands commands;
    // Plays the user in a dialog: it fills the fields by object name and returns the dialog's
    // result code.
    std::function<int(QDialog&)> answer;
};

// --- character ---

struct CharCase {
    const char* id;
    // Must be false for the untouched text as well, since the test also applies it to a character
    // outside the selection.
    std::function<bool(const TextStyle&)> holds;
};

// The cases share one document, and the undo at the end of each round gives the next its starting
// point. Sizes start at 11 points: grow and shrink expect the unequal steps to 12 and 10.5, while
// grow1 and shrink1 move by one point, to 12 and 10.
TEST_F(CommandsTest, CharacterCommandsConvertTheSelectedStylesAndUndo) {
    const CharCase cases[] = {
        {"char.bold", [](const TextStyle& s) { return s.bold; }},
        {"char.italic", [](const TextStyle& s) { return s.italic; }},
        {"char.underline", [](const TextStyle& s) { return s.underline; }},
        {"char.strikeout", [](const TextStyle& s) { return s.strikeOut; }},
        {"char.overline", [](const TextStyle& s) { return s.overline; }},
        {"char.allcaps", [](const TextStyle& s) { return s.allCaps; }},
        {"char.superscript", [](const TextStyle& s) { return s.position == TextStyle::Superscript; }},
        {"char.subscript", [](const TextStyle& s) { return s.position == TextStyle::Subscript; }},
        {"font.grow", [](const TextStyle& s) { return s.pointSize == 12; }},
        {"font.shrink", [](const TextStyle& s) { return s.pointSize == 10.5; }},
        {"font.grow1", [](const TextStyle& s) { return s.pointSize == 12; }},
        {"font.shrink1", [](const TextStyle& s) { return s.pointSize == 10; }},
    };
    fillTwoParagraphs();
    for (const CharCase& k : cases) {
        SCOPED_TRACE(k.id);
        const QString before = snapshot();
        // The selection starts in the middle of the first run and crosses into the tagged one, so
        // the command has to split a run and convert two different styles, each from its own base.
        selectText("名：张三");
        ASSERT_TRUE(commands.trigger(k.id));
        EXPECT_TRUE(k.holds(styleOf("名")));
        EXPECT_TRUE(k.holds(styleOf("张三")));
        // Guards both ways: the change stopped at the end of the selection, and the predicate is
        // not simply true for the sample text.
        EXPECT_FALSE(k.holds(styleOf("男")));
        // The element keeps its tag and its own look apart from the change.
        EXPECT_TRUE(styleOf("张三").hypertext);
        // Position 5 lies on the border between 张三 and the text after it; the lookup is expected
        // to give the item that ends there.
        EXPECT_EQ(doc().itemAt(Part::Body, body()->find("张三").selectionEnd()).tag, "GUID-NAME");
        expectUndoRestores(before);
    }
}

TEST_F(CommandsTest, ToggleTwiceReusesTheOriginalStyle) {
    fillTwoParagraphs();
    selectText("主诉");
    commands.trigger("char.bold");
    // Counted after the first toggle, which may append a bold style. From here on nothing may be
    // added: switching off has to find the plain style again.
    const int styles = doc().styles().textStyleCount();
    commands.trigger("char.bold");
    EXPECT_FALSE(styleOf("主诉").bold);
    EXPECT_EQ(doc().styles().textStyleCount(), styles);
    // Another stretch of the same base style leads to the bold style already in the table, so the
    // count stays the same.
    selectText("头痛");
    commands.trigger("char.bold");  // equal to the bold style made before
    EXPECT_EQ(doc().styles().textStyleCount(), styles);
}

TEST_F(CommandsTest, WithoutSelectionTheFormatAppliesToTextTypedNext) {
    fillTwoParagraphs();
    QTextCursor c(body());
    c.movePosition(QTextCursor::End);
    view.setTextCursor(c);
    commands.trigger("char.italic");
    // No italic text exists yet, so the check mark has to come from the format waiting at the
    // caret.
    EXPECT_TRUE(commands.action("char.italic")->isChecked());
    // Real key events go to the view, so the pending format is tested on the path that typing
    // takes, not through insertText.
    QTest::keyClicks(&view, "abc");
    EXPECT_TRUE(styleOf("abc").italic);
    EXPECT_FALSE(styleOf("头痛").italic);
}

TEST_F(CommandsTest, FontNameSizeAndColours) {
    fillTwoParagraphs();
    selectText("头痛");
    // The four setters run on one selection, which has to survive each call. Each starts from the
    // style the one before left, so the checks below see all four changes together.
    Editing::setFontFamily(view, "黑体");
    Editing::setPointSize(view, 14);
    Editing::setTextColor(view, QColor(255, 0, 0));
    Editing::setTextBackground(view, QColor(255, 255, 0));
    EXPECT_EQ(styleOf("头痛").fontFamily, "黑体");
    EXPECT_EQ(styleOf("头痛").pointSize, 14);
    EXPECT_EQ(styleOf("头痛").color, QColor(255, 0, 0));
    EXPECT_EQ(styleOf("头痛").background, QColor(255, 255, 0));
    // An invalid QColor means no background, so this removes the yellow instead of painting
    // another colour.
    Editing::setTextBackground(view, QColor());
    EXPECT_FALSE(styleOf("头痛").background.isValid());
    EXPECT_EQ(styleOf("主诉").fontFamily, "宋体");
}

TEST_F(CommandsTest, ColourAndFontDialogsApplyWhatWasChosen) {
    fillTwoParagraphs();
    selectText("头痛");
    // One answer serves both font dialogs. The overline box is looked up with a null check because
    // only the advanced dialog has it.
    answer = [](QDialog& d) {
        d.findChild<QDoubleSpinBox*>("size")->setValue(16);
        d.findChild<QCheckBox*>("bold")->setChecked(true);
        if (auto* over = d.findChild<QCheckBox*>("overline")) over->setChecked(true);
        return int(QDialog::Accepted);
    };
    commands.trigger("font.dialog");
    EXPECT_EQ(styleOf("头痛").pointSize, 16);
    EXPECT_TRUE(styleOf("头痛").bold);
    EXPECT_FALSE(styleOf("头痛").overline);  // the standard dialog has no overline
    // The selection still stands from the first dialog, and the same answer now finds the overline
    // box and ticks it.
    commands.trigger("font.dialogAdvanced");
    EXPECT_TRUE(styleOf("头痛").overline);

    const QString before = snapshot();
    answer = [](QDialog&) { return int(QDialog::Rejected); };
    // Cancelling must change nothing at all; the snapshot would show even a new style number with
    // an equal look.
    commands.trigger("char.color");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CommandsTest, CharacterCaseChangesTextKeepingStylesAndTags) {
    QTextCursor c(body());
    doc().insertText(c, "abc ", 0);
    doc().insertText(c, "def", 1, "T1");
    // The selection covers two runs, styles 0 and 1, so the case change has to rewrite each run
    // without merging them.
    selectText("abc def");
    Editing::changeCase(view, Editing::UpperCase);
    EXPECT_EQ(body()->toPlainText(), "ABC DEF");
    EXPECT_EQ(styleOf("DEF").hypertext, true);
    // Starts from ABC DEF, so title case has to lower the rest of each word as well as keep its
    // first letter: Abc Def.
    Editing::changeCase(view, Editing::TitleCase);
    EXPECT_EQ(body()->toPlainText(), "Abc Def");
    // Takes back the title case alone; the two case changes are separate undo steps.
    view.undo();
    EXPECT_EQ(body()->toPlainText(), "ABC DEF");
}

// --- style conversion ---

// The record page's conversions and one of a caller's own (code 500: green text).
TextStyle recordConversion(const TextStyle& s, int code) {
    // Works on a copy, so the caller's style stays as it was. A code that is not listed, such as
    // 77, returns an equal style, which then needs no new table entry.
    TextStyle t = s;
    switch (code) {
    case 8: t.background = QColor(); break;
    case 11: t.protectModify = t.protectDelete = false; break;
    case 12: t.hoverBackground = QColor(); break;
    case 14: t.charSpacing = 1; break;
    case 119: t.color = QColor(255, 0, 0); t.fontFamily = "OLDTRACE"; break;
    case 500: t.color = QColor(0, 128, 0); break;
    default: break;
    }
    return t;
}

struct ConversionCase {
    // Passed on to the conversion function as it is; the meaning of a code lies in
    // recordConversion, not in the editing code.
    int code;
    int fromStyle;
    bool appends;  // a new style is needed
    std::function<bool(const TextStyle&)> holds;
};

// The cases depend on their order, because the style table keeps growing from one to the next. The
// first code 14 on style 0 appends a style, and the second finds that style and appends none.
TEST_F(CommandsTest, StyleConversionReusesEqualStylesAndAppendsOnlyWhenNeeded) {
    // Style 3: a protected keyword style without background, so code 8 of style 1 finds it.
    TextStyle plainKeyword = doc().styles().textStyle(1);
    plainKeyword.background = QColor();
    // Appended before the loop so that code 8 on style 1 has an equal style to find; its number is
    // kept to prove that this very entry was used.
    const int equalTo8 = doc().styles().appendTextStyle(plainKeyword);
    const ConversionCase cases[] = {
        {8, 1, false, [](const TextStyle& s) { return !s.background.isValid() && s.hypertext; }},
        {8, 0, false, [](const TextStyle& s) { return !s.background.isValid(); }},  // unchanged: style 0 stays
        {12, 1, true, [](const TextStyle& s) { return !s.hoverBackground.isValid(); }},
        {14, 0, true, [](const TextStyle& s) { return s.charSpacing == 1; }},
        {14, 0, false, [](const TextStyle& s) { return s.charSpacing == 1; }},  // second time: reused
        {119, 0, true, [](const TextStyle& s) { return s.color == QColor(255, 0, 0) && s.fontFamily == "OLDTRACE"; }},
        {500, 2, true, [](const TextStyle& s) { return s.color == QColor(0, 128, 0); }},
        {77, 1, false, [](const TextStyle& s) { return s.hypertext; }},  // unknown code: unchanged
    };
    for (const ConversionCase& k : cases) {
        SCOPED_TRACE(k.code);
        // Empties the text but not the style table, which is what lets a later case reuse a style
        // made by an earlier one.
        body()->clear();
        QTextCursor c(body());
        doc().insertText(c, "转换", k.fromStyle, "TAG");
        selectText("转换");
        // Taken afresh in each round, since earlier rounds may have added styles. A case may add
        // one style at most.
        const int count = doc().styles().textStyleCount();
        Editing::convertStyle(view, k.code, recordConversion);
        EXPECT_EQ(doc().styles().textStyleCount(), count + (k.appends ? 1 : 0));
        EXPECT_TRUE(k.holds(styleOf("转换")));
        EXPECT_EQ(doc().itemAt(Part::Body, 1).tag, "TAG");
        if (k.code == 8 && k.fromStyle == 1) {
            QTextCursor at = body()->find("转换");
            // Compares the number, not the look: a duplicate style with the same fields would pass
            // the predicate but fail here.
            EXPECT_EQ(at.charFormat().intProperty(QTextFormat::UserProperty + 1), equalTo8);
        }
        if (k.appends) {
            // A style made by conversion goes to the end of the table, hence count - 1, and must
            // not be marked as standard.
            EXPECT_FALSE(doc().styles().textStyle(doc().styles().textStyleCount() - 1).standard);
        }
    }
}

TEST_F(CommandsTest, StyleConversionWithoutSelectionSetsTheTypingStyle) {
    QTextCursor c(body());
    doc().insertText(c, "甲", 1);
    view.setTextCursor(c);
    // The caret stands after 甲 with nothing selected, so the conversion applies to what is typed
    // next. 甲 keeps its background, and x comes out without one.
    Editing::convertStyle(view, 8, recordConversion);
    QTest::keyClicks(&view, "x");
    EXPECT_FALSE(styleOf("x").background.isValid());
    EXPECT_TRUE(styleOf("甲").background.isValid());
    // Style 0 has no background to remove, so code 8 yields an equal style and the same number 0
    // comes back.
    EXPECT_EQ(Editing::convertedStyle(view, 0, 8, recordConversion), 0);
}

// --- paragraph ---

struct ParaCase {
    const char* id;
    std::function<bool(const ParaStyle&)> holds;
};

// Each case starts from the default paragraphs because the round before was undone. That is why
// indentInc can expect exactly one IndentStep and not a growing sum.
TEST_F(CommandsTest, ParagraphCommandsConvertEveryTouchedParagraphAndUndo) {
    const ParaCase cases[] = {
        {"para.center", [](const ParaStyle& p) { return p.alignment == Qt::AlignHCenter; }},
        {"para.right", [](const ParaStyle& p) { return p.alignment == Qt::AlignRight; }},
        {"para.justify", [](const ParaStyle& p) { return p.alignment == Qt::AlignJustify; }},
        {"para.indentInc", [](const ParaStyle& p) { return p.leftIndent == Editing::IndentStep; }},
        {"para.spacing150", [](const ParaStyle& p) { return p.lineSpacingPercent == 150; }},
        {"para.spacing200", [](const ParaStyle& p) { return p.lineSpacingPercent == 200; }},
        {"para.wrap", [](const ParaStyle& p) { return p.noWrap; }},
    };
    fillTwoParagraphs();
    QTextCursor third(body());
    third.movePosition(QTextCursor::End);
    third.insertBlock();
    doc().insertText(third, "第三段", 0);
    // The third paragraph was added after the helper had cleared the undo stack, so it is cleared
    // once more to keep that insertion out of reach.
    body()->clearUndoRedoStacks();
    for (const ParaCase& k : cases) {
        SCOPED_TRACE(k.id);
        const QString before = snapshot();
        QTextCursor c = body()->find("男");
        // Keeps the anchor at 男 and moves the other end behind 主诉. Both paragraphs are covered
        // only in part, yet each must change as a whole, while the third stays as the
        // counter-check.
        c.setPosition(body()->find("主诉").selectionEnd(), QTextCursor::KeepAnchor);
        view.setTextCursor(c);
        ASSERT_TRUE(commands.trigger(k.id));
        EXPECT_TRUE(k.holds(paraAt(0)));
        EXPECT_TRUE(k.holds(paraAt(1)));
        EXPECT_FALSE(k.holds(paraAt(2)));
        expectUndoRestores(before);
    }
}

TEST_F(CommandsTest, IndentNeverGoesBelowZeroAndColourIsKept) {
    fillTwoParagraphs();
    // The indent is already 0, so a further decrease has to stop there instead of going negative.
    commands.trigger("para.indentDec");
    EXPECT_EQ(paraAt(0).leftIndent, 0);
    Editing::setParagraphColor(view, QColor(200, 200, 255));
    EXPECT_EQ(paraAt(0).background, QColor(200, 200, 255));
    EXPECT_FALSE(paraAt(1).background.isValid());
}

// Markers are plain characters in the text, so toPlainText shows them. A change of kind must
// replace the old marker, not put a second one before it, and the same command again removes it.
TEST_F(CommandsTest, BulletsAndNumbersAreTextAtEachParagraphStart) {
    fillTwoParagraphs();
    QTextCursor c(body());
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    view.setTextCursor(c);
    commands.trigger("para.numbering");
    EXPECT_EQ(body()->toPlainText(), "1. 姓名：张三 男\n" "2. 主诉：头痛");
    commands.trigger("para.bullets");
    EXPECT_EQ(body()->toPlainText(), "● 姓名：张三 男\n● 主诉：头痛");
    commands.trigger("para.bullets");  // again: off
    EXPECT_EQ(body()->toPlainText(), "姓名：张三 男\n主诉：头痛");
    answer = [](QDialog& d) {
        // Entry 2 of the list is a numbered kind, which the text check below shows by its leading
        // 1.
        d.findChild<QComboBox*>("kinds")->setCurrentIndex(2);
        return int(QDialog::Accepted);
    };
    commands.trigger("para.listDialog");
    EXPECT_TRUE(body()->toPlainText().startsWith("1. "));
}

TEST_F(CommandsTest, ParagraphDialogSetsIndentsAndSpacing) {
    fillTwoParagraphs();
    answer = [](QDialog& d) {
        d.findChild<QDoubleSpinBox*>("leftIndent")->setValue(30);
        // A spin box clamps values to its range, so reading back -10 also proves that the field
        // admits negative first-line indents.
        d.findChild<QDoubleSpinBox*>("firstIndent")->setValue(-10);
        d.findChild<QComboBox*>("alignment")->setCurrentIndex(1);
        d.findChild<QSpinBox*>("lineSpacing")->setValue(150);
        return int(QDialog::Accepted);
    };
    commands.trigger("para.dialog");
    EXPECT_EQ(paraAt(0).leftIndent, 30);
    EXPECT_EQ(paraAt(0).firstIndent, -10);
    EXPECT_EQ(paraAt(0).alignment, Qt::AlignHCenter);
    EXPECT_EQ(paraAt(0).lineSpacingPercent, 150);
    // The caret was in the first paragraph, so the second must keep its own indent.
    EXPECT_EQ(paraAt(1).leftIndent, 0);
}

TEST_F(CommandsTest, NewFormatsSurviveTheStoredForm) {
    fillTwoParagraphs();
    selectText("张三");
    commands.trigger("char.overline");
    // Applied on top of the overline from the line before, so the saved style has to carry both.
    commands.trigger("char.superscript");
    Editing::setParagraphColor(view, QColor(1, 2, 3));
    const QByteArray bytes = StoredForm::save(doc());
    Document back;
    ASSERT_TRUE(StoredForm::load(back, bytes).ok);
    // Saving the loaded document must give the same bytes, which catches losses that the single
    // field checks below would miss.
    EXPECT_EQ(StoredForm::save(back), bytes);
    // Stays -1 if the tag is lost in saving or loading. The number found is looked up in the
    // loaded document's own style table.
    int styleNo = -1;
    back.walkItems(Part::Body, [&](const Item& it) {
        if (it.tag == "GUID-NAME") styleNo = it.styleNo;
    });
    ASSERT_GE(styleNo, 0);
    EXPECT_TRUE(back.styles().textStyle(styleNo).overline);
    EXPECT_EQ(back.styles().textStyle(styleNo).position, TextStyle::Superscript);
}

TEST_F(CommandsTest, JustifyStretchesShortLinesThroughConversion14) {
    QTextCursor c(body());
    QString text;
    // 120 characters without a break, meant to wrap over more than one line; the assertion on
    // before.size() confirms it.
    for (int i = 0; i < 60; ++i) text += "患者";
    doc().insertText(c, text, 0);
    c.insertBlock();
    doc().insertText(c, "下一段", 0);
    body()->clearUndoRedoStacks();
    view.setTextCursor(QTextCursor(body()));
    // Right edge of the text area, the page width less the right margin; justified lines may reach
    // it but not pass it.
    const double limit = doc().pageSize().width() - doc().pageSetup().marginsPx().right();
    auto lineEnds = [&] {
        QList<double> ends;
        const auto pieces = LineSegments::ofParagraph(doc(), Part::Body, 0);
        // A piece ends its line when it is the last one or when the next piece starts a line. With
        // startsLine true, false, true, the second and third pieces give the two line ends.
        for (size_t i = 0; i < pieces.size(); ++i)
            if (i + 1 == pieces.size() || pieces[i + 1].startsLine) ends << pieces[i].left + pieces[i].width;
        return ends;
    };
    const QList<double> before = lineEnds();
    ASSERT_GE(before.size(), 2);
    // The first line must fall short by more than 2, or there would be nothing to stretch and the
    // checks further down would mean little.
    ASSERT_LT(before[0], limit - 2);
    const QString snap = snapshot();
    std::vector<int> codes;
    // The handler takes the place of a caller's conversion and notes each code it is asked for, so
    // the test can tell that stretching asks for nothing but code 14.
    commands.setConversionHandler([&](const TextStyle& s, int code) {
        codes.push_back(code);
        return recordConversion(s, code);
    });
    ASSERT_TRUE(commands.trigger("para.justifyLines"));
    EXPECT_FALSE(codes.empty());
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](int c) { return c == 14; }));
    EXPECT_EQ(styleOf("患").charSpacing, 1);
    const QList<double> after = lineEnds();
    EXPECT_GT(after[0], before[0] + 1);
    EXPECT_LE(after[0], limit + 0.5);
    EXPECT_EQ(view.textCursor().position(), 0);  // the caret is back
    // Stretching may convert many runs, yet a single undo has to bring back all of them.
    expectUndoRestores(snap);
}

// --- edit ---

TEST_F(CommandsTest, FindReplaceAndReplaceAll) {
    fillTwoParagraphs();
    EXPECT_TRUE(Editing::find(view, "头痛"));
    EXPECT_EQ(view.selectedText(), "头痛");
    EXPECT_FALSE(Editing::find(view, "发热"));
    const QString before = snapshot();
    // 头痛 is still selected from the search, yet both colons are replaced: the replacement covers
    // the whole body, not the selection. The result is the number of replacements.
    EXPECT_EQ(Editing::replaceAll(view, "：", ":"), 2);
    EXPECT_EQ(body()->toPlainText(), "姓名:张三 男\n主诉:头痛");
    expectUndoRestores(before);

    // Has to exist before the command runs, so that the message box raised inside the dialog is
    // recorded.
    ui::MessageBoxHook boxes;
    answer = [](QDialog& d) {
        d.findChild<QLineEdit*>("findText")->setText("张三");
        d.findChild<QLineEdit*>("replaceText")->setText("李四");
        // The click does the replacing while the dialog is open, so the Rejected result returned
        // afterwards takes nothing back.
        QTest::mouseClick(d.findChild<QPushButton*>("replaceAll"), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    commands.trigger("edit.replace");
    EXPECT_EQ(body()->toPlainText(), "姓名：李四 男\n主诉：头痛");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "已完成 1 处替换。");
    // The replaced element keeps its style and tag.
    EXPECT_TRUE(styleOf("李四").hypertext);
}

TEST_F(CommandsTest, FindNotFoundSaysSoInChinese) {
    fillTwoParagraphs();
    ui::MessageBoxHook boxes;
    answer = [](QDialog& d) {
        d.findChild<QLineEdit*>("findText")->setText("发热");
        QTest::mouseClick(d.findChild<QPushButton*>("findNext"), Qt::LeftButton);
        // The message comes from the click, so closing with Rejected plays no part in it. The text
        // checked below must name the words that were sought.
        return int(QDialog::Rejected);
    };
    commands.trigger("edit.find");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "找不到“发热”。");
}

TEST_F(CommandsTest, PageBreakInsertAndRemove) {
    fillTwoParagraphs();
    QTextCursor c = body()->find("男");
    view.setTextCursor(c);
    const QString before = snapshot();
    // Page counts are compared with this starting value, so the test does not depend on how many
    // pages the sample fills.
    const int pages = doc().pageCount();
    commands.trigger("edit.insertBreak");
    EXPECT_EQ(doc().pageCount(), pages + 1);
    int breaks = 0;
    // The comparison gives true or false, which is added as 1 or 0; the sum is the number of
    // breaks.
    doc().walkItems(Part::Body, [&](const Item& it) { breaks += it.kind == ItemKind::Break; });
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(Editing::removePageBreak(view));
    EXPECT_EQ(doc().pageCount(), pages);
    // Removing the break leaves an empty paragraph behind, so it does not cancel the insertion.
    // The original comes back through two undos, one for each command.
    EXPECT_EQ(body()->toPlainText(), "姓名：张三 男\n\n主诉：头痛");
    view.undo();
    view.undo();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CommandsTest, UndoRedoCutPasteAsTextSelectAll) {
    fillTwoParagraphs();
    selectText("头痛");
    commands.trigger("edit.cut");
    EXPECT_EQ(body()->toPlainText(), "姓名：张三 男\n主诉：");
    commands.trigger("edit.undo");
    EXPECT_EQ(body()->toPlainText(), "姓名：张三 男\n主诉：头痛");
    commands.trigger("edit.redo");
    EXPECT_EQ(body()->toPlainText(), "姓名：张三 男\n主诉：");
    // Relies on two things left by the steps before: the clipboard still holds the cut 头痛, and
    // after the redo the caret stands where it was cut.
    commands.trigger("edit.pasteText");
    EXPECT_EQ(body()->toPlainText(), "姓名：张三 男\n主诉：头痛");
    commands.trigger("edit.selectAll");
    // The view gives paragraphs separated by a newline, unlike QTextCursor::selectedText, which
    // uses the character U+2029.
    EXPECT_EQ(view.selectedText(), "姓名：张三 男\n主诉：头痛");
}

// --- insert ---

TEST_F(CommandsTest, InsertTableLineSymbolAndCheckBox) {
    fillTwoParagraphs();
    view.setTextCursor(body()->find("头痛"));
    const QString before = snapshot();
    answer = [](QDialog& d) {
        d.findChild<QSpinBox*>("rows")->setValue(3);
        d.findChild<QSpinBox*>("columns")->setValue(4);
        return int(QDialog::Accepted);
    };
    commands.trigger("insert.table");
    // The caret has to end up inside the new table; the size checks reach the table through it.
    ASSERT_TRUE(view.caretTable().isValid());
    EXPECT_EQ(doc().table(view.caretTable())->rows(), 3);
    EXPECT_EQ(doc().table(view.caretTable())->columns(), 4);
    expectUndoRestores(before);

    struct Insert {
        const char* id;
        ItemKind kind;
    } inserts[] = {{"insert.hline", ItemKind::HLine}, {"insert.checkbox", ItemKind::CheckBox}};
    // Each round is undone before the next, so one inserted item of the kind is expected each
    // time.
    for (const Insert& k : inserts) {
        SCOPED_TRACE(k.id);
        commands.trigger(k.id);
        int n = 0;
        doc().walkItems(Part::Body, [&](const Item& it) { n += it.kind == k.kind; });
        EXPECT_EQ(n, 1);
        expectUndoRestores(before);
    }
    answer = [](QDialog& d) {
        d.findChild<QLineEdit*>("symbol")->setText("℃");
        return int(QDialog::Accepted);
    };
    commands.trigger("insert.symbol");
    EXPECT_TRUE(body()->toPlainText().contains("℃"));
}

TEST_F(CommandsTest, PictureFilesOfEachKindAndAnUnreadableOne) {
    const QString dir = fixtures::scratchDir();
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    // Qt picks the format to write from the file ending, so one image gives four kinds of file.
    for (const char* ext : {"jpg", "png", "bmp", "ico"}) {
        SCOPED_TRACE(ext);
        const QString path = dir + "/p." + ext;
        ASSERT_TRUE(img.save(path));
        body()->clear();
        // Refers to this round's path, so it has to be set again in each round. Clearing the body
        // just before makes the picture the only item.
        CommandDialogs::setFileChooser([&](QWidget*, const QString&, const QString&, bool) { return path; });
        commands.trigger("insert.picture");
        const std::vector<Item> items = doc().items(Part::Body);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, ItemKind::Picture);
        // The stored name is the file ending in capitals with its dot, for example .JPG for p.jpg.
        EXPECT_EQ(doc().pictureName(items[0]), "." + QString(ext).toUpper());
    }
    QFile bad(dir + "/bad.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The ending says jpg but the content is plain text, so the failure has to come from reading
    // the file, not from its name.
    bad.write("no picture here");
    bad.close();
    body()->clear();
    QTextCursor c(body());
    doc().insertText(c, "保留", 0);
    // With everything selected, an insertion that removed the selection before reading the picture
    // would lose 保留.
    view.selectAll();
    ui::MessageBoxHook boxes;
    EXPECT_FALSE(Editing::insertPictureFile(view, bad.fileName()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("无法读取图片文件"));
    EXPECT_EQ(body()->toPlainText(), "保留");  // the selection was not replaced
}

// --- table ---

struct TableCase {
    const char* id;
    int rows, columns;  // after the command
};

// The table starts with 2 rows and 3 columns and the caret in the cell at row 1, column 1. Each
// case gives the size after one command, so insertRowAbove expects 3 by 3 and deleteColumns 2 by
// 2.
TEST_F(CommandsTest, TableCommandsChangeRowsColumnsAndUndo) {
    const TableCase cases[] = {
        {"table.insertColLeft", 2, 4},  {"table.insertColRight", 2, 4}, {"table.insertRowAbove", 3, 3},
        {"table.insertRowBelow", 3, 3}, {"table.deleteRows", 1, 3},     {"table.deleteColumns", 2, 2},
    };
    QTextCursor c(body());
    doc().insertText(c, "前", 0);
    QTextTable* t = doc().insertTable(c, 2, 3);
    QTextCursor cell = t->cellAt(1, 1).firstCursorPosition();
    doc().insertText(cell, "中", 0);
    body()->clearUndoRedoStacks();
    for (const TableCase& k : cases) {
        SCOPED_TRACE(k.id);
        const QString before = snapshot();
        view.setTextCursor(body()->find("中"));
        ASSERT_TRUE(commands.trigger(k.id));
        // Asks the document for the table again instead of using t. 前 lies outside the table and
        // is untouched by the commands, so two positions past its end is a steady way in, even
        // when the cell with 中 has been deleted.
        QTextTable* now = doc().table(doc().tableAt(Part::Body, body()->find("前").selectionEnd() + 2));
        ASSERT_TRUE(now);
        EXPECT_EQ(now->rows(), k.rows);
        EXPECT_EQ(now->columns(), k.columns);
        expectUndoRestores(before);
    }
    view.setTextCursor(body()->find("中"));
    const QString before = snapshot();
    commands.trigger("table.delete");
    int tables = 0;
    doc().walkItems(Part::Body, [&](const Item& it) { tables += it.kind == ItemKind::Table; });
    EXPECT_EQ(tables, 0);
    expectUndoRestores(before);
}

TEST_F(CommandsTest, SelectMergeSplitAlignGridAndProperties) {
    QTextCursor c(body());
    QTextTable* t = doc().insertTable(c, 3, 3);
    view.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    body()->clearUndoRedoStacks();

    commands.trigger("table.selectRows");
    auto r = TableEditing::selectedCells(view);
    // Packs both counts into one number, rows * 10 + columns: 13 is one row of three cells, 31 a
    // column of three and 33 the whole table.
    EXPECT_EQ(r.rows * 10 + r.columns, 13);
    // Puts a plain caret back into the first cell; otherwise the column command would start from
    // the selected row and take all three columns.
    view.setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    commands.trigger("table.selectColumns");
    r = TableEditing::selectedCells(view);
    EXPECT_EQ(r.rows * 10 + r.columns, 31);
    commands.trigger("table.selectTable");
    r = TableEditing::selectedCells(view);
    EXPECT_EQ(r.rows * 10 + r.columns, 33);

    const QString before = snapshot();
    QTextCursor two = t->cellAt(0, 0).firstCursorPosition();
    // Runs from cell (0, 0) to cell (1, 1), which selects the 2 by 2 block between them. The
    // merged cell therefore spans two rows and two columns.
    two.setPosition(t->cellAt(1, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    view.setTextCursor(two);
    commands.trigger("table.merge");
    EXPECT_EQ(t->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
    commands.trigger("table.split");
    EXPECT_EQ(t->cellAt(0, 0).rowSpan(), 1);
    // Merge and split are two undo steps: this takes back the split, and the helper on the next
    // line the merge.
    view.undo();
    expectUndoRestores(before);

    view.setTextCursor(t->cellAt(2, 2).firstCursorPosition());
    commands.trigger("table.alignMiddle");
    EXPECT_EQ(t->cellAt(2, 2).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_TRUE(commands.action("table.alignMiddle")->isChecked());
    EXPECT_TRUE(commands.action("table.grid")->isChecked());
    // The grid is on at first, as the check mark shows, so one trigger turns it off and the border
    // becomes 0. The dialog below then starts from a table without borders.
    commands.trigger("table.grid");
    EXPECT_EQ(t->format().border(), 0);
    answer = [](QDialog& d) {
        d.findChild<QDoubleSpinBox*>("border")->setValue(2);
        d.findChild<QDoubleSpinBox*>("cellPadding")->setValue(5);
        return int(QDialog::Accepted);
    };
    commands.trigger("table.properties");
    EXPECT_EQ(t->format().border(), 2);
    EXPECT_EQ(t->format().cellPadding(), 5);
}

TEST_F(CommandsTest, StatesFollowTheView) {
    fillTwoParagraphs();
    // The caret is in plain text with nothing selected, so neither merging cells nor cutting has
    // anything to work on.
    EXPECT_FALSE(commands.action("table.merge")->isEnabled());
    EXPECT_FALSE(commands.action("edit.cut")->isEnabled());
    selectText("张三");
    EXPECT_TRUE(commands.action("edit.cut")->isEnabled());
    view.setReadOnly(true);
    // The states are refreshed by hand after switching to read-only. 张三 is still selected, so
    // copying stays possible while changing commands are off.
    commands.updateStates();
    EXPECT_FALSE(commands.action("char.bold")->isEnabled());
    // Triggering a disabled command by its id is refused and reported as false, so callers cannot
    // get round the read-only state.
    EXPECT_FALSE(commands.trigger("char.bold"));
    EXPECT_TRUE(commands.action("edit.copy")->isEnabled());
}

// --- menus and tool bars ---

TEST_F(CommandsTest, MenusAndToolBarsOfATestWindowShowInChinese) {
    QMainWindow w;
    for (auto k : {Commands::EditMenu, Commands::FontMenu, Commands::ParagraphMenu, Commands::InsertMenu,
                   Commands::TableMenu})
        w.menuBar()->addMenu(commands.menu(k, &w));
    for (auto k : {Commands::MainBar, Commands::FormattingBar, Commands::TableBar, Commands::FontBar})
        w.addToolBar(commands.toolBar(k, &w));
    w.show();
    QApplication::processEvents();
    QStringList titles;
    for (QAction* a : w.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"编辑", "字体", "段落", "插入", "表格"}));
    // One character from the range 4E00 to 9FFF is enough, so a text may mix Chinese with digits
    // or Latin letters.
    const QRegularExpression chinese("[\\x{4e00}-\\x{9fff}]");
    // Held in a std::function because it calls itself for submenus, which a lambda stored with
    // auto could not do by name.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            EXPECT_TRUE(a->text().contains(chinese)) << a->text().toStdString();
            if (a->menu()) walk(a->menu());
        }
    };
    QStringList subs;
    for (QAction* a : w.menuBar()->actions()) {
        walk(a->menu());
        for (QAction* s : a->menu()->actions())
            if (s->menu()) subs << s->text();
    }
    // Lists the submenus in the order of the menus and of their entries, so moving one fails here
    // as well as renaming it.
    EXPECT_EQ(subs, (QStringList{"样式", "大小", "选择", "排列单元格内容"}));
    for (QToolBar* bar : w.findChildren<QToolBar*>()) {
        EXPECT_TRUE(bar->windowTitle().contains(chinese));
        for (QAction* a : bar->actions()) {
            // Actions that wrap a widget, such as a combo box, are left out, since they need no
            // text of their own.
            if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a)) {
                EXPECT_TRUE(a->text().contains(chinese)) << a->text().toStdString();
            }
        }
    }
    EXPECT_TRUE(w.findChild<QComboBox*>("fontSize"));
    EXPECT_TRUE(commands.action("font.dialog")->text().endsWith(QStringLiteral("（标准）")));
    EXPECT_TRUE(commands.action("font.dialogAdvanced")->text().endsWith(QStringLiteral("（高级）")));
}

TEST_F(CommandsTest, FontSizeListAppliesItsTextOrTen) {
    QMainWindow w;
    w.addToolBar(commands.toolBar(Commands::FontBar, &w));
    fillTwoParagraphs();
    selectText("头痛");
    auto* size = w.findChild<QComboBox*>("fontSize");
    size->setCurrentText("14");
    // Setting the text from code does not send textActivated, which Qt keeps for choices by the
    // user, so the test sends it itself.
    emit size->textActivated("14");
    EXPECT_EQ(styleOf("头痛").pointSize, 14);
    // Text that is neither a number nor a size name falls back to 10 points instead of being
    // ignored.
    emit size->textActivated("abc");
    EXPECT_EQ(styleOf("头痛").pointSize, 10);
    // Chinese size names are sizes too.
    emit size->textActivated(QStringLiteral("小四"));
    EXPECT_EQ(styleOf("头痛").pointSize, 12);
    emit size->textActivated(QStringLiteral("五号"));
    EXPECT_EQ(styleOf("头痛").pointSize, 10.5);
}

// 项目属性 asks under its own title: for a paragraph the paragraph's fields, for a table the
// table's; 段落 keeps its title.
TEST_F(CommandsTest, ItemPropertiesAsksUnderItsOwnTitle) {
    fillTwoParagraphs();
    QStringList titles;
    answer = [&](QDialog& d) {
        // Notes the title and which fields the dialog has: alignment marks the paragraph form,
        // border the table form. Rejecting leaves the document as it was for the next command.
        titles << d.windowTitle() + (d.findChild<QWidget*>("alignment") ? QStringLiteral(":paragraph") : QString()) +
                      (d.findChild<QWidget*>("border") ? QStringLiteral(":table") : QString());
        return int(QDialog::Rejected);
    };
    commands.trigger("format.itemProperties");
    commands.trigger("para.dialog");
    QTextCursor c(body());
    c.movePosition(QTextCursor::End);
    QTextTable* table = doc().insertTable(c, 1, 2);
    ASSERT_NE(table, nullptr);
    // Moving the caret into a cell is what turns the same command from the paragraph form to the
    // table form.
    view.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    commands.trigger("format.itemProperties");
    EXPECT_EQ(titles, (QStringList{QStringLiteral("项目属性:paragraph"), QStringLiteral("段落:paragraph"),
                                   QStringLiteral("表格属性:table")}));
}

// A font bar made for a view already set shows the view's font at once, as the user
// knows it: 宋体, and a size by its Chinese name where it has one.
TEST_F(CommandsTest, TheFontBarShowsTheViewsFontFromTheStart) {
    fillTwoParagraphs();
    QMainWindow w;
    // Made after the view was set and filled, so no caret move follows that could fill in the
    // boxes; they have to be right from the start.
    w.addToolBar(commands.toolBar(Commands::FontBar, &w));
    w.show();
    auto* name = w.findChild<QComboBox*>("fontName");
    auto* size = w.findChild<QComboBox*>("fontSize");
    ASSERT_TRUE(name && size);
    EXPECT_EQ(name->currentText(), QStringLiteral("宋体"));
    // 11 points has no Chinese name in the list and is shown as a number.
    EXPECT_EQ(size->currentText(), QStringLiteral("11"));
    EXPECT_EQ(size->itemText(0), QStringLiteral("初号"));
    EXPECT_NE(size->findText(QStringLiteral("五号")), -1);
    struct Case {
        double points;
        QString shown;
    } cases[] = {{10.5, QStringLiteral("五号")}, {12, QStringLiteral("小四")}, {42, QStringLiteral("初号")}, {13, QStringLiteral("13")}};
    // Each round sets the size and moves the caret away to the 11-point text at the start, then
    // back. The box must therefore follow the caret; 10.5 comes back as 五号, while 13 has no name
    // and stays 13.
    for (const Case& c : cases) {
        selectText("头痛");
        Editing::setPointSize(view, c.points);
        // The caret moving into the text shows its size.
        view.setTextCursor(QTextCursor(body()));
        selectText("头");
        EXPECT_EQ(size->currentText(), c.shown) << c.points;
        EXPECT_EQ(name->currentText(), QStringLiteral("宋体"));
    }
}

}  // namespace
