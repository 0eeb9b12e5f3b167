/*
 * Drives the nurse main window against the demo database: its empty start, the document tree, the
 * chart weeks, opening records, leaving a changed one and the panel of the current stay. A test
 * usually inserts its rows, calls open() and then choose(), and reads the result through
 * treeTexts() and node(). The record page notes its calls, so a test can check what was opened and
 * also that nothing was. Message boxes are answered by the fixture and their texts compared
 * afterwards.
 */
#include "platform/os/ProgramInfo.h"
#include "patients/StayDocumentsWatch.h"
#include "core/TreeIcons.h"
#include "chart/TTWD.h"
#include "chart/Tfm_twd.h"
#include "shell/WorkstationStatusBar.h"
#include "tests/nurse/MainWindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using nursetest::NurseMainFixture;

// Gives the parameterised tests a suite name of their own while the fixture stays free for other
// test files.
class NurseMainWindowTest : public NurseMainFixture {};

TEST_P(NurseMainWindowTest, CaptionStatusAndAnEmptyStart) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PavrelEMR V") + os::programVersion() + QStringLiteral(" 住院护士工作站"));
    EXPECT_EQ(window->RzStatusBar1->RzStatusPane1->text(), QStringLiteral("工作人员:赵丽  工作科室:内科"));
    // Notebook pages used in these tests: 0 is the patient list, 1 the record page, 2 the chart.
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    EXPECT_NE(window->BrList(), nullptr);
    // Both panels stay hidden until a stay is chosen; ThePanelShowsTheStay checks that they then
    // appear.
    EXPECT_FALSE(window->Header().Panel2->isVisible());
    EXPECT_FALSE(window->Header().spnl1->isVisible());
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 0);
    EXPECT_FALSE(window->RzBmpButton4->isVisible());
    EXPECT_EQ(window->Header().AdvStringGrid1->item(8, 0)->text(), QStringLiteral("诊         断:"));
    // No value of the panel stands without its caption.
    EXPECT_EQ(window->Header().AdvStringGrid1->item(9, 0)->text(), QStringLiteral("入院次数:"));
}

TEST_P(NurseMainWindowTest, RootsInTheirOrderAndDocumentsByCategoryAndItem) {
    // A fourth root without any documents: it must still be shown, and after the other three.
    run({QStringLiteral("insert into EMR_NURSEROOT (BH, LXBH, MC) values ('4', '4', '其他')")});
    // Item 50 twice, with a record of item 51 between: one item node holds both.
    const QString a = addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理一"));
    addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("51"), QStringLiteral("危重一"));
    addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理二"));
    addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("55"), QStringLiteral("评估一"));
    addRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("1"), QStringLiteral("入院记录"));
    // A record of another stay stays out.
    run({QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount) values ('50', '别人', '2024000102', 1)")});
    open();
    choose(QStringLiteral("2024000101"));
    // Each level is indented by two blanks: root, category, item, document. 三测单 has no children
    // here because no chart days were entered.
    EXPECT_EQ(treeTexts(), (QStringList{
                               QStringLiteral("护理记录"),
                               QStringLiteral("  护理记录"),
                               QStringLiteral("    一般护理记录"),
                               QStringLiteral("      护理一"),
                               QStringLiteral("      护理二"),
                               QStringLiteral("    危重患者护理记录"),
                               QStringLiteral("      危重一"),
                               QStringLiteral("  护理评估"),
                               QStringLiteral("    入院护理评估单"),
                               QStringLiteral("      评估一"),
                               QStringLiteral("住院病历"),
                               QStringLiteral("  入院记录"),
                               QStringLiteral("    入院记录"),
                               QStringLiteral("      入院记录"),
                               QStringLiteral("三测单"),
                               QStringLiteral("其他"),
                           }));
    EXPECT_TRUE(node(QStringLiteral("一般护理记录"))->isExpanded());
    // Node data: a document is its row, with its record number and item id.
    const auto* row = window->RowOf(node(QStringLiteral("护理一")));
    // The row is dereferenced next, so a missing one has to end the test here.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->blbh, a);
    EXPECT_EQ(row->ywyno, QStringLiteral("50"));
    EXPECT_EQ(window->Roots().size(), 4);
    // Images: roots state 8, categories 1, items 0, documents 8.
    EXPECT_EQ(TreeIcons::Image(node(QStringLiteral("其他")), TreeIcons::StateImageRole), 8);
    EXPECT_EQ(TreeIcons::Image(node(QStringLiteral("护理评估")), TreeIcons::ImageRole), 1);
    EXPECT_EQ(TreeIcons::Image(node(QStringLiteral("入院护理评估单")), TreeIcons::ImageRole), 0);
    EXPECT_EQ(TreeIcons::Image(node(QStringLiteral("评估一")), TreeIcons::ImageRole), 8);
    // What is shown reads right: the item a folder, the record a page.
    const auto shows = [this](const QString& text, int image) {
        // QIcon has no equality operator, so the drawn pixels are compared at the same size.
        return node(text)->icon(0).pixmap(16).toImage() == TreeIcons::icon(image).pixmap(16).toImage();
    };
    EXPECT_TRUE(shows(QStringLiteral("入院护理评估单"), TreeIcons::FolderImage));
    EXPECT_TRUE(shows(QStringLiteral("评估一"), TreeIcons::PageImage));
}

// A record the doctor saves at his desk shows in the nurse's tree within seconds, the
// nursing record she chose still chosen.
TEST_P(NurseMainWindowTest, ARecordSavedAtAnotherDeskShowsInTheTree) {
    addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理一"));
    open();
    choose(QStringLiteral("2024000101"));
    window->TreeView1->setCurrentItem(node(QStringLiteral("护理一")));
    // Checked before the insert, so that the wait below can only succeed through the new row.
    ASSERT_FALSE(treeTexts().contains(QStringLiteral("      首次病程")));
    // A second connection stands for the other desk: the window gets no message and has to find
    // the row in the database by itself.
    db::Connection doctorsDesk;
    ASSERT_TRUE(openAgain(doctorsDesk));
    db::Query q(&doctorsDesk);
    q.setSql(QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount) values ('10', '首次病程', '2024000101', 1)"));
    ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    // The wait keeps the event loop running, which the watch's timer needs. Three intervals leave
    // room for a check that just missed the insert.
    QTRY_VERIFY_WITH_TIMEOUT(treeTexts().contains(QStringLiteral("      首次病程")), 3 * StayDocumentsWatch::IntervalMs);
    // The node is looked up again, so this holds whether the tree was rebuilt or only extended.
    EXPECT_EQ(window->TreeView1->currentItem(), node(QStringLiteral("护理一")));
}

// A week stands for seven chart days of the logged-in user, a started week counting as a whole
// one: 7 days give one node, 8 give two. With 6 own days and 5 of 张明 the total of 11 would give
// two weeks, but the own days alone give one.
TEST_P(NurseMainWindowTest, WeeksCountTheUsersOwnChartDays) {
    struct Case {
        int own, others;
        QStringList weeks;
    } cases[] = {
        {0, 3, {}},
        {7, 0, {QStringLiteral("第1周")}},
        {8, 0, {QStringLiteral("第1周"), QStringLiteral("第2周")}},
        {6, 5, {QStringLiteral("第1周")}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        // Clears the days of the previous case; they would add to the count, and addChartDays()
        // would reuse their idNo values.
        run({QStringLiteral("delete from Emr_TwdDate")});
        addChartDays(c.own, QStringLiteral("赵丽"));
        addChartDays(c.others, QStringLiteral("张明"));
        // Choosing the same stay again makes the window read the chart days anew, so the chart
        // node is looked up only afterwards.
        choose(QStringLiteral("2024000101"));
        QTreeWidgetItem* chart = node(QStringLiteral("三测单"));
        ASSERT_NE(chart, nullptr);
        QStringList weeks;
        for (int i = 0; i < chart->childCount(); ++i) weeks << chart->child(i)->text(0);
        EXPECT_EQ(weeks, c.weeks);
    }
}

TEST_P(NurseMainWindowTest, ClicksOpenDocumentsAndWeeksOnTheChart) {
    const QString first = addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理一"));
    const QString second = addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("51"), QStringLiteral("危重一"));
    const QString medical = addRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("1"), QStringLiteral("入院记录一"));
    // Nine days make two weeks, so both 第1周 and 第2周 can be clicked below.
    addChartDays(9, QStringLiteral("赵丽"));
    open();
    choose(QStringLiteral("2024000101"));
    nursetest::NotingPage* page = window->Page();

    // Categories, items and roots do nothing.
    for (const QString& text : {QStringLiteral("一般护理记录"), QStringLiteral("入院记录"), QStringLiteral("护理记录"),
                                QStringLiteral("三测单")}) {
        // Some of these texts occur on more than one level, as 护理记录 does for a root and a
        // category. No level above the documents may react, so the check holds for whichever node
        // is found.
        click(text);
        EXPECT_TRUE(page->calls.isEmpty()) << qPrintable(text);
        EXPECT_EQ(window->nb_main->currentIndex(), 0);
    }

    click(QStringLiteral("护理一"));
    EXPECT_EQ(window->nb_main->currentIndex(), 1);
    // The whole list is compared: opening a first record makes this one call and no save or clear
    // before it. The third word is the text of the root the document hangs under.
    EXPECT_EQ(page->calls, QStringList{QStringLiteral("OpenRecord %1 50 护理记录").arg(first)});
    EXPECT_EQ(page->ShownRecord(), first);
    EXPECT_EQ(page->ShownKind(), QStringLiteral("护理记录"));

    // Nothing changed: the next record opens at once, with the page in front or not.
    page->calls.clear();
    click(QStringLiteral("危重一"));
    EXPECT_EQ(page->calls, QStringList{QStringLiteral("OpenRecord %1 51 护理记录").arg(second)});
    // Puts the list in front without closing the record, so the next click has to bring the record
    // page back.
    window->nb_main->setCurrentIndex(0);
    click(QStringLiteral("入院记录一"));
    // Only the last call is compared here; the list still holds the one for 危重一. The kind changes
    // to 住院病历 with the root.
    EXPECT_EQ(page->calls.last(), QStringLiteral("OpenRecord %1 1 住院病历").arg(medical));
    EXPECT_EQ(window->nb_main->currentIndex(), 1);
    // Covers all three switches above: an unchanged record is left without a question.
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));

    click(QStringLiteral("第2周"));
    EXPECT_EQ(window->nb_main->currentIndex(), 2);
    // The chart window is used through this pointer in the next lines, so it must exist first.
    ASSERT_NE(window->ChartWindow(), nullptr);
    EXPECT_EQ(window->ChartWindow()->cb_Zhoushu->currentText(), QStringLiteral("2"));
    // The week box and the renderer are checked separately, since a changed box alone would not
    // prove that the drawn page followed.
    EXPECT_EQ(window->ChartWindow()->Renderer()->Page(), 2);
    Tfm_twd* chart = window->ChartWindow();
    click(QStringLiteral("第1周"));
    EXPECT_EQ(window->ChartWindow(), chart);   // the same window, another week
    EXPECT_EQ(chart->cb_Zhoushu->currentText(), QStringLiteral("1"));
    EXPECT_EQ(chart->Renderer()->Page(), 1);
}

// A changed record is left only after "[名称] 没有保存,是否保存?": on another record from the
// tree (also after 返回 to the list) and on closing the window.
TEST_P(NurseMainWindowTest, AChangedRecordIsLeftOnlyAfterTheQuestion) {
    // Both records are made with a body because the test has to type into them; addRecord() leaves
    // BLNR unset.
    const QString one = addWrittenRecord(QStringLiteral("护理一"));
    const QString two = addWrittenRecord(QStringLiteral("护理二"));
    const QString body = QStringLiteral("select BLNR from EMR_NURSEHULI where BH = ?");
    // The stored body is kept as it was before any typing, to tell later whether a save reached
    // the database.
    const QVariant stored = first(body, {one.toInt()});
    open();
    choose(QStringLiteral("2024000101"));
    nursetest::NotingPage* page = window->Page();
    click(QStringLiteral("护理一"));
    // Typing into a read-only page would leave nothing to save, and the questions below would not
    // come.
    ASSERT_TRUE(page->Editable());
    typeOnPage(QStringLiteral("夜间安静"));

    answerLeaving(ui::Cancel);
    window->RzBmpButton1Click();   // back to the list: the record stays on its page
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    // Boxes and calls noted so far are dropped, so the checks below see only what the next click
    // causes.
    boxes->clear();
    page->calls.clear();
    click(QStringLiteral("护理二"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("[护理一] 没有保存,是否保存?")});
    // Cancel brings the record page to the front again with the unsaved record, instead of leaving
    // the user on the list.
    EXPECT_EQ(window->nb_main->currentIndex(), 1);
    EXPECT_EQ(page->ShownRecord(), one);
    EXPECT_TRUE(page->IsModified());
    // The question comes before any save or open: after Cancel the page has not been called at
    // all.
    EXPECT_TRUE(page->calls.isEmpty()) << qPrintable(page->calls.join('|'));

    // The same click again, now answered with Yes: the first record is saved and the second one
    // opens.
    answerLeaving(ui::Yes);
    click(QStringLiteral("护理二"));
    EXPECT_EQ(page->ShownRecord(), two);
    // The bytes differ from those read at the start, so the typed text went into the row of the
    // first record, not just off the page.
    EXPECT_NE(first(body, {one.toInt()}), stored);

    // Changes the second record, so that closing the window has something to ask about.
    typeOnPage(QStringLiteral("又"));
    answerLeaving(ui::Cancel);
    window->close();
    // Cancel has to stop the close itself, not only the save.
    EXPECT_TRUE(window->isVisible());
    answerLeaving(ui::No);
    // Drops the box of the cancelled close, leaving only the one from the button to compare.
    boxes->clear();
    window->RzBmpButton7Click();
    EXPECT_FALSE(window->isVisible());
    // Leaving the program asks with a longer text than switching records does, because it also
    // explains what Yes and No will do.
    EXPECT_EQ(boxTexts(),
              QStringList{QStringLiteral("[护理二] 没有保存,是否保存?点击“是”，保存退出；点击“否”，不保存退出")});
}

TEST_P(NurseMainWindowTest, ThePanelShowsTheStay) {
    // A fixed admission time makes the text of row 7 predictable: date and time to the minute,
    // without seconds.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set RuYuanDate = ? where ZhuYuanNo = '2024000102'")},
        {QDateTime(QDate(2012, 6, 1), QTime(8, 30))});
    open();
    choose(QStringLiteral("2024000102"));
    EXPECT_TRUE(window->Header().Panel2->isVisible());
    EXPECT_TRUE(window->Header().spnl1->isVisible());
    // Column 0 holds the captions, column 1 the values.
    const auto cell = [this](int row) { return window->Header().AdvStringGrid1->item(row, 1)->text(); };
    EXPECT_EQ(cell(0), QStringLiteral("刘桂英"));
    EXPECT_EQ(cell(1), QStringLiteral("女"));
    EXPECT_EQ(cell(2), QStringLiteral("张明"));
    EXPECT_EQ(cell(3), QStringLiteral("2024000102"));
    EXPECT_EQ(cell(4), QStringLiteral("内科病区"));
    EXPECT_EQ(cell(5), QStringLiteral("B000102"));
    EXPECT_EQ(cell(6), QStringLiteral("102"));
    EXPECT_EQ(cell(7), QStringLiteral("2012-06-01 08:30"));
    EXPECT_EQ(cell(8), QStringLiteral("2型糖尿病"));
    EXPECT_EQ(cell(9), QStringLiteral("1"));
    // The labels repeat rows 0, 3 and 6 of the grid.
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("刘桂英"));
    EXPECT_EQ(window->Header().Label6->text(), QStringLiteral("2024000102"));
    EXPECT_EQ(window->Header().Label4->text(), QStringLiteral("102"));
    EXPECT_FALSE(window->Header().Image9->pixmap().isNull());

    // A stay without its row: empty texts.
    dmod->RuYuanCount = QStringLiteral("9");
    window->ShowPatientInfo();
    EXPECT_TRUE(cell(0).isEmpty());
    EXPECT_TRUE(window->Header().Label3->text().isEmpty());
}

// Without an instantiation the TEST_P cases above would not run.
EMR_DOCTOR_ENGINES(NurseMainWindowTest);

}  // namespace
