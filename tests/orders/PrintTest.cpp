/*
 * Prints order sheets to a PDF and checks three things together: the text on the pages, the rows
 * marked Printed in the HIS and the message boxes. The fixture copies the layouts into the test
 * folder, answers the dialogs itself and steers temporary sheets to one output file. A test then
 * inserts orders, opens a sheet, clicks, and reads the file and the table.
 */
#include "orders/Tfm_YiZhu.h"
#include "platform/os/ProgramInfo.h"
#include "platform/print/PagePrinter.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/orders/OrdersTest.h"
#include "tests/print/PdfText.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTabWidget>

namespace orderstest {
namespace {

class PrintTest : public OrdersTest {
protected:
    void SetUp() override {
        OrdersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The layouts beside the program, as installed.
        QDir(folder).mkpath(QStringLiteral("data"));
        for (const char* name : {"cz.fr3", "lz.fr3"})
            ASSERT_TRUE(QFile::copy(fixtures::sourceDir() + QStringLiteral("/data/") + QLatin1String(name),
                                    folder + QStringLiteral("/data/") + QLatin1String(name)));
        // Accepts each dialog at once without showing it. A print dialog raises both counters and
        // another dialog, such as the preview, only the first, so comparing the two tells which
        // kind was run.
        printing::PagePrinter::setDialogRunner([this](QDialog& d) {
            ++dialogs;
            if (qobject_cast<QPrintDialog*>(&d)) printDialogs++;
            return int(QDialog::Accepted);
        });
        pdf = fixtures::scratchDir() + QStringLiteral("/sheet.pdf");
    }
    void TearDown() override {
        // The runner captures this fixture, so it has to be taken out before the fixture is
        // destroyed.
        printing::PagePrinter::setDialogRunner({});
        OrdersTest::TearDown();
    }
    // Temporary orders 1..n of the empty stay, the first `printed` ones (or those listed)
    // marked printed; rows of another pharmacy and another drug type lie among them.
    void orders(int n, const QList<int>& printed) {
        // KYZSJ rises by a minute with each row, 08:01 for HH 1 and 08:21 for HH 21, so order by
        // time and order by number agree.
        for (int hh = 1; hh <= n; ++hh)
            his({QStringLiteral("insert into LSYZD (ZYH, LOGNO, HH, KYZSJ, KYZYS, YZXM, YP, ZT, EMR, Printed)"
                                " values (?, 1, ?, ?, '张明', '7', ?, 'N', 1, ?)")},
                {kEmptyStay, hh, QDateTime(QDate(2024, 6, 1), QTime(8, 0)).addSecs(hh * 60),
                 QStringLiteral("医嘱%1").arg(hh), printed.contains(hh) ? 1 : 0});
        // Numbers 1001 and 1002 lie above those of the loop, and both rows start unmarked. If a
        // print marked one of them, it would show at the end of printedRows().
        his({QStringLiteral("insert into LSYZD (ZYH, LOGNO, HH, YZXM, YP, ZT, EMR, Printed) values"
                            " (?, 1, 1001, '5', 'Y013', 'N', 1, 0)"),
             QStringLiteral("insert into LSYZD (ZYH, LOGNO, HH, YZXM, YP, ZT, EMR, Printed) values"
                            " (?, 1, 1002, '4', 'Y014', 'N', 1, 0)")},
            {kEmptyStay});
    }
    static QList<int> upTo(int k) {
        QList<int> out;
        for (int i = 1; i <= k; ++i) out << i;
        return out;
    }
    // Sorted by HH so that the result can be compared directly with upTo() or another ascending
    // list.
    QList<int> printedRows() {
        QList<int> out;
        for (const QString& hh : hisValues(QStringLiteral("select HH from LSYZD where ZYH = ? and Printed = 1 order by HH")))
            out << hh.toInt();
        return out;
    }
    // Binds the empty stay as the only value, so the statement must have exactly one placeholder.
    QStringList hisValues(const QString& sql) {
        db::Query q(&dmod->ADoCon_Interface);
        q.setSql(sql);
        q.setValues({kEmptyStay});
        EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
        QStringList out;
        for (bool more = q.first(); more && !q.eof(); more = q.next()) out << q.field(0).toString();
        return out;
    }
    // The tab is chosen before any click because the same print button works on the page that is
    // shown: left on the first page it would print the long-term sheet.
    Tfm_YiZhu* temporarySheet() {
        Tfm_YiZhu* form = openSheet(kEmptyStay);
        form->PageControl1->setCurrentIndex(1);
        form->PrintDefaults.pdfFile = pdf;
        return form;
    }
    static QList<int> numbers(const QList<report::Values>& rows) {
        QList<int> out;
        for (const report::Values& r : rows) out << report::ReportRenderer::value(r, QStringLiteral("HH")).toInt();
        return out;
    }

    int dialogs = 0, printDialogs = 0;
    QString pdf;
};

bool has(const QString& page, const QString& text) { return pdftext::squeezed(page).contains(pdftext::squeezed(text)); }

TEST_P(PrintTest, ASheetOfThirtyRowsPrintsTwoPagesWithHeaders) {
    orders(30, {});
    run({QStringLiteral("update EMR_HOSPITALSET set hospital = ' 示范市人民医院 '")});
    Tfm_YiZhu* form = temporarySheet();
    form->RzToolButton1Click();
    EXPECT_EQ(printDialogs, 1);
    ASSERT_EQ(pdftext::pageObjects(pdf), 2);
    const QStringList pages = pdftext::pages(pdf);
    ASSERT_EQ(pages.size(), 2);
    for (const QString& page : pages) {
        EXPECT_TRUE(has(page, QStringLiteral("临时医嘱单"))) << qPrintable(page);
        EXPECT_TRUE(has(page, QStringLiteral("示范市人民医院")));
        EXPECT_FALSE(has(page, QStringLiteral("陈建国")));
        EXPECT_TRUE(has(page, QStringLiteral("刘桂英")));   // the stay's patient line
    }
    // A page holds 21 rows, so 30 orders put 1 to 21 on the first page and 22 to 30 on the second.
    EXPECT_TRUE(has(pages[0], QStringLiteral("医嘱21")));
    EXPECT_FALSE(has(pages[0], QStringLiteral("医嘱22")));
    EXPECT_TRUE(has(pages[1], QStringLiteral("医嘱30")));
    // Yes to the question marks every printed row, and only those of the sheet.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("请确认打印成功?"));
    EXPECT_EQ(printedRows(), upTo(30));
}

// A continued print starts at the page that holds the first unprinted row. With 25 rows printed,
// 25 / 21 gives one full page, so the selection begins at 22; with 21 printed the full page is
// left behind as well, and 22 opens a new one.
TEST_P(PrintTest, ContinuingFromThePageOfTheFirstUnprintedRow) {
    struct Case {
        const char* name;
        int rows;
        QList<int> printed;
        // All rows from the top of the page where printing resumes, including those already on
        // paper.
        QList<int> selected;
        // End of the unbroken printed run counted from row 1. With 1 to 5 and 7 to 10 printed it
        // is 5, not 10.
        int lastEnd;
        bool freshPage;   // the continuation starts on a page of its own, headers and all
    } cases[] = {
        {"25 printed, 10 new", 35, upTo(25), {}, 25, false},
        {"21 printed", 26, upTo(21), {}, 21, true},
        {"none printed", 10, {}, {}, 0, true},
        {"a gap in the printed run", 10, {1, 2, 3, 4, 5, 7, 8, 9, 10}, {}, 5, false},
    };
    cases[0].selected = {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    cases[1].selected = {22, 23, 24, 25, 26};
    cases[2].selected = upTo(10);
    cases[3].selected = upTo(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        his({QStringLiteral("delete from LSYZD where ZYH = ?")}, {kEmptyStay});
        orders(c.rows, c.printed);
        boxes->clear();
        // Without this, a print that writes no file would be judged by the PDF of the case before.
        QFile::remove(pdf);
        Tfm_YiZhu* form = temporarySheet();
        form->N1Click();
        EXPECT_EQ(numbers(form->LastSelection), c.selected);
        EXPECT_EQ(form->LastEndRowNo, c.lastEnd);
        ASSERT_EQ(pdftext::pageObjects(pdf), 1);
        const QString page = pdftext::pages(pdf).value(0);
        EXPECT_EQ(has(page, QStringLiteral("临时医嘱单")), c.freshPage) << qPrintable(page);
        // The rows already on paper stay blank.
        const int first = c.selected.first();
        // The lookahead keeps 医嘱1 from matching inside 医嘱10. The difference hh - first is the
        // row's place on the page, counted from 0, and lastEnd % 21 is the number of places
        // already used: for 25 that is 4, so 22 to 25 are blank and 26 is the first one drawn.
        for (int hh : c.selected)
            EXPECT_EQ(page.contains(QRegularExpression(QStringLiteral("医嘱%1(?!\\d)").arg(hh))), hh - first >= c.lastEnd % 21)
                << hh;
        EXPECT_EQ(boxes->shown().size(), 1);
        // Printed and selected rows overlap, so only the missing ones are added. In the gap case 6
        // is appended behind 10, which is why the list is sorted before the comparison.
        QList<int> expected = c.printed;
        for (int hh : c.selected)
            if (!expected.contains(hh)) expected << hh;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(printedRows(), expected);
    }
}

TEST_P(PrintTest, NoMarksNothingAndReprintNeitherAsksNorMarks) {
    orders(5, {});
    Tfm_YiZhu* form = temporarySheet();
    // This answer stays in force for the continued print below too, so neither of the two prints
    // may mark a row.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
    form->RzToolButton1Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请确认打印成功?")});
    EXPECT_TRUE(printedRows().isEmpty());
    form->N1Click();
    EXPECT_TRUE(printedRows().isEmpty());
    boxes->clear();
    // Start again from zero so that the counts below belong to the reprint alone.
    dialogs = printDialogs = 0;
    form->N2Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(printDialogs, 0);   // the preview
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_TRUE(printedRows().isEmpty());
}

TEST_P(PrintTest, ALongTermSheetAndItsErrors) {
    Tfm_YiZhu* form = openSheet();
    form->PrintDefaults.pdfFile = pdf;
    form->RzToolButton1Click();
    const QString page = pdftext::pages(pdf).value(0);
    EXPECT_TRUE(has(page, QStringLiteral("长期医嘱单")));
    EXPECT_TRUE(has(page, QStringLiteral("0.9%氯化钠注射液")));
    EXPECT_TRUE(has(page, QStringLiteral("二级护理")));
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from CQYZD where ZYH = ? and Printed = 1"), {kStay}),
              QStringLiteral("15"));
    // A missing layout file shows its error and marks nothing.
    QFile::remove(folder + QStringLiteral("/data/cz.fr3"));
    // Takes back the marks of the successful print, so that a mark counted below would have to
    // come from the failed one.
    his({QStringLiteral("update CQYZD set Printed = 0")});
    boxes->clear();
    form->RzToolButton1Click();
    // The error is the only box: the question about a successful print is not asked when nothing
    // was printed.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes->shown()[0].icon, ui::BoxIcon::Critical);
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from CQYZD where Printed = 1")), QStringLiteral("0"));
    // "Lz.fr3" of 续打 opens the installed "lz.fr3".
    EXPECT_EQ(QFileInfo(Tfm_YiZhu::LayoutFile(QStringLiteral("Lz.fr3"))).fileName(), QStringLiteral("lz.fr3"));
}

TEST_P(PrintTest, AFailingMarkMarksNothing) {
    orders(3, {});
    Tfm_YiZhu* form = temporarySheet();
    boxes->setAnswerer([this](ui::BoxRequest& r) {
        // The HIS goes away between the print and the answer.
        if (r.text == QStringLiteral("请确认打印成功?")) dmod->ADoCon_Interface.close();
        return int(ui::Yes);
    });
    form->RzToolButton1Click();
    // The first box is the question, the second reports that the marks could not be written over
    // the closed connection.
    ASSERT_EQ(boxes->shown().size(), 2);
    EXPECT_EQ(boxes->shown()[1].caption, QStringLiteral("错误"));
}

EMR_DOCTOR_ENGINES(PrintTest);

}  // namespace
}  // namespace orderstest
