// The patient actions of the toolbar: edit, delete, archive and the messages to the main
// window, with the rights check answered as a user does.

#include "core/EmrMessages.h"
#include "patients/PatientActions.h"
#include "patients/Tfm_BrDCR.h"
#include "patients/Tfm_BrDR.h"
#include "patients/Tfm_BrDj.h"
#include "tests/patients/ActionsTest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace pattest {
namespace {

class PatientActionsTest : public ActionsTest {};

// Opens the registration dialog's answer: notes its title and leaves it.
std::unique_ptr<fixtures::ModalAnswer> leaveRegistration(QString* title) {
    // The lambda writes through the captured pointer when the dialog opens, so the title string
    // has to outlive the returned answer. The tests declare the string first in the same scope,
    // which destroys it last.
    return std::make_unique<fixtures::ModalAnswer>("Tfm_BrDj", [title](QWidget* w) {
        auto* d = static_cast<Tfm_BrDj*>(w);
        *title = d->lb_Title->text() + QLatin1Char('|') + d->suiEdit13->text();
        QTest::mouseClick(d->bu_exit, Qt::LeftButton);
    });
}

// The same edit button is pressed four times while the user and the rights change. Each block has
// its own scope, so its two answers are gone before the next pair is set up and handled() counts
// that one press.
TEST_P(PatientActionsTest, TheAttendingDoctorEditsOthersOnlyWithTheRightAndNeverDelete) {
    openActions();
    ASSERT_TRUE(select(QStringLiteral("Z001/2")));
    {
        QString title;
        auto dialog = leaveRegistration(&title);
        // A null user stands for someone who turns the authorisation down. It is armed even where
        // no question is expected, so that handled() can prove that none came.
        auto asked = authorise(nullptr);
        press("suiImageButton7");
        EXPECT_EQ(asked->handled(), 0) << "the attending doctor is not asked";
        EXPECT_EQ(title, QStringLiteral("修改患者信息|Z001"));
    }
    // Z001/2 has D01 as its attending doctor, so D02 has to pass the rights check before the
    // dialog opens.
    actAs(QStringLiteral("D02"), QStringLiteral("李医生"));
    {
        QString title;
        auto dialog = leaveRegistration(&title);
        auto asked = authorise(nullptr);
        press("suiImageButton7");
        EXPECT_EQ(asked->handled(), 1);
        EXPECT_EQ(dialog->handled(), 0) << "refused: no dialog";
    }
    {
        QString title;
        auto dialog = leaveRegistration(&title);
        auto asked = authorise("A01", "a01");
        press("suiImageButton7");
        EXPECT_EQ(asked->handled(), 1);
        EXPECT_EQ(dialog->handled(), 1) << "authorised by another user";
    }
    // Once D02 holds the right, the edit opens the dialog without asking: 0 authorisations, 1
    // dialog.
    grant(QStringLiteral("D02"), QStringLiteral("0107"));   // 病人资料修改权限
    {
        QString title;
        auto dialog = leaveRegistration(&title);
        auto asked = authorise(nullptr);
        press("suiImageButton7");
        EXPECT_EQ(asked->handled(), 0);
        EXPECT_EQ(dialog->handled(), 1);
    }
    // D02 now holds the edit right but is still not the attending doctor, so the delete has to
    // stop at the message. The count of 2 stands for both stays of Z001, the one in hospital and
    // the archived one.
    boxes->clear();
    auto asked = authorise("A01", "a01");
    press("suiImageButton4");
    EXPECT_EQ(asked->handled(), 0) << "no authorisation is offered for a delete";
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("对不起你没有修改权限！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001'")), 2);
    EXPECT_EQ(logRows(QStringLiteral("删除")), 0);
}

TEST_P(PatientActionsTest, ActionsWithoutAPatientSaySo) {
    openActions();
    // No card is chosen after the page opens, so there is no current patient for these buttons.
    // The boxes are emptied for each one and compared as a whole list, so a second message after
    // the first would fail too.
    for (const char* button : {"suiImageButton7", "suiImageButton4", "suiImageButton3", "suiImageButton2", "btn_GuiDan"}) {
        SCOPED_TRACE(button);
        boxes->clear();
        press(button);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择病人！")});
    }
}

TEST_P(PatientActionsTest, DeleteRemovesTheStayItsRecordsDataGroupsAndOnlyTheUsersGrants) {
    // The records and data groups also get a row of stay 1, which a delete by number alone would
    // take along. Both grants belong to stay 2 and differ in SQYSID, so a delete that ignores the
    // granting user would leave none instead of one.
    run({QStringLiteral("insert into EMR_BGBLB (ZYH, RUYUANCOUNT, BLMC) values ('Z001', 2, '入院记录'), "
                        "('Z001', 2, '病程记录'), ('Z001', 1, '入院记录')"),
         QStringLiteral("insert into EMR_DataGroupInfo (ZhuYuanNo, RuYuanCount, DataGroupXML) values "
                        "('Z001', 2, '<a/>'), ('Z001', 1, '<b/>')"),
         QStringLiteral("insert into EMR_SQBRB (XM, ZYH, ruyuancount, SQYSID, ZhuZhiYiShengUid, KBBH) values "
                        "('张伟', 'Z001', 2, 'D01', 'D02', '01'), ('张伟', 'Z001', 2, 'D05', 'D02', '01')")});
    openActions();
    ASSERT_TRUE(select(QStringLiteral("Z001/2")));
    // Part of the question is enough to have it answered with No; the full text carries the
    // patient's name.
    answerNo = QStringList{QStringLiteral("确定删除病人")};
    press("suiImageButton4");
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001'")), 2) << "No keeps it";
    answerNo.clear();
    boxes->clear();
    // Choosing the card and the refused delete came before, so both records are emptied to count
    // just what the confirmed delete causes.
    mainWindow.messages.clear();
    press("suiImageButton4");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("确定删除病人[张伟] ?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001'")), 1);
    // This reads the remaining row's RuYuanCount, not a number of rows: the 1 proves that stay 1
    // survived and stay 2 went.
    EXPECT_EQ(count(QStringLiteral("select RuYuanCount from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = 'Z001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DataGroupInfo where ZhuYuanNo = 'Z001'")), 1);
    EXPECT_EQ(value(QStringLiteral("select SQYSID from EMR_SQBRB where ZYH = 'Z001' and ruyuancount = 2")), QStringLiteral("D05"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_SQBRB where ZYH = 'Z001'")), 1);
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '删除'")), QStringLiteral("住院号 Z001(2)"));
    ASSERT_EQ(mainWindow.messages.size(), 1);
    EXPECT_EQ(mainWindow.messages[0].number, WM_EMR_CLEARPATIENT);
    // The recorder copies the data module's number at the moment of delivery. The delete therefore
    // has to empty the current patient before it sends the message, not after.
    EXPECT_EQ(mainWindow.messages[0].zyhAtDelivery, QString()) << "4006 arrives with the current number empty";
    EXPECT_FALSE(keys().contains(QStringLiteral("Z001/2")));
}

// With one of its tables gone the delete breaks off midway. The rows of the other tables must
// still be there, so its statements have to succeed or be undone together.
TEST_P(PatientActionsTest, AFailedDeleteLeavesEveryRow) {
    run({QStringLiteral("insert into EMR_BGBLB (ZYH, RUYUANCOUNT, BLMC) values ('Z001', 2, '入院记录')"),
         QStringLiteral("insert into EMR_SQBRB (XM, ZYH, ruyuancount, SQYSID) values ('张伟', 'Z001', 2, 'D01')"),
         // The third statement, the data groups, fails.
         QStringLiteral("drop table EMR_DataGroupInfo")});
    openActions();
    ASSERT_TRUE(select(QStringLiteral("Z001/2")));
    // Emptied after the card was chosen, so that the empty list below proves that the failed
    // delete told the main window nothing.
    mainWindow.messages.clear();
    press("suiImageButton4");
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001' and RuYuanCount = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB where ZYH = 'Z001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_SQBRB where ZYH = 'Z001'")), 1);
    EXPECT_EQ(logRows(QStringLiteral("删除")), 0);
    EXPECT_TRUE(mainWindow.messages.isEmpty());
    EXPECT_EQ(DMod->ZhuYuanNo, QStringLiteral("Z001")) << "the patient stays current";
    // last() must not be called on an empty list, hence the assertion that stops the test first.
    // The last box is the one to look at, because the confirmation comes before the error.
    ASSERT_FALSE(boxes->shown().isEmpty());
    EXPECT_EQ(boxes->shown().last().caption, QStringLiteral("数据库错误"));
}

TEST_P(PatientActionsTest, ArchiveAndUnarchiveFollowTheCaptionAndTheFlag) {
    openActions();
    auto* archive = page->findChild<QPushButton*>(QStringLiteral("btn_GuiDan"));
    EXPECT_EQ(archive->text(), QStringLiteral("病历归档"));
    ASSERT_TRUE(select(QStringLiteral("Z002/1")));
    EXPECT_EQ(archive->text(), QStringLiteral("病历归档")) << "one caption, chosen or not";
    {
        // D01 attends Z002 but lacks the archive right, so being the attending doctor does not
        // spare the authorisation. Turned down, GuiDang stays 0.
        auto asked = authorise(nullptr);
        press("btn_GuiDan");
        EXPECT_EQ(asked->handled(), 1);
        EXPECT_EQ(count(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")), 0);
    }
    grant(QStringLiteral("D01"), QStringLiteral("0110"));   // 病历归档权限
    boxes->clear();
    press("btn_GuiDan");
    // The inner parentheses keep the preprocessor from splitting the two-element list at its comma
    // into separate macro arguments.
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("患者[李娜]确认归档?"), QStringLiteral("患者[李娜]归档成功!")}));
    EXPECT_EQ(count(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")), 1);
    EXPECT_EQ(boxes->shown().last().icon, ui::BoxIcon::Information) << "a success, not a warning";
    EXPECT_EQ(archive->text(), QStringLiteral("病历反归档"));
    // Database, button caption and the flag in the data module have to change together, because
    // the next press of the same button goes the other way.
    EXPECT_TRUE(DMod->GuiDang);
    EXPECT_EQ(DMod->ZhuYuanNo, QStringLiteral("Z002")) << "the patient stays current";
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '修改'")), QStringLiteral("患者[李娜]归档成功!"));

    boxes->clear();
    press("btn_GuiDan");
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("患者[李娜]确认反归档?"), QStringLiteral("患者[李娜]反归档成功!")}));
    EXPECT_EQ(count(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")), 0);
    EXPECT_EQ(boxes->shown().last().icon, ui::BoxIcon::Information);
    EXPECT_EQ(archive->text(), QStringLiteral("病历归档"));

    // Archived meanwhile (the card was read before): refused, also with the right.
    DMod->GuiDang = true;
    // Just the flag in memory was set; the row still holds 0 and the caption last read 病历归档. The
    // press therefore asks for an archive and has to be stopped by the flag.
    boxes->clear();
    press("btn_GuiDan");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("当前患者已经归档！")});
    EXPECT_EQ(count(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")), 0);
    // The two rows come from the archive and the unarchive above; the refused presses before and
    // after them add none.
    EXPECT_EQ(logRows(QStringLiteral("修改")), 2);
}

TEST_P(PatientActionsTest, AFailedArchiveShowsNoSuccessAndWritesNoLog) {
    grant(QStringLiteral("D01"), QStringLiteral("0110"));
    openActions();
    ASSERT_TRUE(select(QStringLiteral("Z002/1")));
    // The table is renamed after the card was chosen, because opening the page and selecting need
    // it. From here on the archive's own access to it fails.
    run({QStringLiteral("alter table EMR_DOC_EMR_INFO rename to EMR_DOC_EMR_INFO_gone")});
    boxes->clear();
    press("btn_GuiDan");
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("患者[李娜]归档成功!")));
    EXPECT_EQ(logRows(QStringLiteral("修改")), 0);
    EXPECT_FALSE(DMod->GuiDang);
}

TEST_P(PatientActionsTest, ImportExportAndTheInterfacePathOfAddOpenTheirDialogs) {
    openActions();
    QStringList seen;
    // One answer serves both presses and appends to the same list, so the order of the entries
    // tells which button opened which form. isHidden() asks whether the button itself was hidden,
    // whatever the state of its parents.
    fixtures::ModalAnswer files("Tfm_BrDCR", [&seen](QWidget* w) {
        auto* d = static_cast<Tfm_BrDCR*>(w);
        seen << d->windowTitle() + (d->suiButton5->isHidden() ? QStringLiteral("|export") : QStringLiteral("|import"));
        QTest::mouseClick(d->suiButton4, Qt::LeftButton);
    });
    press("suiImageButton10");
    // Emptied between the two presses, so the one message counted below belongs to the export
    // button.
    mainWindow.messages.clear();
    press("suiImageButton11");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("患者导出导入|import"), QStringLiteral("患者导出导入|export")}));
    ASSERT_EQ(mainWindow.messages.size(), 1);
    EXPECT_EQ(mainWindow.messages[0].number, WM_EMR_CLEARPATIENT);
    // Set by hand because the test runs on both engines and the SQLite run starts with 2. With 1
    // and an interface row 03, adding a patient opens the import form in place of the
    // registration.
    mod->ConKind = 1;
    run({QStringLiteral("insert into EMR_InterfaceConfig (BH, InterfaceName) values ('03', 'JK')")});
    boxes->clear();
    QString title;
    auto dialog = leaveRegistration(&title);
    fixtures::ModalAnswer import("Tfm_BrDR", [&seen](QWidget* w) {
        seen << w->windowTitle();
        QTest::mouseClick(static_cast<Tfm_BrDR*>(w)->suiButton4, Qt::LeftButton);
    });
    press("suiImageButton1");
    EXPECT_EQ(dialog->handled(), 0);
    // Entries 0 and 1 are the two file dialogs. value() gives an empty string if the third is
    // missing, so the test fails instead of reading past the end.
    EXPECT_EQ(seen.value(2), QStringLiteral("患者导入"));
    mod->ConKind = 2;   // the local file never asks the interface
    press("suiImageButton1");
    EXPECT_EQ(title, QStringLiteral("新增患者信息|"));
}

// TEST_P bodies run for instantiated parameters only, so the suite needs this line to run at all.
EMR_BOTH_ENGINES(PatientActionsTest);

}  // namespace
}  // namespace pattest
