// Every administration dialog that edits asks before typed changes are left: Escape or the
// close box with a change asks "[名称] 数据已改变 ,是否保存?"; 取消 stays with the change, 否
// leaves without it, 是 saves and leaves; without a change nothing is asked.
#include "admin/RightsPanel.h"
#include "admin/TFm_HisInterfaceSet.h"
#include "admin/Tfm_ICD10Edt.h"
#include "admin/Tfm_KsSet.h"
#include "admin/Tfm_MbSet.h"
#include "admin/Tfm_PavrelSet.h"
#include "admin/Tfm_PowerGroup.h"
#include "admin/Tfm_YaoPinListEdt.h"
#include "admin/Tfm_Ywhdedt.h"
#include "admin/Tfm_autosavebl.h"
#include "admin/Tfm_datagroupedit.h"
#include "admin/Tfm_nursebr.h"
#include "admin/Tfm_timecontrol.h"
#include "admin/Tfm_userSet.h"
#include "admin/Tfm_zlgfedt.h"
#include "tests/admin/AdminTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// Both tests work the same way: set an answer, drive a dialog, then compare questions and a
// database value.
class AdminLeaveQuestionTest : public admintest::AdminTest {
protected:
    // A fatal failure or skip in the base set-up only returns from that function, so it is checked
    // here before dmod is used. The person is loaded before any dialog is built.
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    }
    // The answerer holds a pointer to this fixture, so it is taken off before the base tears down.
    // boxes can still be null when the base set-up stopped early.
    void TearDown() override {
        if (boxes) boxes->setAnswerer(nullptr);
        AdminTest::TearDown();
    }
    // The leave question gets `reply`, every other box its first button; the questions are noted.
    void answer(int reply) {
        // Each call starts a fresh list, so comparing with a one-element list proves the question
        // came exactly once since the last answer().
        questions.clear();
        boxes->setAnswerer([this, reply](ui::BoxRequest& r) {
            // Only YesNoCancel boxes are noted. A confirmation or a message that a save brings up
            // is answered and leaves no trace in questions.
            if (r.kind != ui::BoxKind::YesNoCancel) return r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok);
            questions << r.text;
            return reply;
        });
    }
    // Texts of the leave questions since the last answer(), in the order they were asked.
    QStringList questions;
};

// One dialog's row in the table. The loop knows nothing of the concrete class; only make and
// change do.
struct Leave {
    const char* name;
    // Called three times for a case, so it must build a new dialog each time.
    std::function<std::unique_ptr<QDialog>()> make;
    std::function<void(QDialog&)> change;
    QString question;
    QString stored;          // a select of what the change writes
    // Compared as text with what value() returns, so a count is written "0" or "1".
    QString before, after;   // its value before, and after 是
};

// The cast is unchecked: the class named in a row's change must be the one its make builds, or the
// behaviour is undefined.
template <class D>
D& as(QDialog& d) {
    return static_cast<D&>(d);
}

// Each case goes through three passes: leaving untouched, leaving with a change by 取消 and then 否,
// and leaving by 是. The stored value is read before, between and after, so a save at the wrong
// moment shows up.
TEST_P(AdminLeaveQuestionTest, EveryEditingDialogAsksBeforeChangesAreLeft) {
    // The ticks are stored by the right's id, so the name shown in the panel is turned into the id
    // for the query.
    const QString nurseRight = value("select qxid from EMR_QX where qxmc = '三测单录入权限'");
    // The insert gives the item with id 1 a template to choose in the 医生方案模板设置 case; the delete
    // makes the 护士管床 count start at 0.
    run({"insert into Emr_BlGSNew (GsMc, YWHDNO, IsSingle) values ('入院记录模板', '1', 0)", "delete from EMR_NURSEBRLIST"});
    const QString itemWithTemplates = value("select mc from Emr_ywhdMx where id = 1");
    const std::vector<Leave> cases = {
        {"科室设置", [] { return std::make_unique<admin::Tfm_KsSet>(); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_KsSet>(d);
             QTest::mouseClick(f.suiButton1, Qt::LeftButton);
             f.Edit7->setText("骨科");
             f.ComboBox1->setEditText("外科病区");
         },
         "[骨科] 数据已改变 ,是否保存?", "select count(*) from EMR_KB where KSMC = '骨科'", "0", "1"},
        {"用户设置", [] { return std::make_unique<admin::Tfm_userSet>(); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_userSet>(d);
             // The question names the user, 张明, while the change is in the address, so the title
             // does not come from the edited field here.
             f.SelectUserNode("1001");
             QTest::mouseClick(f.suiButton2, Qt::LeftButton);
             f.edt4->setText("新地址");
         },
         "[张明] 数据已改变 ,是否保存?", "select zz from EMR_YHB where GZKH = '1001'", "", "新地址"},
        {"职位", [] { return std::make_unique<admin::Tfm_PavrelSet>(nullptr, "职位"); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_PavrelSet>(d);
             QTest::mouseClick(f.suiButton1, Qt::LeftButton);
             f.Edit1->setText("主任");
         },
         "[主任] 数据已改变 ,是否保存?", "select count(*) from EMR_ZW where MC = '主任'", "0", "1"},
        {"权限管理", [] { return std::make_unique<admin::Tfm_PowerGroup>(); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_PowerGroup>(d);
             f.AdvSmoothListBox1Click(entry(f.AdvSmoothListBox1, "医生"));
             // click() emits clicked as a user's click would; setChecked() would only emit
             // toggled.
             right(f.Rights, "三测单录入权限")->click();
         },
         "[医生] 数据已改变 ,是否保存?",
         QStringLiteral("select count(*) from EMR_QXZQX where qxzid = '1' and qxid = '%1'").arg(nurseRight), "0", "1"},
        {"ICD10编辑", [] { return std::make_unique<admin::Tfm_ICD10Edt>(nullptr, QString()); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_ICD10Edt>(d);
             f.DBAdvEdit6->setText("Z99.9");
             f.DBAdvEdit7->setText("测试诊断");
             // Index 0 takes whatever entry comes first, so both lookups need at least one row in
             // the test data.
             f.AdvDBLookupComboBox1->setCurrentIndex(0);
             f.AdvDBLookupComboBox2->setCurrentIndex(0);
         },
         "[Z99.9] 数据已改变 ,是否保存?", "select count(*) from EMR_ICD10 where ICD10 = 'Z99.9'", "0", "1"},
        {"药品信息编辑", [] { return std::make_unique<admin::Tfm_YaoPinListEdt>(nullptr, QString(), "1"); },
         [](QDialog& d) { as<admin::Tfm_YaoPinListEdt>(d).DBAdvEdit1->setText("测试药"); }, "[测试药] 数据已改变 ,是否保存?",
         "select count(*) from EMR_YAOPINLIST where name_cn = '测试药'", "0", "1"},
        {"常用诊疗规范编辑", [] { return std::make_unique<admin::Tfm_zlgfedt>(nullptr, QString()); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_zlgfedt>(d);
             f.AdvDBLookupComboBox1->setCurrentIndex(0);
             f.DBAdvEdit1->setText("测试病");
         },
         "[测试病] 数据已改变 ,是否保存?", "select count(*) from Emr_ZhenLiaoFangAn where JiBingMingCheng = '测试病'", "0", "1"},
        {"自动保存病历设置", [] { return std::make_unique<admin::Tfm_autosavebl>(); },
         [](QDialog& d) { as<admin::Tfm_autosavebl>(d).AdvEdit1->setText("15"); }, "[自动保存病历设置] 数据已改变 ,是否保存?",
         "select count(*) from Emr_GConfig where BLZDBCSJ = 15", "0", "1"},
        {"护士管床", [] { return std::make_unique<admin::Tfm_nursebr>(nullptr, "2001", "赵丽"); },
         [](QDialog& d) { as<admin::Tfm_nursebr>(d).ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked); },
         "[赵丽] 数据已改变 ,是否保存?", "select count(*) from EMR_NURSEBRLIST where NurseGZKH = '2001'", "0", "1"},
        {"数据组设置", [] { return std::make_unique<admin::Tfm_datagroupedit>(nullptr); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_datagroupedit>(d);
             f.adv_datagroupid->setText("S.99");
             f.adv_datagroup->setText("测试组");
         },
         "[测试组] 数据已改变 ,是否保存?", "select count(*) from Emr_DataGroup where EMR_DataGroupID = 'S.99'", "0", "1"},
        {"病历时限控制", [] { return std::make_unique<admin::Tfm_timecontrol>(); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_timecontrol>(d);
             f.DBLookupComboBox1->setCurrentIndex(0);
             // Typed as 12 but looked up as '12.00': the saved text carries two decimals.
             f.adv_sx->setText("12");
         },
         "[病历时限控制] 数据已改变 ,是否保存?", "select count(*) from EMR_BlWriteControl where SX = '12.00'", "0", "1"},
        {"医生方案模板设置", [] { return std::make_unique<admin::Tfm_MbSet>(); },
         [itemWithTemplates](QDialog& d) {
             auto& f = as<admin::Tfm_MbSet>(d);
             // The order matters: department, then item, then the list filled for both, then the
             // template. findText gives -1 for an unknown name, which would leave the box with no
             // choice.
             f.cb_KB->setCurrentIndex(f.cb_KB->findText("内科"));
             f.AdvComboBox1->setCurrentIndex(f.AdvComboBox1->findText(itemWithTemplates));
             // Qt emits activated only for a user's choice, not for setCurrentIndex, so the
             // handler is called directly.
             f.AdvComboBox1Click();
             f.ListBox1->item(0)->setSelected(true);
             f.suiButton1Click();
         },
         "[内科] 数据已改变 ,是否保存?", "select count(*) from Emr_KbMbSet where kbno = '1'", "0", "1"},
        {"业务活动记录编辑", [] { return std::make_unique<admin::Tfm_Ywhdedt>(); },
         [](QDialog& d) {
             auto& f = as<admin::Tfm_Ywhdedt>(d);
             f.TreeView1->setCurrentItem(f.TreeView1->topLevelItem(0));
             // This edits an existing row, so the query reads the value itself, 1 before and 41
             // after, instead of counting rows.
             f.DBNumberEditEh1->setText("41");
         },
         "[入院记录] 数据已改变 ,是否保存?", "select sort from Emr_Ywhd where ywhdflbh = 'EMR0101'", "1", "41"},
        {"数据接口配置", [] { return std::make_unique<admin::TFm_HisInterfaceSet>(); },
         [](QDialog& d) { as<admin::TFm_HisInterfaceSet>(d).AdvEdit5->setText("lis.example"); },
         "[数据接口配置] 数据已改变 ,是否保存?", "select count(*) from EMR_InterfaceConfig where Server = 'lis.example'", "0", "1"},
    };
    for (const Leave& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the expected start value the later checks prove nothing, for example when an
        // earlier case already wrote the row. A failure here ends the whole test, not just this
        // case.
        ASSERT_EQ(value(c.stored), c.before);
        // Nothing changed: Escape closes at once.
        {
            // 取消 is the telling answer here: if the question came by mistake, the dialog would
            // also stay open and both checks would fail.
            answer(ui::Cancel);
            auto d = c.make();
            d->show();
            QTest::keyClick(d.get(), Qt::Key_Escape);
            EXPECT_TRUE(questions.isEmpty());
            EXPECT_FALSE(d->isVisible());
        }
        auto d = c.make();
        d->show();
        c.change(*d);
        // 取消 stays with the change; 否 at the close box leaves without it.
        answer(ui::Cancel);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_EQ(questions, QStringList{c.question});
        EXPECT_TRUE(d->isVisible());
        // The same dialog is asked again, so 取消 must not have used up the question or dropped the
        // change. answer() has emptied the list, so one entry is expected, not two.
        answer(ui::No);
        d->close();
        EXPECT_EQ(questions, QStringList{c.question});
        EXPECT_FALSE(d->isVisible());
        // Also the starting point for 是: the value must still be the old one, or the last check
        // could pass without a save.
        EXPECT_EQ(value(c.stored), c.before);
        // 是 saves, then leaves.
        d = c.make();
        d->show();
        // The dialog is new and knows nothing of the change dropped by 否, so it is made again.
        c.change(*d);
        answer(ui::Yes);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_EQ(questions, QStringList{c.question});
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(value(c.stored), c.after);
    }
}

// Ticks are not dropped by choosing another group: 取消 stays on the group with them, 否
// shows the other group's stored rights, 是 saves them first.
TEST_P(AdminLeaveQuestionTest, ChoosingAnotherGroupAsksAboutTheTicks) {
    // Counts the stored link between group 1, which is 医生, and the right: 0 or 1.
    const QString sql = "select count(*) from EMR_QXZQX where qxzid = '1' and qxid = ?";
    const QVariantList nurseRight{value("select qxid from EMR_QX where qxmc = '三测单录入权限'")};
    admin::Tfm_PowerGroup f;
    f.show();
    f.AdvSmoothListBox1Click(entry(f.AdvSmoothListBox1, "医生"));
    QCheckBox* tick = right(f.Rights, "三测单录入权限");
    // The click toggles, so a box already ticked would be cleared and the rest of the test would
    // run on the wrong state.
    ASSERT_FALSE(tick->isChecked());
    tick->click();
    // A real click moves the current row before the handler runs. Doing both in that order means
    // the handler has to put the row back on 取消.
    const auto choose = [&](const QString& group) {
        f.AdvSmoothListBox1->setCurrentItem(entry(f.AdvSmoothListBox1, group));
        f.AdvSmoothListBox1Click(entry(f.AdvSmoothListBox1, group));
    };
    answer(ui::Cancel);
    choose("护士");
    EXPECT_EQ(questions, QStringList{"[医生] 数据已改变 ,是否保存?"});
    // The row, the name field and the tick must all still belong to 医生; a row left on 护士 would
    // show one group and edit another.
    EXPECT_EQ(f.AdvSmoothListBox1->currentItem()->text(), "医生");
    EXPECT_EQ(f.AdvEdit1->text(), "医生");
    EXPECT_TRUE(tick->isChecked());
    answer(ui::No);
    choose("护士");
    EXPECT_EQ(f.AdvEdit1->text(), "护士");
    EXPECT_EQ(count(sql, nurseRight), 0);
    choose("医生");
    // tick was taken before the group changed twice, so the panel has to keep its check boxes and
    // only change their state. The dropped tick must not come back with the group.
    EXPECT_FALSE(tick->isChecked());
    tick->click();
    answer(ui::Yes);
    choose("护士");
    // The right is stored for 医生, the group being left, although the list has already moved to 护士.
    EXPECT_EQ(count(sql, nurseRight), 1);
    EXPECT_EQ(f.AdvEdit1->text(), "护士");
    // Typing a group's name locks the list until it is saved or cancelled.
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    EXPECT_FALSE(f.AdvSmoothListBox1->isEnabled());
    QTest::mouseClick(f.suiButton5, Qt::LeftButton);
    EXPECT_TRUE(f.AdvSmoothListBox1->isEnabled());
}

EMR_DOCTOR_ENGINES(AdminLeaveQuestionTest);

}  // namespace
