#include "core/EmrMessages.h"
#include "editor/Tfm_AddBl.h"
#include "design/Tfm_BaseMbEdt.h"
#include "chart/Tfm_twd.h"
#include "platform/os/CopyDataServer.h"
#include "shell/BarcodeQueue.h"
#include "tests/fixtures/BarcodeSocket.h"
#include "platform/ui/WindowMessage.h"
#include "tests/nurse/MainWindowFixture.h"

#include "patients/Tfm_BrList.h"

#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <algorithm>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using doctortest::ModalAnswer;
using nursetest::NurseMainFixture;

class NurseCommandsTest : public NurseMainFixture {
protected:
    void answer(int result) {
        boxes->setAnswerer([result](ui::BoxRequest&) { return result; });
    }
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }
    // Answers the record-adding dialog with a template, or cancels it (empty gsbh).
    std::unique_ptr<ModalAnswer> addBl(const QString& gsbh, const QString& ywhdno) {
        return std::make_unique<ModalAnswer>("Tfm_AddBl", [gsbh, ywhdno](QWidget* w) {
            auto* d = static_cast<Tfm_AddBl*>(w);
            if (gsbh.isEmpty()) return d->reject();
            d->ChosenGsbh = gsbh;
            d->ChosenYwhdno = ywhdno;
            d->accept();
        });
    }
    void withoutRight(const QString& qxid) {
        run({QStringLiteral("delete from EMR_YHBQX where gzkh = '2001' and qxid = ?")}, {qxid});
    }
};

TEST_P(NurseCommandsTest, BackAndChart) {
    addChartDays(3, QStringLiteral("赵丽"));
    open();
    // No patient: the chart refuses.
    window->RzBmpButton2Click();
    EXPECT_EQ(lastBox(), QStringLiteral("请先选择病人！"));
    EXPECT_EQ(window->ChartWindow(), nullptr);

    choose(QStringLiteral("2024000101"));
    window->RzBmpButton2Click();
    Tfm_twd* chart = window->ChartWindow();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(window->nb_main->currentIndex(), 2);
    window->nb_main->setCurrentIndex(0);
    window->RzBmpButton2Click();
    EXPECT_EQ(window->ChartWindow(), chart);   // one chart window, shown again
    EXPECT_EQ(window->nb_main->currentIndex(), 2);

    // Back, "否": nothing happens.
    answer(ui::No);
    window->RzBmpButton1Click();
    EXPECT_EQ(boxes->shown().last().text, QStringLiteral("您是否真的要返回病人主界面!"));
    EXPECT_EQ(window->nb_main->currentIndex(), 2);
    EXPECT_EQ(window->ChartWindow(), chart);
    // "是": the chart goes, the tree is rebuilt, the list is shown.
    answer(ui::Yes);
    window->TreeView1->clear();
    window->RzBmpButton1Click();
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    EXPECT_EQ(window->ChartWindow(), nullptr);
    EXPECT_NE(node(QStringLiteral("第1周")), nullptr);

    // The chart's own "返回" sends 4008.
    window->RzBmpButton2Click();
    QTest::mouseClick(window->ChartWindow()->suiButton3, Qt::LeftButton);
    EXPECT_EQ(window->ChartWindow(), nullptr);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(NurseCommandsTest, NewDocumentChecksInOrder) {
    open();
    // The right first: refused (the authorisation left) before the patient test.
    withoutRight(QStringLiteral("0201"));
    {
        ModalAnswer authorise("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        window->RzBmpButton3Click();
        EXPECT_EQ(authorise.handled(), 1);
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('2001', '0201')")});

    window->RzBmpButton3Click();
    EXPECT_EQ(lastBox(), QStringLiteral("请先选择病人！"));
    run({QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = '2024000103'")});
    choose(QStringLiteral("2024000103"));
    window->RzBmpButton3Click();
    EXPECT_EQ(lastBox(), QStringLiteral("患者已归档,不能增加新病历！"));

    // A changed record, in front or not: the question before the dialog. "取消" keeps it
    // and opens no dialog; "否" leaves it unsaved until the new document takes the page.
    const QString written = addWrittenRecord(QStringLiteral("护理一"));
    const QVariant stored = first(QStringLiteral("select BLNR from EMR_NURSEHULI where BH = ?"), {written.toInt()});
    choose(QStringLiteral("2024000101"));
    click(QStringLiteral("护理一"));
    typeOnPage(QStringLiteral("夜间"));
    window->nb_main->setCurrentIndex(0);
    window->Page()->calls.clear();
    boxes->clear();
    answerLeaving(ui::Cancel);
    {
        auto dialog = addBl(QString(), QString());
        window->RzBmpButton3Click();
        EXPECT_EQ(dialog->handled(), 0);
    }
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("[护理一] 没有保存,是否保存?")});
    EXPECT_EQ(window->nb_main->currentIndex(), 1);
    answerLeaving(ui::No);
    {
        auto dialog = addBl(QString(), QString());
        window->RzBmpButton3Click();
        EXPECT_EQ(dialog->handled(), 1);
    }
    EXPECT_TRUE(window->Page()->calls.isEmpty()) << qPrintable(window->Page()->calls.join('|'));
    EXPECT_TRUE(window->Page()->IsModified());

    // "是" saves; a chosen template starts the new document on the record page.
    answerLeaving(ui::Yes);
    {
        auto dialog = addBl(QStringLiteral("17"), QStringLiteral("50"));
        window->RzBmpButton3Click();
        EXPECT_EQ(dialog->handled(), 1);
    }
    EXPECT_EQ(window->Page()->calls, QStringList{QStringLiteral("NewFromTemplate 17 50")});
    EXPECT_NE(first(QStringLiteral("select BLNR from EMR_NURSEHULI where BH = ?"), {written.toInt()}), stored);
    EXPECT_EQ(window->nb_main->currentIndex(), 1);
}

TEST_P(NurseCommandsTest, RemindersMakeTheChosenStayCurrent) {
    run({QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = '2024000104'")});
    open();
    choose(QStringLiteral("2024000101"));
    // Cancelled: nothing.
    window->RzBmpButton5Click();
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("ChooseReminder")});
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101"));

    // Another patient's row: that whole stay is current, tree and panel rebuilt.
    addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理一"));
    window->reminderZyh = QStringLiteral("2024000102");
    window->reminderCount = QStringLiteral("1");
    {
        auto dialog = addBl(QStringLiteral("5"), QStringLiteral("50"));
        window->RzBmpButton5Click();
        EXPECT_EQ(dialog->handled(), 1);
    }
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000102"));
    EXPECT_EQ(dmod->PeopleName, QStringLiteral("刘桂英"));
    EXPECT_EQ(dmod->RuYuanCount, QStringLiteral("1"));
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("刘桂英"));
    EXPECT_EQ(node(QStringLiteral("护理一")), nullptr);   // the tree is that stay's
    EXPECT_EQ(window->Page()->calls.last(), QStringLiteral("NewFromTemplate 5 50"));

    // An archived stay chosen there is refused with the flag of its own row.
    window->reminderZyh = QStringLiteral("2024000104");
    window->RzBmpButton5Click();
    EXPECT_TRUE(dmod->GuiDang);
    EXPECT_EQ(lastBox(), QStringLiteral("患者已归档,不能增加新病历！"));
}

TEST_P(NurseCommandsTest, TemplatesExitAndMinimise) {
    open();
    window->RzBmpButton8Click();
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("OpenTemplateManager")});
    withoutRight(QStringLiteral("0202"));
    {
        ModalAnswer authorise("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        window->RzBmpButton8Click();
        EXPECT_EQ(authorise.handled(), 1);
    }
    EXPECT_EQ(window->calls.size(), 1);

    window->suiForm1TitleBarCustomBtnsClick(1);
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    window->suiForm1TitleBarCustomBtnsClick(2);
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);

    window->RzBmpButton7Click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_P(NurseCommandsTest, TheTemplatesButtonOpensTheNursesTemplateManagement) {
    open();
    window->realTemplateManager = true;
    QStringList roots;
    QObject* owner = window.get();
    ModalAnswer management("Tfm_BaseMbEdt", [&](QWidget* w) {
        auto* dialog = static_cast<Tfm_BaseMbEdt*>(w);
        owner = dialog->parent();
        for (int i = 0; i < dialog->TreeView1->topLevelItemCount(); ++i) roots << dialog->TreeView1->topLevelItem(i)->text(0);
        QTest::mouseClick(dialog->suiButton8, Qt::LeftButton);   // 退出
    });
    window->RzBmpButton8->click();
    EXPECT_EQ(management.handled(), 1);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(roots, (QStringList{QStringLiteral("标准模板"), QStringLiteral("个人模板")}));
    EXPECT_FALSE(lastBox().contains(QStringLiteral("尚未提供")));
}

TEST_P(NurseCommandsTest, Messages) {
    addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理一"));
    open();
    choose(QStringLiteral("2024000101"));
    ASSERT_NE(node(QStringLiteral("护理一")), nullptr);
    window->RzBmpButton2Click();
    ASSERT_NE(window->ChartWindow(), nullptr);

    // 4002: another stay, tree and panel rebuilt, the previous patient's chart gone.
    choose(QStringLiteral("2024000105"));
    EXPECT_EQ(window->ChartWindow(), nullptr);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("周文斌"));
    EXPECT_EQ(node(QStringLiteral("护理一")), nullptr);

    dmod->ZhuYuanNo = QStringLiteral("2024000101");
    dmod->RuYuanCount = QStringLiteral("1");
    ui::WindowMessage::send(window.get(), WM_EMR_RELOADRECORDTREE);   // 4004: tree only
    EXPECT_NE(node(QStringLiteral("护理一")), nullptr);
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("周文斌"));

    window->nb_main->setCurrentIndex(1);
    ui::WindowMessage::send(window.get(), WM_EMR_SHOWPATIENTLIST);   // 4003
    EXPECT_EQ(window->nb_main->currentIndex(), 0);

    ui::WindowMessage::send(window.get(), WM_EMR_CLEARPATIENT);   // 4006: the tree only
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(window->Header().Panel2->isVisible());

    window->RzBmpButton2Click();
    ui::WindowMessage::send(window.get(), WM_EMR_SELECTRECORD);   // 4008
    EXPECT_EQ(window->ChartWindow(), nullptr);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    EXPECT_NE(node(QStringLiteral("护理一")), nullptr);

    // 4005 is not this window's.
    const QStringList before = treeTexts();
    ui::WindowMessage::send(window.get(), WM_EMR_TEMPLATECHOSEN);
    EXPECT_EQ(treeTexts(), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(NurseCommandsTest, DeletingANursingRecord) {
    const QString shown = addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理一"));
    const QString other = addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("51"), QStringLiteral("危重一"));
    addRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("1"), QStringLiteral("入院记录一"));
    const QString rows = QStringLiteral("select count(*) from EMR_NURSEHULI");
    const QString medicalRows = QStringLiteral("select count(*) from EMR_BGBLB");
    open();
    choose(QStringLiteral("2024000101"));
    const auto select = [this](const QString& text) { window->TreeView1->setCurrentItem(node(text)); };

    // A record under "住院病历", and a root: nothing, no question.
    for (const QString& text : {QStringLiteral("入院记录一"), QStringLiteral("三测单")}) {
        select(text);
        window->N8Click();
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_EQ(count(medicalRows), 1);

    // Archived: refused before the question.
    dmod->GuiDang = true;
    select(QStringLiteral("危重一"));
    window->N8Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("当前患者已经归档,不能删除病历!")});
    dmod->GuiDang = false;

    // "否": nothing.
    boxes->clear();
    answer(ui::No);
    window->N8Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("你确定要删除病人病历吗?")});
    EXPECT_EQ(count(rows), 2);

    // The page shows another record with edits: deleting this one leaves them.
    answer(ui::Yes);
    click(QStringLiteral("护理一"));
    window->Page()->SetModified(true);
    window->Page()->calls.clear();
    select(QStringLiteral("危重一"));
    window->N8Click();
    EXPECT_EQ(count(rows), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_NURSEHULI where BH = ?"), {other.toInt()}), 0);
    EXPECT_TRUE(window->Page()->calls.isEmpty());
    EXPECT_TRUE(window->Page()->IsModified());
    EXPECT_EQ(window->Page()->ShownRecord(), shown);
    EXPECT_EQ(node(QStringLiteral("危重一")), nullptr);
    EXPECT_EQ(window->nb_main->currentIndex(), 0);

    // Deleting the record the page shows empties the page.
    window->nb_main->setCurrentIndex(1);
    select(QStringLiteral("护理一"));
    window->N8Click();
    EXPECT_EQ(count(rows), 0);
    EXPECT_EQ(window->Page()->calls, QStringList{QStringLiteral("ClearRecord")});
    EXPECT_FALSE(window->Page()->IsModified());
    EXPECT_TRUE(window->Page()->ShownRecord().isEmpty());
    EXPECT_EQ(count(medicalRows), 1);   // a medical record of the same stay is never touched
}

TEST_P(NurseCommandsTest, TheTreeMenuOnlyOnLeavesWithData) {
    addRecord(QStringLiteral("EMR_NURSEHULI"), QStringLiteral("50"), QStringLiteral("护理一"));
    addChartDays(1, QStringLiteral("赵丽"));
    open();
    choose(QStringLiteral("2024000101"));
    for (const QString& text : {QStringLiteral("一般护理记录"), QStringLiteral("第1周")}) {
        window->TreeView1->setCurrentItem(nullptr);
        const QRect r = window->TreeView1->visualItemRect(node(text));
        window->TreeView1MouseDown(Qt::LeftButton, r.center());
        EXPECT_EQ(window->TreeView1->currentItem(), nullptr) << qPrintable(text);
    }
    const QRect r = window->TreeView1->visualItemRect(node(QStringLiteral("护理一")));
    window->TreeView1MouseDown(Qt::LeftButton, r.center());
    EXPECT_EQ(window->TreeView1->currentItem(), node(QStringLiteral("护理一")));
}

TEST_P(NurseCommandsTest, ABarcodeMakesTheWholeStayCurrent) {
    run({QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = '2024000103'")});
    open();
    window->RzBmpButton2Click();   // refused: no patient yet
    choose(QStringLiteral("2024000101"));
    window->RzBmpButton2Click();
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000101"));
    window->SelectPatientByBarcode(QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->PeopleName, QStringLiteral("杨晓东"));
    EXPECT_EQ(dmod->RuYuanCount, QStringLiteral("1"));
    EXPECT_TRUE(dmod->GuiDang);
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("杨晓东"));
    // The ward list marks the new patient's card, not the previous one's.
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000103"));
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(window->ChartWindow(), nullptr);   // not the previous patient's chart

    // Unknown, and a trailing blank (looked up with it): the patient stays.
    for (const QString& code : {QStringLiteral("0000000000"), QStringLiteral("2024000101 ")}) {
        window->SelectPatientByBarcode(code);
        EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103")) << qPrintable(code);
    }

    // From a second process, through this user's socket.
    ASSERT_TRUE(window->BarcodeServer()->IsListening());
    EXPECT_TRUE(fixtures::socketIsPrivate(socketName));
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000107")), 0);
    // Handled after the sender has its answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dmod->ZhuYuanNo == QStringLiteral("2024000107"); }, 5000));
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("徐志强"));
    EXPECT_FALSE(dmod->GuiDang);
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000107"));
    // A code no stay has: the sender is told (exit 4), the nurse sees why nothing changed.
    boxes->clear();
    EXPECT_EQ(sendWithProgram(QStringLiteral("0000000000")), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes->shown().isEmpty(); }, 5000));
    EXPECT_EQ(boxes->shown().value(0).text, QStringLiteral("没有找到条码为“0000000000”的病人！"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A barcode that comes while a box is open over the window waits for it to close, then is
// acted on; its sender is told it was taken. Too many waiting at once: the sender is told
// it was not.
TEST_P(NurseCommandsTest, ABarcodeDuringABoxIsActedOnWhenTheBoxCloses) {
    open();
    choose(QStringLiteral("2024000101"));
    QDialog box(window.get());
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000103")), 0);
    QTest::qWait(600);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101")) << "not under the box";
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000101"));
    box.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dmod->ZhuYuanNo == QStringLiteral("2024000103"); }, 5000));
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("杨晓东"));
    // Header, tree and ward list show the same patient.
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000103"));
    const QModelIndex shown = window->BrList()->CardView()->currentIndex();
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(window->BrList()->Cards().at(shown.row()).ZhuYuanNo, QStringLiteral("2024000103"));
    EXPECT_EQ(window->BrList()->CardView()->selectionModel()->selectedIndexes(), QModelIndexList{shown});

    // Requests waiting in the order they came, the one beyond the queue refused.
    box.show();
    for (int i = 0; i < BarcodeQueue::Capacity; ++i)
        EXPECT_EQ(sendWithProgram(i % 2 ? QStringLiteral("2024000107") : QStringLiteral("2024000101")), 0) << i;
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000102")), 3);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
    box.hide();
    // The last one taken wins; the refused one changed nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dmod->ZhuYuanNo == QStringLiteral("2024000107"); }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000107"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Another patient by barcode while a changed record is open: asked first, as for any change
// of patient; an unknown barcode says so.
TEST_P(NurseCommandsTest, ABarcodeAsksBeforeTheChangedRecordsPatientGoes) {
    const QString written = addWrittenRecord(QStringLiteral("护理一"));
    const QVariant stored = first(QStringLiteral("select BLNR from EMR_NURSEHULI where BH = ?"), {written.toInt()});
    open();
    choose(QStringLiteral("2024000101"));
    click(QStringLiteral("护理一"));
    typeOnPage(QStringLiteral("夜间"));
    answerLeaving(ui::Cancel);
    boxes->clear();
    window->SelectPatientByBarcode(QStringLiteral("2024000103"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("[护理一] 没有保存,是否保存?")});
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101"));
    EXPECT_EQ(window->Page()->ShownRecord(), written);
    EXPECT_EQ(window->nb_main->currentIndex(), 1);

    // A card of the ward list asks the same.
    boxes->clear();
    const std::vector<TRoomDate>& cards = window->BrList()->Cards();
    const auto card = std::find_if(cards.begin(), cards.end(),
                                   [](const TRoomDate& c) { return c.ZhuYuanNo == QStringLiteral("2024000102"); });
    ASSERT_NE(card, cards.end());
    QListView* view = window->BrList()->CardView();
    const QModelIndex index = view->model()->index(int(card - cards.begin()), 0);
    view->setCurrentIndex(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("[护理一] 没有保存,是否保存?")});
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101"));
    // The card clicked is not the patient: the mark goes back to the one that is.
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000101"));

    // "否": the patient changes, the record leaves the page unsaved.
    answerLeaving(ui::No);
    window->SelectPatientByBarcode(QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000103"));
    EXPECT_TRUE(window->Page()->ShownRecord().isEmpty());
    EXPECT_EQ(window->nb_main->currentIndex(), 0);
    EXPECT_EQ(first(QStringLiteral("select BLNR from EMR_NURSEHULI where BH = ?"), {written.toInt()}), stored);

    boxes->clear();
    window->SelectPatientByBarcode(QStringLiteral("0000000000"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("没有找到条码为“0000000000”的病人！")});
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
}

EMR_DOCTOR_ENGINES(NurseCommandsTest);

}  // namespace
