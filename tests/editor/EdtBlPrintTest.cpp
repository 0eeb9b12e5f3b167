// The nurse's record page on paper and in revision, both engines: page numbers in the
// print, placing the continuation line, the continuation print from a later page, the
// discharge question, the rulers; revising text with its trace, and the strike lines of
// both workstations' revisions.
#include "tests/editor/EdtBlFixture.h"
#include "tests/print/PdfText.h"

#include "platform/print/DocumentPrinter.h"
#include "platform/print/PreviewDialog.h"
#include "platform/richtext/Ruler.h"
#include "platform/ui/MessageBoxHook.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QTest>

namespace {

using namespace edtbltest;
using pdftext::squeezed;

// Every test here starts with a print dialog that is accepted unseen. The runner notes the page
// range the dialog was offered, so a test can check the range without a printer or a user.
class EdtBlPrint : public EdtBlTest {
protected:
    void SetUp() override {
        EdtBlTest::SetUp();
        if (!ready()) return;
        pdf = folder + QStringLiteral("/nursing.pdf");
        printing::DocumentPrinter::setDialogRunner([this](QDialog& d) {
            auto* dialog = qobject_cast<QPrintDialog*>(&d);
            // A dialog that is not the print dialog is refused, so an unexpected one cannot pass
            // for a successful print.
            if (!dialog) return int(QDialog::Rejected);
            ++printDialogs;
            dialogFrom = dialog->fromPage();
            dialogTo = dialog->toPage();
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override {
        // The runner captures this fixture and must not be left behind for the next test.
        printing::DocumentPrinter::setDialogRunner({});
        EdtBlTest::TearDown();
    }

    // A stored nursing record of `pages` pages, "第N段" on each, open on the page.
    Tfm_Edt_Bl* openPages(int pages, int gkbz, const QString& table = QStringLiteral("EMR_NURSEHULI"),
                          const QString& item = Item) {
        // The record is stored with page numbers switched on. A test chooses the table and gkbz to
        // get an editable or a read-only page.
        const QString bh = putRecord(table, item, ItemName + "1", gkbz, true);
        Tfm_Edt_Bl* p = open();
        p->OpenRecord(bh, item, table == QStringLiteral("EMR_NURSEHULI") ? QStringLiteral("护理记录")
                                                                        : QStringLiteral("住院病历"));
        richtext::Document* doc = body().document();
        // The cursor starts behind the template's text, so page 1 holds the elements and the first
        // paragraph. Each later page takes one break and one paragraph: for three pages the loop
        // runs for 2 and 3.
        QTextCursor c(doc->part(richtext::Part::Body));
        c.movePosition(QTextCursor::End);
        doc->insertText(c, QStringLiteral("第1段"), 0);
        for (int n = 2; n <= pages; ++n) {
            doc->insertBreak(c);
            doc->insertText(c, QStringLiteral("第%1段").arg(n), 0);
        }
        // Holds only while the template's text and the first paragraph fit on one page. It does
        // not stop the test, because the function returns a pointer.
        EXPECT_EQ(doc->pageCount(), pages);
        return p;
    }
    void caretToParagraph(int n) {
        QTextCursor found = body().document()->part(richtext::Part::Body)->find(QStringLiteral("第%1段").arg(n));
        ASSERT_FALSE(found.isNull());
        // The search returns the found text selected; setting the position drops the selection and
        // leaves the caret in front of the text.
        found.setPosition(found.selectionStart());
        body().setTextCursor(found);
    }
    printing::PrintRequest target() const {
        // Even with a file as its target the print still brings up the print dialog, which is why
        // the tests can count it.
        printing::PrintRequest where;
        where.pdfFile = pdf;
        return where;
    }
    QStringList pdfPages() const {
        QStringList pages = pdftext::pages(pdf);
        // The expected texts go through squeezed too, so both sides are compared in the same form.
        for (QString& page : pages) page = squeezed(page);
        return pages;
    }

    QString pdf;
    int printDialogs = 0;
    int dialogFrom = 0, dialogTo = 0;
};

TEST_P(EdtBlPrint, ThePrintCarriesTheChosenPageNumbers) {
    if (!ready()) return;
    if (!pdftext::available()) GTEST_SKIP() << "pdftotext missing";
    Tfm_Edt_Bl* p = openPages(3, 2);
    ASSERT_TRUE(p->PrintClick(target()).ok);
    EXPECT_EQ(printDialogs, 1);
    QStringList pages = pdfPages();
    ASSERT_EQ(pages.size(), 3);
    // The list counts from 0, so entry 1 is the second of the three sheets and must say page 2 of
    // 3.
    EXPECT_TRUE(pages[1].contains(squeezed(QStringLiteral("共 3 页   第 2 页")))) << pages[1].toStdString();
    // The page number alone.
    p->Commands->N47->trigger();  // off: "<第 页>" is not ticked either
    p->Commands->N48->trigger();
    ASSERT_EQ(p->Page->PageNumberStyle, 1);
    // Without this a print that wrote nothing would leave the first file to be read again.
    QFile::remove(pdf);
    ASSERT_TRUE(p->PrintClick(target()).ok);
    pages = pdfPages();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains(squeezed(QStringLiteral("第 2 页"))));
    // The body of this page is only its one paragraph, so the character could come only from the
    // total.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("共")));
    // The record itself keeps its element colours.
    EXPECT_TRUE(body().document()->styles().textStyle(1).background.isValid());
}

// The records office's page has the nurse's routes: "打印预览", and from the preview, without
// a printer, a PDF file it asks for, holding the record.
TEST_P(EdtBlPrint, TheRecordsOfficePrintsThroughThePreviewIntoAPdfFile) {
    if (!ready()) return;
    // With a printer the route leads to the print dialog, which the runner below refuses.
    if (printing::DocumentPrinter::printerAvailable()) GTEST_SKIP() << "a printer is installed: the print dialog comes";
    const QString bh = putRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("10"), QStringLiteral("首次病程记录"), 0, true);
    Tfm_Edt_Bl* p = open(Tfm_Edt_Bl::Station::RecordsOffice);
    p->OpenRecord(bh, QStringLiteral("10"));
    ASSERT_EQ(p->ShownRecord(), bh);
    const QString chosen = folder + QStringLiteral("/病案.pdf");
    int previews = 0, files = 0;
    // Replaces the runner from SetUp for this test. It refers to local variables, and TearDown
    // drops it before the page is closed.
    printing::DocumentPrinter::setDialogRunner([&](QDialog& d) {
        if (auto* preview = dynamic_cast<printing::PreviewDialog*>(&d)) {
            ++previews;
            // The file dialog comes up inside this call and is answered by the same runner, so the
            // preview's result is read only after the trigger returns.
            preview->printAction()->trigger();
            return preview->result();
        }
        if (auto* save = qobject_cast<QFileDialog*>(&d)) {
            ++files;
            EXPECT_EQ(save->windowTitle(), QStringLiteral("打印到PDF文件"));
            // The dialog is never shown: the name is set on the object, and returning Accepted
            // stands for the user's confirmation.
            save->selectFile(chosen);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(p->N27->isVisible());
    p->N27->trigger();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(files, 1);
    ASSERT_TRUE(QFile::exists(chosen));
    EXPECT_GT(QFileInfo(chosen).size(), 0);
    if (pdftext::available()) {
        const QStringList pages = pdftext::pages(chosen);
        ASSERT_FALSE(pages.isEmpty());
        // The record as stored: the records office fills nothing in.
        EXPECT_TRUE(squeezed(pages[0]).contains(squeezed(QStringLiteral("姓名：某某")))) << pages[0].toStdString();
    }
    // The whole route has to run without a message box.
    EXPECT_TRUE(shownTexts().isEmpty()) << qPrintable(shownTexts().join('|'));
}

TEST_P(EdtBlPrint, ADischargedPatientsRecordIsPrintedWhenTheNurseSaysSo) {
    if (!ready()) return;
    // Written before openPages, so the page meets a patient who is already discharged.
    exec("update EMR_DOC_EMR_INFO set PeopleEmrState = ? where ZhuYuanNo = ?", {QStringLiteral("出院"), "ZY001"});
    Tfm_Edt_Bl* p = openPages(1, 1);
    nextAnswer = ui::No;
    p->PrintClick(target());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("病人已归档，是否打印?")});
    EXPECT_FALSE(QFile::exists(pdf));
    // No dialog was counted, so the question comes before the print dialog and a No ends the print
    // there.
    EXPECT_EQ(printDialogs, 0);
    nextAnswer = ui::Yes;
    EXPECT_TRUE(p->PrintClick(target()).ok);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_P(EdtBlPrint, TheLineStopsAtTheTopAndAtTheDocumentsHeight) {
    if (!ready()) return;
    Tfm_Edt_Bl* p = openPages(1, 0);
    // The same command starts and ends the placing of the line; while it is on, the caption offers
    // the way back and the body is locked.
    p->N43Click();
    ASSERT_TRUE(p->Page->AdjustingContinuationLine);
    EXPECT_EQ(p->N43->text(), QStringLiteral("返回编辑"));
    EXPECT_TRUE(body().isReadOnly());
    // Up and Left both raise the line. It starts 1 below the top, and after both keys it must
    // stand at exactly 0, not at a negative value.
    p->Page->ContinuationLineY = 1;
    QTest::keyClick(&body(), Qt::Key_Up);
    QTest::keyClick(&body(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(p->Page->ContinuationLineY, 0);
    const double height = body().document()->pageSize().height();
    // The same at the lower end: from height - 1, Down and Right must leave the line at exactly
    // the page height.
    p->Page->ContinuationLineY = height - 1;
    QTest::keyClick(&body(), Qt::Key_Down);
    QTest::keyClick(&body(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(p->Page->ContinuationLineY, height);
    // Keys type nothing meanwhile.
    QTest::keyClicks(&body(), QStringLiteral("ab"));
    EXPECT_FALSE(p->IsModified() && plainText().contains(QStringLiteral("ab")));
}

// Runs once on a record the nurse may edit and once on one that opens read-only, because
// afterwards the page must return to whichever mode it had.
TEST_P(EdtBlPrint, AContinuationPrintFromPage3LeavesWhatIsAboveTheLineWhite) {
    if (!ready()) return;
    if (!pdftext::available()) GTEST_SKIP() << "pdftotext missing";
    struct Case {
        QString table, item;
        bool editable;
    } cases[] = {{QStringLiteral("EMR_NURSEHULI"), Item, true}, {QStringLiteral("EMR_BGBLB"), QStringLiteral("1"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        Tfm_Edt_Bl* p = openPages(4, 2, c.table, c.item);
        ASSERT_EQ(body().isReadOnly(), !c.editable);
        caretToParagraph(3);
        QTextCursor at = body().textCursor();
        at.movePosition(QTextCursor::EndOfBlock);
        body().setTextCursor(at);
        // Page 3 now has an old line and, in a block of its own, a new one. The text goes into the
        // document directly, so this works on the read-only record too.
        body().document()->insertText(at, QStringLiteral("旧"), 0);
        at.insertBlock();
        body().document()->insertText(at, QStringLiteral("新写的"), 0);
        QTextCursor start(body().document()->part(richtext::Part::Body)->find(QStringLiteral("新写的")));
        // The caret goes in front of the new text before N43Click, and the line is expected to
        // come up just above that text.
        start.setPosition(start.selectionStart());
        body().setTextCursor(start);
        // currentPage counts from 0, so 2 is the third page; the print dialog counts from 1 and
        // must offer 3 to 4.
        ASSERT_EQ(body().currentPage(), 2);
        p->Page->ShowPageNoItem = true;
        p->N43Click();
        // Read before printing, because the print ends the placing and the line is no longer set
        // afterwards.
        const double line = p->Page->ContinuationLineY;
        ASSERT_GT(line, 0);
        QFile::remove(pdf);
        ASSERT_TRUE(p->N42Click(target()).ok);
        EXPECT_EQ(dialogFrom, 3);
        EXPECT_EQ(dialogTo, 4);
        const QStringList pages = pdfPages();
        // Pages 1 and 2 of the four are left out, so entry 0 of the list is page 3.
        ASSERT_EQ(pages.size(), 2);
        EXPECT_TRUE(pages[0].contains(squeezed(QStringLiteral("新写的"))));
        // Continued sheets carry the page number alone, whatever the style.
        EXPECT_TRUE(pages[0].contains(squeezed(QStringLiteral("第 3 页")))) << pages[0].toStdString();
        EXPECT_FALSE(pages[0].contains(QStringLiteral("共")));
        EXPECT_TRUE(pages[1].contains(squeezed(QStringLiteral("第 4 页"))));
        const QImage sheet = pdftext::firstSheet(pdf);
        ASSERT_FALSE(sheet.isNull());
        // What was printed before lies under white paint: no ink above the line.
        EXPECT_EQ(pdftext::inkRows(sheet, 0, line - 2), 0);
        // Also shows that the sheet is not simply blank, which would satisfy the check above. The
        // small distances on both sides keep the edge at the line out of either count.
        EXPECT_GT(pdftext::inkRows(sheet, line + 1, line + 30), 0);
        // The record is back in its own mode.
        EXPECT_FALSE(p->Page->AdjustingContinuationLine);
        EXPECT_FALSE(p->Page->PrintingContinuation);
        EXPECT_EQ(p->N43->text(), QStringLiteral("调整续打线"));
        EXPECT_EQ(body().isReadOnly(), !c.editable);
        // Without the line there is nothing to continue.
        boxes->clear();
        // Removed first, so that a missing file afterwards proves the refused print wrote nothing.
        QFile::remove(pdf);
        p->N42Click(target());
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请调整续打线！")});
        EXPECT_FALSE(QFile::exists(pdf));
        // Closes this page before the next case opens its own.
        page.reset();
        printDialogs = 0;
    }
}

TEST_P(EdtBlPrint, TheRulersFollowAMarginChange) {
    if (!ready()) return;
    Tfm_Edt_Bl* p = openPages(1, 0);
    EXPECT_TRUE(p->Page->SclRVRuler1->isVisible());
    EXPECT_TRUE(p->Page->SclRVRuler2->isVisible());
    // This is a copy, so the margins count only once it is set back. It holds millimetres while
    // the rulers report centimetres: 31 becomes 3.1, 12 becomes 1.2 and 27 becomes 2.7.
    richtext::PageSetup setup = body().document()->pageSetup();
    setup.leftMm = 31;
    setup.rightMm = 12;
    setup.topMm = 27;
    body().document()->setPageSetup(setup);
    QCoreApplication::processEvents();
    EXPECT_NEAR(p->Page->SclRVRuler1->startMarginCm(), 3.1, 0.01);
    EXPECT_NEAR(p->Page->SclRVRuler1->endMarginCm(), 1.2, 0.01);
    EXPECT_NEAR(p->Page->SclRVRuler2->startMarginCm(), 2.7, 0.01);
}

// --- revision ---

TEST_P(EdtBlPrint, ARevisionKeepsTheOldTextStruckAndTracesTheNurse) {
    if (!ready()) return;
    Tfm_Edt_Bl* p = openPages(1, 0);
    int asked = 0;
    QString answer;
    // Only input boxes are counted; other boxes get OK. The answer is captured by reference, so
    // assigning it later changes the reply, and while it is empty the box is cancelled.
    boxes->setAnswerer([&](ui::BoxRequest& r) {
        if (r.kind != ui::BoxKind::Input) return int(ui::Ok);
        ++asked;
        if (answer.isEmpty()) return int(ui::Cancel);
        r.value1 = answer;
        return int(ui::Ok);
    });
    // Nothing selected: no question.
    p->ReviseClick();
    EXPECT_EQ(asked, 0);
    // Text and style count before any revision; the cancelled one must leave the text description
    // as it is.
    const QStringList before = describe(*body().document());
    const int styles = body().document()->styles().textStyleCount();

    auto selectText = [&](const QString& text) {
        QTextCursor found = body().document()->part(richtext::Part::Body)->find(text);
        // Leaves only this lambda when the text is missing; the test itself carries on.
        ASSERT_FALSE(found.isNull());
        body().setTextCursor(found);
    };
    // Cancel changes nothing.
    selectText(QStringLiteral("第1段"));
    p->ReviseClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(describe(*body().document()), before);
    EXPECT_EQ(count(QStringLiteral("EMR_Trace")), 0);

    answer = QStringLiteral("第一段");
    // The text is not selected again: the cancelled attempt must have left the selection in place.
    p->ReviseClick();
    richtext::Document& doc = *body().document();
    // After a revision the caret is in the inserted text. Its hint is the key of the row in
    // EMR_Trace, which the queries below look up.
    const richtext::Item inserted = body().caretItem();
    EXPECT_EQ(doc.itemText(inserted), QStringLiteral("第一段"));
    const int trace = doc.styles().textStyleCount();
    EXPECT_EQ(trace, styles + 1);
    // Styles count from 0, so the one just added is at count - 1: with 6 styles it is number 5.
    EXPECT_EQ(doc.styles().textStyle(trace - 1).name, QStringLiteral("OLDTRACE"));
    EXPECT_EQ(doc.styles().textStyle(trace - 1).color, QColor(255, 0, 0));
    EXPECT_EQ(value("select docname from EMR_Trace where gdui = ?", {inserted.hint}).toString(), QStringLiteral("赵丽"));
    EXPECT_EQ(value("select docno from EMR_Trace where gdui = ?", {inserted.hint}).toString(), QStringLiteral("2001"));
    EXPECT_EQ(value("select brname from EMR_Trace where gdui = ?", {inserted.hint}).toString(), QStringLiteral("张三"));
    EXPECT_EQ(value("select brbianno from EMR_Trace where gdui = ?", {inserted.hint}).toString(), QStringLiteral("BA001"));

    // A second revision of text in the same style shares the trace style.
    answer = QStringLiteral("完毕");
    // Like the paragraph revised first, this text is in style 0, so no further trace style may
    // appear, only a second trace row.
    selectText(QStringLiteral(" 完。"));
    p->ReviseClick();
    EXPECT_EQ(doc.styles().textStyleCount(), trace);
    EXPECT_EQ(count(QStringLiteral("EMR_Trace")), 2);

    // The hint names who revised and when; another hint shows nothing.
    QString shown = inserted.hint;
    // The text goes in as the bare key and must come back as the nurse's name and the date.
    p->Page->SRichViewEdit1ItemHint(inserted.hint, &shown);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("赵丽 ") + QDate::currentDate().toString("yyyy-MM-dd")))
        << qPrintable(shown);
    shown = QStringLiteral("F00D");
    p->Page->SRichViewEdit1ItemHint(shown, &shown);
    // A key without a trace row empties the text, so the user never sees the bare key.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(p->IsModified());
}

TEST_P(EdtBlPrint, RevisionsOfBothWorkstationsAreStruckThrough) {
    if (!ready()) return;
    // Draws one style on a small white image and counts the dark pixels. No text is passed in, so
    // dark pixels can come only from the strike lines.
    auto ink = [](const richtext::TextStyle& style) {
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        Tfm_EditSub::RVStyle1DrawStyleText(&painter, style, QRectF(5, 0, 50, 20));
        // The painter has to finish before the pixels are read.
        painter.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    richtext::TextStyle nurse;
    nurse.name = QStringLiteral("OLDTRACE");  // this page's marker
    richtext::TextStyle doctor;
    doctor.fontFamily = QStringLiteral("OLDTRACE");  // the doctor's
    richtext::TextStyle plain;
    plain.name = QStringLiteral("Normal text");
    // One row of pixels across the 50 wide rectangle gives about 50, so more than 80 asks for more
    // than a single thin line.
    EXPECT_GT(ink(nurse), 80);
    EXPECT_EQ(ink(nurse), ink(doctor));
    EXPECT_EQ(ink(plain), 0);
    // The doctor's page marks by font name, this one by style name.
    Tfm_Edt_Bl* p = open();
    richtext::TextStyle s;
    EXPECT_EQ(p->Page->SRichViewEdit1StyleConversion(s, 119).name, QStringLiteral("OLDTRACE"));
    // A record page on its own, not inside the nurse's page. Both are asked to convert the same
    // style number, so the difference in the marker comes from the page.
    Tfm_EditSub doctorPage(nullptr, nullptr, nullptr, nullptr, 1, QString(), QString(), nullptr);
    EXPECT_EQ(doctorPage.SRichViewEdit1StyleConversion(s, 119).fontFamily, QStringLiteral("OLDTRACE"));
}

// Parameterised tests need this instantiation to run at all; it runs each of them once per
// database engine.
EMR_DOC_BOTH_ENGINES(EdtBlPrint);

}  // namespace
