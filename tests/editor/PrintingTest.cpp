// Printing from the record window: the print rights and the print history, page numbers
// and the continuation mark on paper, placing the continuation line and continuation
// printing (what lies above the line stays blank), and the print menu's caption.
#include "tests/editor/WindowTest.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "shell/Tfm_checkpower.h"
#include "editor/Tfm_EditSub.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/print/PreviewDialog.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "tests/print/PdfText.h"
#include "tests/richtext/SampleDocument.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSemaphore>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>
#include <QThread>
#include <QToolButton>
#include <thread>

namespace {

using namespace windowtest;

// Tests that read text back from the PDF skip themselves when this is false; those that only check
// whether the file exists still run.
bool havePdfToText() { return pdftext::available(); }
using pdftext::squeezed;

// Gives one entry for each page of the PDF, so its size is also the number of sheets printed. The
// text has gone through squeezed, so an expected string must go through it too before the two are
// compared.
QStringList pdfPages(const QString& file) {
    QStringList pages = pdftext::pages(file);
    for (QString& page : pages) page = squeezed(page);
    return pages;
}

using pdftext::firstSheet;
using pdftext::inkRows;

// Sends print output to a PDF in the test's folder and answers the printing dialogs in code, so
// nothing waits for a user. The counters show which dialogs came up, and the PDF shows what
// reached paper.
class Printing : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A plain return from SetUp does not stop the test body from running, which is why every
        // test repeats this check before it touches the window.
        if (!ready()) return;
        pdf = folder + QStringLiteral("/out.pdf");
        window->PrintTarget = pdf;
        // Called in place of showing a dialog. It holds this, so it must not outlive the fixture.
        // The preset page range is noted before onPrintDialog runs, so dialogFrom and dialogTo
        // keep what the program proposed even when a test then changes the range.
        printing::DocumentPrinter::setDialogRunner([this](QDialog& d) {
            auto* dialog = qobject_cast<QPrintDialog*>(&d);
            // Whatever is not a print dialog counts as the preview here and is closed without
            // printing.
            if (!dialog) {  // the preview
                ++previews;
                return int(QDialog::Rejected);
            }
            ++printDialogs;
            dialogFrom = dialog->fromPage();
            dialogTo = dialog->toPage();
            return onPrintDialog ? onPrintDialog(*dialog) : int(QDialog::Accepted);
        });
    }
    void TearDown() override {
        // The runner is set on the class, not on an object, so it would stay behind after the test
        // with a pointer to a destroyed fixture.
        printing::DocumentPrinter::setDialogRunner({});
        WindowTest::TearDown();
    }
    // Opens a record of `pages` pages, each holding "第N段"; answers its page.
    Tfm_EditSub* openPages(const QString& name, int pages) {
        window->OpenRecord(storeRecord(name, QStringLiteral("第1段")), false);
        Tfm_EditSub* page = window->ActivePage();
        richtext::Document* doc = page->SRichViewEdit1->document();
        QTextCursor c(doc->part(richtext::Part::Body));
        c.movePosition(QTextCursor::End);
        // Starts at 2 because the stored record already holds the first paragraph. For pages = 3
        // the loop adds two breaks, with 第2段 and 第3段 after them.
        for (int p = 2; p <= pages; ++p) {
            doc->insertBreak(c);
            doc->insertText(c, QStringLiteral("第%1段").arg(p), 0);
        }
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        // The caller gets the page even when the count is wrong.
        EXPECT_EQ(doc->pageCount(), pages);
        return page;
    }
    // Puts the caret at the start of "第N段".
    void caretToParagraph(Tfm_EditSub& page, int n) {
        richtext::Document* doc = page.SRichViewEdit1->document();
        // find answers a cursor with the match selected. Setting its position to the start of the
        // selection drops the selection, so the caret stands before the paragraph and nothing is
        // marked.
        QTextCursor found = doc->part(richtext::Part::Body)->find(QStringLiteral("第%1段").arg(n));
        ASSERT_FALSE(found.isNull());
        found.setPosition(found.selectionStart());
        page.SRichViewEdit1->setTextCursor(found);
    }
    // Reads the whole table as text, in the order of PrintID. The IDs are padded to six digits, so
    // sorting them as text gives the same order as sorting them as numbers. PrintTime is left out
    // because it differs from run to run.
    QList<QStringList> history() {
        QList<QStringList> rows;
        db::Query q;
        DMod->db->Query(q, QStringLiteral("select PrintID, PrintRy, PrintBlName, PrintCount from EMR_PrintHistory "
                                          "order by PrintID"),
                        true);
        for (; !q.eof(); q.next())
            rows << QStringList{q.field("PrintID").toString(), q.field("PrintRy").toString(),
                                q.field("PrintBlName").toString(), q.field("PrintCount").toString()};
        return rows;
    }
    QAction* N43() const { return window->N43; }

    QString pdf;
    int printDialogs = 0;
    int previews = 0;
    // The range the print dialog was preset with, before the test's answer changed it.
    int dialogFrom = 0, dialogTo = 0;
    // The test's answer to the print dialog; while it is empty the dialog is accepted unchanged. A
    // lambda that captures a loop variable by reference must be replaced before a print in a later
    // pass.
    std::function<int(QPrintDialog&)> onPrintDialog;
};

// --- rights and history ---

TEST_P(Printing, TheRightsDecideWhoMayPrint) {
    if (!ready()) return;
    struct Case {
        const char* card;
        QStringList statements;
        // How many authorisation dialogs come up, each of them answered with a refusal. One
        // refusal does not always stop the print: the second case is refused once and still
        // prints, because the user holds the other right.
        int authorisations;  // dialogs refused
        bool prints;
    };
    const QList<Case> cases = {
        {"1001", {}, 0, true},  // the attending doctor
        // 李华, same department, with only the hospital-wide right: asked once for the ward right.
        {"1002",
         {QStringLiteral("delete from EMR_YHBQX where gzkh = '1002' and qxid = '0104'"),
          QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1002', '0105')")},
         1, true},
        // 王强, another department, with only the ward right.
        {"1003", {}, 1, false},
        // 李华 without either right is asked twice.
        {"1002", {QStringLiteral("delete from EMR_YHBQX where gzkh = '1002' and qxid in ('0104', '0105')")}, 2, false},
    };
    // The cases share this one stored record; only the user and that user's rights change between
    // them.
    const QString bh = storeRecord(QStringLiteral("首次病程记录"), QStringLiteral("正文"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // The changes stay in the database for the cases after this one. The last case therefore
        // also deletes the 0105 right that the second case inserted.
        if (!c.statements.isEmpty()) run(c.statements);
        ASSERT_TRUE(dmod->person.Load(QString::fromLatin1(c.card)));
        window->OpenRecord(bh, false);
        printDialogs = 0;
        // A PDF left by an earlier case would make the check for the file pass without a print.
        QFile::remove(pdf);
        const int before = count(QStringLiteral("select count(*) from EMR_PrintHistory"));
        // Lives until the end of the case, rejects each authorisation dialog as it opens and
        // counts them.
        doctortest::ModalAnswer refuse("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::mouseClick(window->AdvGlowMenuButton9, Qt::LeftButton);
        EXPECT_EQ(refuse.handled(), c.authorisations);
        EXPECT_EQ(printDialogs, c.prints ? 1 : 0);
        EXPECT_EQ(QFile::exists(pdf), c.prints);
        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_PrintHistory")) - before, c.prints ? 1 : 0);
        window->CloseAllTabs();
        // A repeated print by the same user raises the count in an existing row and adds no row.
        // Emptying the table keeps "one more row" a true sign of a print.
        run({QStringLiteral("delete from EMR_PrintHistory")});
    }
}

// A row stands for one record name, one user and one patient's stay. Printing again under the same
// three raises PrintCount and renews PrintTime.
TEST_P(Printing, HistoryCountsPrintsPerNameUserAndStay) {
    if (!ready()) return;
    dmod->PeopleName = QStringLiteral("陈建国");
    window->OpenRecord(storeRecord(QStringLiteral("日常病程记录"), QStringLiteral("正文")), false);
    window->MenuItem12Click();
    onPrintDialog = [](QPrintDialog&) { return int(QDialog::Rejected); };  // cancelled: still counted
    window->MenuItem12Click();
    // The second taken off allows for a stored time that has lost its fraction. A print at
    // 10:00:05.4 stored as 10:00:05 still passes against 10:00:04.4, while the time of a much
    // earlier print would not.
    const QDateTime beforeThird = QDateTime::currentDateTime().addSecs(-1);
    window->MenuItem12Click();
    // Three calls, the middle one ending in a cancelled dialog, leave one row with the count 3.
    EXPECT_EQ(history(), (QList<QStringList>{{"000001", "张明", "日常病程记录", "3"}}));
    EXPECT_GE(dateTime(QStringLiteral("select PrintTime from EMR_PrintHistory")), beforeThird);

    // Another patient's record of that name gets a row of its own, naming its patient, as
    // does another user.
    dmod->ZhuYuanNo = QStringLiteral("2024000102");
    // The stay number and the patient's name are both taken from dmod when the print is counted,
    // so both have to change before the next record is printed.
    dmod->PeopleName = QStringLiteral("刘桂英");
    window->CloseAllTabs();
    window->OpenRecord(storeRecord(QStringLiteral("日常病程记录"), QStringLiteral("别人的")), false);
    window->MenuItem12Click();
    // Same record name and same stay, so the user alone is what makes the third row.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    window->MenuItem12Click();
    EXPECT_EQ(history(), (QList<QStringList>{{"000001", "张明", "日常病程记录", "3"},
                                             {"000002", "张明", "日常病程记录", "1"},
                                             {"000003", "李华", "日常病程记录", "1"}}));
    QStringList stays;
    db::Query q;
    DMod->db->Query(q, QStringLiteral("select ZhuYuanNo, RuYuanCount, PeopleName from EMR_PrintHistory order by PrintID"),
                    true);
    for (; !q.eof(); q.next())
        stays << q.field("ZhuYuanNo").toString() + QLatin1Char('/') + q.field("RuYuanCount").toString() +
                     QLatin1Char(' ') + q.field("PeopleName").toString();
    // The first row still names the patient it was written for, although dmod has moved on to
    // another one since.
    EXPECT_EQ(stays, (QStringList{QStringLiteral("2024000101/1 陈建国"), QStringLiteral("2024000102/1 刘桂英"),
                                  QStringLiteral("2024000102/1 刘桂英")}));
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// A print into a folder that does not exist fails after the rights have passed. Unlike a cancelled
// dialog, a failure leaves the history empty and shows one message.
TEST_P(Printing, AFailedPrintIsNotCounted) {
    if (!ready()) return;
    window->OpenRecord(storeRecord(QStringLiteral("日常病程记录"), QStringLiteral("正文")), false);
    window->PrintTarget = folder + QStringLiteral("/missing/out.pdf");
    window->MenuItem12Click();
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("错误：|请安装打印机！")});
    EXPECT_TRUE(history().isEmpty());
}

// --- decorations on paper ---

TEST_P(Printing, PageNumbersAndTheContinuationMarkOnPaper) {
    if (!ready()) return;
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    struct Case {
        int style;
        // The number the first sheet carries; later sheets count on from it. Sheets whose number
        // comes out below 1 show none: with -1 the four sheets would be -1, 0, 1 and 2, so the
        // first two stay bare and the third reads 第1页.
        int firstPage;
        bool mark;
        QStringList expected;  // per page; empty entries: no number
    };
    const QList<Case> cases = {
        {2, 1, false, {"共4页第1页", "共4页第2页", "共4页第3页", "共4页第4页"}},
        {0, 3, false, {"第3页", "第4页", "第5页", "第6页"}},  // page numbers come on by themselves
        {1, -1, true, {"", "", "第1页(续页)", "第2页(续页)"}},
    };
    Tfm_EditSub* page = openPages(QStringLiteral("病程"), 4);
    for (const Case& c : cases) {
        // Builds a number that tells the cases apart in a failure message: 201, 3 and 99.
        SCOPED_TRACE(c.style * 100 + c.firstPage);
        // Off for style 0, yet that case still expects numbers, because its first page number is
        // 3.
        page->ShowPageNumbers = c.style != 0;
        page->PageNumberStyle = c.style;
        page->FirstPageNumber = c.firstPage;
        page->ShowContinuationMark = c.mark;
        QFile::remove(pdf);
        window->MenuItem12Click();
        const QStringList pages = pdfPages(pdf);
        // ASSERT, because the loop below indexes four pages and must not run on a shorter list.
        ASSERT_EQ(pages.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QString text = pages[i];
            EXPECT_TRUE(text.contains(squeezed(QStringLiteral("第%1段").arg(i + 1)))) << i + 1;
            if (!c.expected[i].isEmpty()) {
                EXPECT_TRUE(text.contains(squeezed(c.expected[i]))) << i + 1 << " " << pdfPages(pdf)[i].toStdString();
            }
            // The total belongs to style 2 alone, so the other styles must not print it on any
            // sheet.
            EXPECT_EQ(text.contains(squeezed(QStringLiteral("共4页"))), c.style == 2) << i + 1;
            // The mark starts on the second sheet whatever that sheet's number is. In the last
            // case sheet 2 has the mark but no page number.
            EXPECT_EQ(text.contains(squeezed(QStringLiteral("(续页)"))), c.mark && i > 0) << i + 1;
        }
        if (c.firstPage < 1) {
            // The second sheet's number works out at 0 here, and it has to be left off, not
            // printed as 0.
            EXPECT_FALSE(pages[1].contains(squeezed(QStringLiteral("第0页"))));
        }
    }
}

// The print copy breaks its lines where the body does, whatever the wrap mode: page 1 of
// the PDF holds the lines of page 1 on screen, one for one.
TEST_P(Printing, PaperBreaksTheLinesAsTheScreenInBothWrapModes) {
    if (!ready()) return;
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    // Long Latin words and numbers: wrapping anywhere and at words part them differently.
    const QString para = QStringLiteral(
        "患者体温39.2℃，WBC 12.5x10^9/L，予以头孢呋辛酯抗感染治疗 Cefuroxime axetil tablets 0.25g bid "
        "po，复查C-reactive protein及procalcitonin，监测血压130/80mmHg、心率88次/分，建议完善chest CT examination。");
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Set before the record is opened, and the tabs are closed first, so the document is
        // created under the new mode. The ASSERT on wrapsAnywhere confirms that it took effect: 0
        // wraps anywhere, 1 does not.
        run({QStringLiteral("update Emr_GConfig set LINEWRAPMODE = ?")}, {mode});
        window->CloseAllTabs();
        window->OpenRecord(storeRecord(QStringLiteral("病程%1").arg(mode), para), false);
        Tfm_EditSub* page = window->ActivePage();
        richtext::Document* doc = page->SRichViewEdit1->document();
        ASSERT_EQ(doc->wrapsAnywhere(), mode == 0);
        QTextCursor c(doc->part(richtext::Part::Body));
        c.movePosition(QTextCursor::End);
        // Together with the stored text this makes seven copies of the paragraph, enough to fill
        // more than the ten lines asked for below.
        for (int i = 0; i < 6; ++i) {
            c.insertBlock();
            doc->insertText(c, para, 0);
        }
        QStringList screen;
        for (const QString& line : sample::lineTexts(*doc, 0)) screen << squeezed(line);
        // Blank lines are dropped on both sides, since text taken from a PDF may have them where
        // the screen has none.
        screen.removeAll(QString());
        QFile::remove(pdf);
        window->MenuItem12Click();
        QStringList paper;
        // value(0) answers an empty string when the PDF has no page, so the comparison fails in
        // the ordinary way and nothing is read out of range.
        for (const QString& line : pdftext::pages(pdf).value(0).split('\n')) paper << squeezed(line);
        paper.removeAll(QString());
        // Guards the comparison below: two empty lists would be equal and prove nothing about the
        // line breaks.
        ASSERT_GE(screen.size(), 10);
        EXPECT_EQ(paper, screen);
    }
}

// --- the continuation line ---

TEST_P(Printing, PlacingTheLineWithCaretAndKeys) {
    if (!ready()) return;
    Tfm_EditSub* page = openPages(QStringLiteral("病程"), 2);
    // The same command enters and leaves the mode in which the line is placed. While the mode is
    // on the body is read-only, and moving the caret moves the line.
    window->N43Click();
    EXPECT_EQ(N43()->text(), QStringLiteral("返回编辑"));
    EXPECT_TRUE(page->SRichViewEdit1->isReadOnly());
    caretToParagraph(*page, 2);
    const double atCaret = page->ContinuationLineY;
    EXPECT_GT(atCaret, 0);
    const QString before = bodyText(*page);

    page->SRichViewEdit1->setFocus();
    // Each arrow key moves the line by one unit: up and left towards the top of the page, down and
    // right towards the bottom. One step up and then two down end at atCaret + 1.
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(page->ContinuationLineY, atCaret - 1);
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Right);
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(page->ContinuationLineY, atCaret + 1);
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_A);  // other keys do nothing
    EXPECT_DOUBLE_EQ(page->ContinuationLineY, atCaret + 1);
    EXPECT_EQ(bodyText(*page), before);

    // Held at both ends.
    page->ContinuationLineY = 0;
    // The line stays between 0 and the page height; a key that would carry it past either end
    // leaves it where it is.
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(page->ContinuationLineY, 0);
    const double height = page->SRichViewEdit1->document()->pageSize().height();
    page->ContinuationLineY = height;
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(page->ContinuationLineY, height);

    window->N43Click();
    EXPECT_EQ(N43()->text(), QStringLiteral("调整续打线"));
    EXPECT_FALSE(page->AdjustingContinuationLine);
    EXPECT_FALSE(page->SRichViewEdit1->isReadOnly());
}

// N43Click was never called, so no line has been placed. The command stops with a message before
// the print dialog, and nothing is counted.
TEST_P(Printing, ContinuationPrintWithoutALineIsRefused) {
    if (!ready()) return;
    openPages(QStringLiteral("病程"), 2);
    window->N42Click();
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("提示：|请调整续打线！")});
    EXPECT_EQ(printDialogs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_PrintHistory")), 0);
}

TEST_P(Printing, ContinuationPrintLeavesAboveTheLineBlank) {
    if (!ready()) return;
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    Tfm_EditSub* page = openPages(QStringLiteral("病程"), 3);
    // Page 2 holds an old and a new paragraph; the line goes between them.
    richtext::Document* doc = page->SRichViewEdit1->document();
    caretToParagraph(*page, 2);
    QTextCursor c = page->SRichViewEdit1->textCursor();
    // Adds the new paragraph straight after the old one, on the same page, so that page 2 has text
    // on both sides of the line.
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertBlock();
    doc->insertText(c, QStringLiteral("新写的"), 0);
    page->ShowPageNumbers = true;
    page->PageNumberStyle = 1;
    page->SRichViewEdit1->setTextCursor(doc->part(richtext::Part::Body)->find(QStringLiteral("新写的")));
    QTextCursor start = page->SRichViewEdit1->textCursor();
    // Reduces the selected match to a caret before the new text. The cursor is kept, because every
    // case starts from this position.
    start.setPosition(start.selectionStart());
    page->SRichViewEdit1->setTextCursor(start);

    struct Case {
        int to;  // the dialog's to page; 0: as preset
        QStringList expected;
    };
    // The line is on page 2 of 3, so the preset range is 2 to 3 and gives two sheets. Setting the
    // last page to 2 leaves only the sheet with the line.
    const QList<Case> cases = {
        {0, {"新写的", "第3段第3页"}},
        {2, {"新写的"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.to);
        // The caret is put back before the mode is entered, so the line lands between the old and
        // the new paragraph in each case.
        page->SRichViewEdit1->setTextCursor(start);
        window->N43Click();
        ASSERT_TRUE(page->AdjustingContinuationLine);
        const double line = page->ContinuationLineY;
        onPrintDialog = [&](QPrintDialog& d) {
            if (cs.to) d.setFromTo(d.fromPage(), cs.to);
            return int(QDialog::Accepted);
        };
        QFile::remove(pdf);
        window->N42Click();
        // The dialog is preset from the page that holds the line to the last page of the record.
        EXPECT_EQ(dialogFrom, 2);
        EXPECT_EQ(dialogTo, 3);
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), cs.expected.size());
        // The sheet of page 2: only what is below the line, no page number.
        EXPECT_TRUE(pages[0].contains(squeezed(QStringLiteral("新写的"))));
        EXPECT_FALSE(pages[0].contains(squeezed(QStringLiteral("第2页"))));
        const QImage sheet = firstSheet(pdf);
        ASSERT_FALSE(sheet.isNull());
        // Stops two units short of the line, so that ink at its very edge does not count as old
        // text showing through.
        EXPECT_EQ(inkRows(sheet, 0, line - 2), 0);          // header and the old text covered
        EXPECT_GT(inkRows(sheet, line + 1, line + 30), 0);  // the new text
        if (pages.size() > 1) {
            EXPECT_TRUE(pages[1].contains(squeezed(cs.expected[1])));
        }
        // The range left adjust mode; the body stays read-only until it is entered and left again.
        EXPECT_EQ(N43()->text(), QStringLiteral("调整续打线"));
        EXPECT_TRUE(page->SRichViewEdit1->isReadOnly());
        EXPECT_FALSE(page->PrintingContinuation);
    }
    // Each continuation print is a print of the record.
    EXPECT_EQ(history(), (QList<QStringList>{{"000001", "张明", "病程", "2"}}));
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_P(Printing, ContinuationDialogsOtherChoicesPrintWholePages) {
    if (!ready()) return;
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    Tfm_EditSub* page = openPages(QStringLiteral("病程"), 3);
    caretToParagraph(*page, 2);
    // Entered once for the whole test. The choices tried here do not leave the mode, whereas
    // printing a page range does, as the test above shows.
    window->N43Click();
    struct Case {
        QAbstractPrintDialog::PrintRange range;
        QStringList expected;  // a text of each sheet
    };
    // With these two ranges the line has no effect: the text above it is printed as well, and the
    // sheets need not start at the line's page.
    const QList<Case> cases = {
        {QAbstractPrintDialog::AllPages, {"第1段", "第2段", "第3段"}},
        {QAbstractPrintDialog::CurrentPage, {"第1段"}},  // the copy's caret is at its start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.range));
        onPrintDialog = [&](QPrintDialog& d) {
            d.setPrintRange(c.range);
            return int(QDialog::Accepted);
        };
        QFile::remove(pdf);
        window->N42Click();
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), c.expected.size());
        for (int i = 0; i < pages.size(); ++i) EXPECT_TRUE(pages[i].contains(squeezed(c.expected[i]))) << i + 1;
        EXPECT_EQ(N43()->text(), QStringLiteral("返回编辑"));  // still placing the line
        EXPECT_TRUE(page->AdjustingContinuationLine);
    }
    // A cancelled dialog prints nothing and keeps the mode too.
    onPrintDialog = [](QPrintDialog&) { return int(QDialog::Rejected); };
    // The PDF of the last case has to go first, or the check below would find that one.
    QFile::remove(pdf);
    window->N42Click();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(page->AdjustingContinuationLine);
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_P(Printing, TheLineIsDrawnOnTheScreen) {
    if (!ready()) return;
    Tfm_EditSub* page = openPages(QStringLiteral("病程"), 1);
    page->SRichViewEdit1->setZoomPercent(100);
    // Counts strongly red pixels in a picture of the visible part of the page. Pure red (255, 0,
    // 0) counts; black text and white paper do not.
    auto redPixels = [&] {
        const QImage shot = page->SRichViewEdit1->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor px = shot.pixelColor(x, y);
                if (px.red() > 200 && px.green() < 60 && px.blue() < 60) ++red;
            }
        return red;
    };
    // Shows that nothing else in view is red, so the red found later can only come from the line.
    EXPECT_EQ(redPixels(), 0);
    window->N43Click();
    page->ContinuationLineY = 200;
    EXPECT_GT(redPixels(), 0);
    window->N43Click();
    EXPECT_EQ(redPixels(), 0);
}

TEST_P(Printing, TheMenuCaptionFollowsTheActiveTab) {
    if (!ready()) return;
    openPages(QStringLiteral("甲"), 1);
    window->N43Click();
    // The mode belongs to the page and the caption is shared by all tabs. Opening a second record,
    // which is not in the mode, therefore changes the caption back.
    openPages(QStringLiteral("乙"), 1);
    EXPECT_EQ(N43()->text(), QStringLiteral("调整续打线"));
    window->AdvOfficePager1->setCurrentIndex(0);
    EXPECT_EQ(N43()->text(), QStringLiteral("返回编辑"));
    window->AdvOfficePager1->setCurrentIndex(1);
    EXPECT_EQ(N43()->text(), QStringLiteral("调整续打线"));
    // The print button's menu holds the five commands.
    QStringList captions;
    for (QAction* a : window->AdvGlowMenuButton9->menu()->actions()) captions << a->text();
    // The fourth entry is the caption that changes; it reads this way because the second tab is
    // active and not in the mode.
    EXPECT_EQ(captions, (QStringList{"页面设置", "预    览", "打    印", "调整续打线", "续打印病历"}));
}

TEST_P(Printing, ARecordStartingWithATablePrintsItWithoutLines) {
    if (!ready()) return;
    window->NewRecordFromTemplate(storeTemplate(QStringLiteral("护理记录"), QString(), false));
    Tfm_EditSub* page = window->ActivePage();
    richtext::Document* doc = page->SRichViewEdit1->document();
    // Empties the document so that the table becomes its very first item.
    doc->clear();
    QTextCursor c(doc->part(richtext::Part::Body));
    doc->insertTable(c, 2, 2);
    page->SRichViewEdit1->setTextCursor(c);
    window->N43Click();
    window->N42Click();
    // Answers the border of the first table in the body, or -1 when there is none. A missing table
    // then fails both checks below, as -1 is neither 0 nor greater than 0.
    const auto border = [](const richtext::PageView& v) {
        const richtext::Document* d = v.document();
        for (const richtext::Item& it : d->items(richtext::Part::Body))
            if (it.kind == richtext::ItemKind::Table) return d->table(it)->format().border();
        return -1.0;
    };
    EXPECT_EQ(printDialogs, 1);
    // SRichViewEdit2 holds the copy that is printed. The border is taken away there only, and the
    // record being edited keeps its own.
    EXPECT_EQ(border(*page->SRichViewEdit2), 0);
    EXPECT_GT(border(*page->SRichViewEdit1), 0);
}

TEST_P(Printing, PageSetupAndPreviewFromTheMenu) {
    if (!ready()) return;
    openPages(QStringLiteral("病程"), 2);
    QStringList dialogs;
    // Answers the page setup dialog, while the preview goes to the runner installed in SetUp. That
    // is why the two are counted in different places.
    onDialog = [&](QDialog& d) {
        dialogs << d.metaObject()->className();
        return int(QDialog::Rejected);
    };
    window->N41->trigger();
    EXPECT_EQ(dialogs.size(), 1);
    window->MenuItem11->trigger();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(printDialogs, 0);
    EXPECT_TRUE(history().isEmpty());
}

// Printing from the preview (without a printer the only way, into a PDF file) asks the
// same rights as "打印" and is counted in the print history; looking only is not.
TEST_P(Printing, APrintFromThePreviewPassesTheRightsAndIsCounted) {
    if (!ready()) return;
    const QString bh = storeRecord(QStringLiteral("首次病程记录"), QStringLiteral("正文"));
    const QString chosen = folder + QStringLiteral("/预览打印.pdf");
    int fileDialogs = 0;
    bool printFromPreview = true;
    // Takes the place of the runner from SetUp. It answers the preview by triggering its print
    // action, picks the chosen file in a file dialog, and counts anything else as a print dialog,
    // which no case here expects.
    printing::DocumentPrinter::setDialogRunner([&](QDialog& d) {
        if (auto* preview = dynamic_cast<printing::PreviewDialog*>(&d)) {
            ++previews;
            if (!printFromPreview) return int(QDialog::Rejected);
            preview->printAction()->trigger();
            return preview->result();
        }
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            ++fileDialogs;
            files->selectFile(chosen);
            return int(QDialog::Accepted);
        }
        ++printDialogs;
        return int(QDialog::Accepted);
    });
    struct Case {
        const char* card;
        bool prints;
        const char* how;   // where the preview prints to
    };
    const QList<Case> cases = {
        {"1001", true, "the record window's file"},
        {"1003", false, "the record window's file"},   // 王强 of another department, authorisation refused
        {"1001", true, "a file asked for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.how);
        // The wording of how decides which case this is, so changing that sentence in the table
        // also changes what is tested.
        const bool asked = QString::fromLatin1(c.how) == QStringLiteral("a file asked for");
        if (asked && printing::DocumentPrinter::printerAvailable()) continue;   // the print dialog would come
        // An empty target makes the preview's print ask for a file name when no printer is
        // available.
        window->PrintTarget = asked ? QString() : pdf;
        ASSERT_TRUE(dmod->person.Load(QString::fromLatin1(c.card)));
        window->OpenRecord(bh, false);
        QFile::remove(pdf);
        QFile::remove(chosen);
        previews = fileDialogs = 0;
        // With the table empty the next print is numbered 000001 again, which is what the expected
        // row below relies on.
        run({QStringLiteral("delete from EMR_PrintHistory")});
        doctortest::ModalAnswer refuse("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        window->MenuItem11->trigger();
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(fileDialogs, c.prints && asked ? 1 : 0);
        EXPECT_EQ(QFile::exists(asked ? chosen : pdf), c.prints);
        const QList<QStringList> counted = {{QStringLiteral("000001"), dmod->person.XM, QStringLiteral("首次病程记录"),
                                             QStringLiteral("1")}};
        EXPECT_EQ(history(), c.prints ? counted : QList<QStringList>());
        if (!c.prints) {
            EXPECT_GE(refuse.handled(), 1);
        }
        window->CloseAllTabs();
    }
    // Looking without printing counts nothing.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    // The last case may have left the target empty, so it is set again for the check without a
    // print.
    window->PrintTarget = pdf;
    window->OpenRecord(bh, false);
    run({QStringLiteral("delete from EMR_PrintHistory")});
    // The runner holds this flag by reference, so the change takes effect without installing it
    // again.
    printFromPreview = false;
    window->MenuItem11->trigger();
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(printDialogs, 0);
    EXPECT_TRUE(shownBoxes().isEmpty()) << qPrintable(shownBoxes().join('|'));
}

// A continuation print asks the print rights as "打印" does.
TEST_P(Printing, AContinuationPrintPassesTheRights) {
    if (!ready()) return;
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1003")));
    openPages(QStringLiteral("病程"), 2);
    // Placing the line first makes sure that the refusal comes from the rights and not from a
    // missing line.
    window->N43Click();
    doctortest::ModalAnswer refuse("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    window->N42Click();
    EXPECT_EQ(refuse.handled(), 1);
    EXPECT_EQ(printDialogs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(history().isEmpty());
}

TEST_P(Printing, TwoWorkstationsCountingFirstPrintsAtOnceKeepBothRows) {
    if (!ready()) return;
    // Another workstation counts its first print of another record: it has taken the
    // table's lock and its next PrintID, and writes its row a moment later.
    const db::ConnectionParams params = DMod->db->MainConnection.params();
    // Holds this thread back until the other one has the lock and its key. Without it this thread
    // might write first and the test would show no waiting. Every early return in the thread
    // releases it too, or acquire would block for ever.
    QSemaphore keyTaken;
    QString otherId, otherError;
    std::thread other([&] {
        db::Connection c;
        if (!c.open(params)) {
            otherError = c.lastError();
            keyTaken.release();
            return;
        }
        {
            // The inner block ends the transaction object's life before the connection it works on
            // is closed.
            KeyTransaction t(c, QStringLiteral("EMR_PrintHistory"));
            if (!t.Begin()) {
                otherError = t.Error();
                keyTaken.release();
                return;
            }
            db::Query q(&c);
            q.setSql(QStringLiteral("select PrintID from EMR_PrintHistory"));
            // Stays 0 for an empty table, so the first key is 0 + 1 padded to six digits, 000001.
            int largest = 0;
            if (q.open())
                for (; !q.eof(); q.next()) largest = std::max(largest, q.field("PrintID").toString().toInt());
            otherId = QString::number(largest + 1).rightJustified(6, QLatin1Char('0'));
            keyTaken.release();
            // Keeps the lock for a while with the key taken but the row not yet written. A second
            // writer that did not wait would find the table empty in this gap and take 000001 as
            // well.
            QThread::msleep(400);
            q.setSql(QStringLiteral("insert into EMR_PrintHistory (PrintID, PrintRy, PrintBlName, PrintTime, PrintCount) "
                                    "values (?, ?, ?, ?, ?)"));
            q.setValues({otherId, QStringLiteral("李华"), QStringLiteral("出院记录"), QDateTime::currentDateTime(),
                         QStringLiteral("1")});
            if (!q.exec()) otherError = q.lastError();
            if (!t.Commit()) otherError = t.Error();
        }
        c.close();
    });
    keyTaken.acquire();
    QElapsedTimer waited;
    waited.start();
    const bool written = window->WritePrintHistory(QStringLiteral("首次病程记录"));
    const qint64 ms = waited.elapsed();
    // otherId and otherError are written by the thread, so they may only be read here after it has
    // ended.
    other.join();
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_TRUE(written);
    // Less than the 400 ms of the pause, because the clock starts a little after the other thread
    // has begun to sleep.
    EXPECT_GE(ms, 300) << "this workstation waited for the other one's row";
    EXPECT_EQ(otherId, QStringLiteral("000001"));
    EXPECT_EQ(history(), (QList<QStringList>{{"000001", "李华", "出院记录", "1"},
                                             {"000002", "张明", "首次病程记录", "1"}}));
    EXPECT_TRUE(shownBoxes().isEmpty());
}

// The unique index allows one row for each record name. A second user's first print needs a new
// row and is refused, while the first user's next print only changes the row that is there.
TEST_P(Printing, AFailedHistoryWriteIsShownAndChangesNothing) {
    if (!ready()) return;
    window->OpenRecord(storeRecord(QStringLiteral("日常病程记录"), QStringLiteral("正文")), false);
    window->MenuItem12Click();
    // Another user's first print of the name cannot be written.
    run({QStringLiteral("create unique index print_name_once on EMR_PrintHistory (PrintBlName)")});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    window->MenuItem12Click();
    // ASSERT, because the next line reads the first box and needs it to exist.
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_TRUE(shownBoxes()[0].startsWith(QStringLiteral("数据库错误|")));
    EXPECT_EQ(history(), (QList<QStringList>{{"000001", "张明", "日常病程记录", "1"}}));
    // The same failure through a direct call: the caller learns of it from the return value as
    // well as from the message.
    EXPECT_FALSE(window->WritePrintHistory(QStringLiteral("日常病程记录")));
    // The table is usable afterwards: the first user's next print is counted.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    // This would fail or hang if the refused write had left its transaction open on the table.
    EXPECT_TRUE(window->WritePrintHistory(QStringLiteral("日常病程记录")));
    EXPECT_EQ(history(), (QList<QStringList>{{"000001", "张明", "日常病程记录", "2"}}));
}

// Tests written with TEST_P run only for a suite that has been given parameter values, so the name
// here has to be that of the fixture class.
EMR_DOCTOR_ENGINES(Printing);

}  // namespace
