// The clipboard and paragraph commands change the page they are given, and undo takes
// the change back.
#include "editor/CEmr.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

namespace {

using richtext::Part;

class CommandWrappers : public ::testing::Test {
protected:
    // Two paragraphs of three characters each, so a command on the first can be checked for
    // leaving the second alone. The clipboard belongs to the whole application and is emptied so
    // that text from an earlier test cannot be pasted here.
    void SetUp() override {
        QTextCursor c(doc().part(Part::Body));
        doc().insertText(c, QStringLiteral("第一段"), 0);
        c.insertBlock();
        doc().insertText(c, QStringLiteral("第二段"), 1, QStringLiteral("K-1"));
        doc().setModified(false);
        QApplication::clipboard()->clear();
    }

    richtext::Document& doc() { return *view.document(); }
    QString body() { return doc().part(Part::Body)->toPlainText(); }

    // Alignment and left indent of every body paragraph.
    QStringList paragraphs() {
        // The paragraph style is read at the caret, so the view's caret is moved through the
        // paragraphs one by one. That loses the selection and leaves the caret in the last
        // paragraph; callers must select again before the next command.
        QStringList out;
        for (QTextBlock b = doc().part(Part::Body)->begin(); b.isValid(); b = b.next()) {
            QTextCursor c(b);
            view.setTextCursor(c);
            const richtext::ParaStyle p = richtext::Editing::currentParagraph(view);
            // The mask drops the vertical flags, so only left, right, centre or justify is
            // compared. A centred paragraph without indent gives 4/0, a left-aligned one 1/0.
            out << QStringLiteral("%1/%2").arg(int(p.alignment & Qt::AlignHorizontal_Mask)).arg(p.leftIndent);
        }
        return out;
    }

    void caretToEnd() {
        QTextCursor end(doc().part(Part::Body));
        end.movePosition(QTextCursor::End);
        view.setTextCursor(end);
    }

    // The paste happens at the end of the second paragraph, so the expected text is the old body
    // plus the pasted string. A single undo must remove the paste completely.
    void pasteAtEndAndUndo(const std::function<void()>& paste, const QString& pasted) {
        caretToEnd();
        paste();
        EXPECT_EQ(body(), QStringLiteral("第一段\n第二段") + pasted);
        view.undo();
        EXPECT_EQ(body(), QStringLiteral("第一段\n第二段"));
    }

    void selectFirstParagraph() {
        // A new cursor stands at position 0, and moving to the end of the block selects the three
        // characters without the paragraph break. Cutting this selection therefore leaves an empty
        // first paragraph.
        QTextCursor c(doc().part(Part::Body));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
    }

    richtext::PageView view;
    CEmr emr;
};

TEST_F(CommandWrappers, ParagraphCommandsChangeTheSelectedParagraphsAndUndo) {
    const QStringList before = paragraphs();
    struct Case {
        const char* name;
        // A pointer to member lets the commands share one loop, since they have the same
        // signature.
        void (CEmr::*command)(richtext::PageView&);
        QString first;  // the first paragraph afterwards
    };
    const Case cases[] = {
        {"centre", &CEmr::AlignCenter, QStringLiteral("%1/0").arg(int(Qt::AlignHCenter))},
        {"right", &CEmr::AlignRight, QStringLiteral("%1/0").arg(int(Qt::AlignRight))},
        {"justify", &CEmr::AlignJustify, QStringLiteral("%1/0").arg(int(Qt::AlignJustify))},
        {"indent", &CEmr::IndentIncrease, QStringLiteral("%1/%2").arg(int(Qt::AlignLeft)).arg(richtext::Editing::IndentStep)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, because paragraphs() moved the caret to the second paragraph at
        // the end of the last one.
        selectFirstParagraph();
        (emr.*c.command)(view);
        const QStringList after = paragraphs();
        EXPECT_EQ(after.value(0), c.first);
        EXPECT_EQ(after.value(1), before.value(1));  // outside the selection
        EXPECT_TRUE(doc().isModified());
        // One undo has to take back the whole command; the formats and the text are both compared
        // with the start.
        view.undo();
        EXPECT_EQ(paragraphs(), before);
        EXPECT_EQ(body(), QStringLiteral("第一段\n第二段"));
    }
}

TEST_F(CommandWrappers, LeftAndDecreaseTakeBackCentreAndIndent) {
    // The first paragraph goes from left without indent to centred, then centred and indented,
    // then left and indented, and back to the start. This holds only if the alignment commands
    // leave the indent alone and the indent commands leave the alignment alone.
    const QStringList before = paragraphs();
    selectFirstParagraph();
    emr.AlignCenter(view);
    selectFirstParagraph();
    emr.IndentIncrease(view);
    selectFirstParagraph();
    emr.AlignLeft(view);
    selectFirstParagraph();
    emr.IndentDecrease(view);
    EXPECT_EQ(paragraphs(), before);
}

TEST_F(CommandWrappers, ClipboardCommandsAndUndo) {
    selectFirstParagraph();
    emr.Copy(view);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("第一段"));
    EXPECT_EQ(body(), QStringLiteral("第一段\n第二段"));
    EXPECT_FALSE(doc().isModified());

    // Works on the selection made before the copy, which Copy must have left in place.
    emr.Cut(view);
    EXPECT_EQ(body(), QStringLiteral("\n第二段"));
    view.undo();
    EXPECT_EQ(body(), QStringLiteral("第一段\n第二段"));

    // Undoing the cut restored the page but not the clipboard, which still holds 第一段 for this
    // paste.
    pasteAtEndAndUndo([&] { emr.Paste(view); }, QStringLiteral("第一段"));
}

TEST_F(CommandWrappers, PasteAsTextGoesToTheFocusedPage) {
    QApplication::clipboard()->setText(QStringLiteral("纯文本"));
    // PasteAsText is given no page and has to find it through the keyboard focus. Focus arrives
    // with window events, hence the run of the event loop before it is checked.
    view.show();
    view.activateWindow();
    view.setFocus();
    QApplication::processEvents();
    // The focus may rest on the page or on its viewport, and both count. Where the platform gives
    // neither, the test is skipped, as the paste would have no target.
    if (QApplication::focusWidget() != &view && QApplication::focusWidget() != view.viewport())
        GTEST_SKIP() << "the platform gives no focus";
    pasteAtEndAndUndo([&] { emr.PasteAsText(); }, QStringLiteral("纯文本"));
}

TEST_F(CommandWrappers, PasteAsTextWithoutAFocusedPageChangesNothing) {
    QApplication::clipboard()->setText(QStringLiteral("纯文本"));
    // The view is never shown here and so has no focus; the command must return without a change
    // although the clipboard holds text.
    emr.PasteAsText();
    EXPECT_EQ(body(), QStringLiteral("第一段\n第二段"));
}

TEST_F(CommandWrappers, CharacterTableSymbolGoesInAtTheCaretAndUndo) {
    struct Case {
        const char* name;
        bool accept;
        QString body;
    };
    const Case cases[] = {
        {"chosen", true, QStringLiteral("第一段\n第二段℃")},
        {"cancelled", false, QStringLiteral("第一段\n第二段")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for running the dialog modally, which would wait for a user. It fills the edit
        // named "symbol" and returns the dialog result; a rejected dialog must leave the page as
        // it was.
        richtext::CommandDialogs::setDialogRunner([&](QDialog& dialog) {
            if (!c.accept) return int(QDialog::Rejected);
            dialog.findChild<QLineEdit*>(QStringLiteral("symbol"))->setText(QStringLiteral("℃"));
            return int(QDialog::Accepted);
        });
        caretToEnd();
        emr.InsertCharMapSymbol(view);
        EXPECT_EQ(body(), c.body);
        // A cancelled dialog made no change, so an undo there would not be testing the command.
        if (c.accept) view.undo();
        EXPECT_EQ(body(), QStringLiteral("第一段\n第二段"));
    }
    // The runner is set globally and its lambda refers to locals of this test, so it must be
    // removed before they go out of scope.
    richtext::CommandDialogs::setDialogRunner(nullptr);
}

TEST(DatePart, PartsOfADateTime) {
    struct Case {
        const char* part;
        const char* value;
        const char* expected;
    };
    // Numbers come without leading zeros: 08:07 gives 8:7. The half day turns at 13:00, so 12:59
    // is still 上. An unknown part name gives the date alone, an empty one returns the value
    // unchanged, and so does a value that is blank or not a date.
    const Case cases[] = {
        {"年", "2024-03-05 08:07:09", "2024"},  {"月", "2024-03-05 08:07:09", "3"},
        {"日", "2024-03-05 08:07:09", "5"},     {"时", "2024-03-05 08:07:09", "8"},
        {"分", "2024-03-05 08:07:09", "7"},     {"秒", "2024-03-05 08:07:09", "9"},
        {"时:分", "2024-03-05 08:07:09", "8:7"}, {"上/下午", "2024-03-05 12:59:00", "上"},
        {"上/下午", "2024-03-05 13:00:00", "下"}, {"其他", "2024-03-05 13:00:00", "2024-03-05"},
        {"", "2024-03-05 13:00:00", "2024-03-05 13:00:00"}, {"年", "  ", "  "},
        {"年", "2024-03-05", "2024"},          {"月", "不是日期", "不是日期"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEmr::FormatDatePart(QString::fromUtf8(c.part), QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
            << c.part << " " << c.value;
}

}  // namespace
