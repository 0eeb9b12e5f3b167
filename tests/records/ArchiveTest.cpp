#include "core/EmrMessages.h"
#include "platform/db/DbConnection.h"
#include "platform/os/CopyDataServer.h"
#include "tests/fixtures/BarcodeSocket.h"
#include "platform/ui/WindowMessage.h"
#include "records/Tfm_BrInfo.h"
#include "shell/Tfm_checkpower.h"
#include "tests/records/MainWindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using recordstest::ModalAnswer;

using recordstest::RecordsMainFixture;
using Page = records::Tfm_main::Page;

class RecordsArchiveTest : public RecordsMainFixture {
protected:
    void SetUp() override {
        RecordsMainFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A second admission under the same number.
        run({QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, PeopleName, RuYuanCount, PeopleEmrState, GuiDang)"
                            " values ('2024000101', '陈建国', 2, '出院', 0)")});
    }
    int archived(const QString& zyh) {
        return count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and GuiDang = 1"), {zyh});
    }
    // Answers the authorisation with that user, or cancels it (empty card).
    std::unique_ptr<ModalAnswer> authorise(const QString& card) {
        return std::make_unique<ModalAnswer>("Tfm_checkpower", [card](QWidget* w) {
            auto* d = static_cast<Tfm_checkpower*>(w);
            if (card.isEmpty()) return d->reject();
            d->AdvEdit1->setText(card);
            d->Edit1->setText(card);
            QTest::mouseClick(d->suiButton1, Qt::LeftButton);
        });
    }
};

TEST_P(RecordsArchiveTest, ArchiveAndUnarchiveEveryStayOfTheNumber) {
    open();
    choose(QStringLiteral("2024000102"));
    choose(QStringLiteral("2024000101"));
    EXPECT_FALSE(dmod->GuiDang);
    // "否" to the question: nothing written.
    boxes->setAnswerer([](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? int(ui::No) : int(ui::Ok); });
    window->RzBmpButton2Click();
    EXPECT_EQ(lastBox(), QStringLiteral("患者[陈建国]确认归档?"));
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 0);

    boxes->setAnswerer(nullptr);
    boxes->clear();
    window->RzBmpButton2Click();
    ASSERT_EQ(boxes->shown().size(), 2) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(boxes->shown()[1].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[1].text, QStringLiteral("患者[陈建国]归档成功!"));
    // Success is told with the information icon, not a warning's.
    EXPECT_EQ(boxes->shown()[1].kind, ui::BoxKind::Information);
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 2);
    EXPECT_EQ(archived(QStringLiteral("2024000102")), 0);
    // Listed again: the first stay of the list is current.
    EXPECT_EQ(dmod->ZhuYuanNo, window->BrInfo()->dbgrdh1->item(0, 3)->text());
    EXPECT_EQ(window->BrInfo()->dbgrdh1->currentRow(), 0);

    // Back to the archived patient: a second archive is refused before any question.
    choose(QStringLiteral("2024000101"));
    EXPECT_TRUE(dmod->GuiDang);
    boxes->clear();
    window->RzBmpButton2Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("当前患者已经归档！")});

    boxes->clear();
    window->RzBmpButton3Click();
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("患者[陈建国]确认反归档?"), QStringLiteral("患者[陈建国]反归档成功!")}));
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 0);
    choose(QStringLiteral("2024000101"));
    boxes->clear();
    window->RzBmpButton3Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("当前患者还未归档！")});

    // No patient.
    dmod->ZhuYuanNo.clear();
    boxes->clear();
    window->RzBmpButton2Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择病人！")});
}

TEST_P(RecordsArchiveTest, TheRightsOrAnotherUsersAuthorisation) {
    addClerk({QStringLiteral("0302")});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("3001")));
    open();
    choose(QStringLiteral("2024000101"));
    // Without the right: the authorisation; cancelled, nothing.
    {
        auto answer = authorise(QString());
        window->RzBmpButton2Click();
        EXPECT_EQ(answer->handled(), 1);
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 0);
    // A user without the right cannot authorise it either.
    {
        auto answer = authorise(QStringLiteral("3001"));
        window->RzBmpButton2Click();
    }
    EXPECT_EQ(lastBox(), QStringLiteral("你没有该权限！"));
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 0);
    // 9001 (every right) authorises.
    boxes->clear();
    {
        auto answer = authorise(QStringLiteral("9001"));
        window->RzBmpButton2Click();
        EXPECT_EQ(answer->handled(), 1);
    }
    EXPECT_EQ(lastBox(), QStringLiteral("患者[陈建国]归档成功!"));
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 2);
    // The clerk's own right un-archives without asking anyone.
    choose(QStringLiteral("2024000101"));
    {
        auto answer = authorise(QString());
        window->RzBmpButton3Click();
        EXPECT_EQ(answer->handled(), 0);
    }
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 0);
    // The codes and rules buttons ask for their rights too; scoring needs none.
    {
        auto answer = authorise(QString());
        window->RzBmpButton4Click();
        window->RzBmpButton6Click();
        EXPECT_EQ(answer->handled(), 2);
    }
    window->RzBmpButton1Click();
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("scoring")});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    window->RzBmpButton4Click();
    window->RzBmpButton6Click();
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("scoring"), QStringLiteral("codes"), QStringLiteral("rules")}));
}

TEST_P(RecordsArchiveTest, AFailedUpdateShowsTheErrorAndNoSuccess) {
    if (pg())
        run({QStringLiteral("create function refuse_update() returns trigger as $$ begin raise exception 'locked stay';"
                            " end $$ language plpgsql"),
             QStringLiteral("create trigger refuse before update on EMR_DOC_EMR_INFO for each row execute function"
                            " refuse_update()")});
    else
        run({QStringLiteral("create trigger refuse before update on EMR_DOC_EMR_INFO"
                            " begin select raise(abort, 'locked stay'); end")});
    open();
    choose(QStringLiteral("2024000101"));
    boxes->clear();
    window->RzBmpButton2Click();
    ASSERT_EQ(boxes->shown().size(), 2) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(boxes->shown()[1].caption, QStringLiteral("提示"));
    EXPECT_TRUE(boxes->shown()[1].text.contains(QStringLiteral("locked stay"))) << qPrintable(boxes->shown()[1].text);
    EXPECT_FALSE(dmod->GuiDang);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101"));
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 0);
}

// Another workstation holding the local file longer than the wait: said as a busy record
// save says it, not as the engine's words alone.
TEST_P(RecordsArchiveTest, ABusyDatabaseIsSaidAsForARecordSave) {
    if (pg()) GTEST_SKIP() << "the busy wait is the local file's";
    open();
    choose(QStringLiteral("2024000101"));
    db::Connection other;
    ASSERT_TRUE(other.open(dmod->db->MainConnection.params())) << qPrintable(other.lastError());
    ASSERT_TRUE(other.beginWriting()) << qPrintable(other.lastError());
    boxes->clear();
    window->RzBmpButton2Click();
    other.rollback();
    ASSERT_EQ(boxes->shown().size(), 2) << qPrintable(boxTexts().join('|'));
    EXPECT_TRUE(boxes->shown()[1].text.startsWith(QStringLiteral("数据库忙，未能保存，请稍后再试。\n")))
        << qPrintable(boxes->shown()[1].text);
    EXPECT_FALSE(dmod->GuiDang);
    EXPECT_EQ(archived(QStringLiteral("2024000101")), 0);
}

TEST_P(RecordsArchiveTest, TheFrontSheetAndDeletingRecords) {
    open();
    choose(QStringLiteral("2024000102"));
    boxes->clear();
    window->RzBmpButton5Click();
    EXPECT_EQ(page(), Page::BR_Info);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("该病人没有病案首页！")});
    EXPECT_EQ(window->Page()->calls, QStringList{QStringLiteral("OpenRecord  5")});

    const QString front = addRecord(QStringLiteral("5"), QStringLiteral("病案首页"), QStringLiteral("2024000102"));
    boxes->clear();
    window->RzBmpButton5Click();
    EXPECT_EQ(page(), Page::BR_Brinfo);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(window->Page()->ShownRecord(), front);

    // Under 住院病历 nothing is deleted.
    addRecord(QStringLiteral("11"), QStringLiteral("日常一"), QStringLiteral("2024000102"));
    window->LoadRecordTree();
    window->TreeView1->setCurrentItem(node(QStringLiteral("日常一")));
    boxes->clear();
    window->N8Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("您不能删除住院病历！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where BLMC = '日常一'")), 1);
    // The bare 护理记录 root: nothing.
    run({QStringLiteral("insert into EMR_NURSEHULI (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values ('50', '护一', '2024000102', 1, 0)")});
    window->TreeView1->setCurrentItem(node(QStringLiteral("护理记录")));
    boxes->clear();
    window->N8Click();
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_NURSEHULI")), 1);
    // A nursing record goes only after the question: 否 keeps it, 是 deletes it.
    window->LoadRecordTree();
    for (const int answer : {int(ui::No), int(ui::Yes)}) {
        ASSERT_NE(node(QStringLiteral("护一")), nullptr);
        window->TreeView1->setCurrentItem(node(QStringLiteral("护一")));
        boxes->setAnswerer([answer](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? answer : int(ui::Ok); });
        boxes->clear();
        window->N8Click();
        boxes->setAnswerer(nullptr);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("你确定要删除病人病历吗?")});
        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_NURSEHULI")), answer == int(ui::No) ? 1 : 0);
    }
}

// The number of the stay on the search grid's current row, empty for none; the row is the
// one selected.
QString gridStay(const records::Tfm_main& window) {
    const QTableWidget* grid = window.BrInfo()->dbgrdh1;
    const int row = grid->currentRow();
    const QList<QTableWidgetItem*> selected = grid->selectedItems();
    for (const QTableWidgetItem* item : selected)
        if (item->row() != row) return QStringLiteral("selected row %1 is not the current %2").arg(item->row()).arg(row);
    if (row < 0) return selected.isEmpty() ? QString() : QStringLiteral("selected without a current row");
    return grid->item(row, 3)->text();
}

TEST_P(RecordsArchiveTest, ABarcodeMakesItsPatientCurrent) {
    open();
    run({QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = '2024000103'")});
    ASSERT_EQ(gridStay(*window), dmod->ZhuYuanNo);
    window->SelectPatientByBarcode(QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->PeopleName, QStringLiteral("杨晓东"));
    EXPECT_TRUE(dmod->GuiDang);
    EXPECT_EQ(dmod->AttendingDoctor, QStringLiteral("李华"));
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("杨晓东"));
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 4);
    // The search grid's row follows, not the stay listed first.
    EXPECT_EQ(gridStay(*window), QStringLiteral("2024000103"));
    // Unknown, a trailing blank, a quote: the patient stays, nothing shown.
    boxes->clear();
    for (const QString& code : {QStringLiteral("0000000000"), QStringLiteral("2024000101 "), QStringLiteral("' or '1'='1")}) {
        window->SelectPatientByBarcode(code);
        EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103")) << qPrintable(code);
    }
    EXPECT_TRUE(boxes->shown().isEmpty());

    EXPECT_EQ(gridStay(*window), QStringLiteral("2024000103"));

    // From another program of this user, through the private socket; the card list shown
    // (as after a nursing record was deleted) marks the card too.
    window->nb_main->setCurrentIndex(Page::BR_list);
    ASSERT_FALSE(window->BrList()->Cards().empty());
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000103"));
    ASSERT_TRUE(window->BarcodeServer()->IsListening());
    EXPECT_TRUE(fixtures::socketIsPrivate(socketName));
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000107")), 0);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
    EXPECT_EQ(window->Header().Label3->text(), QStringLiteral("徐志强"));
    EXPECT_EQ(gridStay(*window), QStringLiteral("2024000107"));
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000107"));
    // A code no stay has: its sender is told so (exit 4).
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000101 ")), 4);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000107"));

    // A row chosen of the two admissions of one number stays chosen.
    QTableWidget* grid = window->BrInfo()->dbgrdh1;
    int second = -1;
    for (int row = grid->rowCount() - 1; row >= 0 && second < 0; --row)
        if (grid->item(row, 3)->text() == QStringLiteral("2024000101")) second = row;
    ASSERT_GE(second, 0);
    grid->setCurrentCell(second, 0);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101"));
    EXPECT_EQ(grid->currentRow(), second);
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000101"));

    // A stay the search did not find: no row stands for it.
    window->BrInfo()->AdvEdit3->setText(QStringLiteral("2024000101"));
    window->BrInfo()->btn1Click();
    ASSERT_EQ(gridStay(*window), QStringLiteral("2024000101"));
    window->SelectPatientByBarcode(QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
    EXPECT_EQ(gridStay(*window), QString());
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000103"));
}

EMR_DOCTOR_ENGINES(RecordsArchiveTest);

}  // namespace
