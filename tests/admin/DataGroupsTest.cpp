// The data-group list and its edit dialog: default groups only switched, custom groups
// named and hung under an existing parent, numbered by UID, deleted without children.
#include "admin/Tfm_datagroup.h"
#include "admin/Tfm_datagroupedit.h"
#include "tests/admin/AdminTest.h"
#include "tests/fixtures/ModalAnswer.h"
#include "tests/fixtures/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Clicks through the group dialog and the group list, and judges the outcome from the recorded
// message boxes and from the Emr_DataGroup table. The first test empties the table, so the numbers
// it expects do not depend on earlier rows. The second builds on a group S.01 that it does not
// insert itself, and adds two custom groups below it. Both open the list window after the dialog
// saves, so that it starts from the rows they check.
class AdminDataGroupsTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // A fatal failure or a skip in the base SetUp ends that function alone, so without this
        // check the next line would use a dmod that may not be set up.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    }
    // Empty when no box was shown, so a missing box fails the comparison instead of calling last()
    // on an empty list.
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }
    static int rowOf(const admin::Tfm_datagroup& f, const QString& id) {
        for (int r = 0; r < f.DBGridEh->rowCount(); ++r)
            if (f.DBGridEh->item(r, 0)->text() == id) return r;
        return -1;
    }
    static void fill(admin::Tfm_datagroupedit& d, const QString& id, const QString& name, const QString& parent) {
        d.adv_datagroupid->setText(id);
        d.adv_datagroup->setText(name);
        d.adv_isbelongid->setText(parent);
    }
};

TEST_P(AdminDataGroupsTest, NewGroupsAreNumberedCheckedAndListed) {
    // In an empty table the first UID is 000001, then 000002.
    run({"delete from Emr_DataGroup"});
    {
        admin::Tfm_datagroupedit d(nullptr);
        d.ck_isuse->setChecked(true);
        // One dialog takes these in order. The fifth case is refused because S.01 is not stored
        // yet and so cannot be its own parent; the sixth stores it; the seventh is a duplicate
        // because of the sixth.
        struct Case {
            QString id, name, parent, box;
        } cases[] = {
            {"", "主诉", "", "数据组ID或数据组名称不能为空"},
            {"S.01", "", "", "数据组ID或数据组名称不能为空"},
            {"1 bad", "主诉", "", "数据组ID格式不正确！"},
            {"S.01", "主诉", "S.99", "从属于数据组ID不存在！"},
            {"S.01", "主诉", "S.01", "从属于数据组ID不存在！"},
            {"S.01", "主诉（症状/体征）", "", "保存成功"},
            {"S.01", "主诉", "", "该数据组ID已经存在！"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(qPrintable(c.box + c.id));
            fill(d, c.id, c.name, c.parent);
            // Two neighbouring cases expect the same text, so a box left from the first could pass
            // for the second.
            boxes->clear();
            QTest::mouseClick(d.suiButton3, Qt::LeftButton);
            EXPECT_EQ(lastBox(), c.box);
        }
        EXPECT_EQ(count("select count(*) from Emr_DataGroup"), 1);
    }
    admin::Tfm_datagroupedit child(nullptr);
    // The parent picker writes its ID.
    child.DBLookupComboBox->setCurrentIndex(child.DBLookupComboBox->findData("S.01"));
    // Setting the index from code does not emit activated as a user's pick does, so the handler is
    // called directly.
    child.DBLookupComboBoxClick();
    EXPECT_EQ(child.adv_isbelongid->text(), "S.01");
    child.adv_datagroupid->setText("S.01.008");
    child.adv_datagroup->setText("主诉（咳嗽）");
    QTest::mouseClick(child.suiButton3, Qt::LeftButton);
    EXPECT_EQ(value("select UID from Emr_DataGroup where EMR_DataGroupID = 'S.01'"), "000001");
    EXPECT_EQ(value("select UID from Emr_DataGroup where EMR_DataGroupID = 'S.01.008'"), "000002");
    EXPECT_EQ(value("select BelongDataGroupid from Emr_DataGroup where EMR_DataGroupID = 'S.01.008'"), "S.01");
    EXPECT_EQ(value("select IsCustom from Emr_DataGroup where EMR_DataGroupID = 'S.01.008'"), "1");

    // The list: kinds and switches, the filter at every key, 新增 showing all again.
    run({"insert into Emr_DataGroup (EMR_DataGroupID, EMR_DataGroup, IsCustom, IsUse, UID) values ('S.02', '体格检查', null, null, '000003')"});
    admin::Tfm_datagroup f;
    ASSERT_EQ(f.DBGridEh->rowCount(), 3);
    // S.02 was inserted with null in IsCustom and IsUse; null reads as default and as not in use.
    EXPECT_EQ(f.DBGridEh->item(rowOf(f, "S.02"), 2)->text(), "默认");
    EXPECT_EQ(f.DBGridEh->item(rowOf(f, "S.02"), 3)->text(), "未启用");
    EXPECT_EQ(f.DBGridEh->item(rowOf(f, "S.01"), 2)->text(), "自定义");
    EXPECT_EQ(f.DBGridEh->item(rowOf(f, "S.01"), 3)->text(), "启用");
    fixtures::typeText(f.AdvEdit1, "咳");
    EXPECT_EQ(f.DBGridEh->rowCount(), 1);
    // Set up before the click, because the dialog is modal and holds the click until it closes.
    fixtures::ModalAnswer close("admin::Tfm_datagroupedit", [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    EXPECT_EQ(close.handled(), 1);
    EXPECT_EQ(f.DBGridEh->rowCount(), 3);
    EXPECT_EQ(f.AdvEdit1->text(), "咳");
}

TEST_P(AdminDataGroupsTest, DefaultGroupsAreOnlySwitchedAndDeletesAreGuarded) {
    run({"insert into Emr_DataGroup (EMR_DataGroupID, EMR_DataGroup, IsCustom, IsUse, BelongDataGroupid, UID)"
         " values ('S.01.901', '主诉（自定）', 1, 1, 'S.01', '000901')",
         "insert into Emr_DataGroup (EMR_DataGroupID, EMR_DataGroup, IsCustom, IsUse, BelongDataGroupid, UID)"
         " values ('S.01.901.1', '主诉（更细）', 1, 1, 'S.01.901', '000902')"});
    {
        // A default group: only 是否启用.
        admin::Tfm_datagroupedit d(nullptr, "默认", "S.01");
        EXPECT_FALSE(d.adv_datagroupid->isEnabled());
        EXPECT_FALSE(d.adv_datagroup->isEnabled());
        EXPECT_FALSE(d.adv_isbelongid->isEnabled());
        EXPECT_TRUE(d.ck_isuse->isChecked());
        // Qt lets code set the text of a disabled field, so the save itself has to leave the name
        // out; the stored name is checked below.
        d.adv_datagroup->setText("改名");
        d.ck_isuse->setChecked(false);
        QTest::mouseClick(d.suiButton3, Qt::LeftButton);
        EXPECT_EQ(value("select IsUse from Emr_DataGroup where EMR_DataGroupID = 'S.01'"), "0");
        EXPECT_EQ(value("select EMR_DataGroup from Emr_DataGroup where EMR_DataGroupID = 'S.01'"), "主诉");
    }
    {
        // A custom group: name and parent change, the ID does not; an empty parent makes it top-level.
        admin::Tfm_datagroupedit d(nullptr, "自定义", "S.01.901.1");
        EXPECT_FALSE(d.adv_datagroupid->isEnabled());
        EXPECT_EQ(d.DBLookupComboBox->currentData().toString(), "S.01.901");
        d.adv_datagroup->setText("更细的主诉");
        d.adv_isbelongid->clear();
        QTest::mouseClick(d.suiButton3, Qt::LeftButton);
        EXPECT_EQ(lastBox(), "保存成功");
        EXPECT_EQ(value("select EMR_DataGroup from Emr_DataGroup where EMR_DataGroupID = 'S.01.901.1'"), "更细的主诉");
        EXPECT_EQ(value("select BelongDataGroupid from Emr_DataGroup where EMR_DataGroupID = 'S.01.901.1'"), "");
        EXPECT_EQ(value("select UID from Emr_DataGroup where EMR_DataGroupID = 'S.01.901.1'"), "000902");
        d.adv_isbelongid->setText("S.01.901");
        // Hangs the group under S.01.901 again, since the refused delete below needs that parent
        // to have a child.
        QTest::mouseClick(d.suiButton3, Qt::LeftButton);
    }
    admin::Tfm_datagroup f;
    // Looks the row up anew at each call, as a delete shifts the rows, and clears the boxes so
    // that their count belongs to this delete.
    const auto remove = [&](const QString& id) {
        f.DBGridEh->setCurrentCell(rowOf(f, id), 0);
        boxes->clear();
        QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    };
    boxes->setAnswerer([](ui::BoxRequest& r) { return int(r.kind == ui::BoxKind::YesNo ? ui::Yes : ui::Ok); });
    remove("S.01");
    EXPECT_EQ(lastBox(), "默认数据组不能删除");
    // A single box means the refusal comes without a question first.
    EXPECT_EQ(boxes->shown().size(), 1);
    remove("S.01.901");
    EXPECT_EQ(lastBox(), "该数据组下含有子数据组，不能直接删除!");
    remove("S.01.901.1");
    EXPECT_EQ(count("select count(*) from Emr_DataGroup where EMR_DataGroupID = 'S.01.901.1'"), 0);
    EXPECT_EQ(rowOf(f, "S.01.901.1"), -1);
    boxes->setAnswerer(nullptr);
}

EMR_DOCTOR_ENGINES(AdminDataGroupsTest);

}  // namespace
