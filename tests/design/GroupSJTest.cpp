// The element-group designer on both engines: the group's content stored and read back by
// its guid, the close question, the font lists following the caret, the zoom cap, the
// pop-up's superscript, the quick keyword command, printing and the rulers after a page
// set-up.
#include "design/TFm_GroupSJ.h"

#include "elements/TF_BAMBKEY.h"
#include "elements/Tfm_PageSetUp.h"
#include "editor/CEmr.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "tests/document/DocTestBase.h"
#include "tests/fixtures/ModalAnswer.h"
#include "tests/print/PdfText.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace doctest;

// Notes the keyword commands instead of opening their dialogs.
class NotingDesigner : public TFm_GroupSJ {
public:
    using TFm_GroupSJ::TFm_GroupSJ;
    bool QuickSetKeyword(const QString& text) override {
        quick << text;
        return false;
    }
    // The texts handed over, in call order. Each open() makes a new designer, so the list starts
    // empty there.
    QStringList quick;
};

// Holds one designer at a time over the test database. Cases store a group with putGroup(), show
// it with open(), then act on the editor through the helpers, which all work on the current form.
class GroupSJ : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        // Printing would stop at a modal dialog with nobody to answer it, so the dialog is
        // accepted at once.
        printing::DocumentPrinter::setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    }
    void TearDown() override {
        // The form goes first, while the database and the message box hook of the base class are
        // still in place. The two dialog runners are static and would otherwise carry over into
        // the next case.
        form.reset();
        richtext::CommandDialogs::setDialogRunner(nullptr);
        printing::DocumentPrinter::setDialogRunner({});
        EngineDocTest::TearDown();
    }
    // Stores the group's row without its content columns, so the designer finds a group that has
    // never been designed.
    QString putGroup(const QString& guid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF")) {
        putRow("Emr_Groups", {{"guid", guid}, {"GroupName", QStringLiteral("生命体征")}, {"DataGroupID", "S.02"},
                              {"powerkindNo", 1}});
        return guid;
    }
    // Shows a new designer and returns a borrowed pointer; the fixture owns the form. The form
    // opened before is destroyed by the assignment, so pointers to it must not be used after this
    // call.
    NotingDesigner* open(const QString& guid) {
        form = std::make_unique<NotingDesigner>(nullptr, guid);
        form->resize(1000, 700);
        form->show();
        QCoreApplication::processEvents();
        return form.get();
    }
    // Inserts through the editor's own call, not by key events; cases that need real typing use
    // QTest::keyClicks.
    void typeText(const QString& text) {
        form->SRichViewEdit1->setFocus();
        form->SRichViewEdit1->insertText(text);
    }
    // Puts the caret into the body text at `offset`.
    void caretAt(int offset) {
        QTextCursor c(form->SRichViewEdit1->document()->part(richtext::Part::Body));
        c.setPosition(offset);
        form->SRichViewEdit1->setTextCursor(c);
        // Handling the pending events lets whatever follows the caret, such as the font lists,
        // catch up before a check reads it.
        QCoreApplication::processEvents();
    }
    // Selects the characters from `from` up to but not including `to`, and leaves the caret at
    // `to`.
    void selectRange(int from, int to) {
        QTextCursor c(form->SRichViewEdit1->document()->part(richtext::Part::Body));
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        form->SRichViewEdit1->setTextCursor(c);
    }
    // The style at the caret is that of the character before it, so caretAt(1) reads the first
    // character and caretAt(2) the second.
    const richtext::TextStyle& caretStyle() const {
        return form->SRichViewEdit1->document()->styles().textStyle(form->SRichViewEdit1->currentTextStyle());
    }

    std::unique_ptr<NotingDesigner> form;
};

TEST_P(GroupSJ, AGroupDesignedAndSavedOpensAgainAsItWas) {
    const QString guid = putGroup();
    NotingDesigner* f = open(guid);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("元素组设计"));
    // A group without content yet: an empty page.
    EXPECT_TRUE(f->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText().isEmpty());
    EXPECT_TRUE(shownTexts().isEmpty());
    typeText(QStringLiteral("体温：  脉搏："));
    richtext::Editing::insertTable(*f->SRichViewEdit1, 2, 3);
    f->SRichViewEdit1->insertText(QStringLiteral("格"));
    // A snapshot of the content as designed, compared below with what a fresh form reads back from
    // the database.
    const QStringList designed = describe(*f->SRichViewEdit1->document());
    // Ctrl+S, as the menu's 保存.
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_FALSE(f->SRichViewEdit1->isModified());
    // The content is kept twice, in GsRL and in XML, and a save has to fill both.
    EXPECT_FALSE(value("select GsRL from Emr_Groups where guid = ?", {guid}).toByteArray().isEmpty());
    EXPECT_FALSE(value("select XML from Emr_Groups where guid = ?", {guid}).toByteArray().isEmpty());
    // Closing after the save asks nothing.
    boxes->clear();
    // The box list was cleared just before, as it still held the message of the save; only a
    // question asked by the close could appear now.
    f->close();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_FALSE(f->isVisible());

    f = open(guid);
    EXPECT_EQ(describe(*f->SRichViewEdit1->document()), designed);
    EXPECT_FALSE(f->SRichViewEdit1->isModified());
    // The tool bar's 保存 writes too; a group that is gone is not written.
    typeText(QStringLiteral("x"));
    f->ToolButton2->trigger();
    EXPECT_FALSE(f->SRichViewEdit1->isModified());
    form.reset();
    f = open(QStringLiteral("NOSUCHGROUP"));
    typeText(QStringLiteral("y"));
    boxes->clear();
    // With no row to update, the save reports failure, adds no row and leaves the text marked as
    // modified, so the user's work still counts as unsaved.
    EXPECT_FALSE(f->SaveGroup());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("元素组不存在，未能保存！")});
    EXPECT_TRUE(f->SRichViewEdit1->isModified());
    EXPECT_EQ(value("select count(*) from Emr_Groups where guid = 'NOSUCHGROUP'").toInt(), 0);
}

TEST_P(GroupSJ, ClosingAsksOnlyAfterUnsavedChanges) {
    const QString guid = putGroup();
    NotingDesigner* f = open(guid);
    // Both ways out are used here, reject() and close(), as both have to follow the same rule
    // about unsaved changes.
    f->reject();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_FALSE(f->isVisible());

    f = open(guid);
    QTest::keyClicks(f->SRichViewEdit1, "abc");
    // The answer the next message box gets. No keeps the designer open, and the second close,
    // answered with Yes, lets it go.
    nextAnswer = ui::No;
    f->close();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("模板没有保存，确定退出?")});
    EXPECT_TRUE(f->isVisible());
    nextAnswer = ui::Yes;
    f->close();
    EXPECT_FALSE(f->isVisible());
}

TEST_P(GroupSJ, TheFontListsFollowTheCaretAndSetTheSelection) {
    NotingDesigner* f = open(putGroup());
    typeText(QStringLiteral("甲乙"));
    selectRange(1, 2);
    // Only the second character becomes 20 points; the first keeps 11. Moving the caret from 1 to
    // 2 must therefore change the size shown.
    richtext::Editing::setPointSize(*f->SRichViewEdit1, 20);
    caretAt(1);
    EXPECT_EQ(f->cmbFontSize->currentText(), QStringLiteral("11"));
    const QString normalFont = f->cmbFont->currentText();
    EXPECT_FALSE(normalFont.isEmpty());
    caretAt(2);
    EXPECT_EQ(f->cmbFontSize->currentText(), QStringLiteral("20"));

    // A size chosen applies to the selection alone.
    selectRange(0, 1);
    f->cmbFontSize->setEditText(QStringLiteral("16"));
    // The edited text takes effect on Return, as when a user types a size.
    QTest::keyClick(f->cmbFontSize, Qt::Key_Return);
    caretAt(1);
    EXPECT_EQ(caretStyle().pointSize, 16);
    EXPECT_EQ(caretStyle().fontFamily, QStringLiteral("宋体"));
    // A size that is no number beeps and changes nothing.
    selectRange(0, 1);
    // Beeps are counted from here: the invalid size adds one and the unknown font name further
    // down adds the second.
    const int beeps = f->Beeps();
    f->cmbFontSize->setEditText(QStringLiteral("大"));
    QTest::keyClick(f->cmbFontSize, Qt::Key_Return);
    EXPECT_EQ(f->Beeps(), beeps + 1);
    caretAt(1);
    EXPECT_EQ(caretStyle().pointSize, 16);

    // A font name of the list applies the name alone; an unknown one beeps.
    ASSERT_GT(f->cmbFont->count(), 1);
    const QString other = f->cmbFont->itemText(f->cmbFont->count() - 1);
    selectRange(0, 1);
    f->cmbFont->setCurrentIndex(f->cmbFont->count() - 1);
    // The handler is called directly, in place of a click in the list.
    f->cmbFontClick();
    caretAt(1);
    EXPECT_EQ(caretStyle().fontFamily, other);
    // The size of 16 set earlier must survive, as choosing a font changes the name and no other
    // attribute.
    EXPECT_EQ(caretStyle().pointSize, 16);
    EXPECT_EQ(f->cmbFont->currentText(), other);
    selectRange(0, 1);
    f->cmbFont->setEditText(QStringLiteral("没有这种字体"));
    f->cmbFontClick();
    EXPECT_EQ(f->Beeps(), beeps + 2);
    caretAt(1);
    EXPECT_EQ(caretStyle().fontFamily, other);
}

TEST_P(GroupSJ, TheZoomStaysAtOrBelowAHundred) {
    NotingDesigner* f = open(putGroup());
    EXPECT_EQ(f->SRichViewEdit1->zoomPercent(), 100);
    f->SRichViewEdit1->setZoomPercent(150);
    // A zoom above the cap is not ignored but set to 100; a smaller one such as 75 is taken as it
    // is.
    EXPECT_EQ(f->SRichViewEdit1->zoomPercent(), 100);
    f->SRichViewEdit1->setZoomPercent(75);
    EXPECT_EQ(f->SRichViewEdit1->zoomPercent(), 75);
}

TEST_P(GroupSJ, ThePopupMenuAppliesSuperscriptAndIndents) {
    NotingDesigner* f = open(putGroup());
    typeText(QStringLiteral("mmHg"));
    // Positions 2 to 4 cover "Hg". The caret at 3 then reads the H, and the caret at 1 further
    // down reads the first m, which has to stay normal.
    selectRange(2, 4);
    f->N70->trigger();
    caretAt(3);
    EXPECT_EQ(caretStyle().position, richtext::TextStyle::Superscript);
    selectRange(2, 4);
    f->N71->trigger();
    caretAt(3);
    // Subscript replaces the superscript on the same characters.
    EXPECT_EQ(caretStyle().position, richtext::TextStyle::Subscript);
    caretAt(1);
    EXPECT_EQ(caretStyle().position, richtext::TextStyle::NormalPosition);
    // The indent entries still indent.
    const auto indent = [f] {
        const QTextCursor c = f->SRichViewEdit1->textCursor();
        return c.blockFormat().leftMargin();
    };
    const double before = indent();
    f->MenuItem22->trigger();
    EXPECT_GT(indent(), before);
    f->MenuItem23->trigger();
    // One step back has to undo one step in exactly, hence the comparison without a tolerance.
    EXPECT_EQ(indent(), before);
}

TEST_P(GroupSJ, QuickKeywordTakesTheSelection) {
    NotingDesigner* f = open(putGroup());
    typeText(QStringLiteral("阴性、阳性"));
    f->N35->trigger();
    // Without a selection the command has no text to pass on and must not be called.
    EXPECT_TRUE(f->quick.isEmpty());
    selectRange(0, 5);
    f->N35->trigger();
    EXPECT_EQ(f->quick, QStringList{QStringLiteral("阴性、阳性")});
}

TEST_P(GroupSJ, ThePreviewButtonNamesTheNextMode) {
    NotingDesigner* f = open(putGroup());
    EXPECT_EQ(f->Button3->text(), QStringLiteral("预览模式"));
    QTest::mouseClick(f->Button3, Qt::LeftButton);
    // The mode itself is checked beside the caption, because the caption names the mode a click
    // leads to and not the current one.
    EXPECT_TRUE(f->Emr()->IsPreviewMode(*f->SRichViewEdit1));
    EXPECT_EQ(f->Button3->text(), QStringLiteral("编辑模式"));
    QTest::mouseClick(f->Button3, Qt::LeftButton);
    EXPECT_FALSE(f->Emr()->IsPreviewMode(*f->SRichViewEdit1));
    EXPECT_EQ(f->Button3->text(), QStringLiteral("预览模式"));
}

TEST_P(GroupSJ, TheToolBarsAndOk) {
    NotingDesigner* f = open(putGroup());
    QStringList bars;
    // The order here is the order of the expected titles below.
    for (QToolBar* b : {f->MainBar, f->FormattingBar, f->TableBar, f->CellBordersBar, f->FontBar}) {
        EXPECT_TRUE(b->isVisible());
        bars << b->windowTitle();
    }
    EXPECT_EQ(bars, (QStringList{"Main", "Formatting", "Table", "Cell Borders", "Font"}));
    EXPECT_EQ(f->CellBordersBar->actions().size(), 6);
    // The two font dialogs are told apart in Chinese, and the bar's own commands speak it too.
    EXPECT_TRUE(f->Actions().action(QStringLiteral("font.dialog"))->text().endsWith(QStringLiteral("（标准）")));
    EXPECT_TRUE(f->Actions().action(QStringLiteral("font.dialogAdvanced"))->text().endsWith(QStringLiteral("（高级）")));
    EXPECT_EQ(f->ToolButton2->text(), QStringLiteral("保存"));
    EXPECT_EQ(f->ToolButton22->text(), QStringLiteral("打印"));
    // "OK" goes back to the top left and drops the selection.
    for (int i = 0; i < 80; ++i) f->SRichViewEdit1->insertText(QStringLiteral("第%1行\n").arg(i));
    selectRange(0, 3);
    f->SRichViewEdit1->verticalScrollBar()->setValue(f->SRichViewEdit1->verticalScrollBar()->maximum());
    // Without this the check for 0 after the click would also pass if the view had never been
    // scrolled.
    ASSERT_GT(f->SRichViewEdit1->verticalScrollBar()->value(), 0);
    QTest::mouseClick(f->btn1, Qt::LeftButton);
    EXPECT_EQ(f->SRichViewEdit1->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(f->SRichViewEdit1->hasSelection());
}

TEST_P(GroupSJ, PrintingGivesThePagesShownAndTheRulersFollowAPageSetUp) {
    NotingDesigner* f = open(putGroup());
    EXPECT_TRUE(f->SclRVRuler1->isVisible());
    EXPECT_TRUE(f->SclRVRuler2->isVisible());
    // The left margin of a new group is 1.5 cm; the page set-up below changes it.
    EXPECT_NEAR(f->SclRVRuler1->startMarginCm(), 1.5, 0.01);
    // Fills in the page set-up dialog and accepts it; a dialog of another kind is rejected. The
    // fields take millimetres while the rulers report centimetres, so 30 becomes 3.0 and 25
    // becomes 2.5.
    richtext::CommandDialogs::setDialogRunner([](QDialog& d) {
        auto* dialog = qobject_cast<Tfm_PageSetUp*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        dialog->PageLeft->setText(QStringLiteral("30"));
        dialog->PageTop->setText(QStringLiteral("25"));
        return int(QDialog::Accepted);
    });
    f->PageSetup1->trigger();
    QCoreApplication::processEvents();
    EXPECT_NEAR(f->SclRVRuler1->startMarginCm(), 3.0, 0.01);
    EXPECT_NEAR(f->SclRVRuler2->startMarginCm(), 2.5, 0.01);
    EXPECT_TRUE(f->SRichViewEdit1->isModified());

    // The skip comes after the ruler checks, so those count even where the PDF text can't be read.
    if (!pdftext::available()) GTEST_SKIP() << "pdftotext is not installed";
    richtext::Document& d = *f->SRichViewEdit1->document();
    QTextCursor c(d.part(richtext::Part::Body));
    d.insertText(c, QStringLiteral("第一页"), 0);
    // The break splits the text into two pages, each with words of its own, so a missing, merged
    // or swapped page shows up in the PDF.
    d.insertBreak(c);
    d.insertText(c, QStringLiteral("第二页"), 0);
    ASSERT_EQ(d.pageCount(), 2);
    const QString pdf = folder + QStringLiteral("/group.pdf");
    printing::PrintRequest where;
    where.pdfFile = pdf;
    const printing::PrintResult r = f->PrintGroup(where);
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    const QStringList pages = pdftext::pages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pdftext::squeezed(pages[0]), QStringLiteral("第一页"));
    EXPECT_EQ(pdftext::squeezed(pages[1]), QStringLiteral("第二页"));
}

// The element keys through the key dialog: inserted, stored with the group, edited in place.
TEST_P(GroupSJ, KeysGoInThroughTheKeyDialogAndStayWithTheGroup) {
    // Lists each element key of the body as its text, '#' and its tag. It goes through the
    // fixture's form and not through a stored pointer, so it still works after the group is opened
    // again.
    const auto keyTags = [this] {
        QStringList tags;
        form->SRichViewEdit1->document()->walkItems(richtext::Part::Body, [&](const richtext::Item& item) {
            if (item.tag.startsWith(QStringLiteral("pavrelelement|")))
                tags << form->SRichViewEdit1->document()->itemText(item) + QLatin1Char('#') + item.tag;
        });
        return tags;
    };
    const QString guid = putGroup();
    open(guid);
    typeText(QStringLiteral("体温："));
    QStringList opened;
    // Answers the key dialog whenever it opens: 36.5 the first time, 37 after that. It also notes
    // the key number the dialog was opened with, which the edit is checked against.
    fixtures::ModalAnswer answer("TF_BAMBKEY", [&opened](QWidget* w) {
        auto* dialog = static_cast<TF_BAMBKEY*>(w);
        opened << dialog->keyno;
        dialog->defaultname->setCurrentText(opened.size() == 1 ? QStringLiteral("36.5") : QStringLiteral("37"));
        dialog->bu_ok->click();
    });
    form->N56->trigger();
    const QStringList inserted = keyTags();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_TRUE(inserted.first().startsWith(QStringLiteral("36.5#pavrelelement|"))) << qPrintable(inserted.first());
    ASSERT_TRUE(form->SaveGroup());
    open(guid);
    // Text and tag together must come back unchanged from the database.
    EXPECT_EQ(keyTags(), inserted);
    // The label takes up the first three positions, so 5 lies inside "36.5" and the edit command
    // finds the key at the caret.
    caretAt(5);
    form->N29->trigger();
    ASSERT_EQ(opened.size(), 2);
    // The field after the tag's first bar is the key number, so the edit opened the dialog for the
    // key that was inserted.
    EXPECT_EQ(opened.value(1), inserted.first().section(QLatin1Char('|'), 1, 1));
    const QStringList edited = keyTags();
    // Still one key: the edit replaces the old one and does not add a second beside it.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_TRUE(edited.first().startsWith(QStringLiteral("37#pavrelelement|")));
    EXPECT_NE(edited.first(), inserted.first());
}

EMR_DOC_BOTH_ENGINES(GroupSJ);

}  // namespace
