// The page services of the editor support object: the page set-up dialog and its custom
// papers, printing with and without the print dialog, medical pictures, the program's
// symbol picker and the justification of short lines.
#include "platform/os/ProgramInfo.h"
#include "platform/os/ScratchFile.h"
#include "elements/TF_INSERTSYMBOL.h"
#include "platform/ui/RadioGroup.h"
#include "elements/Tfm_CustPrintPage.h"
#include "elements/Tfm_PageSetUp.h"
#include "editor/CEmr.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/LineSegments.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "platform/richtext/StoredForm.h"
#include "tests/document/DocTestBase.h"
#include "tests/editor/MetafileFixtures.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using namespace doctest;
using richtext::PageSetup;

class PageServices : public SqliteDocTest {
protected:
    void SetUp() override {
        // The base has to be set up first: the editor and its document are used a few lines
        // further down.
        SqliteDocTest::SetUp();
        // Dialogs are shown (not run modally) so the clicks land on laid-out buttons.
        richtext::CommandDialogs::setDialogRunner([this](QDialog& d) {
            d.show();
            // With no answer set, a dialog that opens is cancelled, so a test that forgets to
            // script one does not hang on a modal loop.
            const int result = answer ? answer(d) : int(QDialog::Rejected);
            d.hide();
            return result;
        });
        QTextCursor c(body());
        editor->document()->insertText(c, QStringLiteral("主诉：头痛三天。"), 0);
        // Inserting the text counts as a change. Clearing the flag here lets the tests read
        // isModified() as the effect of the page set-up alone.
        editor->setModified(false);
    }
    void TearDown() override {
        // These hooks are static and hold lambdas that capture the fixture or a test's local
        // variables, so they are removed before those can be called again. TearDown also runs
        // after a failed ASSERT, which is why the tests need no clean-up of their own for them.
        richtext::CommandDialogs::setDialogRunner(nullptr);
        richtext::CommandDialogs::setFileChooser(nullptr);
        printing::DocumentPrinter::setDialogRunner(nullptr);
        CEmr::SetPictureProcessor(nullptr);
        SqliteDocTest::TearDown();
    }
    QTextDocument* body() { return editor->document()->part(richtext::Part::Body); }
    PageSetup page() const { return editor->document()->pageSetup(); }
    // Gives the document a known starting page. The paper size is stored upright and the
    // orientation beside it, so landscape A4 still goes in as 210 x 297.
    void setPage(const QString& paper, PageSetup::Orientation o, double l, double t, double r, double b) {
        PageSetup p = page();
        p.paperName = paper;
        // A name that is no standard paper gets 100 x 50, the size the tests also give to their
        // custom paper 处方笺. The page and the database row then describe the same paper.
        if (!PageSetup::paperSize(paper, &p.paperWidthMm, &p.paperHeightMm)) p.paperWidthMm = 100, p.paperHeightMm = 50;
        p.orientation = o;
        p.leftMm = l, p.topMm = t, p.rightMm = r, p.bottomMm = b;
        editor->document()->setPageSetup(p);
    }
    // Returns the new row's id as text, in the form the CustPageNo column of a template and
    // IndexOfPaperId expect.
    QString customPaper(const QString& kind, int w, int h) {
        return putRow(QStringLiteral("EMR_CustPageSet"), {{"kind", kind}, {"W", w}, {"H", h}});
    }
    // The error and notice boxes shown (questions left out).
    QStringList errors() const {
        // Caption and text are joined without a separator, so an expected string must start with
        // the caption, as in "错误：请安装打印机！". The list covers all boxes recorded since the last
        // clear, so comparing it with a list of one also proves that no second box came up.
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown())
            if (r.kind == ui::BoxKind::Error || r.kind == ui::BoxKind::Information) out << r.caption + r.text;
        return out;
    }

    // Called with the dialog already visible; the value returned is what the command sees as the
    // dialog's result. Lambdas that click a button return d.result(), so the dialog's own checks
    // decide, while those that return Accepted directly go round the button.
    std::function<int(QDialog&)> answer;
    CEmr emr;
};

// A radio button reacts to clicks on its indicator and caption, not its whole width.
void clickRadio(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// What the page set-up dialog shows when it opens.
struct Shown {
    QString left, top, right, bottom;
    // Index in the radio group: 0 is portrait, 1 is landscape.
    int orientation;
    QString paper;
    // The size as the dialog shows it, already turned: landscape A4 reads 297 and 210.
    QString width, height;
};

// Reads the two size fields without a null check, so it must not be used on the records office's
// form, where both are null. The sizes are trimmed because some forms open with "210 ", with a
// space behind the number.
Shown shownBy(const Tfm_PageSetUp& d) {
    return {d.PageLeft->text(),  d.PageTop->text(),         d.PageRight->text(),
            d.PageBottom->text(), d.RadioGroup1->ItemIndex(), d.ListPaper->currentText(),
            d.edtwidth->text().trimmed(), d.edtheight->text().trimmed()};
}

// Uses EXPECT throughout, so one run reports every field that differs; the caller's SCOPED_TRACE
// tells which case it was.
void expectShown(const Shown& got, const Shown& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    EXPECT_EQ(got.orientation, want.orientation);
    EXPECT_EQ(got.paper, want.paper);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
}

// --- page set-up ---

TEST_F(PageServices, PageSetUpShowsThePageAndOkWithoutChangesKeepsIt) {
    struct Case {
        const char* name;
        QString paper;
        PageSetup::Orientation orientation;
        Shown shown;
    };
    // Opening the dialog turns the size but not the margins. The landscape case shows 297 x 210
    // for a page stored as 210 x 297, yet still 15, 20, 15, 20.
    const Case cases[] = {
        {"A4 portrait", "A4", PageSetup::Portrait, {"15", "20", "15", "20", 0, "A4", "210", "297"}},
        {"A3 portrait", "A3", PageSetup::Portrait, {"15", "20", "15", "20", 0, "A3", "297", "420"}},
        {"A4 landscape", "A4", PageSetup::Landscape, {"15", "20", "15", "20", 1, "A4", "297", "210"}},
        {"16开", QStringLiteral("16开"), PageSetup::Portrait, {"15", "20", "15", "20", 0, QStringLiteral("16开"), "184", "260"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPage(c.paper, c.orientation, 15, 20, 15, 20);
        const PageSetup before = page();
        // Stays empty if the command never opens its dialog, which the ASSERT below turns into a
        // clear failure instead of a comparison with leftovers.
        std::optional<Shown> shown;
        answer = [&](QDialog& d) {
            shown = shownBy(static_cast<Tfm_PageSetUp&>(d));
            QTest::mouseClick(static_cast<Tfm_PageSetUp&>(d).btn1, Qt::LeftButton);
            return d.result();
        };
        emr.PageSetup(*editor, QString());
        ASSERT_TRUE(shown.has_value());
        expectShown(*shown, c.shown);
        // Pressing OK must write back exactly what was read, including the upright size of a
        // landscape page, and must not mark the record as changed.
        EXPECT_EQ(page(), before);
        EXPECT_FALSE(editor->isModified());
    }
}

TEST_F(PageServices, PageSetUpAppliesWhatTheUserChose) {
    // Turning to landscape moves each margin with its edge of the paper: top takes the old left,
    // right the old top, bottom the old right and left the old bottom. Left 12.6, top 20, right 15
    // and bottom 20 therefore end as top 12.6, right 20, bottom 15 and left 20.
    setPage("A4", PageSetup::Portrait, 15, 20, 15, 20);
    answer = [](QDialog& dd) {
        auto& d = static_cast<Tfm_PageSetUp&>(dd);
        // The blanks around the number and its decimal fraction are both accepted. The value is
        // typed before the turn so that it has to travel to another field.
        d.PageLeft->setText(QStringLiteral(" 12.6 "));
        clickRadio(d.RadioGroup1->Button(1));  // 横向: the margins turn with the paper
        // Setting the index from code does not emit the combo box's activated signal, so the
        // handler of a user's pick is called by hand.
        d.ListPaper->setCurrentIndex(0);
        d.ListPaperClick(0);                // A3, as turned
        QTest::mouseClick(d.btn1, Qt::LeftButton);
        return d.result();
    };
    emr.PageSetup(*editor, QString());
    const PageSetup p = page();
    EXPECT_EQ(p.orientation, PageSetup::Landscape);
    EXPECT_EQ(p.paperName, QStringLiteral("A3"));
    // pageSizeMm() gives the turned size, so A3 of 297 x 420 comes out as 420 x 297.
    EXPECT_EQ(p.pageSizeMm(), QSizeF(420, 297));
    // Typed left 12.6 became the bottom when turned, and goes to whole millimetres.
    EXPECT_EQ(p.leftMm, 20);
    // 12.6 is rounded, not cut off: truncation would give 12.
    EXPECT_EQ(p.topMm, 13);
    EXPECT_EQ(p.rightMm, 20);
    EXPECT_EQ(p.bottomMm, 15);
    EXPECT_TRUE(editor->isModified());
}

TEST_F(PageServices, PageSetUpRefusesNumbersItCannotReadAndCancelChangesNothing) {
    setPage("A4", PageSetup::Portrait, 15, 20, 15, 20);
    const PageSetup before = page();
    // Returns Accepted without pressing btn1, so it is the command itself that must read the
    // fields and refuse. The left margin of 30 is valid but must not be applied either: one
    // unreadable number discards the whole input.
    answer = [](QDialog& dd) {
        auto& d = static_cast<Tfm_PageSetUp&>(dd);
        d.PageRight->setText(QStringLiteral("2x"));
        d.PageLeft->setText(QStringLiteral("30"));
        return int(QDialog::Accepted);
    };
    emr.PageSetup(*editor, QString());
    EXPECT_EQ(page(), before);
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].contains(QStringLiteral("2x")));

    answer = [](QDialog& dd) {
        // A valid value this time, so only the cancelled result can keep it out of the page.
        static_cast<Tfm_PageSetUp&>(dd).PageLeft->setText(QStringLiteral("30"));
        return int(QDialog::Rejected);
    };
    emr.PageSetup(*editor, QString());
    EXPECT_EQ(page(), before);
}

// A record stores no paper under 20 mm a side nor lengths it could not read back.
TEST_F(PageServices, PageSetUpRefusesPapersTheRecordCannotKeep) {
    setPage("A4", PageSetup::Portrait, 15, 20, 15, 20);
    const PageSetup before = page();
    // Field 0 is the width, 1 the height and 2 the left margin. 19 lies just below the limit of
    // 20, and 2e6 is a readable number in exponent form that is still refused.
    for (const auto& [field, text] : {std::pair{0, "19"}, std::pair{1, "5"}, std::pair{2, "2e6"}}) {
        // The structured bindings are copied into captures of the same name, since C++17 does not
        // let a lambda capture a structured binding directly.
        answer = [field = field, text = text](QDialog& dd) {
            auto& d = static_cast<Tfm_PageSetUp&>(dd);
            (field == 0 ? d.edtwidth : field == 1 ? d.edtheight : d.PageLeft)->setText(QString::fromUtf8(text));
            return int(QDialog::Accepted);
        };
        emr.PageSetup(*editor, QString());
        EXPECT_EQ(page(), before) << text;
    }
    // The boxes are not cleared between rounds, so the three messages stand in the order of the
    // three inputs.
    ASSERT_EQ(errors().size(), 3);
    EXPECT_TRUE(errors()[0].endsWith(QStringLiteral("纸张的宽度和高度不能小于20毫米！")));
    EXPECT_TRUE(errors()[1].endsWith(QStringLiteral("纸张的宽度和高度不能小于20毫米！")));
    EXPECT_TRUE(errors()[2].contains(QStringLiteral("2e6")));
}

TEST_F(PageServices, TemplatePaperIsPreselectedAndAMissingOneMustBeChosen) {
    const QString id = customPaper(QStringLiteral("处方笺"), 100, 50);
    // The id of a row that does not exist: this test stores a single paper, so seven further on
    // there is none.
    const QString gone = QString::number(id.toInt() + 7);
    const QString withPaper = putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", "甲"}, {"CustPageNo", id}});
    const QString withoutPaper = putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", "乙"}, {"CustPageNo", gone}});
    // Not a standard name, so setPage falls back to 100 x 50, which agrees with the stored paper.
    setPage(QStringLiteral("处方笺"), PageSetup::Portrait, 15, 20, 15, 20);

    QString paper;
    answer = [&](QDialog& d) {
        paper = static_cast<Tfm_PageSetUp&>(d).ListPaper->currentText();
        return int(QDialog::Rejected);
    };
    emr.PageSetup(*editor, withPaper);
    // The list shows a custom paper as its name, three spaces and its size; the page itself
    // carries only the name.
    EXPECT_EQ(paper, QStringLiteral("处方笺   (100 x 50)"));
    emr.PageSetup(*editor, QString());  // no template: the page's own paper by name and size
    EXPECT_EQ(paper, QStringLiteral("处方笺   (100 x 50)"));

    // The template's paper was deleted: nothing is chosen and 确定 insists on a choice.
    int index = 0;
    bool stayed = false;
    answer = [&](QDialog& dd) {
        auto& d = static_cast<Tfm_PageSetUp&>(dd);
        // Read before anything is clicked, to catch what the dialog preselected. -1 means that it
        // did not fall back to the page's own paper, although that one is in the list.
        index = d.ListPaper->currentIndex();
        QTest::mouseClick(d.btn1, Qt::LeftButton);
        // The first OK must leave the dialog open. The lambda then picks A4, at index 1, and
        // presses OK again, so one opening covers both the refusal and the success.
        stayed = d.result() != QDialog::Accepted;
        d.ListPaper->setCurrentIndex(1);
        d.ListPaperClick(1);
        QTest::mouseClick(d.btn1, Qt::LeftButton);
        return d.result();
    };
    emr.PageSetup(*editor, withoutPaper);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(stayed);
    // Exactly one notice: neither the two earlier openings nor the second OK may add another.
    EXPECT_EQ(errors(), QStringList{QStringLiteral("提示：请选择纸张大小")});
    EXPECT_EQ(page().paperName, QStringLiteral("A4"));
    EXPECT_EQ(page().pageSizeMm(), QSizeF(210, 297));
}

TEST_F(PageServices, PaperPicksAndOrientationTurnSizesAndMargins) {
    customPaper(QStringLiteral("窄条"), 100, 50);
    // Built directly, without the command, so it shows the dialog's own starting values and not
    // those of a page.
    Tfm_PageSetUp d(nullptr);
    d.show();
    // The custom papers follow the standard ones, which take indexes 0 to 6, so the first custom
    // paper is at 7.
    ASSERT_EQ(d.ListPaper->count(), Tfm_PageSetUp::StandardPapers + 1);
    EXPECT_EQ(d.ListPaper->itemText(7), QStringLiteral("窄条   (100 x 50)"));
    EXPECT_EQ(d.edtwidth->text(), QStringLiteral("210 "));
    // Four different values, so that each margin can be followed through the turns.
    d.PageTop->setText("1");
    d.PageBottom->setText("2");
    d.PageLeft->setText("3");
    d.PageRight->setText("4");
    d.ListPaperClick(1);
    // The pick handler writes the size without the trailing space that the field had on opening.
    EXPECT_EQ(d.edtwidth->text() + "/" + d.edtheight->text(), QStringLiteral("210/297"));
    clickRadio(d.RadioGroup1->Button(1));
    EXPECT_EQ(d.edtwidth->text() + "/" + d.edtheight->text(), QStringLiteral("297/210"));
    // Left 3 is now the top, right 4 the bottom, bottom 2 the left and top 1 the right.
    EXPECT_EQ(QStringList({d.PageTop->text(), d.PageBottom->text(), d.PageLeft->text(), d.PageRight->text()}),
              QStringList({"3", "4", "2", "1"}));
    d.ListPaperClick(7);
    // A paper picked while landscape is chosen is shown turned at once, so 100 x 50 appears as
    // 50/100.
    EXPECT_EQ(d.edtwidth->text() + "/" + d.edtheight->text(), QStringLiteral("50/100"));
    // Going back must undo the turn and not repeat it. A second turn in the same direction would
    // give 2, 1, 4, 3 for top, bottom, left and right.
    clickRadio(d.RadioGroup1->Button(0));  // and back: the margins are as they were
    EXPECT_EQ(QStringList({d.PageTop->text(), d.PageBottom->text(), d.PageLeft->text(), d.PageRight->text()}),
              QStringList({"1", "2", "3", "4"}));
}

TEST_F(PageServices, CustomPapersAreEditedAndListedAgain) {
    const QString first = customPaper(QStringLiteral("旧纸"), 120, 80);
    Tfm_PageSetUp d(nullptr);
    d.show();
    d.ListPaper->setCurrentIndex(7);
    // Button1 of the page set-up opens the paper editor through the same dialog runner, so this
    // answer receives a Tfm_CustPrintPage.
    answer = [](QDialog& dd) {
        auto& c = static_cast<Tfm_CustPrintPage&>(dd);
        c.N3Click();  // delete "旧纸", answered yes by the box hook
        c.N1Click();
        c.Edit1->setText(QStringLiteral(" 病历卡 "));
        c.Edit2->setText("140");
        c.Edit3->setText("200");
        QTest::mouseClick(c.Button2, Qt::LeftButton);
        // Rejecting the paper editor takes nothing back: the deletion and the new paper were
        // written when they were made, and the page set-up reads its list again afterwards.
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    // One paper deleted and one added leave the count as it was, so the label and the old id are
    // checked as well.
    ASSERT_EQ(d.ListPaper->count(), Tfm_PageSetUp::StandardPapers + 1);
    // The name is kept with the blanks typed around it. The four spaces before the bracket are the
    // name's own trailing one and the three that separate it from the size.
    EXPECT_EQ(d.ListPaper->itemText(7), QStringLiteral(" 病历卡    (140 x 200)"));
    EXPECT_EQ(d.IndexOfPaperId(first), -1);
    // The new paper now stands at index 7, where the deleted one was. The choice follows the paper
    // and not the position, otherwise the user would get another size unasked.
    EXPECT_EQ(d.ListPaper->currentIndex(), -1);  // the chosen paper is gone
    QTest::mouseClick(d.btn1, Qt::LeftButton);
    EXPECT_EQ(errors(), QStringList{QStringLiteral("提示：请选择纸张大小")});
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(PageServices, CustomPaperInputIsCheckedBeforeAnythingIsWritten) {
    struct Case {
        QString name, width, height, message;
    };
    // The checks run in the order name, width, height and stop at the first failure. The second
    // case has a bad width and a bad height but expects only the width's message.
    const Case cases[] = {
        {"   ", "100", "100", QStringLiteral("类型名称不能为空！")},
        {"甲", "0", "x", QStringLiteral("页面宽必须为大于0的整数！")},
        {"甲", "-5", "100", QStringLiteral("页面宽必须为大于0的整数！")},
        {"甲", "12.5", "100", QStringLiteral("页面宽必须为大于0的整数！")},
        {"甲", "宽", "100", QStringLiteral("页面宽必须为大于0的整数！")},
        {"甲", "100", "0", QStringLiteral("页面高必须为大于0的整数！")},
    };
    Tfm_CustPrintPage c(nullptr);
    c.show();
    QTest::mouseClick(c.Button2, Qt::LeftButton);  // nothing under way: nothing written
    EXPECT_EQ(count("EMR_CustPageSet"), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width.toStdString());
        // Cleared in each round so that the comparison with a single message holds for this case
        // alone.
        boxes->clear();
        // Begins a new entry. Without it the save button would have nothing under way and no check
        // would run.
        c.N1Click();
        c.Edit1->setText(k.name);
        c.Edit2->setText(k.width);
        c.Edit3->setText(k.height);
        QTest::mouseClick(c.Button1, Qt::LeftButton);  // 保存并新增
        EXPECT_EQ(errors(), QStringList{QStringLiteral("错误：") + k.message});
        EXPECT_EQ(c.Edit2->text(), k.width);  // the typed values stay
        EXPECT_EQ(count("EMR_CustPageSet"), 0);
    }
    // A good one is written, and a change goes to the current row.
    c.N1Click();
    c.Edit1->setText("甲");
    c.Edit2->setText("100");
    c.Edit3->setText("60");
    QTest::mouseClick(c.Button1, Qt::LeftButton);
    // Button1 saves and goes straight on to the next new entry, so the fields are enabled and
    // empty. Button2, used below, saves and closes them.
    EXPECT_TRUE(c.Edit1->isEnabled());
    EXPECT_TRUE(c.Edit1->text().isEmpty());
    // Leaves the new entry that was begun and loads the current row for editing, which the width
    // of 100 confirms.
    c.N2Click();
    EXPECT_EQ(c.Edit2->text(), QStringLiteral("100"));
    c.Edit3->setText("70");
    QTest::mouseClick(c.Button2, Qt::LeftButton);
    // The query needs no condition because the table holds one row. The count below confirms that
    // the edit updated that row instead of adding a second.
    EXPECT_EQ(value("select H from EMR_CustPageSet").toInt(), 70);
    EXPECT_FALSE(c.Edit1->isEnabled());
    // 删除 answered no keeps the row and ends the edit.
    nextAnswer = ui::No;
    // An edit is opened first, so that the check after the refused deletion can show that the
    // fields were closed again.
    c.N2Click();
    c.N3Click();
    EXPECT_EQ(count("EMR_CustPageSet"), 1);
    EXPECT_FALSE(c.Edit1->isEnabled());
}

// --- the other workstations' forms of the page set-up ---

QString labelOf(QWidget* field) {
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
    return label ? label->text() : QString();
}

TEST_F(PageServices, EachWorkstationHasItsFormOfThePageSetUp) {
    using W = Tfm_PageSetUp::Workstation;
    struct Case {
        const char* name;
        W form;
        QString left, list, width, height;
        bool numeric;
    };
    // The forms differ in details that look like slips but are expected: the "t" in two of the
    // captions and the space after the size in two of them. Only the nurse's form puts a validator
    // on the size fields.
    const Case cases[] = {
        {"doctor", W::Doctor, QStringLiteral("左边t:"), QStringLiteral("纸张大小:"), "210 ", "297 ", false},
        {"administration", W::Administration, QStringLiteral("左边:"), QStringLiteral("纸张大小:"), "210 ", "297 ", false},
        {"nurse", W::Nurse, QStringLiteral("左边t:"), QStringLiteral("纸张大小:"), "210", "297", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tfm_PageSetUp d(nullptr, c.form);
        d.show();
        EXPECT_EQ(labelOf(d.PageLeft), c.left);
        EXPECT_EQ(labelOf(d.ListPaper), c.list);
        ASSERT_NE(d.edtwidth, nullptr);
        EXPECT_EQ(d.edtwidth->text(), c.width);
        EXPECT_EQ(d.edtheight->text(), c.height);
        EXPECT_EQ(d.edtwidth->validator() != nullptr, c.numeric);
        EXPECT_EQ(d.ListPaper->currentText(), QStringLiteral("A4"));
        // Paper and orientation are handled as in every newer form.
        d.PageTop->setText("1");
        clickRadio(d.RadioGroup1->Button(1));
        EXPECT_EQ(d.edtwidth->text().trimmed() + "/" + d.edtheight->text().trimmed(), QStringLiteral("297/210"));
        // The top margin of 1 went to the right edge, which shows that the margins turn in this
        // form too.
        EXPECT_EQ(d.PageRight->text(), QStringLiteral("1"));
    }
    // The program's workstation decides the form.
    mod->ProductNo = 2;
    // Built without a form argument, the dialog takes its form from ProductNo: 2 is
    // administration, 1 the nurse and 0 the doctor.
    EXPECT_EQ(Tfm_PageSetUp(nullptr).Form(), W::Administration);
    mod->ProductNo = 1;
    EXPECT_EQ(Tfm_PageSetUp(nullptr).Form(), W::Nurse);
    mod->ProductNo = 0;
    EXPECT_EQ(Tfm_PageSetUp(nullptr).Form(), W::Doctor);
}

TEST_F(PageServices, TheRecordsOfficesOlderPageSetUp) {
    customPaper(QStringLiteral("处方笺"), 100, 50);
    Tfm_PageSetUp d(nullptr, Tfm_PageSetUp::Workstation::RecordsOffice);
    d.show();
    EXPECT_TRUE(d.IsOlderForm());
    // This form has no size fields at all. The search by object name below also rules out a field
    // that exists but is merely hidden.
    EXPECT_EQ(d.edtwidth, nullptr);
    EXPECT_EQ(d.edtheight, nullptr);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("edtwidth")), nullptr);
    EXPECT_EQ(labelOf(d.ListPaper), QStringLiteral("大小:"));
    QStringList items;
    for (int i = 0; i < d.ListPaper->count(); ++i) items << d.ListPaper->itemText(i);
    // Here the standard papers carry their size in the label too. 16开 has a single space before
    // the bracket where the others have three.
    EXPECT_EQ(items, (QStringList{"A3   (297 x 420)", "A4   (210 x 297)", "A5   (148 x 210)", "B3   (500 x 707)",
                                  "B4   (353 x 500)", "B5   (250 x 353)", QStringLiteral("16开 (184 x 260)"),
                                  QStringLiteral("处方笺   (100 x 50)")}));
    EXPECT_EQ(d.ListPaper->currentIndex(), 1);
    // Each entry carries the size its label names.
    EXPECT_EQ(d.PaperSize(3), QSize(500, 707));
    EXPECT_EQ(d.PaperSize(6), QSize(184, 260));
    EXPECT_EQ(d.PaperSize(7), QSize(100, 50));
    // The name comes back without the size, since it is the plain name that is stored in the page.
    EXPECT_EQ(d.PaperName(6), QStringLiteral("16开"));
    // No orientation handling: the margins stay where they were typed.
    d.PageTop->setText("1");
    d.PageLeft->setText("3");
    clickRadio(d.RadioGroup1->Button(1));
    EXPECT_EQ(d.RadioGroup1->ItemIndex(), 1);
    // In the newer forms this click would have moved the left margin of 3 to the top.
    EXPECT_EQ(d.PageTop->text() + "/" + d.PageLeft->text(), QStringLiteral("1/3"));

    // Through the page set-up of the records office: OK applies the chosen entry's size.
    mod->ProductNo = 3;
    struct Case {
        const char* name;
        int entry;
        bool landscape;
        QString paper;
        // The stored size before any turning: the landscape A3 case still expects 297 x 420, with
        // the orientation kept apart.
        QSizeF upright;
    };
    const Case cases[] = {
        {"B5 portrait", 5, false, "B5", {250, 353}},
        {"A3 landscape", 0, true, "A3", {297, 420}},
        {"custom", 7, false, QStringLiteral("处方笺"), {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPage("A4", PageSetup::Portrait, 15, 20, 15, 20);
        std::optional<Shown> shown;
        answer = [&](QDialog& dd) {
            auto& o = static_cast<Tfm_PageSetUp&>(dd);
            EXPECT_TRUE(o.IsOlderForm());
            // Built by hand because shownBy() would read the size fields, which are null in this
            // form. Width and height stay empty on both sides of the comparison.
            shown = Shown{o.PageLeft->text(), o.PageTop->text(), o.PageRight->text(), o.PageBottom->text(),
                          o.RadioGroup1->ItemIndex(), o.ListPaper->currentText(), {}, {}};
            if (c.landscape) clickRadio(o.RadioGroup1->Button(1));
            // Choosing the entry is enough here: no pick handler is called, and OK takes name and
            // size from the current entry.
            o.ListPaper->setCurrentIndex(c.entry);
            QTest::mouseClick(o.btn1, Qt::LeftButton);
            return o.result();
        };
        emr.PageSetup(*editor, QString());
        ASSERT_TRUE(shown.has_value());
        expectShown(*shown, {"15", "20", "15", "20", 0, "A4   (210 x 297)", {}, {}});
        const PageSetup p = page();
        EXPECT_EQ(p.paperName, c.paper);
        EXPECT_EQ(QSizeF(p.paperWidthMm, p.paperHeightMm), c.upright);
        EXPECT_EQ(p.orientation, c.landscape ? PageSetup::Landscape : PageSetup::Portrait);
        // The margins stay as they were in the landscape case too, unlike in the newer forms.
        EXPECT_EQ(QList<double>({p.leftMm, p.topMm, p.rightMm, p.bottomMm}), QList<double>({15, 20, 15, 20}));
    }
    // Opened again, the page's paper is chosen.
    QString chosen;
    answer = [&](QDialog& dd) {
        chosen = static_cast<Tfm_PageSetUp&>(dd).ListPaper->currentText();
        return int(QDialog::Rejected);
    };
    setPage("B5", PageSetup::Portrait, 15, 20, 15, 20);
    emr.PageSetup(*editor, QString());
    EXPECT_EQ(chosen, QStringLiteral("B5   (250 x 353)"));
    mod->ProductNo = 0;
}

// --- the rulers follow the page ---

TEST_F(PageServices, RulersShowTheDefaultMarginsAndThoseOfThePageSetUp) {
    richtext::Ruler top(Qt::Horizontal), left(Qt::Vertical);
    top.setView(editor.get());
    left.setView(editor.get());
    editor->resize(900, 700);
    // The editor and both rulers are sized and shown so that there is a laid-out page for the
    // marks to refer to.
    editor->show();
    top.show();
    left.show();
    const double px = PageSetup::pixelsPerMm;
    auto expectShows = [&](double widthMm, double heightMm, double l, double t, double r, double b) {
        // Lets pending resize and layout events run before the marks are read.
        QApplication::processEvents();
        const richtext::RulerMarks h = top.marks(), v = left.marks();
        // Only distances between marks are compared, so the place where the page starts inside the
        // window does not matter.
        EXPECT_NEAR(h.pageEnd - h.pageStart, widthMm * px, 0.01);
        EXPECT_NEAR(h.marginStart - h.pageStart, l * px, 0.01);
        EXPECT_NEAR(h.pageEnd - h.marginEnd, r * px, 0.01);
        EXPECT_NEAR(v.pageEnd - v.pageStart, heightMm * px, 0.01);
        EXPECT_NEAR(v.marginStart - v.pageStart, t * px, 0.01);
        EXPECT_NEAR(v.pageEnd - v.marginEnd, b * px, 0.01);
        // The marks are in pixels but these margins are in centimetres: 15 mm reads as 1.5. The
        // horizontal ruler starts with the left margin, and the vertical one ends with the bottom
        // margin.
        EXPECT_DOUBLE_EQ(top.startMarginCm(), l / 10);
        EXPECT_DOUBLE_EQ(left.endMarginCm(), b / 10);
    };
    // Begins with margins other than the defaults, so that the change to 15 and 20 is visible.
    setPage("A4", PageSetup::Portrait, 30, 25, 30, 25);
    expectShows(210, 297, 30, 25, 30, 25);
    emr.SetDefaultMargins(*editor);
    expectShows(210, 297, 15, 20, 15, 20);

    // The page set-up turns the page landscape and sets new margins.
    answer = [](QDialog& dd) {
        auto& d = static_cast<Tfm_PageSetUp&>(dd);
        // The orientation is clicked before the margins are typed. In the other order the turn
        // would move the typed values to other edges.
        clickRadio(d.RadioGroup1->Button(1));
        d.PageLeft->setText("25");
        d.PageTop->setText("22");
        d.PageRight->setText("24");
        d.PageBottom->setText("18");
        QTest::mouseClick(d.btn1, Qt::LeftButton);
        return d.result();
    };
    emr.PageSetup(*editor, QString());
    ASSERT_EQ(page().orientation, PageSetup::Landscape);
    expectShows(297, 210, 25, 22, 24, 18);
}

// --- printing ---

class PagePrinting : public PageServices {
protected:
    void SetUp() override {
        PageServices::SetUp();
        QTextCursor c(body());
        c.movePosition(QTextCursor::End);
        // Three page breaks behind the first text make four pages, and the text added after them
        // lands on the last one.
        for (int i = 0; i < 3; ++i) editor->document()->insertBreak(c);
        editor->document()->insertText(c, QStringLiteral("第四页"), 0);
        // A fatal failure in SetUp keeps the test body from running, so the sheet counts below can
        // rely on four pages.
        ASSERT_EQ(editor->document()->pageCount(), 4);
        where.pdfFile = folder + QStringLiteral("/out.pdf");
    }
    // Sends the output to a PDF file in the test folder, so these tests do not depend on an
    // installed printer.
    printing::PrintRequest where;
};

TEST_F(PagePrinting, WithoutTheDialogEveryPageOnce) {
    printing::DocumentPrinter printer(*editor->document());
    where.copies = 3;
    const printing::PrintResult r = emr.Print(*editor, printer, false, where);
    EXPECT_TRUE(r.ok);
    // The request asks for three copies, but without the dialog each page is printed once: 4
    // sheets and not 12.
    EXPECT_EQ(r.sheets, 4);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_FALSE(fixtures::openToOthers(where.pdfFile));
}

TEST_F(PagePrinting, TheDialogsRangeAndCopies) {
    struct Case {
        QAbstractPrintDialog::PrintRange range;
        int copies;
        int sheets;
    };
    // Sheets are pages times copies: the current page twice makes 2, all four pages twice make 8,
    // and pages 2 to 3 once make 2.
    const Case cases[] = {
        {QAbstractPrintDialog::CurrentPage, 2, 2},
        {QAbstractPrintDialog::CurrentPage, 1, 1},
        {QAbstractPrintDialog::AllPages, 2, 8},
        {QAbstractPrintDialog::PageRange, 1, 2},
    };
    printing::DocumentPrinter printer(*editor->document());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.range) * 10 + c.copies);
        // The print dialog has a runner of its own, separate from the one the fixture installs for
        // the other dialogs.
        printing::DocumentPrinter::setDialogRunner([&](QDialog& dd) {
            auto& d = static_cast<QPrintDialog&>(dd);
            EXPECT_EQ(d.minPage(), 1);
            EXPECT_EQ(d.maxPage(), 4);
            d.setPrintRange(c.range);
            // Set in every case but used only by PageRange: the cases for all pages and for the
            // current page would otherwise count differently.
            d.setFromTo(2, 3);
            d.printer()->setCopyCount(c.copies);
            return int(QDialog::Accepted);
        });
        const printing::PrintResult r = emr.Print(*editor, printer, true, where);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.sheets, c.sheets);
    }
    printing::DocumentPrinter::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    const printing::PrintResult r = emr.Print(*editor, printer, true, where);
    // Cancelling is reported apart from failure: no sheets and no message box.
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sheets, 0);
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(PagePrinting, NoPrinterIsReported) {
    // The message can only appear on a machine without a printer, so the test is skipped
    // elsewhere.
    if (printing::DocumentPrinter::printerAvailable()) GTEST_SKIP() << "a printer is installed here";
    printing::DocumentPrinter printer(*editor->document());
    // No request is passed, so there is no PDF file to print to and a real printer is needed.
    const printing::PrintResult r = emr.Print(*editor, printer, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(errors(), QStringList{QStringLiteral("错误：请安装打印机！")});
}

// --- pictures ---

QString writeImage(const QString& path, const char* format, QColor color) {
    QImage img(12, 8, QImage::Format_RGB32);
    img.fill(color);
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The path is
    // returned so that the call can stand inside another one.
    EXPECT_TRUE(img.save(path, format));
    return path;
}

// Copies the body's picture items in the order of the walk. Call it again after the document has
// changed, since the earlier copies describe the old content.
std::vector<richtext::Item> pictures(const richtext::Document& doc) {
    std::vector<richtext::Item> out;
    doc.walkItems(richtext::Part::Body, [&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Picture) out.push_back(it);
    });
    return out;
}

TEST_F(PageServices, PictureFilesGoInByTheirExtension) {
    struct Case {
        QString file;
        const char* format;  // null: a file that is no picture
        QString name;        // empty: nothing inserted
        bool message;
    };
    // The stored name is the extension in capitals, so a.jpeg becomes ".JPEG". The extension
    // decides first: f.gif holds a readable PNG but is passed over without a message, while g.jpg
    // has an accepted extension and unreadable content and is reported.
    const Case cases[] = {
        {"a.jpeg", "JPEG", ".JPEG", false}, {"b.JPG", "JPEG", ".JPG", false}, {"c.bmp", "BMP", ".BMP", false},
        {"d.png", "PNG", ".PNG", false},    {"e.ico", "ICO", ".ICO", false},  {"f.gif", "PNG", "", false},
        {"g.jpg", nullptr, "", true},       {"h.wmf", nullptr, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        boxes->clear();
        const QString path = folder + "/" + c.file;
        if (c.format) {
            writeImage(path, c.format, Qt::red);
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("no picture");
        }
        QString title, filter;
        richtext::CommandDialogs::setFileChooser([&](QWidget*, const QString& t, const QString& f, bool) {
            title = t;
            filter = f;
            return path;
        });
        // Counted afresh for each file, because the pictures of earlier cases stay in the
        // document.
        const size_t before = pictures(*editor->document()).size();
        emr.InsertPictureFile(*editor);
        EXPECT_EQ(title, QStringLiteral("选择医学图片"));
        // The kinds of file are named in Chinese, as the rest of the dialog.
        EXPECT_EQ(filter, QStringLiteral("图片文件(*.bmp *.dib *.wmf *.emf *.ico *.jpg *.jpeg *.png);;所有文件(*.*)"));
        const auto now = pictures(*editor->document());
        ASSERT_EQ(now.size(), before + (c.name.isEmpty() ? 0 : 1));
        if (!c.name.isEmpty()) {
            // Taking the last item relies on each picture going in behind the ones before it.
            EXPECT_EQ(editor->document()->pictureName(now.back()), c.name);
        }
        EXPECT_EQ(!boxes->shown().isEmpty(), c.message);
    }
    richtext::CommandDialogs::setFileChooser([](QWidget*, const QString&, const QString&, bool) { return QString(); });
    emr.InsertPictureFile(*editor);  // cancelled
    // Five of the eight files above went in, and the cancelled choice adds nothing.
    EXPECT_EQ(pictures(*editor->document()).size(), 5u);
}

// Metafiles are drawn at their own size, kept through save and load and printed like
// every other picture; one that neither library reads inserts nothing and says so.
TEST_F(PageServices, MetafilesGoInAtTheirOwnSizeAndPrint) {
    struct Case {
        QString file;
        QByteArray bytes;
        QColor fill;
    };
    // The WMF as Chinese Windows writes one: a colour no colour name has, a line of text in
    // GBK and a bitmap; all three come out as they went in.
    const QColor ink(200, 10, 10), dot(12, 150, 210);
    const metafiles::WmfExtras extras{QStringLiteral("血压"), ink, QRect(96, 36, 16, 16), dot};
    // One extension is in small letters and one in capitals, so the test also covers that the kind
    // is recognised either way.
    const Case cases[] = {
        {QStringLiteral("图.wmf"), metafiles::wmf(120, 60, QColor(201, 13, 77), extras), QColor(201, 13, 77)},
        {QStringLiteral("图.EMF"), metafiles::emf(90, 70, QColor(30, 60, 200)), QColor(30, 60, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = folder + QLatin1Char('/') + c.file;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the insertion, which opens the file by its path and would otherwise miss
        // bytes still in the buffer.
        f.close();
        ASSERT_EQ(CEmr::PictureKindOf(path), CEmr::MetafilePicture);
        ASSERT_TRUE(emr.InsertPicture(*editor, path, CEmr::MetafilePicture));
        EXPECT_TRUE(boxes->shown().isEmpty());
    }
    const richtext::Document& doc = *editor->document();
    const auto inserted = pictures(doc);
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(doc.pictureName(inserted[0]), QStringLiteral(".WMF"));
    EXPECT_EQ(doc.pictureName(inserted[1]), QStringLiteral(".EMF"));
    const QSize sizes[] = {{120, 60}, {90, 70}};
    for (int i = 0; i < 2; ++i) {
        const QImage picture = doc.picture(inserted[size_t(i)]);
        EXPECT_EQ(picture.size(), sizes[i]);
        // The centres, (60, 30) and (45, 35), show the plain fill: in the WMF they lie clear of
        // the bitmap, which starts at x 96, and of the area searched for text.
        EXPECT_EQ(picture.pixelColor(sizes[i].width() / 2, sizes[i].height() / 2), cases[i].fill);
    }
    {
        const QImage wmf = doc.picture(inserted[0]);
        // Counts pixels of exactly the ink colour in the upper left area. A minimum is enough,
        // since the number of such pixels depends on the font and on smoothing.
        int inked = 0;
        for (int y = 4; y < 30; ++y)
            for (int x = 4; x < 54; ++x) inked += wmf.pixelColor(x, y) == ink;
        EXPECT_GT(inked, 40) << "the text's strokes";
        // The bitmap covers x 96 to 111 and y 36 to 51, so these three points lie inside it. The
        // point at x 92 is just left of it and must still show the fill.
        for (const QPoint p : {QPoint(98, 38), QPoint(104, 44), QPoint(108, 48)}) EXPECT_EQ(wmf.pixelColor(p), dot);
        EXPECT_EQ(wmf.pixelColor(92, 44), cases[0].fill);
    }

    // Saved and loaded, the pictures are the same; printed, their colours are on the sheet.
    richtext::PageView again;
    ASSERT_TRUE(richtext::StoredForm::load(*again.document(), richtext::StoredForm::save(doc)).ok);
    const auto loaded = pictures(*again.document());
    ASSERT_EQ(loaded.size(), 2u);
    // Compares the stored bytes and not the drawn pixels, so a picture that was converted on the
    // way would be noticed.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(again.document()->pictureData(loaded[size_t(i)]), doc.pictureData(inserted[size_t(i)]));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    printing::DocumentPrinter printer(*again.document());
    printing::PrintRequest where;
    where.pdfFile = folder + QStringLiteral("/metafiles.pdf");
    // Prints the loaded copy and not the original, so the sheet depends on both saving and
    // loading.
    ASSERT_TRUE(emr.Print(again, printer, false, where).ok);
    const QImage sheet = pdftext::firstSheet(where.pdfFile);
    ASSERT_FALSE(sheet.isNull());
    for (const Case& c : cases) {
        bool found = false;
        for (int y = 0; y < sheet.height() && !found; ++y)
            for (int x = 0; x < sheet.width() && !found; ++x) {
                const QColor p = sheet.pixelColor(x, y);
                // Each colour channel may be off by up to 11, as the way through PDF and back to
                // an image need not keep colours exact. For a red of 201 that accepts 190 to 212.
                found = std::abs(p.red() - c.fill.red()) < 12 && std::abs(p.green() - c.fill.green()) < 12 &&
                        std::abs(p.blue() - c.fill.blue()) < 12;
            }
        EXPECT_TRUE(found) << c.file.toStdString();
    }

    // Neither library reads it: nothing goes in, and the user is told.
    const QString bad = folder + QStringLiteral("/坏.emf");
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The extension promises a metafile but the content is no metafile at all, so the refusal has
    // to come from reading it.
    b.write(QByteArray(200, 'x'));
    b.close();
    EXPECT_FALSE(emr.InsertPicture(*editor, bad, CEmr::MetafilePicture));
    EXPECT_EQ(pictures(doc).size(), 2u);
    // The two good files raised no box, so this one belongs to the bad file.
    EXPECT_EQ(boxes->shown().size(), 1);
}

// The metafiles that froze the editor for minutes are refused at once with the message of
// an unreadable picture, and nothing goes in.
TEST_F(PageServices, HostileMetafilesAreRefusedInBoundedTime) {
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("/状态.wmf"), metafiles::savedStatesWmf()},
        {QStringLiteral("/状态.emf"), metafiles::savedStatesEmf()},
        {QStringLiteral("/头.wmf"), metafiles::wmfOf(metafiles::wmfRecords(1, 0x001E).left(5), 0x7A000000).left(41)},
        // A bitmap that says it has 788,529,152 colours (the reader asked for gigabytes).
        {QStringLiteral("/位图.wmf"), metafiles::wmfBitmap({{32, 4, 788529152}})},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(qPrintable(name));
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        boxes->clear();
        // Measures the insertion alone, without the writing of the file.
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(emr.InsertPicture(*editor, f.fileName(), CEmr::MetafilePicture));
        EXPECT_LT(clock.elapsed(), 3000);
        // The message names the file without its folder, so mid(1) drops the leading slash of the
        // name.
        EXPECT_EQ(errors(), QStringList{QStringLiteral("提示无法读取图片文件“%1”：文件不存在或不是可识别的图片。").arg(name.mid(1))});
        EXPECT_TRUE(pictures(*editor->document()).empty());
    }
}

TEST_F(PageServices, SelectedPictureGoesThroughTheProcessorAndComesBackInPlace) {
    emr.InsertPicture(*editor, writeImage(folder + "/x.png", "PNG", Qt::red), CEmr::PngPicture);
    richtext::Document& doc = *editor->document();
    const richtext::Item pic = pictures(doc).at(0);
    const QByteArray original = doc.pictureData(pic);

    int calls = 0;
    // Read by the processor through its reference capture, so the test can switch between a
    // cancelled edit and a finished one without installing a new processor.
    bool write = true;
    // The processor gets the picture in one file and writes its result to another. Returning true
    // tells the editor to take the result, false to leave the picture alone.
    CEmr::SetPictureProcessor([&](QWidget*, const QString& name, const QString& temp, const QString& result) {
        ++calls;
        EXPECT_EQ(name, QStringLiteral(".PNG"));
        // Scratch files of the user's own, not in the program folder.
        EXPECT_EQ(temp, os::scratchFile(QStringLiteral("tempimage1.PNG")));
        EXPECT_EQ(result, os::scratchFile(QStringLiteral("tempimage.PNG")));
        EXPECT_FALSE(temp.startsWith(os::programFolder()));
        // Checked on every call: a result left over from an earlier edit could otherwise be taken
        // for the new one.
        EXPECT_FALSE(QFile::exists(result));
        QFile in(temp);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), original);
        if (write) writeImage(result, "PNG", Qt::blue);
        return write;
    });
    QTextCursor c(body());
    c.setPosition(pic.start);
    editor->setTextCursor(c);
    emr.EditSelectedPicture(*editor);  // no selection: nothing
    EXPECT_EQ(calls, 0);

    // A picture takes up one position in the text, so moving on by one with the anchor kept
    // selects exactly this picture.
    c.setPosition(pic.start + 1, QTextCursor::KeepAnchor);
    // The editor works on its own copy of the cursor, so the selection has to be handed over
    // again.
    editor->setTextCursor(c);
    write = false;
    emr.EditSelectedPicture(*editor);  // cancelled: the picture stays
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doc.pictureData(pictures(doc).at(0)), original);

    write = true;
    emr.EditSelectedPicture(*editor);
    EXPECT_EQ(calls, 2);
    // Still one picture: the edited one replaced the original instead of being added beside it.
    ASSERT_EQ(pictures(doc).size(), 1u);
    EXPECT_EQ(doc.picture(pictures(doc).at(0)).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(doc.pictureName(pictures(doc).at(0)), QStringLiteral(".PNG"));
}

// --- symbols ---

TEST_F(PageServices, ChosenSymbolGoesInAtTheCaret) {
    QTextCursor end(body());
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
    answer = [](QDialog& dd) {
        auto& d = static_cast<TF_INSERTSYMBOL&>(dd);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("插入特殊符号"));
        // The page has to be the current one before the click, so that its table is laid out and
        // visible. String[3] is the table on that page.
        d.suiPageControl1->setCurrentIndex(3);
        QTableWidget* units = d.String[3];
        // visualItemRect() is in the coordinates of the viewport, so the click goes to the
        // viewport and not to the table.
        QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, units->visualItemRect(units->item(0, 10)).center());
        QTest::mouseClick(d.bu_ok, Qt::LeftButton);
        return d.result();
    };
    emr.InsertSymbol(*editor);
    EXPECT_TRUE(body()->toPlainText().endsWith(QStringLiteral("。℃")));

    // Keys move the choice; a double click takes it.
    answer = [](QDialog& dd) {
        auto& d = static_cast<TF_INSERTSYMBOL&>(dd);
        QTableWidget* numbers = d.String[4];
        d.suiPageControl1->setCurrentIndex(4);
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, numbers->visualItemRect(numbers->item(2, 0)).center());
        // Moves the choice one cell to the right, from (2, 0) to (2, 1), which must update
        // SelectedSymbol without another click.
        QTest::keyClick(numbers, Qt::Key_Right);
        EXPECT_EQ(d.SelectedSymbol, QStringLiteral("②"));
        const QPoint second = numbers->visualItemRect(numbers->item(2, 1)).center();
        QTest::mousePress(numbers->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(numbers->viewport(), Qt::LeftButton, {}, second);
        // No OK was pressed: the double click itself must have accepted the dialog.
        return d.result();
    };
    emr.InsertSymbol(*editor);
    EXPECT_TRUE(body()->toPlainText().endsWith(QStringLiteral("。℃②"))) << body()->toPlainText().toStdString();

    const QString before = body()->toPlainText();
    // The buttons are found by object name, so the spelling "bu_cancle" has to match the dialog's.
    for (const char* button : {"bu_ok", "bu_cancle"}) {
        answer = [button](QDialog& d) {  // nothing chosen, or cancelled
            QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
            return d.result();
        };
        emr.InsertSymbol(*editor);
        EXPECT_EQ(body()->toPlainText(), before);
    }
}

TEST_F(PageServices, SymbolPagesComeFromTheBuiltInTablesUntilASetIsStored) {
    {
        // The second argument names the user allowed to maintain the symbols. It is compared with
        // mod->person.GZKH, which does not match yet.
        TF_INSERTSYMBOL d(nullptr, QStringLiteral("572046"));
        EXPECT_FALSE(d.CanMaintain);  // the user is no maintainer
        EXPECT_FALSE(d.but_Symbol->isVisibleTo(&d));
        EXPECT_EQ(d.suiPageControl1->tabText(0), QStringLiteral("标点符号"));
        EXPECT_EQ(d.String[0]->item(0, 0)->text(), QStringLiteral("，"));
        // The tables are filled row by row with 11 cells each: row 7, column 0 is number 7 x 11 +
        // 1 = 78.
        EXPECT_EQ(d.String[0]->item(7, 0)->text(), QStringLiteral("ˊ"));  // the 78th
        EXPECT_EQ(d.String[0]->item(2, 5)->text(), QStringLiteral("-"));
        EXPECT_TRUE(d.String[4]->item(7, 10)->text().isEmpty());
        EXPECT_EQ(d.String[4]->item(3, 8)->text(), QStringLiteral("㈩"));
    }
    mod->person.GZKH = QStringLiteral("572046");
    {
        // A new dialog with the same argument, now that GZKH matches it.
        TF_INSERTSYMBOL d(nullptr, QStringLiteral("572046"));
        d.show();
        ASSERT_TRUE(d.CanMaintain);
        QTest::mouseClick(d.but_Symbol, Qt::LeftButton);
        // Maintenance swaps the buttons: saving is offered and OK is hidden, and after saving they
        // change back.
        EXPECT_TRUE(d.but_Save->isVisibleTo(&d));
        EXPECT_FALSE(d.bu_ok->isVisibleTo(&d));
        d.String[1]->item(0, 0)->setText(QStringLiteral("☯"));
        // A character beyond 16 bits, stored as a surrogate pair. It must survive in the table
        // even though it cannot be chosen as such later.
        d.String[1]->item(0, 1)->setText(QString::fromUcs4(U"\U0001F600"));
        QTest::mouseClick(d.but_Save, Qt::LeftButton);
        EXPECT_TRUE(d.bu_ok->isVisibleTo(&d));
        const QByteArray stored = value("select SYMBOL from EMR_SYMBOL").toByteArray();
        // The length of 6 is given because the bytes contain zeros, at which a plain C string
        // would end.
        EXPECT_TRUE(stored.startsWith(QByteArray("\x0c\xff\r\0\n\0", 6)));  // "，" CR LF, UTF-16LE
    }
    // Opened without a maintainer: the stored set applies to every user of this form.
    TF_INSERTSYMBOL d(nullptr);
    d.show();
    EXPECT_EQ(d.String[1]->item(0, 0)->text(), QStringLiteral("☯"));
    EXPECT_EQ(d.String[4]->item(7, 10)->text(), QStringLiteral(" "));  // empty cells come back as a space
    QTableWidget* special = d.String[1];
    d.suiPageControl1->setCurrentIndex(1);
    QTest::mouseClick(special->viewport(), Qt::LeftButton, {}, special->visualItemRect(special->item(0, 1)).center());
    EXPECT_EQ(d.SelectedSymbol, QStringLiteral("?"));  // no GBK code for it
}

TEST_F(PageServices, AShortStoredSetFillsTheFirstRowsOnly) {
    QString text;
    // In the stored text each cell ends with CR LF and each row with "@Emr@". This makes three
    // rows of three cells, the middle one empty.
    for (int r = 0; r < 3; ++r) text += QStringLiteral("甲\r\n\r\n乙\r\n") + QStringLiteral("@Emr@");
    // The size is given in bytes, two for each UTF-16 unit, and no terminating zero is stored.
    putRow("EMR_SYMBOL", {{"SYMBOL", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)}});
    TF_INSERTSYMBOL d(nullptr);
    EXPECT_EQ(d.String[0]->item(2, 0)->text(), QStringLiteral("甲"));
    EXPECT_EQ(d.String[0]->item(2, 1)->text(), QStringLiteral(" "));
    EXPECT_EQ(d.String[0]->item(2, 2)->text(), QStringLiteral("乙"));
    // A cell that is stored empty comes back as a space, while one beyond the end of its row stays
    // really empty.
    EXPECT_TRUE(d.String[0]->item(2, 3)->text().isEmpty());
    EXPECT_TRUE(d.String[0]->item(3, 0) == nullptr || d.String[0]->item(3, 0)->text().isEmpty());
    // The second page is not filled up from the built-in tables: once a set is stored, it alone
    // decides.
    EXPECT_TRUE(d.String[1]->item(0, 0) == nullptr || d.String[1]->item(0, 0)->text().isEmpty());
}

TEST_F(PageServices, TheNurseAndRecordsOfficeFormShowsTheBuiltInSymbolsWithoutMaintenance) {
    const QString text = QStringLiteral("甲\r\n@Emr@");
    putRow("EMR_SYMBOL", {{"SYMBOL", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)}});
    // A stored set and a matching maintainer are both present, so only the older form can be the
    // reason that neither takes effect.
    mod->person.GZKH = QStringLiteral("572046");
    {
        TF_INSERTSYMBOL d(nullptr, QStringLiteral("572046"), TF_INSERTSYMBOL::Older);
        EXPECT_FALSE(d.CanMaintain);
        EXPECT_FALSE(d.but_Symbol->isVisibleTo(&d));
        EXPECT_EQ(d.String[0]->item(0, 0)->text(), QStringLiteral("，"));
        // Called directly because the button is hidden: the handler itself must refuse to start
        // maintenance.
        d.but_SymbolClick();
        EXPECT_FALSE(d.but_Save->isVisibleTo(&d));
    }
    // The workstations' editor support object opens that form.
    for (const CEmr::Options& options : {CEmr::Options::Nurse(), CEmr::Options::RecordsOffice()}) {
        CEmr older(options);
        QString first;
        // Starts as true, so the check below fails if the dialog never opened and the lambda did
        // not run.
        bool maintain = true;
        answer = [&](QDialog& dd) {
            auto& d = static_cast<TF_INSERTSYMBOL&>(dd);
            first = d.String[0]->item(0, 0)->text();
            maintain = d.CanMaintain;
            return int(QDialog::Rejected);
        };
        older.InsertSymbol(*editor);
        EXPECT_EQ(first, QStringLiteral("，"));
        EXPECT_FALSE(maintain);
    }
    CEmr admin(CEmr::Options::Administration());
    QString first;
    answer = [&](QDialog& dd) {
        first = static_cast<TF_INSERTSYMBOL&>(dd).String[0]->item(0, 0)->text();
        return int(QDialog::Rejected);
    };
    admin.InsertSymbol(*editor);
    // The same stored set is used by the administration's form, which shows that the built-in
    // symbols above come from the form and not from the data.
    EXPECT_EQ(first, QStringLiteral("甲"));
}

// --- justification ---

TEST_F(PageServices, JustifyGoesThroughThePagesConversion14) {
    editor->document()->clear();
    QTextCursor c(body());
    QString text;
    // 120 characters in one paragraph, more than one line of the page holds, so there are wrapped
    // lines to justify.
    for (int i = 0; i < 30; ++i) text += QStringLiteral("病情平稳");
    editor->document()->insertText(c, text, 0);
    c.insertBlock();
    editor->document()->insertText(c, QStringLiteral("下一段"), 0);
    editor->setTextCursor(QTextCursor(body()));
    std::vector<int> codes;
    // The conversion receives a text style and a code and returns the style to use. Widening the
    // character spacing makes its effect visible in the document.
    emr.JustifyParagraph(*editor, [&](const richtext::TextStyle& s, int code) {
        codes.push_back(code);
        richtext::TextStyle t = s;
        t.charSpacing = 1;
        return t;
    });
    // Needed before all_of, which is true for an empty list and would pass if the conversion was
    // never called.
    ASSERT_FALSE(codes.empty());
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](int code) { return code == 14; }));
    const std::vector<richtext::Item> items = editor->document()->items(richtext::Part::Body);
    EXPECT_EQ(editor->document()->styles().textStyle(items.front().styleNo).charSpacing, 1);
    // Restyling the lines must leave the caret where the user had it.
    EXPECT_EQ(editor->textCursor().position(), 0);
}

}  // namespace
