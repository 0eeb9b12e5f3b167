// Printing: page for page as on screen, header and footer on every sheet.

#include "../richtext/SampleDocument.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"
#include "tests/print/PreviewPages.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/PageView.h"

#include <QCoreApplication>
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace richtext;
using printing::DocumentPrinter;
using printing::PrintRequest;

namespace {

const QString HeaderText = QStringLiteral("某某人民医院住院病历");
const QString FooterText = QStringLiteral("病案号0001");

void addHeaderAndFooter(Document& doc) {
    QTextCursor h(doc.part(Part::Header));
    doc.insertText(h, HeaderText, 0);
    QTextCursor f(doc.part(Part::Footer));
    doc.insertText(f, FooterText, 0);
}

int pdfPages(const QString& file) { return pdftext::pageObjects(file); }
bool havePdfToText() { return pdftext::available(); }
QStringList pdfText(const QString& file, bool raw = true) { return pdftext::pages(file, raw); }
QString squeeze(const QString& s) { return pdftext::squeezed(s); }

// gtest builds a new fixture object for each test, so dir is asked for anew before each body runs,
// and pdf() only joins a file name to it without creating anything.
class PrintTest : public ::testing::Test {
protected:
    QString pdf(const QString& name) const { return dir + "/" + name; }
    QString dir = fixtures::scratchDir();
};

}  // namespace

TEST_F(PrintTest, FortyPagesWithHeaderAndFooterOnEach) {
    Document doc;
    addHeaderAndFooter(doc);
    // The fill may run past page 40, so the loop below takes body edits back until the count is no
    // longer above 40. One undo can remove more than a page's worth, leaving 39 for example, and
    // the assert stops the test there.
    sample::fillRecord(doc, 40);
    while (doc.pageCount() > 40) doc.part(Part::Body)->undo();  // trim the last step back
    ASSERT_EQ(doc.pageCount(), 40);
    DocumentPrinter printer(doc);
    // Filled by the hook through a reference, so it has to stay alive until print() has returned.
    QList<int> hooked;
    printer.setPaintOverPage([&](QPainter& p, int page, const QRectF& r) {
        // Onto the paper or the PDF file; the text layer's pass paints onto a device of its own.
        if (p.paintEngine()->type() != QPaintEngine::User) hooked << page;
        p.setFont(doc.styles().font(0));
        // The page index counts from 0, so page 0 is labelled "第 1 页". The label sits in a strip
        // 20 high that starts 40 above the bottom edge.
        p.drawText(QRectF(r.left(), r.bottom() - 40, r.width(), 20), Qt::AlignCenter,
                   QStringLiteral("第 %1 页").arg(page + 1));
    });
    PrintRequest req;
    req.pdfFile = pdf("forty.pdf");
    const printing::PrintResult res = printer.print(req);
    ASSERT_TRUE(res.ok) << res.message.toStdString();
    EXPECT_EQ(res.sheets, 40);
    EXPECT_EQ(pdfPages(req.pdfFile), 40);
    // Counts the hook's calls on the real output, one for each sheet. Which number landed on which
    // page is checked through the extracted text further down.
    EXPECT_EQ(hooked.size(), 40);
    // Skipping only here lets the page and hook counts above be checked even on a machine without
    // the tool.
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    const QStringList pages = pdfText(req.pdfFile);
    // The loop runs over the pages that were extracted, so a short list would pass without the
    // absent pages being looked at. The size has to be settled first.
    ASSERT_EQ(pages.size(), 40);
    for (int i = 0; i < pages.size(); ++i) {
        const QString text = squeeze(pages[i]);
        EXPECT_TRUE(text.contains(squeeze(HeaderText))) << "page " << i + 1;
        EXPECT_TRUE(text.contains(squeeze(FooterText))) << "page " << i + 1;
        // The hook draws the number with blanks around it, "第 1 页", while "第1页" is looked for. The
        // match relies on both sides having gone through squeeze.
        EXPECT_TRUE(text.contains(squeeze(QStringLiteral("第%1页").arg(i + 1)))) << "page " << i + 1;
    }
}

TEST_F(PrintTest, FirstPageBreaksItsLinesAsTheScreenDoes) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    Document doc;
    addHeaderAndFooter(doc);
    QTextCursor c(doc.part(Part::Body));
    const QString para = QStringLiteral(
        "患者于三天前无明显诱因出现发热，体温最高39.2℃，伴畏寒、咳嗽、咳少量白色黏痰，无胸痛、咯血。");
    // The leading piece is 20 characters long at i = 0, 36 at i = 16 and 20 again at i = 17. The
    // element and the full sentence after it therefore start at shifting places, and the line
    // breaks fall differently from one paragraph to the next.
    for (int i = 0; i < 30; ++i) {
        doc.insertText(c, para.left(20 + i % 17), 0);
        doc.insertText(c, QStringLiteral("元素%1").arg(i), 1, QStringLiteral("G%1").arg(i));
        doc.insertText(c, para, 0);
        c.insertBlock();
    }
    // With a single page, the one-page PDF expected below would not show that CurrentPage picked a
    // page out of several.
    ASSERT_GE(doc.pageCount(), 2);
    PrintRequest req;
    req.pdfFile = pdf("lines.pdf");
    req.range = PrintRequest::CurrentPage;
    // Requests count pages from 1, while lineTexts counts from 0: page 1 here and index 0 below
    // are the same page.
    req.currentPage = 1;
    ASSERT_TRUE(DocumentPrinter(doc).print(req).ok);
    EXPECT_EQ(pdfPages(req.pdfFile), 1);

    QStringList screen;
    for (const QString& line : sample::lineTexts(doc, 0)) screen << squeeze(line);
    screen.removeAll(squeeze({}));
    QStringList paper;
    // value(0) gives an empty string when no page was extracted, so that case ends in a failed
    // comparison and not in an index out of range.
    for (const QString& line : pdfText(req.pdfFile).value(0).split('\n')) paper << squeeze(line);
    paper.removeAll(squeeze({}));
    // Header and footer are taken off the paper's lines only, so the screen's list has to hold
    // body lines alone. What is left is compared in order, line by line.
    paper.removeAll(squeeze(HeaderText));
    paper.removeAll(squeeze(FooterText));
    // Two empty lists would compare equal, so this makes sure there is something to compare.
    ASSERT_FALSE(screen.isEmpty());
    EXPECT_EQ(paper, screen);
}

TEST_F(PrintTest, RangesAndCopies) {
    Document doc;
    sample::fillRecord(doc, 4);
    DocumentPrinter printer(doc);
    // The expected sheets are pages times copies: pages 2 to 3 in 2 copies make 4, and the current
    // page in 2 copies makes 2. In the last row the end, 99, is cut to the last page, so starting
    // at 3 leaves pageCount() - 2.
    struct Case {
        PrintRequest::Range range;
        int from, to, current, copies;
        int sheets;
    } cases[] = {
        {PrintRequest::AllPages, 0, 0, 1, 1, doc.pageCount()},
        {PrintRequest::PageRange, 2, 3, 1, 2, 4},
        {PrintRequest::CurrentPage, 0, 0, 2, 2, 2},
        {PrintRequest::PageRange, 3, 99, 1, 1, doc.pageCount() - 2},
    };
    int n = 0;
    for (const Case& k : cases) {
        PrintRequest req;
        req.range = k.range;
        req.fromPage = k.from;
        req.toPage = k.to;
        req.currentPage = k.current;
        req.copies = k.copies;
        // n moves on here, before the messages below are built: the first row writes range0.pdf
        // but is reported as case 1.
        req.pdfFile = pdf(QStringLiteral("range%1.pdf").arg(n++));
        const printing::PrintResult res = printer.print(req);
        ASSERT_TRUE(res.ok);
        EXPECT_EQ(res.sheets, k.sheets) << "case " << n;
        // Copies are written out as pages of the file, so its page count has to equal the sheets
        // and not just the pages chosen.
        EXPECT_EQ(pdfPages(req.pdfFile), k.sheets) << "case " << n;
    }
}

TEST_F(PrintTest, NoPrinterIsReportedNotShown) {
    if (DocumentPrinter::printerAvailable()) GTEST_SKIP() << "this machine has a printer";
    Document doc;
    // The request names no PDF file, so the job depends on a printer. The failure must come back
    // with cancelled false, which lets a caller tell it from a user who closed the dialog.
    const printing::PrintResult res = DocumentPrinter(doc).print(PrintRequest{});
    EXPECT_FALSE(res.ok);
    EXPECT_FALSE(res.cancelled);
    EXPECT_EQ(res.message, QStringLiteral("请安装打印机！"));
}

TEST_F(PrintTest, DialogChoicesAreObeyedAndCancelPrintsNothing) {
    Document doc;
    sample::fillRecord(doc, 3);
    DocumentPrinter printer(doc);
    PrintRequest req;
    req.pdfFile = pdf("dialog.pdf");
    // The runner stands in for showing the dialog: it may change the dialog, and its return value
    // is taken as the user's answer. The cast holds only because printWithDialog hands over a
    // QPrintDialog.
    DocumentPrinter::setDialogRunner([](QDialog& d) {
        auto& pd = static_cast<QPrintDialog&>(d);
        pd.setPrintRange(QAbstractPrintDialog::PageRange);
        pd.setFromTo(2, 3);
        return int(QDialog::Accepted);
    });
    // req leaves its range at the default, so 2 sheets of the document can only come from the 2 to
    // 3 set in the dialog.
    printing::PrintResult res = printer.printWithDialog(nullptr, req);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.sheets, 2);
    EXPECT_EQ(pdfPages(req.pdfFile), 2);

    // The first run's file must go, or the check that the cancelled run wrote nothing would find
    // it.
    QFile::remove(req.pdfFile);
    DocumentPrinter::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    res = printer.printWithDialog(nullptr, req);
    EXPECT_TRUE(res.cancelled);
    EXPECT_FALSE(QFile::exists(req.pdfFile));
    // The runner is set through a static call and outlives this printer, so it is cleared here
    // before other tests use dialogs.
    DocumentPrinter::setDialogRunner({});
}

TEST_F(PrintTest, PreviewDrawsEveryPage) {
    Document doc;
    sample::fillRecord(doc, 2);
    int seen = 0;
    DocumentPrinter printer(doc);
    printer.setPaintOverPage([&](QPainter&, int, const QRectF&) { ++seen; });
    DocumentPrinter::setDialogRunner([](QDialog& d) {
        previewpages::showEveryPage(d);  // the preview paints its pages as they come into view
        return int(QDialog::Accepted);
    });
    PrintRequest req;
    req.pdfFile = pdf("preview.pdf");
    printer.preview(nullptr, req);
    DocumentPrinter::setDialogRunner({});
    // A preview may paint a page more than once, so the number of calls has the page count as its
    // lower bound and not as its exact value.
    EXPECT_GE(seen, doc.pageCount());
}

// The text layer says what the page says: digits after letters, and the ideographs that the
// CJK fonts share with the Kangxi radicals (一 人 入 … 页 are not ⼀ ⼈ ⼊ … ⻚).
TEST_F(PrintTest, PdfTextIsTheDocumentsTextCodePointForCodePoint) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    const QStringList lines = {QStringLiteral("一人入力无日目白血高民心食页"), QStringLiteral("39.2℃ 10:30 WBC 12.5"),
                               QStringLiteral("入院记录 Temp 36.8℃ WBC 4.5 x10^9/L"),
                               // Ligatures and a character beyond the basic plane: fewer glyphs than characters.
                               QStringLiteral("office fluffy affix 𠮷野家")};
    for (const bool fromPainter : {false, true}) {
        SCOPED_TRACE(fromPainter ? "painted text" : "document text");
        Document doc;
        QTextCursor c(doc.part(Part::Body));
        DocumentPrinter printer(doc);
        // In the painted pass the body stays empty, so whatever text is extracted came from the
        // hook alone.
        if (fromPainter) {
            // Text a page decoration draws (page numbers) goes the same way.
            printer.setPaintOverPage([&](QPainter& p, int, const QRectF& r) {
                p.setFont(doc.styles().font(0));
                for (int i = 0; i < lines.size(); ++i)
                    p.drawText(QPointF(r.left() + 60, r.top() + 100 + 30 * i), lines[i]);
            });
        } else {
            for (const QString& line : lines) {
                doc.insertText(c, line, 0);
                c.insertBlock();
            }
        }
        PrintRequest req;
        req.pdfFile = pdf(fromPainter ? "painted.pdf" : "text.pdf");
        ASSERT_TRUE(printer.print(req).ok);
        QStringList got = pdfText(req.pdfFile).value(0).split('\n');
        // Only the ends are trimmed, and squeeze is left out on purpose: blanks inside a line and
        // the exact code points have to match.
        for (QString& line : got) line = line.trimmed();
        got.removeAll(QString());
        EXPECT_EQ(got, lines);
    }
}

// A long job's text layer holds on every page, from a PDF file and from a printer's file:
// each page says what was painted on it, with the characters whose glyphs Qt maps to other
// text ("一" as a radical, digits after Latin letters).
TEST_F(PrintTest, EveryPageOfALongJobSaysWhatItShows) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    Document doc;
    const QFont font = doc.styles().font(0);
    constexpr int Pages = 37;
    // Used both to paint and to check, so the two cannot drift apart. Page 1 gives "一目2页 WBC 7.5"
    // and, since 1 % 3 is 1, a second line "office 白血 1"; page 0 gives only "一目1页 WBC 0.5".
    const auto linesOf = [](int page) {
        QStringList lines{QStringLiteral("一目%1页 WBC %2.5").arg(page + 1).arg(page * 7)};
        // Some pages hold more runs than others, a ligature among them.
        if (page % 3 == 1) lines << QStringLiteral("office 白血 %1").arg(page);
        return lines;
    };
    // Works without a Document: page size in millimetres, page count and a paint callback are
    // enough. 210 by 297 is A4, the size the QPrinter below is given as well.
    printing::PagePrinter printer(QSizeF(210, 297), Pages, [&](QPainter& p, int page, const QRectF& r) {
        p.setFont(font);
        const QStringList lines = linesOf(page);
        for (int i = 0; i < lines.size(); ++i) p.drawText(QPointF(r.left() + 60, r.top() + 100 + 30 * i), lines[i]);
    });
    // Straight into a file, and a printer's file read back once it is done.
    for (const bool printerFile : {false, true}) {
        SCOPED_TRACE(printerFile ? "printer's file" : "PDF file");
        PrintRequest req;
        req.pdfFile = pdf(printerFile ? "long-printer.pdf" : "long.pdf");
        if (printerFile) {
            QPrinter paper(QPrinter::HighResolution);
            paper.setOutputFormat(QPrinter::PdfFormat);
            paper.setOutputFileName(req.pdfFile);
            // Full page and zero margins put the painter's origin at the corner of the sheet, so
            // no printer margin shifts or shrinks the page.
            paper.setFullPage(true);
            paper.setPageSize(QPageSize(QPageSize::A4));
            paper.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            paper.setResolution(96);  // page pixels, as the printer is set up to print
            ASSERT_EQ(printer.render(paper, req), Pages);
        } else {
            ASSERT_TRUE(printer.print(req).ok);
        }
        const QStringList pages = pdfText(req.pdfFile);
        ASSERT_EQ(pages.size(), Pages);
        for (int i = 0; i < Pages; ++i) {
            QStringList got = pages[i].split('\n');
            for (QString& line : got) line = line.trimmed();
            got.removeAll(QString());
            EXPECT_EQ(got, linesOf(i)) << "page " << i + 1;
        }
    }
}

// A record filled by a large paste of mixed Chinese and Latin text, breaking anywhere as
// records do and at words: no line on screen begins with closing punctuation or ends with
// opening punctuation, and the paper breaks every line where the screen does.
TEST_F(PrintTest, PastedChineseKeepsThePunctuationRulesOnPaperAsOnScreen) {
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext missing";
    const QString line = QStringLiteral(
        "患者诉咳嗽较前减轻，复查血常规WBC 9.6×10^9/L，N 72.3%，CRP 18.5 mg/L，胸部CT提示右肺下叶渗出影较前吸收。"
        "主任医师查房后指出：“患者（男，67岁）病情稳定”，今日复查《肝功能》ALT 35 U/L；继续观察！");
    // The percent sign counts as closing, so "72.3%" must not be split before its sign.
    const QString closing = QStringLiteral("。，、；：？！”’）》」』】〕｝］%");
    const QString opening = QStringLiteral("“‘（《「『【〔｛［");
    for (const bool anywhere : {true, false}) {
        SCOPED_TRACE(anywhere ? "anywhere" : "at words");
        Document doc;
        doc.setWrapAnywhere(anywhere);
        QTextCursor c(doc.part(Part::Body));
        // For i = 38 the paragraph is the text plus its first character (38 % 37 = 1), the whole
        // repeated three times (1 + 38 % 3).
        for (int i = 0; i < 60; ++i) {
            // Paragraphs of differing lengths end their lines at every place of the text.
            doc.insertText(c, (line + line.left(i % 37)).repeated(1 + i % 3), 0);
            c.insertBlock();
        }
        ASSERT_GE(doc.pageCount(), 8);
        QStringList screen;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList lines = sample::lineTexts(doc, p);
            for (int i = 0; i < lines.size(); ++i) {
                const QString& l = lines[i];
                // front() and back() need a non-empty string, and the last insertBlock() leaves an
                // empty paragraph at the end.
                if (l.isEmpty()) continue;
                // The document's very first line is exempt, as no line break comes before it.
                EXPECT_FALSE(closing.contains(l.front()) && (i > 0 || p > 0)) << "begins: " << l.toStdString();
                EXPECT_FALSE(opening.contains(l.back())) << "ends: " << l.toStdString();
                screen << squeeze(l);
            }
        }
        ASSERT_GT(screen.size(), 300);
        PrintRequest req;
        req.pdfFile = pdf(anywhere ? "paste-anywhere.pdf" : "paste-words.pdf");
        ASSERT_TRUE(DocumentPrinter(doc).print(req).ok);
        QStringList paper;
        // Pages are joined in order into one list, as the screen's were. This document has no
        // header or footer, so only blank lines need dropping.
        for (const QString& page : pdfText(req.pdfFile))
            for (const QString& l : page.split('\n'))
                if (!squeeze(l).isEmpty()) paper << squeeze(l);
        EXPECT_EQ(paper, screen);
    }
}
