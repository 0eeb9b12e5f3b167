/*
 * Tests the records office window from opening to the pages that its tree leads to. The usual path
 * is to write rows, open the window, make a stay current by choose() or by a message, and then
 * look at the tree, the header and the page on top. Clicks go through the real tree, and
 * NotingPage and NotingMain tell which records were opened and for which stays an orders sheet was
 * made. Message boxes are gathered, so a test clears the expected ones before it checks that no
 * others came. Rows written after opening show only after something makes the window load again.
 */
#include "platform/os/ProgramInfo.h"
#include "patients/StayDocumentsWatch.h"
#include "chart/Tfm_twd.h"
#include "core/EmrMessages.h"
#include "patients/PatientPictures.h"
#include "patients/Tfm_keyhistory.h"
#include "platform/querygrid/QueryGrid.h"
#include "patients/Tfm_BrList.h"
#include "platform/ui/WindowMessage.h"
#include "records/RecordsMessages.h"
#include "records/Tfm_BrInfo.h"
#include "records/Tfm_YiZhu.h"
#include "shell/WorkstationStatusBar.h"
#include "tests/records/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using recordstest::RecordsMainFixture;
using Page = records::Tfm_main::Page;

// Gives the suite its own name for the engine list at the end; all behaviour is in the base.
class RecordsMainTest : public RecordsMainFixture {};

TEST_P(RecordsMainTest, OpensMaximisedWithItsPagesAlreadyInItsSize) {
    // What the window manager is given when the window is mapped must not grow after: a
    // window resized once it is maximised is taken for a normal window again.
    open();
    // Taken before the queued events are delivered, since a late layout would change the size
    // there. The same value afterwards shows that the pages were counted in from the start.
    const QSize mapped = window->minimumSize();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->minimumSize(), mapped);
    EXPECT_GE(mapped.width(), window->BrInfo()->minimumSizeHint().width()) << "the record search counts";
}

TEST_P(RecordsMainTest, OpensOnTheRecordSearchWithItsFirstStayCurrent) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PavrelEMR V") + os::programVersion() + QStringLiteral(" 病案管理工作站"));
    EXPECT_EQ(window->RzStatusBar1->RzStatusPane1->text(), QStringLiteral("工作人员:管理员  工作科室:内科"));
    EXPECT_EQ(page(), Page::BR_Info);
    ASSERT_NE(window->BrInfo(), nullptr);
    ASSERT_NE(window->BrList(), nullptr);
    const int stays = count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO"));
    EXPECT_EQ(window->BrInfo()->dbgrdh1->rowCount(), stays);
    // Column 3 holds the inpatient number. The first one is read from the grid and not written
    // down here, so the test does not depend on how the search sorts its rows.
    const QString first = window->BrInfo()->dbgrdh1->item(0, 3)->text();
    EXPECT_EQ(dmod->ZhuYuanNo, first);
    // The header of that stay, with its admission count, flag and doctor made current.
    EXPECT_EQ(window->Header().Label6->text(), first);
    EXPECT_EQ(window->Header().AdvStringGrid1->item(3, 0)->text(), QStringLiteral("住 院 号:"));
    EXPECT_EQ(window->Header().AdvStringGrid1->item(3, 1)->text(), first);
    EXPECT_EQ(dmod->RuYuanCount, value(QStringLiteral("select RuYuanCount from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), {first}));
    EXPECT_EQ(dmod->AttendingDoctor,
              value(QStringLiteral("select ZhuZhiYiShengName from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"), {first}));
    // The roots are 住院病历, 三测单, 医嘱 and 护理记录; they stand there even if the stay has nothing to put
    // under them.
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 4);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(RecordsMainTest, NoPatientLeavesTheHeaderEmptyAndTheTreeBare) {
    // Must come before open(), which makes the first stay it finds current.
    run({QStringLiteral("delete from EMR_DOC_EMR_INFO")});
    open();
    EXPECT_TRUE(dmod->ZhuYuanNo.isEmpty());
    EXPECT_FALSE(window->Header().Panel2->isVisible());
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 0);
    // Asked for directly with no current stay: it must come back with the header still empty and
    // not show an earlier patient.
    window->ShowPatientInfo();
    EXPECT_TRUE(window->Header().Label3->text().isEmpty());
}

TEST_P(RecordsMainTest, TheTreeFromTheDocumentRowsAndTheChartDays) {
    // Two records of item 11, one of item 10 after them, one of the front sheet category.
    addRecord(QStringLiteral("11"), QStringLiteral("日常一"));
    addRecord(QStringLiteral("11"), QStringLiteral("日常二"));
    addRecord(QStringLiteral("10"), QStringLiteral("首程"));
    addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    // Belongs to another number and so must be missing from the list below.
    addRecord(QStringLiteral("1"), QStringLiteral("别人的入院"), QStringLiteral("2024000102"));
    // Nine days fill one week and begin a second, so two week nodes are expected.
    addChartDays(9, QStringLiteral("2024000101"));
    open();
    choose(QStringLiteral("2024000101"));
    // treeTexts() indents by two blanks for each level, so the list checks the nesting as well as
    // the order.
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("住院病历"), QStringLiteral("  入院记录"),
                                        QStringLiteral("    入院记录"), QStringLiteral("      入院"),
                                        QStringLiteral("  病程记录"), QStringLiteral("    日常病程记录"),
                                        QStringLiteral("      日常一"), QStringLiteral("      日常二"),
                                        QStringLiteral("    首次病程记录"), QStringLiteral("      首程"),
                                        QStringLiteral("三测单"), QStringLiteral("  第1周"), QStringLiteral("  第2周"),
                                        QStringLiteral("医嘱"), QStringLiteral("  长期医嘱"), QStringLiteral("  短期医嘱"),
                                        QStringLiteral("护理记录")}));
    // Seven days make one week, none make none.
    struct Case {
        int days;
        QStringList weeks;
    } cases[] = {{7, {QStringLiteral("第1周")}}, {0, {}}};
    for (const Case& c : cases) {
        // Without this the days of the cases would add up, and the second call of addChartDays
        // would repeat the ids of the first.
        run({QStringLiteral("delete from Emr_TwdDate")});
        addChartDays(c.days, QStringLiteral("2024000101"));
        // The stay has not changed, so the tree is rebuilt by a direct call. The nodes are looked
        // up again afterwards, as those from before the rebuild no longer count.
        window->LoadRecordTree();
        QStringList weeks;
        for (int i = 0; i < node(QStringLiteral("三测单"))->childCount(); ++i)
            weeks << node(QStringLiteral("三测单"))->child(i)->text(0);
        EXPECT_EQ(weeks, c.weeks) << c.days;
    }
}

// What a desk saves for any admission of the number shows in the records office's tree
// within seconds.
TEST_P(RecordsMainTest, ARecordSavedAtAnotherDeskShowsInTheTree) {
    addRecord(QStringLiteral("1"), QStringLiteral("入院"));
    open();
    choose(QStringLiteral("2024000101"));
    // A connection of its own stands for the other desk, so the window hears of the row only
    // through the database.
    db::Connection doctorsDesk;
    ASSERT_TRUE(openAgain(doctorsDesk));
    db::Query q(&doctorsDesk);
    // Written for admission 2, while the record above is of admission 1: the watch and the tree go
    // by the number, not by the admission.
    q.setSql(QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount) values ('10', '首程', '2024000101', 2)"));
    ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    auto* watch = window->TreeView1->findChild<StayDocumentsWatch*>();
    ASSERT_NE(watch, nullptr);
    // Called directly so that the test need not wait for the timer. True means that a change was
    // found, and the tree has been loaded again by then; the second call finds nothing new and
    // answers false.
    EXPECT_TRUE(watch->Check());
    EXPECT_TRUE(treeTexts().contains(QStringLiteral("      首程"))) << qPrintable(treeTexts().join('|'));
    EXPECT_FALSE(watch->Check());
}

TEST_P(RecordsMainTest, ClicksOpenTheirPages) {
    const QString bh = addRecord(QStringLiteral("11"), QStringLiteral("日常一"));
    addChartDays(9, QStringLiteral("2024000101"));
    addChartDays(3, QStringLiteral("2024000102"));
    open();
    choose(QStringLiteral("2024000101"));

    // A root, an item with children, "短期医嘱": nothing opens; the last says why.
    for (const QString& text : {QStringLiteral("住院病历"), QStringLiteral("日常病程记录"), QStringLiteral("短期医嘱")}) {
        click(text);
        EXPECT_EQ(page(), Page::BR_Info) << qPrintable(text);
    }
    // Exactly one box after three clicks, so the first two stayed silent.
    EXPECT_EQ(boxTexts(), QStringList{records::Tfm_main::TemporaryOrdersText()});
    boxes->clear();
    EXPECT_TRUE(window->Page()->calls.isEmpty());
    EXPECT_TRUE(window->ordersMade.isEmpty());

    click(QStringLiteral("日常一"));
    EXPECT_EQ(page(), Page::BR_Brinfo);
    // A single call: with nothing modified, no save comes before the opening.
    EXPECT_EQ(window->Page()->calls, QStringList{QStringLiteral("OpenRecord %1 11").arg(bh)});
    EXPECT_EQ(window->Page()->ShownRecord(), bh);

    // An unsaved change is saved before another record opens, unless the patient is archived.
    window->Page()->SetModified(true);
    click(QStringLiteral("日常一"));
    EXPECT_TRUE(window->Page()->calls.contains(QStringLiteral("SaveBeforeLeave ") + bh));
    window->Page()->calls.clear();
    dmod->GuiDang = true;
    // Marked as modified again, so that GuiDang is what differs from the step before. The exact
    // list then shows that the save was left out and the record still opened.
    window->Page()->SetModified(true);
    click(QStringLiteral("日常一"));
    EXPECT_EQ(window->Page()->calls, QStringList{QStringLiteral("OpenRecord %1 11").arg(bh)});
    dmod->GuiDang = false;

    click(QStringLiteral("第2周"));
    EXPECT_EQ(page(), Page::Twd);
    auto* chart = qobject_cast<Tfm_twd*>(window->ChartWindow());
    ASSERT_NE(chart, nullptr);
    // Two weeks from the nine days, and the clicked one is chosen; the first week clicked below
    // reuses the same window and only moves the choice.
    EXPECT_EQ(chart->cb_Zhoushu->count(), 2);
    EXPECT_EQ(chart->cb_Zhoushu->currentText(), QStringLiteral("2"));
    click(QStringLiteral("第1周"));
    EXPECT_EQ(window->ChartWindow(), chart);
    EXPECT_EQ(chart->cb_Zhoushu->currentText(), QStringLiteral("1"));

    click(QStringLiteral("长期医嘱"));
    EXPECT_EQ(page(), Page::BR_YiZhu);
    EXPECT_EQ(window->ordersMade, QStringList{QStringLiteral("2024000101")});
    click(QStringLiteral("长期医嘱"));
    // Still one: a second click on the node shows the sheet that is there and makes no new one.
    EXPECT_EQ(window->ordersMade.size(), 1);
    // "短期医嘱" says there is no such sheet here; the sheet stays, its node chosen again.
    click(QStringLiteral("短期医嘱"));
    EXPECT_EQ(boxTexts(), QStringList{records::Tfm_main::TemporaryOrdersText()});
    boxes->clear();
    EXPECT_EQ(page(), Page::BR_YiZhu);
    ASSERT_NE(window->TreeView1->currentItem(), nullptr);
    // The click had moved the current node to 短期医嘱. It goes back, so the tree keeps naming the
    // page that is shown.
    EXPECT_EQ(window->TreeView1->currentItem()->text(0), QStringLiteral("长期医嘱"));
    click(QStringLiteral("长期医嘱"));
    EXPECT_EQ(page(), Page::BR_YiZhu);
    EXPECT_EQ(window->ordersMade.size(), 1);
    // Its "退出": back to the search (4010).
    auto* orders = qobject_cast<records::Tfm_YiZhu*>(window->OrdersSheet());
    ASSERT_NE(orders, nullptr);
    // An order another workstation wrote meanwhile shows when the sheet is shown again.
    EXPECT_EQ(orders->ListView1->topLevelItemCount(), 0);
    run({QStringLiteral("insert into CQYZD (idNo, ZYH, LOGNO, YZXM, YZRL, KSSJ, KSYS, Zt)"
                        " values ('202406010001', '2024000101', 1, '4', '吸氧', ?, '李华', '未处理')")},
        {QDateTime(QDate(2024, 6, 1), QTime(9, 30))});
    // Tied to the order above by CQYZDNO, which repeats its idNo.
    run({QStringLiteral("insert into CQYZDSub (CQYZDNO, Name, zb) values ('202406010001', '吸氧', 0)")});
    // The page has to be left and come back to, since the sheet reads its orders again when it is
    // shown.
    window->nb_main->setCurrentIndex(Page::BR_Info);
    click(QStringLiteral("长期医嘱"));
    ASSERT_EQ(orders->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(orders->ListView1->topLevelItem(0)->text(records::Tfm_YiZhu::colText), QStringLiteral("吸氧"));
    EXPECT_EQ(orders->InpatientNo, QStringLiteral("2024000101"));
    EXPECT_EQ(orders->AdmissionCount, 1);
    QTest::mouseClick(orders->btn_Exit, Qt::LeftButton);
    EXPECT_EQ(page(), Page::BR_Info);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));

    // Another patient: the orders are that patient's.
    choose(QStringLiteral("2024000102"));
    // Changing the patient drops the sheet at once, so the old patient's orders cannot be shown
    // under the new name; the next click makes another.
    EXPECT_EQ(window->OrdersSheet(), nullptr);
    click(QStringLiteral("长期医嘱"));
    EXPECT_EQ(window->ordersMade, (QStringList{QStringLiteral("2024000101"), QStringLiteral("2024000102")}));
    // Without 4008 the chart stays the first patient's; after it, a week click opens the new one's.
    click(QStringLiteral("第1周"));
    EXPECT_EQ(window->ChartWindow(), chart);
    chart->suiButton3Click();   // "返回": 4008
    EXPECT_EQ(page(), Page::BR_Info);
    EXPECT_EQ(window->ChartWindow(), nullptr);
    // The closed chart is deleted later through a posted event, which plain event handling outside
    // a running loop may not deliver, so it is forced here. From this line until the new window is
    // assigned, the variable chart must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(QStringLiteral("第1周"));
    chart = qobject_cast<Tfm_twd*>(window->ChartWindow());
    ASSERT_NE(chart, nullptr);
    // The second patient has three chart days, which make one week; two would mean that the first
    // patient's chart was still there.
    EXPECT_EQ(chart->cb_Zhoushu->count(), 1);
}

// The nursing records of the stay, by category and item as the inpatient records; a click
// shows one as stored, read-only.
TEST_P(RecordsMainTest, TheNursingRecordsAreListedAndOpenReadOnly) {
    // Two items of different categories for the stay, and one record of another number that must
    // not appear in the tree.
    run({QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values ('50', '护一', '2024000101', 1, 0)"),
         QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values ('55', '评估一', '2024000101', 1, 0)"),
         QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values ('50', '别人的', '2024000102', 1, 0)")});
    const QString bh = value(QStringLiteral("select BH from EMR_NURSEHULI where BLMC = '护一'"));
    open();
    choose(QStringLiteral("2024000101"));
    const QStringList texts = treeTexts();
    // The text is matched whole, so this finds the root and not the category of the same name,
    // which carries two blanks in front. A missing root gives -1, which the next line stops before
    // mid() uses it.
    const int root = int(texts.indexOf(QStringLiteral("护理记录")));
    ASSERT_GE(root, 0) << qPrintable(texts.join('|'));
    // Takes everything from the root to the end, so it also shows that the nursing records are the
    // last branch.
    EXPECT_EQ(texts.mid(root), (QStringList{QStringLiteral("护理记录"), QStringLiteral("  护理记录"),
                                            QStringLiteral("    一般护理记录"), QStringLiteral("      护一"),
                                            QStringLiteral("  护理评估"), QStringLiteral("    入院护理评估单"),
                                            QStringLiteral("      评估一")}));
    click(QStringLiteral("护一"));
    EXPECT_EQ(page(), Page::BR_Brinfo);
    // The third word is the kind. NotingPage adds such a call when the kind is not that of the
    // inpatient records, so this shows that the window asked for a nursing record. It matters
    // because both tables number their own rows, and BH alone would not tell which one is meant.
    EXPECT_EQ(window->Page()->calls, QStringList{QStringLiteral("OpenRecord %1 50 护理记录").arg(bh)});
    EXPECT_EQ(window->Page()->ShownRecord(), bh);
    EXPECT_EQ(window->Page()->ShownKind(), QStringLiteral("护理记录"));
    EXPECT_FALSE(window->Page()->Editable());
}

// Who wrote a record and last changed it, and when, stand in its tool tip in the tree; its
// element changes are listed as on the doctor's desk, to read only.
TEST_P(RecordsMainTest, TheTreeTellsWhoWroteARecordAndItsChangesAreListed) {
    const QString bh = addRecord(QStringLiteral("11"), QStringLiteral("日常一"));
    // Keeps its writer and dates empty, for the case without a tool tip.
    const QString bare = addRecord(QStringLiteral("11"), QStringLiteral("日常二"));
    run({QStringLiteral("update EMR_BGBLB set CJR = '张明', CJRQ = ?, ZHXGR = '李华', ZHXGRQ = ? where BH = ?")},
        {QDateTime(QDate(2024, 6, 1), QTime(9, 30)), QDateTime(QDate(2024, 6, 2), QTime(10, 15)), bh.toInt()});
    // Has a creator but no later change, so its tool tip must be one line with no empty second
    // one.
    run({QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount, GSBH, CJR, CJRQ) values"
                        " ('50', '护一', '2024000101', 1, 0, '赵丽', ?)")},
        {QDateTime(QDate(2024, 6, 3), QTime(8, 5))});
    // Two changes for the first record and one for the other, on 1, 2 and 3 June. That gives 2
    // rows for 日常一 and 3 for the whole stay.
    for (const auto& [record, at] : {std::pair{bh, 1}, {bh, 2}, {bare, 3}})
        run({QStringLiteral("insert into EMR_KeyHistory (zhuyuanno, xm, ruyuancount, blid, blname, oldkey, newkey, xgr,"
                            " xgrq) values ('2024000101', '陈建国', 1, ?, '日常', '旧', '新', '张明', ?)")},
            {record, QDateTime(QDate(2024, 6, at), QTime(12, 0))});
    open();
    choose(QStringLiteral("2024000101"));
    EXPECT_EQ(node(QStringLiteral("日常一"))->toolTip(0),
              QStringLiteral("创建：张明  2024-06-01 09:30\n最后修改：李华  2024-06-02 10:15"));
    EXPECT_EQ(node(QStringLiteral("日常二"))->toolTip(0), QString());
    EXPECT_EQ(node(QStringLiteral("护一"))->toolTip(0), QStringLiteral("创建：赵丽  2024-06-03 08:05"));

    // The chosen record's changes; on another node, the stay's. Nothing to delete them with.
    const auto listed = [&](const QString& chosen) {
        window->TreeView1->setCurrentItem(node(chosen));
        int rows = -1;
        ModalAnswer answer("Tfm_keyhistory", [&](QWidget* w) {
            auto* form = static_cast<Tfm_keyhistory*>(w);
            rows = form->dbgrd->rowCount();
            // A custom context menu is where a delete command would hang, so its absence shows
            // that the list is for reading only.
            EXPECT_NE(form->dbgrd->table()->contextMenuPolicy(), Qt::CustomContextMenu);
            form->reject();
        });
        window->N9->trigger();
        EXPECT_EQ(answer.handled(), 1);
        return rows;
    };
    EXPECT_EQ(listed(QStringLiteral("日常一")), 2);
    EXPECT_EQ(listed(QStringLiteral("住院病历")), 3);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(RecordsMainTest, EachMessageHasThisWindowsMeaning) {
    addRecord(QStringLiteral("11"), QStringLiteral("日常一"));
    open();
    // Sends straight to the window, so each number is tested without the page or dialog it
    // normally comes from.
    const auto send = [this](int message) { ui::WindowMessage::send(window.get(), message); };
    struct Case {
        const char* name;
        int message;
        int fromPage;
        int page;
    } pages[] = {
        {"4003 record editor back", WM_EMR_SHOWPATIENTLIST, Page::BR_Brinfo, Page::BR_Info},
        {"4010 orders exit", WM_RECORDS_ORDERSBACK, Page::BR_YiZhu, Page::BR_Info},
        {"4008 chart back", WM_RECORDS_CHARTBACK, Page::Twd, Page::BR_Info},
        {"4005 is not this window's", WM_EMR_TEMPLATECHOSEN, Page::Twd, Page::Twd},
    };
    for (const Case& c : pages) {
        SCOPED_TRACE(c.name);
        window->nb_main->setCurrentIndex(c.fromPage);
        send(c.message);
        EXPECT_EQ(page(), c.page);
    }

    // 4009 from the search and 4002 from the patient list: tree and header of the new patient.
    dmod->ZhuYuanNo = QStringLiteral("2024000101");
    send(WM_RECORDS_STAYCHOSEN);
    EXPECT_NE(node(QStringLiteral("日常一")), nullptr);
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("陈建国"));
    dmod->ZhuYuanNo = QStringLiteral("2024000102");
    send(WM_EMR_PATIENTCHANGED);
    // The record belongs to the first patient, so its absence shows that the tree was built anew
    // and not added to.
    EXPECT_EQ(node(QStringLiteral("日常一")), nullptr);
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("刘桂英"));
    // 4004 after a save: the tree again; 4006 clears it.
    addRecord(QStringLiteral("11"), QStringLiteral("日常三"), QStringLiteral("2024000102"));
    send(WM_EMR_RELOADRECORDTREE);
    EXPECT_NE(node(QStringLiteral("日常三")), nullptr);
    send(WM_EMR_CLEARPATIENT);
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 0);
    // Unlike the tree, the header keeps its text: 4006 does not empty it.
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("刘桂英"));
}

TEST_P(RecordsMainTest, APatientWithoutPhotoShowsTheFaceOfItsSex) {
    // An empty sex is the edge case: the last row of the table expects the woman's face for it,
    // the same as for 2024000102.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set Sex = '' where ZhuYuanNo = '2024000103'")});
    open();
    struct Case {
        QString zyh;
        bool woman;
    } cases[] = {{QStringLiteral("2024000101"), false}, {QStringLiteral("2024000102"), true},
                 {QStringLiteral("2024000103"), true}};
    for (const Case& c : cases) {
        choose(c.zyh);
        // QPixmap has no comparison of its own, so both sides are turned into a QImage, whose ==
        // compares the picture and not the object.
        const QImage shown = window->Header().Image9->pixmap().toImage();
        EXPECT_EQ(shown, PatientPictures::face(c.woman).toImage()) << qPrintable(c.zyh);
    }
}

// Runs the whole suite for the engines, as the base class takes the engine as its parameter.
EMR_DOCTOR_ENGINES(RecordsMainTest);

}  // namespace
