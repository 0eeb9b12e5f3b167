// "病人转科": the departments offered, the refusals, the question and the four columns.

#include "core/EmrMessages.h"
#include "patients/Tfm_ZhuangKe.h"
#include "references/ReferenceGrid.h"
#include "tests/patients/ActionsTest.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace pattest {
namespace {

// Drives the transfer dialog with real mouse clicks against a test database and checks what it
// shows, writes and logs. openForm shows the dialog without a modal loop, so ok() can click and
// then read result() at once, and a second openForm replaces the first form. chooseDepartment
// clicks in the left grid, and the doctors in the right grid follow from that. stayRow snapshots
// stay Z002, with lower-cased column names so that keys match whatever case an engine reports. The
// last test goes through the patient list instead, where the dialog is modal and has to be
// answered by a prepared handler.
class TransferTest : public ActionsTest {
protected:
    Tfm_ZhuangKe* openForm(const QString& zyh = QStringLiteral("Z002"), const QString& count = QStringLiteral("1")) {
        form = std::make_unique<Tfm_ZhuangKe>(nullptr, zyh, count);
        form->show();
        return form.get();
    }
    QStringList rows(ReferenceGrid* grid) const {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r) texts << grid->item(r, 0)->text();
        return texts;
    }
    void chooseDepartment(const QString& name) {
        const int row = int(rows(form->DBGridEh1).indexOf(name));
        ASSERT_GE(row, 0) << qPrintable(name);
        QTest::mouseClick(form->DBGridEh1->viewport(), Qt::LeftButton, {},
                          form->DBGridEh1->visualItemRect(form->DBGridEh1->item(row, 0)).center());
    }
    bool ok() {
        QTest::mouseClick(form->bu_ok, Qt::LeftButton);
        return form->result() == QDialog::Accepted;
    }
    // Every column of the stay's row, by name.
    QMap<QString, QString> stayRow() {
        QMap<QString, QString> row;
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("select * from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'"));
        EXPECT_TRUE(q.open());
        for (const QString& f : q.fieldNames()) row.insert(f.toLower(), q.field(f).toString());
        return row;
    }

    std::unique_ptr<Tfm_ZhuangKe> form;
};

TEST_P(TransferTest, OffersTheOtherDepartmentsAndRefusesOneWithoutUsers) {
    // A department inserted without a user leaves the doctor grid empty once it is clicked, which
    // is the condition the refusal depends on.
    run({QStringLiteral("insert into EMR_KB (BH, KSMC) values ('04', '眼科')")});
    openForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("病人转科"));
    EXPECT_EQ(rows(form->DBGridEh1), (QStringList{QStringLiteral("外科"), QStringLiteral("儿科"), QStringLiteral("眼科")}));
    // Nothing has been clicked yet: the form opens with its first department, 外科, already current
    // and that department's doctor loaded.
    EXPECT_EQ(rows(form->DBGridEh2), QStringList{QStringLiteral("赵医生")});
    chooseDepartment(QStringLiteral("眼科"));
    EXPECT_TRUE(rows(form->DBGridEh2).isEmpty());
    EXPECT_FALSE(ok());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("数据不完整,不能转科！")});
    EXPECT_TRUE(form->isVisible());

    // The user's department the only one: nothing to choose.
    run({QStringLiteral("delete from EMR_KB where BH <> '01'")});
    // The new form is needed because the department list is expected to reflect the deletion just
    // made.
    openForm();
    EXPECT_TRUE(rows(form->DBGridEh1).isEmpty());
    EXPECT_TRUE(rows(form->DBGridEh2).isEmpty());
    // The refusal from the first half is still recorded; without clearing it the exact comparison
    // below would see the text twice.
    boxes->clear();
    EXPECT_FALSE(ok());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("数据不完整,不能转科！")});
}

TEST_P(TransferTest, NoKeepsTheDialogOpenYesChangesExactlyFourColumns) {
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, zt, DoctorWorkStation) values ('D07', '停用儿医', '03', 0, 0)")});
    // Taken before the dialog opens, so it serves both as the state a No must preserve and as the
    // base for the column comparison.
    const QMap<QString, QString> before = stayRow();
    openForm();
    chooseDepartment(QStringLiteral("儿科"));
    EXPECT_EQ(rows(form->DBGridEh2), (QStringList{QStringLiteral("钱医生"), QStringLiteral("停用儿医")}))
        << "disabled users are offered too";
    // These are the opening words of the question asserted below, so the helper answers No to that
    // box.
    answerNo = QStringList{QStringLiteral("确定将病人")};
    EXPECT_FALSE(ok());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("确定将病人[李娜] 转到科室[儿科] 医生[钱医生]?")});
    EXPECT_EQ(stayRow(), before);
    // With the refusal lifted, the same dialog is confirmed again. The department is not clicked a
    // second time, so this also shows that the choice survives a No.
    answerNo.clear();
    ASSERT_TRUE(ok());
    QMap<QString, QString> after = stayRow();
    QStringList changed;
    // QMap iterates in key order, so the changed names come out alphabetically and the expected
    // list must be written that way. The ward column is absent because 儿科 names no ward.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value()) changed << it.key();
    EXPECT_EQ(changed, (QStringList{QStringLiteral("tagrecivedoctoruid"), QStringLiteral("tagreciveunitid"),
                                    QStringLiteral("zhuzhiyishengname"), QStringLiteral("zhuzhiyishenguid")}));
    EXPECT_EQ(after.value(QStringLiteral("tagreciveunitid")), QStringLiteral("03"));
    // No doctor was clicked: D05 is 钱医生, the first row of the doctor grid, and both doctor columns
    // receive that number.
    EXPECT_EQ(after.value(QStringLiteral("zhuzhiyishenguid")), QStringLiteral("D05"));
    EXPECT_EQ(after.value(QStringLiteral("tagrecivedoctoruid")), QStringLiteral("D05"));
    EXPECT_EQ(after.value(QStringLiteral("zhuzhiyishengname")), QStringLiteral("钱医生"));
    // The log text is the question without its leading 确定 and closing question mark.
    EXPECT_EQ(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '修改'")),
              QStringLiteral("将病人[李娜] 转到科室[儿科] 医生[钱医生]"));
}

// The ward goes with the department: the records office's list by ward then finds the stay
// under the new one; a department that names no ward leaves the stay's ward as it was.
TEST_P(TransferTest, TheNewDepartmentsWardIsWrittenAndListed) {
    // Departments 01 and 02 get different wards while 03 gets none, so one stay can pass through
    // both the keeping and the replacing case.
    run({QStringLiteral("update EMR_KB set BQBH = '1', BQMC = '一病区' where BH = '01'"),
         QStringLiteral("update EMR_KB set BQBH = '2', BQMC = '二病区' where BH = '02'")});
    const auto ward = [this] { return value(QStringLiteral("select BingQu from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")); };
    // Guards the starting value; if the stay were not in 一病区 already, the unchanged check after
    // the first transfer would prove nothing.
    ASSERT_EQ(ward(), QStringLiteral("一病区"));
    openForm();
    chooseDepartment(QStringLiteral("儿科"));   // no ward of its own
    ASSERT_TRUE(ok());
    EXPECT_EQ(ward(), QStringLiteral("一病区"));
    // The stay now belongs to 儿科, yet 外科 is still offered, since the list leaves out the user's
    // department.
    openForm();
    chooseDepartment(QStringLiteral("外科"));
    ASSERT_TRUE(ok());
    EXPECT_EQ(ward(), QStringLiteral("二病区"));
    EXPECT_EQ(value(QStringLiteral("select TagReciveUnitID from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")),
              QStringLiteral("02"));

    open(BrListOptions::RecordsOffice());
    // Both wards are queried: finding the stay under the new one alone would not show that it left
    // the old one.
    for (const auto& [name, listed] : {std::pair{"二病区", true}, std::pair{"一病区", false}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(choose(child<QComboBox>("cb_bq"), QString::fromUtf8(name)));
        click("suiButton2");
        // The records office's cards carry no admission count.
        EXPECT_EQ(keys().contains(QStringLiteral("Z002/")), listed) << qPrintable(keys().join(","));
    }
}

TEST_P(TransferTest, AFailedUpdateKeepsTheDialogOpenWithoutALogRow) {
    openForm();
    // Renamed after the form has opened, so loading succeeds and the update is the statement that
    // fails.
    run({QStringLiteral("alter table EMR_DOC_EMR_INFO rename to EMR_DOC_EMR_INFO_gone")});
    EXPECT_FALSE(ok());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(logRows(QStringLiteral("修改")), 0);
    ASSERT_FALSE(boxes->shown().isEmpty());
    // Only the last box is compared, because the confirmation question may have been shown before
    // the error.
    EXPECT_EQ(boxes->shown().last().caption, QStringLiteral("数据库错误"));
}

TEST_P(TransferTest, TheListSendsThePatientChangeWithTheNumberEmptiedAfterATransfer) {
    grant(QStringLiteral("D01"), QStringLiteral("0108"));   // 转科审核权限
    openActions();
    // The cancelled case has to run first: a completed transfer takes the stay off this list, and
    // select() would then find no card.
    struct Case {
        const char* name;
        bool transfer;
        QString zyhAtDelivery;
    } cases[] = {{"cancelled", false, QStringLiteral("Z002")}, {"transferred", true, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(select(QStringLiteral("Z002/1")));
        // Selecting a card can itself notify the main window, so earlier messages are dropped and
        // the count below belongs to the button press.
        mainWindow.messages.clear();
        // Must exist before the press, which does not return until the modal dialog has been
        // closed.
        fixtures::ModalAnswer answer("Tfm_ZhuangKe", [&c](QWidget* w) {
            auto* d = static_cast<Tfm_ZhuangKe*>(w);
            QTest::mouseClick(c.transfer ? d->bu_ok : d->bu_exit, Qt::LeftButton);
        });
        press("suiImageButton2");
        EXPECT_EQ(answer.handled(), 1);
        ASSERT_EQ(mainWindow.messages.size(), 1);
        EXPECT_EQ(mainWindow.messages[0].number, WM_EMR_PATIENTCHANGED);
        EXPECT_EQ(mainWindow.messages[0].zyhAtDelivery, c.zyhAtDelivery);
    }
    // The handler picks no department, so the form's first row, 外科 with number 02, is the target.
    EXPECT_EQ(value(QStringLiteral("select TagReciveUnitID from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z002'")), QStringLiteral("02"));
    EXPECT_FALSE(keys().contains(QStringLiteral("Z002/1")));
}

EMR_BOTH_ENGINES(TransferTest);

}  // namespace
}  // namespace pattest
