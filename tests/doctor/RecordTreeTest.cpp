/*
 * Checks the record tree end to end: rows go into the demo database, LoadRecordTree turns them
 * into nodes, and the nodes are clicked or given menu actions whose effects are read back from the
 * tables, the editor's tabs, the message boxes and the dialogs run. Rows must be inserted before
 * the load that should show them, a node selected before its action is triggered, and answerers
 * installed before the action, because a modal dialog holds up the call. The signed-in person and
 * the archived flag sit in dmod, while boxes and dialogsRun keep collecting within a test.
 */
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Tfm_Input.h"
#include "doctor/PatientRecordTree.h"
#include "shell/Tfm_checkpower.h"
#include "doctor/Tfm_combinebl.h"
#include "editor/Tfm_AddBl.h"
#include "editor/Tfm_Edit.h"
#include "tests/doctor/RecordTreeFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using doctortest::ModalAnswer;

class RecordTreeTest : public doctortest::RecordTreeFixture {
protected:
    // Counts admission 1 only, so a row added for admission 2 of the same stay number never shows
    // up in the result.
    int recordsOfStay(const QString& item) {
        return count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = ? and RuYuanCount = 1 and YwyNo = ?"),
                     {kStay, item});
    }
    // Chart days on the stay's days from its admission on (or on the given ones).
    void addChartRows(int rows, QList<int> daysIn = {}) {
        // The admission date is read from the database rather than written here, so day 0 stays
        // the first day of the stay whatever the demo data holds.
        const QDate admission =
            dateTime(QStringLiteral("select RuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = 1"),
                     {kStay})
                .date();
        // Adds the days 0 to rows - 1 to the given ones: rows = 8 gives days 0 to 7, while rows =
        // 0 with {0, 15} keeps just those two.
        for (int i = 0; i < rows; ++i) daysIn << i;
        // The day number also makes the row's idNo ("t7" for day 7), so callers empty the table
        // before adding the same days again.
        for (int day : daysIn)
            run({QStringLiteral("insert into Emr_TwdDate (idNo, Zyh, ruyuancount, date) values (?, ?, 1, ?)")},
                {QStringLiteral("t%1").arg(day), kStay, admission.addDays(day).toString(QStringLiteral("yyyy-MM-dd"))});
    }
    // The rights check's dialog, answered "退出".
    std::unique_ptr<ModalAnswer> refuseAuthorisation() {
        // The caller must hold the returned object while it triggers the action, since the dialog
        // is answered from inside that blocking call; handled() then tells whether the dialog came
        // up at all. The cast relies on the class name given here.
        return std::make_unique<ModalAnswer>("Tfm_checkpower", [](QWidget* w) {
            QTest::mouseClick(static_cast<Tfm_checkpower*>(w)->suiButton2, Qt::LeftButton);
        });
    }
    // Yes/no questions get the wanted answer and every other box gets OK, so plain messages close
    // without a further rule. The flag is captured by value because the answerer is used long
    // after this call has returned.
    void answerQuestions(bool yes) {
        boxes->setAnswerer([yes](ui::BoxRequest& r) {
            return r.kind == ui::BoxKind::YesNo ? (yes ? ui::Yes : ui::No) : ui::Ok;
        });
    }
};

// The rows are inserted with their items mixed (11, 10, 1, 11, 10), so the folders must come from
// grouping and not from the order of insertion. Items with two records get a folder, items with
// one become a leaf, and the record of admission 2 stays out.
TEST_P(RecordTreeTest, AnItemWithSeveralRecordsBecomesAFolder) {
    const QString daily1 = addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录1"));
    addRecord(QStringLiteral("10"), QStringLiteral("首次1"));
    const QString admission = addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录2"));
    addRecord(QStringLiteral("10"), QStringLiteral("首次2"));
    addNursingRecord(QStringLiteral("50"), QStringLiteral("护理甲"));
    addRecord(QStringLiteral("1"), QStringLiteral("别次入院"), 2);   // another admission
    tree->LoadRecordTree();

    EXPECT_EQ(treeText(), QStringLiteral("陈建国[11]{入院[14];护理甲[14];"
                                         "日常病程记录[9]{日常病程记录1[14];日常病程记录2[14]};首次病程记录[9]{首次1[14];首次2[14]}}"));
    EXPECT_TRUE(tree->TreeView1->topLevelItem(0)->isExpanded());
    // A single record's item node stands for that record, under the name it was saved as.
    const auto* leaf = tree->EntryOf(node(QStringLiteral("入院")));
    // Stops the test here when the node has no entry, because the next lines read through the
    // pointer.
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->blbh, admission);
    EXPECT_EQ(leaf->blmc, QStringLiteral("入院"));
    EXPECT_FALSE(leaf->ISHLJL);
    // The nursing flag has to travel with the entry: the two kinds of record live in different
    // tables whose numbers can coincide, as the nursing deletion test shows.
    EXPECT_TRUE(tree->EntryOf(node(QStringLiteral("护理甲")))->ISHLJL);
    EXPECT_EQ(tree->EntryOf(node(QStringLiteral("日常病程记录1")))->blbh, daily1);
}

TEST_P(RecordTreeTest, RecordsOfOneItemApartStillMakeOneFolder) {
    // The document query orders by kind only: rows of two folders may interleave.
    const QStringList numbers{addRecord(QStringLiteral("11"), QStringLiteral("日常1")),
                              addRecord(QStringLiteral("10"), QStringLiteral("首次1")),
                              addRecord(QStringLiteral("11"), QStringLiteral("日常2")),
                              addRecord(QStringLiteral("10"), QStringLiteral("首次2"))};
    // The entries are built by hand and handed over with SetEntries, because only then is their
    // order certain. It runs daily, first, daily, first, so equal items are never neighbours.
    std::vector<PatientRecordTree::TMydate> entries;
    for (int i = 0; i < 4; ++i) {
        PatientRecordTree::TMydate e;
        const bool daily = i % 2 == 0;
        e.subbh = daily ? QStringLiteral("EMR020102") : QStringLiteral("EMR020101");
        e.submc = daily ? QStringLiteral("日常病程记录") : QStringLiteral("首次病程记录");
        e.ywyno = daily ? QStringLiteral("11") : QStringLiteral("10");
        e.blbh = numbers[i];
        // i / 2 + 1 numbers the records within their item: i = 0 and 1 give 1, i = 2 and 3 give 2,
        // matching the names saved above.
        e.blmc = (daily ? QStringLiteral("日常") : QStringLiteral("首次")) + QString::number(i / 2 + 1);
        entries.push_back(e);
    }
    tree->Clear();
    tree->SetEntries(entries);
    // This root is made without an image, which is why the expected text has no "[11]" behind the
    // name as it has after LoadRecordTree. The tree widget owns the item through its parent
    // argument.
    auto* root = new QTreeWidgetItem(tree->TreeView1, {QStringLiteral("陈建国")});
    tree->BuildRecordNodes(root);
    EXPECT_EQ(treeText(), QStringLiteral("陈建国{日常病程记录[9]{日常1[14];日常2[14]};首次病程记录[9]{首次1[14];首次2[14]}}"));
}

// The first load fills the tree, so the second one, without a stay number, has to remove old nodes
// and entries and not merely add none. The button must then stop at the message, before the dialog
// for a new record.
TEST_P(RecordTreeTest, NoPatientLeavesTheTreeEmptyAndTheNewRecordButtonAsksForOne) {
    addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    tree->LoadRecordTree();
    EXPECT_EQ(tree->TreeView1->topLevelItemCount(), 1);
    dmod->ZhuYuanNo.clear();
    tree->LoadRecordTree();
    EXPECT_EQ(tree->TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->Entries().empty());
    QTest::mouseClick(tree->suiImageButton6, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择病人！")});
    EXPECT_TRUE(dialogsRun.isEmpty());
}

// Loading replaces the item 62 records of this admission by one record per template of that item.
// The altered record matches no template name and so disappears, while the one of admission 2 must
// survive.
TEST_P(RecordTreeTest, BasicInformationDocumentsAreRecreatedFromTheirTemplates) {
    addTemplate(QStringLiteral("62"), QStringLiteral("基本信息甲"));
    addTemplate(QStringLiteral("62"), QStringLiteral("基本信息乙"));
    addRecord(QStringLiteral("62"), QStringLiteral("改过的基本信息"));
    const QString other = addRecord(QStringLiteral("62"), QStringLiteral("别次的基本信息"), 2);
    // The second pass guards against piling up: with records added but the old ones kept, the
    // count would be 4 instead of 2.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        SCOPED_TRACE(rebuild);
        tree->LoadRecordTree();
        EXPECT_EQ(recordsOfStay(QStringLiteral("62")), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where YwyNo = '62' and RuYuanCount = 1 and"
                                       " BLMC in ('基本信息甲', '基本信息乙')")),
                  2);
    }
    // The new record must carry the template's content, not just its name.
    EXPECT_EQ(first(QStringLiteral("select BLNR from EMR_BGBLB where BLMC = '基本信息甲'")).toByteArray(),
              QByteArray("body of 基本信息甲"));
    // Looked up by its number, so a deleted and newly created record of the same name would not
    // pass for the untouched one.
    EXPECT_EQ(value(QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), {other.toInt()}),
              QStringLiteral("别次的基本信息"));
    EXPECT_EQ(treeText(), QStringLiteral("陈建国[11]{基本信息[9]{基本信息乙[14];基本信息甲[14]}}"));
}

// Default documents are added only when the setting MBTCSZ is "0"; the value "1" and a missing row
// both add nothing. The template takes part through its remark and its row in Emr_KbMbSet.
TEST_P(RecordTreeTest, TemplateSetModeZeroAddsTheDepartmentsDefaultDocumentsOnce) {
    const QString gsbh = addTemplate(QStringLiteral("10"), QStringLiteral("首次病程模板"), QStringLiteral("默认"));
    run({QStringLiteral("insert into Emr_KbMbSet (kbno, mbno) values ('1', ?)")}, {gsbh});
    struct Case {
        const char* mode;   // nullptr: no row
        // The expected counts depend on the order of the cases, because a record once made stays
        // in the table. Both cases that expect 0 therefore come first, and the repeated "0" shows
        // that a second load adds no second copy.
        int records;
    } cases[] = {{"1", 0}, {nullptr, 0}, {"0", 1}, {"0", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "no row");
        // Removing the row first leaves exactly one setting, or none for the nullptr case,
        // whatever the previous pass inserted.
        run({QStringLiteral("delete from Emr_XTCSB where MC = 'MBTCSZ'")});
        if (c.mode) run({QStringLiteral("insert into Emr_XTCSB (MC, CSZ) values ('MBTCSZ', ?)")}, {QString::fromLatin1(c.mode)});
        tree->LoadRecordTree();
        EXPECT_EQ(recordsOfStay(QStringLiteral("10")), c.records);
    }
    // The default document is named after its template.
    EXPECT_EQ(treeText(), QStringLiteral("陈建国[11]{首次病程模板[14]}"));
}

// With the admission day as day 0, days 0 to 6 give week 1 and day 7 starts week 2, hence one node
// for 7 rows and two for 8. Rows on days 0 and 15 give three nodes: week 2 has no row of its own
// but is still listed. Without rows the chart node is missing altogether.
TEST_P(RecordTreeTest, ChartRowsGiveOneWeekNodePerCalendarWeek) {
    struct Case {
        int rows;
        QList<int> daysIn;   // after the admission
        QString chart;
    } cases[] = {{0, {}, QString()},
                 {0, {0, 15}, QStringLiteral(";体温单{第1周;第2周;第3周}")},
                 {7, {}, QStringLiteral(";体温单{第1周}")},
                 {8, {}, QStringLiteral(";体温单{第1周;第2周}")}};
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Each case starts from an empty chart table; rows left by the case before would add weeks
        // and repeat idNo values.
        run({QStringLiteral("delete from Emr_TwdDate")});
        addChartRows(c.rows, c.daysIn);
        tree->LoadRecordTree();
        EXPECT_EQ(treeText(), QStringLiteral("陈建国[11]") + c.chart);
        added = c.rows;
    }
    // The clicks below need the second week, which exists only while the 8-row case is the last
    // one. Reordering the cases fails here with a clear reason.
    ASSERT_EQ(added, 8);
    EXPECT_FALSE(node(QStringLiteral("体温单"))->isExpanded());

    QList<int> opened;
    // The opener stands in for the chart window and notes the week number it is given.
    tree->SetChartWeekOpener([&](int week) { opened << week; });
    // A child of a collapsed node is not laid out on screen, so the parent has to be open before
    // the mouse can hit it.
    node(QStringLiteral("体温单"))->setExpanded(true);
    click(QStringLiteral("第2周"));
    // The week number is passed on counted from 1, and a chart node takes no part in the record
    // path: no tab opens and the record page is not marked open.
    EXPECT_EQ(opened, QList<int>{2});
    EXPECT_TRUE(editor->Tabs().isEmpty());
    EXPECT_FALSE(dmod->RecordPageOpen);
}

// Only nodes that stand for a record open anything. Two records of item 11 are needed to have a
// folder to click, and the signal count must still be 0 after the folder and the root.
TEST_P(RecordTreeTest, ClickingARecordOpensItInTheRecordWindow) {
    const QString admission = addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程1"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程2"));
    tree->LoadRecordTree();
    QSignalSpy pages(tree.get(), &PatientRecordTree::ShowRecordPage);

    click(QStringLiteral("日常病程记录"));   // a folder
    click(QStringLiteral("陈建国"));
    EXPECT_EQ(pages.count(), 0);
    EXPECT_TRUE(editor->Tabs().isEmpty());

    click(QStringLiteral("入院"));
    EXPECT_EQ(pages.count(), 1);
    EXPECT_TRUE(dmod->RecordPageOpen);
    ASSERT_EQ(editor->Tabs().size(), 1);
    EXPECT_EQ(editor->Tabs()[0]->number, admission);
    // Kind 0 goes with the number of a saved record; the tests that start from a template expect
    // kind 1 together with the template's GSBH.
    EXPECT_EQ(editor->Tabs()[0]->kind, 0);
}

// A right click on a record first makes it the current node, so that the menu's actions work on
// the record under the mouse. On a folder neither the selection nor the menu may react, which is
// why the root is selected beforehand.
TEST_P(RecordTreeTest, ThePressedRecordIsSelectedAndTheRightButtonOpensTheMenu) {
    addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程1"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程2"));
    tree->LoadRecordTree();
    select(QStringLiteral("陈建国"));
    click(QStringLiteral("日常病程记录"), Qt::RightButton);
    EXPECT_EQ(tree->TreeView1->currentItem()->text(0), QStringLiteral("陈建国"));   // a folder: no change
    EXPECT_FALSE(tree->TreePopMenu->isVisible());
    click(QStringLiteral("病程2"), Qt::RightButton);
    EXPECT_EQ(tree->TreeView1->currentItem()->text(0), QStringLiteral("病程2"));
    // The click has already returned while the menu is still visible, so the menu must be opened
    // without blocking. It is closed here so that it does not stay open over the rest of the test.
    EXPECT_TRUE(tree->TreePopMenu->isVisible());
    tree->TreePopMenu->close();
    EXPECT_EQ(tree->TreePopMenu->actions().size(), 4);
    EXPECT_EQ(tree->N8->text(), QStringLiteral("删除病历"));
}

// An unknown number must leave the current node as it was instead of clearing it. The lookup has
// to reach both a record inside a folder and one that is a leaf directly under the root.
TEST_P(RecordTreeTest, SelectRecordNodeFindsTheRecordsNodeOnly) {
    const QString admission = addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程1"));
    const QString second = addRecord(QStringLiteral("11"), QStringLiteral("病程2"));
    tree->LoadRecordTree();
    tree->SelectRecordNode(second);
    EXPECT_EQ(tree->TreeView1->currentItem()->text(0), QStringLiteral("病程2"));
    tree->SelectRecordNode(QStringLiteral("99999"));
    EXPECT_EQ(tree->TreeView1->currentItem()->text(0), QStringLiteral("病程2"));
    tree->SelectRecordNode(admission);
    EXPECT_EQ(tree->TreeView1->currentItem()->text(0), QStringLiteral("入院"));
    EXPECT_TRUE(editor->Tabs().isEmpty());   // selecting opens nothing
    tree->Clear();
    EXPECT_EQ(tree->TreeView1->topLevelItemCount(), 0);
}

// Walks through the gates of a deletion with one record that must survive them all: the right or
// an authorisation, the question, the archived stay, and nodes that are no record. The count by
// number is repeated after each step.
TEST_P(RecordTreeTest, DeleteNeedsOwnershipOrTheRightAndAnOpenStay) {
    const QString number = addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    tree->LoadRecordTree();
    const auto stays = [&] { return count(QStringLiteral("select count(*) from EMR_BGBLB where BH = ?"), {number.toInt()}); };

    // Another doctor without the right, and nobody authorises.
    run({QStringLiteral("delete from EMR_YHBQX where gzkh = '1003' and qxid = '0103'")});
    // Loading another person switches the signed-in user for everything that follows.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1003")));
    select(QStringLiteral("入院"));
    {
        // The block ends the answerer's life before the next step, where no authorisation dialog
        // is expected; handled() has to be read inside it.
        auto refuse = refuseAuthorisation();
        tree->N8->trigger();
        EXPECT_EQ(refuse->handled(), 1);
    }
    EXPECT_EQ(stays(), 1);
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("你确定要删除病人病历吗?")));

    // Another doctor with the right is asked; "否" keeps the record.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    answerQuestions(false);
    boxes->clear();
    tree->N8->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("你确定要删除病人病历吗?")});
    EXPECT_EQ(stays(), 1);

    // The responsible doctor, on an archived stay.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    dmod->GuiDang = true;
    // Answering yes makes the next checks strict: if the question were asked in spite of the
    // archived stay, the record would really be deleted and the count would drop to 0.
    answerQuestions(true);
    boxes->clear();
    tree->N8->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("当前患者已经归档,不能删除病历!")});
    EXPECT_EQ(stays(), 1);

    // Nodes that are no record: nothing at all.
    dmod->GuiDang = false;
    // One chart row is enough to get the week node that the loop below selects.
    addChartRows(1);
    tree->LoadRecordTree();
    boxes->clear();
    for (const QString& text : {QStringLiteral("陈建国"), QStringLiteral("第1周")}) {
        node(QStringLiteral("体温单"))->setExpanded(true);
        select(text);
        tree->N8->trigger();
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(stays(), 1);
}

// Covers what hangs on a record: its row, its history, its open tab, the log entry and, for item
// 62 only, the data groups of the stay. Both records of item 11 get a history row, so a deletion
// by stay instead of by record would be noticed.
TEST_P(RecordTreeTest, DeleteRemovesExactlyTheChosenRecordAndItsHistory) {
    const QString admission = addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    const QString first = addRecord(QStringLiteral("11"), QStringLiteral("病程1"));
    const QString second = addRecord(QStringLiteral("11"), QStringLiteral("病程2"));
    for (const QString& blid : {first, second})
        run({QStringLiteral("insert into EMR_KeyHistory (zhuyuanno, ruyuancount, blid, oldkey, newkey) values (?, 1, ?, 'a', 'b')")},
            {kStay, blid});
    run({QStringLiteral("insert into EMR_DataGroupInfo (ZhuYuanNo, RuYuanCount, DataGroupXML) values (?, 1, '<x/>')")},
        {kStay});
    tree->LoadRecordTree();
    // The record is opened first so that the deletion has a tab to close.
    editor->OpenRecord(first, false);
    ASSERT_EQ(editor->Tabs().size(), 1);
    answerQuestions(true);

    select(QStringLiteral("病程1"));
    tree->N8->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("你确定要删除病人病历吗?")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from EMR_BGBLB where BH in (?, ?, ?)"),
                    {admission.toInt(), first.toInt(), second.toInt()}),
              QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BH = ?"), {first.toInt()}), 0);
    EXPECT_TRUE(editor->Tabs().isEmpty());   // its open tab closed
    EXPECT_EQ(value(QStringLiteral("select blid from EMR_KeyHistory")), second);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DataGroupInfo")), 1);   // not a basic-information record
    // The log text is put together from the stay number, the admission count and the record's
    // name, and the entry is written under the signed-in person.
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '删除' and EJFL = '病历编辑' and CZRNO = '1001'")),
              QStringLiteral("住院号:2024000101 住院次数:1 的 病程1"));
    // Rebuilt: the item has one record left, a leaf under its own name.
    EXPECT_EQ(treeText(), QStringLiteral("陈建国[11]{入院[14];病程2[14]}"));

    // A basic-information record takes the stay's data groups with it.
    addRecord(QStringLiteral("62"), QStringLiteral("基本信息"));
    // There is no template for item 62 in this test, so the load leaves the added record in place
    // and it can be selected.
    tree->LoadRecordTree();
    select(QStringLiteral("基本信息"));
    tree->N8->trigger();
    EXPECT_EQ(recordsOfStay(QStringLiteral("62")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DataGroupInfo")), 0);
}

// Both tables get a record with the number 500, so deleting by number alone in the wrong table
// would hit the medical record. The history row belongs to that medical record and has to stay as
// well. All three statements share the one parameter, the stay number.
TEST_P(RecordTreeTest, DeletingANursingRecordLeavesTheMedicalRecordOfTheSameNumber) {
    run({QStringLiteral("insert into EMR_BGBLB (BH, YwyNo, BLMC, ZYH, RuYuanCount) values (500, '1', '入院', ?, 1)"),
         QStringLiteral("insert into EMR_NURSEHULI (BH, YwyNo, BLMC, ZYH, RuYuanCount) values (500, '50', '护理', ?, 1)"),
         QStringLiteral("insert into EMR_KeyHistory (zhuyuanno, ruyuancount, blid) values (?, 1, '500')")},
        {kStay});
    tree->LoadRecordTree();
    answerQuestions(true);
    select(QStringLiteral("护理"));
    tree->N8->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_NURSEHULI")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BH = 500")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_KeyHistory")), 1);
    EXPECT_EQ(treeText(), QStringLiteral("陈建国[11]{入院[14]}"));
}

TEST_P(RecordTreeTest, RenameAsksForTheNameOfARecordInAFolder) {
    addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    const QString first = addRecord(QStringLiteral("11"), QStringLiteral("病程1"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程2"));
    tree->LoadRecordTree();
    QString shown;
    // The answerer notes title and preset name before it overwrites the field, then presses the
    // real button, so the form's own checks run and result() is what the form decided.
    answerDialogs([&](QDialog& d) {
        auto& input = static_cast<Tfm_Input&>(d);
        shown = input.windowTitle() + QLatin1Char('|') + input.Edit1->text();
        input.Edit1->setText(QStringLiteral("查房记录"));
        QTest::mouseClick(input.suiButton1, Qt::LeftButton);
        return input.result();
    });

    select(QStringLiteral("入院"));   // level 1: no rename
    // A single record shown as a leaf under the root cannot be renamed here, so no dialog may
    // appear.
    tree->N6->trigger();
    EXPECT_TRUE(dialogsRun.isEmpty());

    select(QStringLiteral("病程1"));
    tree->N6->trigger();
    EXPECT_EQ(dialogsRun, QStringList{QStringLiteral("Tfm_Input")});
    EXPECT_EQ(shown, QStringLiteral("病历名称|病程1"));
    EXPECT_EQ(value(QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), {first.toInt()}), QStringLiteral("查房记录"));
    // The tree shows the new name without another load by the test, so the rename has to refresh
    // it itself.
    EXPECT_EQ(treeText(), QStringLiteral("陈建国[11]{入院[14];日常病程记录[9]{查房记录[14];病程2[14]}}"));

    // Cancelled: nothing changes.
    answerDialogs([](QDialog&) { return int(QDialog::Rejected); });
    select(QStringLiteral("病程2"));
    tree->N6->trigger();
    // Looks for the old name: a cancelled dialog must not write the field's text.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BLMC = '病程2'")), 1);

    // A name another record of the stay's category has is refused: a new record's save finds
    // the record it replaces by its name.
    boxes->clear();
    answerDialogs([](QDialog& d) {
        auto& input = static_cast<Tfm_Input&>(d);
        input.Edit1->setText(QStringLiteral("查房记录"));
        QTest::mouseClick(input.suiButton1, Qt::LeftButton);
        return input.result();
    });
    select(QStringLiteral("病程2"));
    tree->N6->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("已存在该名称的病历！")});
    // Exactly one record may bear the name after the refusal, and the one that was to be renamed
    // keeps its own.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BLMC = '查房记录'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BLMC = '病程2'")), 1);
    // The same name in another category of the stay is another record's business.
    boxes->clear();
    answerDialogs([](QDialog& d) {
        auto& input = static_cast<Tfm_Input&>(d);
        input.Edit1->setText(QStringLiteral("病程2"));
        QTest::mouseClick(input.suiButton1, Qt::LeftButton);
        return input.result();
    });
    // Item 12 needs two records, because a record can be renamed only inside a folder.
    const QString other = addRecord(QStringLiteral("12"), QStringLiteral("其他1"));
    addRecord(QStringLiteral("12"), QStringLiteral("其他2"));
    tree->LoadRecordTree();
    select(QStringLiteral("其他1"));
    tree->N6->trigger();
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    // The name is already in use under item 11, yet accepted here, so the check for duplicates
    // looks at the item and not at the whole stay.
    EXPECT_EQ(value(QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), {other.toInt()}), QStringLiteral("病程2"));
}

// The two records get different dates, two days and one day ago. Merging one record is refused,
// merging two opens an unsaved tab, and only saving that tab writes a new row.
TEST_P(RecordTreeTest, MergeHandsTheChosenRecordsInOrderToTheRecordWindow) {
    const QString first = addRecord(QStringLiteral("11"), QStringLiteral("病程1"), 1, 2);
    const QString second = addRecord(QStringLiteral("11"), QStringLiteral("病程2"), 1, 1);
    tree->LoadRecordTree();
    QSignalSpy pages(tree.get(), &PatientRecordTree::ShowRecordPage);
    // Captured by reference, so the same answerer serves both runs: it picks one record first and
    // two after take is changed.
    int take = 1;
    answerDialogs([&](QDialog& d) {
        auto& merge = static_cast<Tfm_combinebl&>(d);
        // Selects the first entries of the left list, after which one button moves them over and
        // the other confirms.
        for (int i = 0; i < take; ++i) merge.ListBox1->item(i)->setSelected(true);
        QTest::mouseClick(merge.suiButton1, Qt::LeftButton);
        QTest::mouseClick(merge.suiButton3, Qt::LeftButton);
        return merge.result();
    });

    select(QStringLiteral("病程2"));
    tree->N14->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请添加两个或两个以上病历进行合并！")});
    EXPECT_TRUE(editor->Tabs().isEmpty());

    take = 2;
    boxes->clear();
    tree->N14->trigger();
    // dialogsRun is never cleared in this test: it counts the refused run too, and the name
    // question at saving makes it 3.
    EXPECT_EQ(dialogsRun.size(), 2);
    ASSERT_EQ(editor->Tabs().size(), 1);
    EXPECT_EQ(editor->Tabs()[0]->caption, QStringLiteral("合并"));
    EXPECT_TRUE(editor->Tabs()[0]->merged);
    EXPECT_EQ(editor->Tabs()[0]->ywhdno, QStringLiteral("11"));
    // One signal for two runs: the refused merge must not switch to the record page.
    EXPECT_EQ(pages.count(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BH in (?, ?)"), {first.toInt(), second.toInt()}), 2);

    // Saved, the merge is a new record of the item; its sources stay.
    QString asked;
    // Replaces the merge answerer, since the next dialog is the name question that saving brings
    // up; the old cast would no longer fit its class.
    answerDialogs([&](QDialog& d) {
        auto& input = static_cast<Tfm_Input&>(d);
        asked = input.windowTitle();
        input.Edit1->setText(QStringLiteral("合并病程"));
        QTest::mouseClick(input.suiButton1, Qt::LeftButton);
        return input.result();
    });
    // Read before saving, because the saved row is expected to hold this number in GSBH.
    const QString mergeNo = editor->Tabs()[0]->number;
    EXPECT_TRUE(editor->SaveActiveRecord()) << qPrintable(boxTexts().join(QLatin1Char('|')));
    EXPECT_EQ(asked, QStringLiteral("合并后病历名称"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BLMC = '合并病程' and YwyNo = '11' and ZYH = ?"
                                   " and RuYuanCount = 1 and GSBH = ?"),
                    {kStay, mergeNo.toLongLong()}),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BH in (?, ?)"), {first.toInt(), second.toInt()}), 2);

    // Only the responsible doctor merges; no authorisation is offered.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    boxes->clear();
    tree->N14->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("对不起你没有修改权限！")});
    EXPECT_EQ(dialogsRun.size(), 3);
}

// "Continue" uses the selected record only to find its template: the new tab carries the GSBH, not
// the record's BH. Someone other than the responsible doctor gets a message and no further tab.
TEST_P(RecordTreeTest, ContinueStartsANewRecordFromTheRecordsTemplate) {
    const QString gsbh = addTemplate(QStringLiteral("11"), QStringLiteral("日常病程模板"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程1"));
    addRecord(QStringLiteral("11"), QStringLiteral("病程2"));
    // Has no condition on purpose of the setup: both records in the table get the template's
    // number.
    run({QStringLiteral("update EMR_BGBLB set GSBH = ?")}, {gsbh.toInt()});
    tree->LoadRecordTree();
    QSignalSpy pages(tree.get(), &PatientRecordTree::ShowRecordPage);

    select(QStringLiteral("日常病程记录"));   // the folder: nothing
    tree->N13->trigger();
    EXPECT_TRUE(editor->Tabs().isEmpty());

    select(QStringLiteral("病程1"));
    tree->N13->trigger();
    ASSERT_EQ(editor->Tabs().size(), 1);
    EXPECT_EQ(editor->Tabs()[0]->number, gsbh);
    EXPECT_EQ(editor->Tabs()[0]->kind, 1);
    EXPECT_EQ(pages.count(), 1);

    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1003")));
    boxes->clear();
    tree->N13->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("对不起你没有修改权限！")});
    EXPECT_EQ(editor->Tabs().size(), 1);
}

// The answerer is installed before the first click, so a dialog that slipped past the archived
// stay or the refused right would be accepted and would show in dialogsRun.
TEST_P(RecordTreeTest, NewRecordChecksTheStayAndOpensTheChosenTemplate) {
    const QString gsbh = addTemplate(QStringLiteral("1"), QStringLiteral("入院记录模板"));
    tree->LoadRecordTree();
    QSignalSpy pages(tree.get(), &PatientRecordTree::ShowRecordPage);
    answerDialogs([&](QDialog& d) {
        auto& add = static_cast<Tfm_AddBl&>(d);
        // The choice is set straight on the form and accepted without pressing its buttons, so
        // this test covers what the tree does with the result and not the dialog itself.
        add.RadioGroup1->SetItemIndex(0);
        add.ChosenGsbh = gsbh;
        return int(QDialog::Accepted);
    });

    dmod->GuiDang = true;
    QTest::mouseClick(tree->suiImageButton6, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("患者已归档,不能增加新病历！")});
    dmod->GuiDang = false;

    // Another doctor without the right, and nobody authorises.
    run({QStringLiteral("delete from EMR_YHBQX where gzkh = '1003' and qxid = '0101'")});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1003")));
    {
        auto refuse = refuseAuthorisation();
        QTest::mouseClick(tree->suiImageButton6, Qt::LeftButton);
        EXPECT_EQ(refuse->handled(), 1);
    }
    // Still empty after two clicks, so both checks come before the dialog is made.
    EXPECT_TRUE(dialogsRun.isEmpty());

    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    QTest::mouseClick(tree->suiImageButton6, Qt::LeftButton);
    EXPECT_EQ(dialogsRun, QStringList{QStringLiteral("Tfm_AddBl")});
    ASSERT_EQ(editor->Tabs().size(), 1);
    EXPECT_EQ(editor->Tabs()[0]->number, gsbh);
    EXPECT_EQ(editor->Tabs()[0]->kind, 1);
    EXPECT_EQ(pages.count(), 1);
}

// Supplies the parameters without which the TEST_P bodies above would not run.
EMR_DOCTOR_ENGINES(RecordTreeTest);

}  // namespace
