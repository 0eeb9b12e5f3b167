// The lab and exam report viewer against stand-ins of the LIS, the PACS and the interface
// map: SQLite files or PostgreSQL databases, as the engine of the test, reached through
// the outside driver.
#include "core/ConfigManage.h"
#include "core/TIniFile.h"
#include "platform/print/PagePrinter.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/StyleSheet.h"
#include "references/TBG_Fmain.h"
#include "tests/document/DocTestBase.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/print/PdfText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

using namespace doctest;

// Only the refused-connection test passes this in, so that it can search the error text for a
// value that would not occur there by chance.
const QString kSecret = QStringLiteral("geheim-77");

// Each test runs once per database engine. SetUp builds empty outside databases and registers them
// as interfaces; a test fills them through result() or exam(), opens a TBG_Fmain, drives its
// widgets, and reads the outcome from the widgets, from said() for message boxes, or from the
// printed PDF.
class ReportViewer : public EngineDocTest {
protected:
    // The base class goes first because ready() and the inherited mod and boxes are used below.
    // When it is not ready, nothing of this fixture is built.
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        // Must be set before the outsideDb() calls and the table creation, which branch on it.
        pg = GetParam() == db::Engine::Postgres;
        ConfigManage::IniFile()->WriteString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"),
                                             pg ? QStringLiteral("QPSQL") : QStringLiteral("qsqlite"));
        // Answers each dialog with Accepted, so no modal loop waits for a user, and counts only
        // print dialogs. The lambda holds the fixture's this pointer, so TearDown has to remove
        // it.
        printing::PagePrinter::setDialogRunner([this](QDialog& d) {
            if (qobject_cast<QPrintDialog*>(&d)) ++printDialogs;
            return int(QDialog::Accepted);
        });
        today = QDate::currentDate();
        map = outsideDb();
        lis = outsideDb();
        pacs = outsideDb();
        // JK_LX holds one query template per report kind, and JK_DZ pairs a field name with the
        // outside column that carries it. For kind 2, BLH is read from bah and BRXM from xm, so
        // the viewer cannot rely on the outside columns sharing its own names. For kind 1, DYSX
        // points to XH, the column that orders the results.
        exec(map, {"create table JK_LX (BH varchar(20), LX varchar(20), SQL_WHERE varchar(400), SQL varchar(400))",
                   "create table JK_DZ (JKBH varchar(20), ZDMC varchar(40), DZZD varchar(40))",
                   "create table JK_TABLE (JKBH varchar(20), JK_TABLE varchar(40))",
                   // The lab kind's template ends with a where clause; the exam kind's has none.
                   "insert into JK_LX values ('1', 'JYBG', 'where ZT = 1', 'select * from lis_result where ZT = 1')",
                   "insert into JK_LX values ('2', 'JCBG', '', 'select BGBH, JCXM, ZDRQ, YXBZ, BGNR from pacs_report')",
                   "insert into JK_DZ values ('1', 'BLH', 'BLH'), ('1', 'BRXM', 'BRXM'), ('1', 'JYSJ', 'JYSJ'),"
                   " ('1', 'DYSX', 'XH'), ('2', 'BLH', 'bah'), ('2', 'BRXM', 'xm'), ('2', 'ZDRQ', 'ZDRQ')",
                   "insert into JK_TABLE values ('1', 'lis_result')"});
        // A flat table: each row is one measured item and repeats the header of its report, and
        // rows with the same JYH belong together.
        exec(lis, {"create table lis_result (JYH varchar(20), JYSJ timestamp, BLH varchar(20), SBMC varchar(40),"
                   " BRXM varchar(20), XB varchar(4), NL varchar(8), SJKS varchar(20), BCH varchar(8), YBLX varchar(20),"
                   " SJYS varchar(20), SJSJ varchar(20), ZD varchar(40), JYCZY varchar(20), SHR varchar(20),"
                   " MC varchar(40), JG varchar(20), DW varchar(20), CKZ varchar(20), TSXX varchar(4), XH integer,"
                   " ZT integer)"});
        // The report body is binary, and the two engines name that column type differently.
        exec(pacs, {QStringLiteral("create table pacs_report (BGBH varchar(20), JCXM varchar(40), ZDRQ timestamp,"
                                   " YXBZ varchar(10), BGNR %1, bah varchar(20), xm varchar(20))")
                        .arg(pg ? "bytea" : "blob")});
        // 01 is the exam database, 02 the lab database and 03 the interface map. The last argument
        // enables the entry; tests call configure() again with 0 to disable one.
        configure("01", "", pacs, 1);
        configure("02", "", lis, 1);
        configure("03", "JK", map, 1);
        pdf = fixtures::scratchDir() + QStringLiteral("/report.pdf");
        // Boxes raised while setting up must not count in what said() returns to a test.
        boxes->clear();
    }
    // The runner goes first, since it points into this fixture.
    void TearDown() override {
        printing::PagePrinter::setDialogRunner({});
        EngineDocTest::TearDown();
    }

    // Gives a fresh empty database for the engine under test. The check is EXPECT because ASSERT
    // cannot be used in a function that returns a value; if no database is available, default
    // parameters are returned after the failure is recorded.
    db::ConnectionParams outsideDb() {
        if (!pg) return fixtures::emptySqliteDb();
        auto p = fixtures::emptyPgDb();
        EXPECT_TRUE(p.has_value());
        return p.value_or(db::ConnectionParams{});
    }
    // Opens its own connection for each call. The same values are bound to each statement in the
    // list, so callers that pass values give a single statement. A failed ASSERT leaves only this
    // function, not the calling test.
    static void exec(const db::ConnectionParams& params, const QStringList& statements, const QVariantList& values = {}) {
        db::ConnectionParams open = params;
        // Set on a copy, so the parameters a test later hands to configure() stay as they were.
        open.createIfMissing = true;
        db::Connection c;
        ASSERT_TRUE(c.open(open)) << qPrintable(c.lastError());
        for (const QString& sql : statements) {
            db::Query q(&c);
            q.setSql(sql);
            q.setValues(values);
            ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
        }
    }
    // Replaces the entry for bh: the old row is deleted before the insert, so calling it again for
    // the same number switches the interface over. An empty password means the one in p.
    void configure(const QString& bh, const QString& name, const db::ConnectionParams& p, int zt,
                   const QString& password = {}) {
        db::Query q;
        mod->db->Query(q, "delete from EMR_InterfaceConfig where BH = ?", false, {bh});
        bool ok = false;
        mod->db->Query(q,
                       "insert into EMR_InterfaceConfig (BH, InterfaceName, Server, DataBase, \"user\", PassWord, ZT)"
                       " values (?, ?, ?, ?, ?, ?, ?)",
                       false,
                       {bh, name, pg ? p.host + ',' + QString::number(p.port) : QString(), pg ? p.database : p.file,
                        p.user, password.isEmpty() ? p.password : password, zt},
                       &ok);
        ASSERT_TRUE(ok);
    }
    // One result row of a lab report.
    void result(const QString& jyh, const QDateTime& at, const QString& blh, const QString& name, const QString& item,
                const QString& value, const QString& flag, int order, int zt = 1, const QString& instrument = " 生化仪 ") {
        // The eleven values fill the placeholders by position, with the fixed header texts between
        // them. The examiner's name ends in the report number, as in 王检R1, which lets a printed
        // page be traced to its report. The default instrument is padded with spaces on purpose:
        // the list shows it trimmed, the header as stored.
        exec(lis,
             {"insert into lis_result values (?, ?, ?, ?, ?, '男', '45', '内科', '12', '血清', '张明', '2024-01-01',"
              " '高血压', ?, '李审', ?, ?, 'mmol/L', '3-6', ?, ?, ?)"},
             {jyh, at, blh, instrument, name, QStringLiteral("王检") + jyh, item, value, flag, order, zt});
    }
    // Writes the text into the body of a new document and stores that in its saved form, which the
    // viewer has to load again. The patient is fixed, so all exams belong to case Z100.
    void exam(const QString& bgbh, const QString& item, const QDateTime& at, const QString& finding, const QString& text) {
        richtext::Document doc;
        QTextCursor c(doc.part(richtext::Part::Body));
        doc.insertText(c, text, 0);
        exec(pacs, {"insert into pacs_report values (?, ?, ?, ?, ?, 'Z100', '张三')"},
             {bgbh, item, at, finding, richtext::StoredForm::save(doc)});
    }
    // The texts of all boxes since the last boxes->clear(), in the order of the record. A test
    // that checks a second step clears first.
    QStringList said() const {
        QStringList out;
        for (const ui::BoxRequest& r : boxes->shown()) out << r.text;
        return out;
    }
    static QStringList entries(const QTreeWidget* tree) {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
        return out;
    }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Changing the current item from code does not emit itemClicked, so the signal is raised by
    // hand to stand for the user's click.
    static void choose(QTreeWidget* tree, int i) {
        tree->setCurrentItem(tree->topLevelItem(i));
        emit tree->itemClicked(tree->topLevelItem(i), 0);
    }
    // Three reports of Z100 and one of another patient: late on today, three days ago,
    // ten days ago (outside the default range).
    void labReports() {
        // Half an hour before midnight on the end date: a range that stopped at the start of that
        // day would miss this report.
        const QDateTime late(today, QTime(23, 30));
        // The order values run 2, 1, 3 in insertion order, so a grid that skipped sorting would
        // show it.
        result("R1", late, "Z100", "张三", "钾", "6.8", "↑", 2);
        result("R1", late, "Z100", "张三", "钠", "140", "", 1);
        result("R1", late, "Z100", "张三", "氯", "90", "↓", 3);
        result("R2", QDateTime(today.addDays(-3), QTime(8, 0)), "Z100", "张三", "血糖", "5.0", "", 1, 1, "血糖仪");
        result("R3", QDateTime(today.addDays(-10), QTime(8, 0)), "Z100", "张三", "尿酸", "300", "", 1);
        result("R4", QDateTime(today, QTime(9, 0)), "Z200", "李四", "钾", "4.0", "", 1);
        result("R5", QDateTime(today, QTime(9, 0)), "Z100", "张三", "作废", "0", "", 1, 0);  // not in the template
    }

    bool pg = false;
    QDate today;
    db::ConnectionParams map, lis, pacs;
    QString pdf;
    int printDialogs = 0;
};

TEST_P(ReportViewer, OpensForTheCaseNumberWithTheLastWeek) {
    TBG_Fmain form(nullptr, "Z100");
    EXPECT_EQ(form.windowTitle(), "查看电子报告单");
    EXPECT_EQ(form.PageControl1->tabText(0), "检验报告单");
    EXPECT_EQ(form.PageControl1->tabText(1), "检查报告单");
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    // One case number given to the constructor fills the search box on both tabs.
    for (QLineEdit* e : {form.ed_jyblh, form.ed_jcblh}) EXPECT_EQ(e->text(), "Z100");
    for (QDateEdit* d : {form.dt_jyks, form.dt_jcks}) EXPECT_EQ(d->date(), today.addDays(-7));
    for (QDateEdit* d : {form.dt_jyjs, form.dt_jcjs}) EXPECT_EQ(d->date(), today);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('|'));
    // Clears the lab tab only, as the exam box still holds its number below. With both number and
    // name empty, the search then answers with a prompt.
    click(form.RzButton3);
    EXPECT_TRUE(form.ed_jyblh->text().isEmpty());
    EXPECT_EQ(form.ed_jcblh->text(), "Z100");
    click(form.btn_jycx);
    EXPECT_EQ(said(), QStringList({"请输入病历号或姓名"}));
}

TEST_P(ReportViewer, LabSearchesByCaseNumberNameAndDates) {
    labReports();
    TBG_Fmain form(nullptr, "Z100");
    // Enter in the case number searches; the report late on the end date is found.
    QTest::keyClick(form.ed_jyblh, Qt::Key_Return);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('|'));
    const QString late = "生化仪(" + QDateTime(today, QTime(23, 30)).toString("yyyy-MM-dd HH:mm:ss") + ")";
    const QString threeDays = "血糖仪(" + QDateTime(today.addDays(-3), QTime(8, 0)).toString("yyyy-MM-dd HH:mm:ss") + ")";
    // Both lists are sorted before comparing, so the test does not fix the order of the tree.
    QStringList found = entries(form.tv_jyls);
    found.sort();
    QStringList expected({late, threeDays});
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(form.tv_jyls->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // Any date: the older report too.
    form.cb_jybxrq->setChecked(true);
    click(form.btn_jycx);
    // R1, R2 and R3. R4 belongs to another case number and R5 is dropped by the template's ZT = 1.
    EXPECT_EQ(form.tv_jyls->topLevelItemCount(), 3);
    // The name alone, joined to the template's own where clause.
    click(form.RzButton3);
    // The surrounding spaces have to be trimmed for the stored name to match, which leaves R4
    // alone.
    form.ed_jyxm->setText(" 李四 ");
    click(form.btn_jycx);
    EXPECT_EQ(form.tv_jyls->topLevelItemCount(), 1);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('|'));
    // A quote in the name is a value like any other.
    form.ed_jyxm->setText("x' or '1'='1");
    // Spliced into the statement, this text would add a condition true for every row. An empty
    // list without an error box shows it was compared as a plain name.
    click(form.btn_jycx);
    EXPECT_EQ(form.tv_jyls->topLevelItemCount(), 0);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('|'));
}

TEST_P(ReportViewer, ALabReportShowsItsHeaderAndOrderedColouredResults) {
    labReports();
    TBG_Fmain form(nullptr, "Z100");
    click(form.btn_jycx);
    // R1 is found by its label, since its position is not fixed. It is the only report within the
    // default week from this instrument.
    int r1 = -1;
    for (int i = 0; i < form.tv_jyls->topLevelItemCount(); ++i)
        if (form.tv_jyls->topLevelItem(i)->text(0).startsWith("生化仪")) r1 = i;
    ASSERT_GE(r1, 0);
    choose(form.tv_jyls, r1);
    QStringList header;
    for (QLineEdit* box : form.labHeader) header << box->text();
    EXPECT_EQ(header, QStringList({"张三", "Z100", "高血压", "张明", "男", "内科", "45", "血清", "2024-01-01", "12",
                                   QDateTime(today, QTime(23, 30)).toString("yyyy-MM-dd HH:mm:ss"), " 生化仪 "}));
    ASSERT_EQ(form.DBGridEh1->rowCount(), 3);
    QStringList items, flags;
    for (int r = 0; r < 3; ++r) {
        items << form.DBGridEh1->item(r, 0)->text();
        flags << form.DBGridEh1->item(r, 4)->text();
    }
    EXPECT_EQ(items, QStringList({"钠", "钾", "氯"}));  // by the display order column
    // Row 1 carries the ↑ flag and turns red, row 2 carries ↓ and turns light blue, and row 0 has
    // no flag and keeps the default colour.
    EXPECT_EQ(form.DBGridEh1->item(1, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(form.DBGridEh1->item(2, 3)->foreground().color(), QColor(166, 202, 240));
    EXPECT_EQ(form.DBGridEh1->item(0, 1)->foreground().style(), Qt::NoBrush);
    // A double click copies the row's texts.
    form.DBGridEh1->setCurrentCell(1, 0);
    emit form.DBGridEh1->cellDoubleClicked(1, 0);
    // The five columns of the row, joined by tabs.
    EXPECT_EQ(QApplication::clipboard()->text(), "钾\t6.8\tmmol/L\t3-6\t↑");

    // The item's name has the room, the short hint only its width.
    form.resize(1100, 720);
    form.show();
    // The column widths are settled only once the shown window has handled its pending resize and
    // layout events.
    QApplication::processEvents();
    const QHeaderView* columns = form.DBGridEh1->horizontalHeader();
    EXPECT_GT(columns->sectionSize(0), columns->sectionSize(4));
    for (int c = 0; c < 5; ++c)
        EXPECT_GE(columns->sectionSize(c), columns->fontMetrics().horizontalAdvance(
                                               form.DBGridEh1->horizontalHeaderItem(c)->text()))
            << c;
}

// F6, as the buttons "返回[F6]" say, closes the window from either tab.
TEST_P(ReportViewer, F6GoesBack) {
    for (int tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE(tab);
        TBG_Fmain form(nullptr, "Z100");
        form.show();
        form.PageControl1->setCurrentIndex(tab);
        // Qt matches window shortcuts in the active window only, so the form is activated before
        // the key is sent to a field of the tab under test.
        QApplication::setActiveWindow(&form);
        QTest::keyClick(tab == 0 ? static_cast<QWidget*>(form.ed_jyblh) : static_cast<QWidget*>(form.ed_jcblh),
                        Qt::Key_F6);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

TEST_P(ReportViewer, TickedLabReportsPrintInListOrderEachWithItsHeader) {
    if (!pdftext::available()) GTEST_SKIP() << "no pdftotext";
    labReports();
    putRow("EMR_HOSPITALSET", {{"hospital", " 示范医院 "}});
    TBG_Fmain form(nullptr, "Z100");
    // Printing goes into this file, where the pages can be read back as text.
    form.PrintDefaults.pdfFile = pdf;
    form.cb_jybxrq->setChecked(true);
    click(form.btn_jycx);
    ASSERT_EQ(form.tv_jyls->topLevelItemCount(), 3);
    // Nothing is ticked yet, so the click must end in a message instead of a print.
    click(form.btn_jydy);
    EXPECT_EQ(said(), QStringList({"请先选择要打印的报告"}));
    boxes->clear();
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        form.tv_jyls->topLevelItem(i)->setCheckState(0, Qt::Checked);
        // The report numbers are taken in list order; page i below must name the examiner whose
        // name ends in order[i].
        order << form.tv_jyls->topLevelItem(i)->data(0, TBG_Fmain::ReportNoRole).toString();
    }
    click(form.btn_jydy);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('|'));
    // Lab reports print without a dialog, unlike the exam report, where one is counted.
    EXPECT_EQ(printDialogs, 0);
    const QStringList pages = pdftext::pages(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString page = pdftext::squeezed(pages[i]);
        EXPECT_TRUE(page.contains(pdftext::squeezed("示范医院检验报告单"))) << qPrintable(page);
        EXPECT_TRUE(page.contains(pdftext::squeezed("检验医生：王检" + order[i]))) << qPrintable(page);
        EXPECT_TRUE(page.contains(pdftext::squeezed("核对医生：李审"))) << qPrintable(page);
        EXPECT_TRUE(page.contains(pdftext::squeezed("姓名：张三"))) << qPrintable(page);
    }
}

TEST_P(ReportViewer, AnExamReportIsShownReadOnlyAndPrintsLeavingItSo) {
    exam("B1", "胸部CT", QDateTime(today.addDays(-1), QTime(10, 0)), "正常", "双肺纹理清晰");
    exam("B2", "腹部B超", QDateTime(today.addDays(-2), QTime(10, 0)), "", "肝内低回声");
    exam("B3", "头颅MR", QDateTime(today.addDays(-20), QTime(10, 0)), "异常", "旧片");
    TBG_Fmain form(nullptr, "Z100");
    form.PrintDefaults.pdfFile = pdf;
    click(form.btn_jccx);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('|'));
    // B3 is 20 days old and falls outside the default week. Its stored finding is the abnormal
    // one, so the abnormal mark checked below can only come from B2, whose finding is empty.
    ASSERT_EQ(form.tv_jcls->topLevelItemCount(), 2);
    QStringList marks;
    int ct = -1;
    for (int i = 0; i < 2; ++i) {
        marks << form.tv_jcls->topLevelItem(i)->data(0, TBG_Fmain::FindingRole).toString();
        if (form.tv_jcls->topLevelItem(i)->text(0).startsWith("胸部CT(")) ct = i;
    }
    marks.sort();
    EXPECT_EQ(marks, QStringList({"异常", "正常"}));  // an empty finding is abnormal
    ASSERT_GE(ct, 0);
    choose(form.tv_jcls, ct);
    EXPECT_EQ(form.lb_hint->text(), "提示:报告单只允许查看,不允许更改!");
    EXPECT_EQ(form.RichViewEdit1->document()->part(richtext::Part::Body)->toPlainText(), "双肺纹理清晰");
    EXPECT_TRUE(form.RichViewEdit1->isReadOnly());
    // Noted before printing, to show afterwards that the print left the ruler's margins and the
    // read-only state as they were.
    const double left = form.RVRuler1->startMarginCm(), right = form.RVRuler1->endMarginCm();
    click(form.btn_jcdy);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('|'));
    EXPECT_TRUE(form.RichViewEdit1->isReadOnly());
    EXPECT_EQ(form.RVRuler1->startMarginCm(), left);
    EXPECT_EQ(form.RVRuler1->endMarginCm(), right);
    if (pdftext::available()) {
        const QStringList pages = pdftext::pages(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pdftext::squeezed(pages[0]).contains("双肺纹理清晰"));
    }
    // Typing changes nothing.
    QTest::keyClicks(form.RichViewEdit1, "x");
    EXPECT_EQ(form.RichViewEdit1->document()->part(richtext::Part::Body)->toPlainText(), "双肺纹理清晰");
}

TEST_P(ReportViewer, DisabledOrRefusedInterfacesSayWhyAndTheWindowStays) {
    // Replaces the enabled entry written by SetUp, before the form is opened.
    configure("02", "", lis, 0);
    configure("01", "", pacs, 1);
    {
        TBG_Fmain form(nullptr, "Z100");
        click(form.btn_jycx);
        EXPECT_EQ(said(), QStringList({"Lis接口未启用"}));
    }
    boxes->clear();
    // A LIS database that cannot be opened: its error, without the password.
    db::ConnectionParams gone = lis;
    // Both names are changed because each engine uses only one of them. The SQLite path now lies
    // in a directory that does not exist, so the file cannot simply be created on opening.
    gone.database += QStringLiteral("_gone");
    gone.file += QStringLiteral(".gone/none.db");
    configure("02", "", gone, 1, kSecret);
    {
        TBG_Fmain form(nullptr, "Z100");
        form.show();
        click(form.btn_jycx);
        // ASSERT, because the checks below take the first text of the list.
        ASSERT_EQ(said().size(), 1);
        EXPECT_TRUE(said().first().startsWith("接口数据库连接失败")) << qPrintable(said().first());
        EXPECT_FALSE(said().first().contains(kSecret));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.tv_jyls->topLevelItemCount(), 0);
    }
    boxes->clear();
    // No interface map: said at opening, the window opens all the same.
    configure("03", "JK", map, 0);
    TBG_Fmain form(nullptr, "Z100");
    // No button was clicked, so this message comes from constructing the form.
    EXPECT_EQ(said(), QStringList({"接口未启用"}));
}

// Instantiates the suite for both engines; without it the parameterised tests above would have no
// engine to run with.
EMR_DOC_BOTH_ENGINES(ReportViewer);

}  // namespace
