// The element groups by data group: listed, added, changed with their guid kept, opened in
// the designer, and the designers' 编辑 reaching the list; on either engine.
#include "admin/Tfm_GroupEdt.h"
#include "admin/Tfrm_AdmindeskMain.h"
#include "design/TFm_MbXj.h"
#include "elements/Tfm_GroupEdtPop.h"
#include "platform/richtext/CommandDialogs.h"
#include "design/TFm_GroupSJ.h"
#include "tests/admin/AdminTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

class AdminGroupEdtTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function, so it has
        // to be asked about here before dmod is used.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        run({"delete from Emr_Groups",
             "insert into Emr_Groups (guid, DataGroupID, GroupName, powerkindNo) values ('G1', 'S.01', '主诉模板', 0)",
             "insert into Emr_Groups (guid, DataGroupID, GroupName, powerkindNo) values ('G2', 'S.02', '查体模板', 0)"});
        // The properties dialog takes `type` and `name`; the designer is only noted.
        richtext::CommandDialogs::setDialogRunner([this](QDialog& d) {
            if (auto* pop = qobject_cast<Tfm_GroupEdtPop*>(&d)) {
                shownName << pop->Edt_Name->text();
                // An empty type plays the user cancelling; the name shown has been noted by then.
                if (type.isEmpty()) return int(QDialog::Rejected);
                // findData gives -1 for a type the box does not offer, which would leave nothing
                // selected, so tests must use a listed data group such as S.01.
                pop->DataGroupList->setCurrentIndex(pop->DataGroupList->findData(type));
                pop->PowerList->setCurrentIndex(0);
                pop->Edt_Name->setText(name);
                // The dialog is not executed, so its result is whatever OkClick leaves.
                pop->OkClick();
                return pop->result();
            }
            if (auto* designer = qobject_cast<TFm_GroupSJ*>(&d)) designed << designer->Guid;
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        // The runner holds this fixture's this pointer and must be gone before the fixture is.
        richtext::CommandDialogs::setDialogRunner(nullptr);
        AdminTest::TearDown();
    }
    // Selects the first node whose text starts with prefix, so a bare code such as S.01 is enough,
    // then calls the click handler itself. No match is a non-fatal failure and the test goes on.
    static void clickNode(admin::Tfm_GroupEdt& f, const QString& prefix) {
        for (QTreeWidgetItemIterator it(f.TreeView1); *it; ++it)
            if ((*it)->text(0).startsWith(prefix)) {
                f.TreeView1->setCurrentItem(*it);
                return f.TreeView1Click();
            }
        ADD_FAILURE() << prefix.toStdString();
    }
    static QStringList listed(const admin::Tfm_GroupEdt& f) {
        QStringList names;
        for (int i = 0; i < f.ListView1->count(); ++i) names << f.ListView1->item(i)->text();
        // Sorted so that the expected names do not depend on the list's order: 主 (U+4E3B) comes
        // before 查 (U+67E5).
        names.sort();
        return names;
    }
    QString type, name;
    QStringList shownName, designed;
};

TEST_P(AdminGroupEdtTest, GroupsAreListedByDataGroupAddedChangedAndDesigned) {
    admin::Tfm_GroupEdt f(nullptr);
    EXPECT_EQ(f.ListView1->count(), 0);
    ASSERT_EQ(f.TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(f.TreeView1->topLevelItem(0)->text(0), "全部");
    clickNode(f, "全部");
    EXPECT_EQ(listed(f), (QStringList{"主诉模板", "查体模板"}));
    clickNode(f, "S.01");
    EXPECT_EQ(listed(f), QStringList{"主诉模板"});
    clickNode(f, "S.03");
    EXPECT_TRUE(listed(f).isEmpty());

    // Added under S.03 as a group of S.01: listed there, not here.
    type = "S.01";
    name = "主诉二";
    f.Button1Click();
    EXPECT_TRUE(listed(f).isEmpty());
    EXPECT_EQ(count("select count(*) from Emr_Groups where DataGroupID = 'S.01'"), 2);
    EXPECT_EQ(value("select powerkindNo from Emr_Groups where GroupName = '主诉二'"), "0");
    // 32 characters is a guid without the hyphens or braces.
    EXPECT_EQ(value("select guid from Emr_Groups where GroupName = '主诉二'").size(), 32);
    // Cancelled: nothing.
    type.clear();
    f.Button1Click();
    EXPECT_EQ(count("select count(*) from Emr_Groups"), 3);

    // 修改 shows the group and keeps its guid.
    clickNode(f, "S.02");
    f.ListView1->setCurrentRow(0);
    // The two additions above noted their names too; dropping them leaves just the one 修改 shows.
    shownName.clear();
    type = "S.03";
    name = "查体（新）";
    f.Button2Click();
    EXPECT_EQ(shownName, QStringList{"查体模板"});
    EXPECT_EQ(value("select GroupName from Emr_Groups where guid = 'G2'"), "查体（新）");
    EXPECT_EQ(value("select DataGroupID from Emr_Groups where guid = 'G2'"), "S.03");
    EXPECT_EQ(count("select count(*) from Emr_Groups"), 3);
    // G2 has moved to S.03 while the tree still stands on S.02, whose list is now empty.
    EXPECT_TRUE(listed(f).isEmpty());
    // 删除 only reloads.
    clickNode(f, "S.03");
    f.Button3Click();
    EXPECT_EQ(listed(f), QStringList{"查体（新）"});
    EXPECT_EQ(count("select count(*) from Emr_Groups"), 3);

    // A double click opens the designer on the group.
    f.ListView1->setCurrentRow(0);
    f.ListView1DblClick();
    EXPECT_EQ(designed, QStringList{"G2"});
    // Nothing chosen: 修改 does nothing.
    clickNode(f, "S.04");
    shownName.clear();
    f.Button2Click();
    EXPECT_TRUE(shownName.isEmpty());
}

TEST_P(AdminGroupEdtTest, TheAdministrationDesignersEditTheGroupsThroughTheList) {
    const QString no = QStringLiteral("1");  // no template need be stored for the menu
    int opened = 0;
    // The editor is set for the class, not for one designer, and captures a local by reference, so
    // the test takes it away again before it ends.
    TFm_MbXj::setElementGroupEditor([&](QWidget* owner) {
        ++opened;
        EXPECT_TRUE(owner);
        return int(QDialog::Rejected);
    });
    TFm_MbXj admin(nullptr, no, TFm_MbXj::Template, TFm_MbXj::Options::Administration());
    ASSERT_TRUE(admin.GroupPopup);
    EXPECT_EQ(admin.GroupPopup->actions().value(0)->text(), "编辑");
    admin.GroupPopup->actions().value(0)->trigger();
    EXPECT_EQ(opened, 1);
    TFm_MbXj doctor(nullptr, no, TFm_MbXj::Template);
    // Without the Administration options there is no popup, and calling the edit method directly
    // does not reach the editor either: opened stays 1.
    EXPECT_FALSE(doctor.GroupPopup);
    doctor.EditElementGroups();
    EXPECT_EQ(opened, 1);
    TFm_MbXj::setElementGroupEditor(nullptr);
}

EMR_DOCTOR_ENGINES(AdminGroupEdtTest);

}  // namespace
