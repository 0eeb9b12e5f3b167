// The business-activity editor: every category listed, changes asked about by the node's
// name before another is opened or the form closes, codes and names never written.
#include "admin/Tfm_Ywhdedt.h"
#include "tests/admin/AdminTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

class AdminActivitiesTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        // Switched off, and reserved for department 2 (the user is of department 1).
        run({"update Emr_Ywhd set Enable = 0 where ywhdflbh = 'EMR0301'",
             "update Emr_Ywhd set kszy = 1, ksbh = '2' where ywhdflbh = 'EMR0401'",
             "update Emr_Ywhd set kszy = null where ywhdflbh = 'EMR0501'",
             "update Emr_ywhdMx set Enable = 0 where id = 11"});
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    // Answers the save question and notes its text.
    void answer(int reply) {
        questions.clear();
        boxes->setAnswerer([this, reply](ui::BoxRequest& r) {
            questions << r.text;
            return reply;
        });
    }
    QStringList questions;
};

TEST_P(AdminActivitiesTest, EveryCategoryIsListedAndChangesAreAskedAbout) {
    admin::Tfm_Ywhdedt f;
    // Off, department-specific and null kszy alike; items switched off too; no root.
    for (const char* name : {"入院记录", "手术记录", "知情同意书", "出院记录", "护理评估"}) {
        ASSERT_NE(node(f.TreeView1, name), nullptr) << name;
        EXPECT_EQ(node(f.TreeView1, name)->parent(), nullptr);
    }
    ASSERT_NE(node(f.TreeView1, "日常病程记录"), nullptr);
    EXPECT_EQ(node(f.TreeView1, "日常病程记录")->parent()->text(0), "病程记录");

    answer(ui::No);
    f.TreeView1->setCurrentItem(node(f.TreeView1, "知情同意书"));
    EXPECT_EQ(f.Notebook1->currentWidget(), f.MIAN);
    EXPECT_EQ(f.lbmain->text(), "知情同意书");
    EXPECT_TRUE(f.CheckBox2->isChecked());
    EXPECT_TRUE(f.ComboBox1->isEnabled());
    EXPECT_EQ(f.ComboBox1->currentText(), "外科");
    EXPECT_FALSE(f.Changed());
    // A tick of 启用否 alone is a change too; No keeps the stored values.
    f.CheckBox1->setChecked(false);
    f.TreeView1->setCurrentItem(node(f.TreeView1, "手术记录"));
    EXPECT_EQ(questions, QStringList{"[知情同意书] 数据已改变 ,是否保存?"});
    EXPECT_EQ(value("select Enable from Emr_Ywhd where ywhdflbh = 'EMR0401'"), "1");
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.CheckBox2->isChecked());
    EXPECT_FALSE(f.ComboBox1->isEnabled());
    // Moving without a change asks nothing.
    f.TreeView1->setCurrentItem(node(f.TreeView1, "知情同意书"));
    EXPECT_TRUE(questions.size() == 1);

    // Unticking 科室专用 and Yes: written before the next node loads, kszy 0 and no ksbh.
    answer(ui::Yes);
    f.show();
    QTest::mouseClick(f.CheckBox2, Qt::LeftButton, {}, QPoint(5, f.CheckBox2->height() / 2));
    EXPECT_FALSE(f.CheckBox2->isChecked());
    EXPECT_FALSE(f.ComboBox1->isEnabled());
    EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
    f.DBNumberEditEh1->setText("4x");
    f.TreeView1->setCurrentItem(node(f.TreeView1, "日常病程记录"));
    EXPECT_EQ(questions, QStringList{"[知情同意书] 数据已改变 ,是否保存?"});
    EXPECT_EQ(value("select kszy from Emr_Ywhd where ywhdflbh = 'EMR0401'"), "0");
    EXPECT_EQ(value("select ksbh from Emr_Ywhd where ywhdflbh = 'EMR0401'"), "");
    EXPECT_EQ(value("select sort from Emr_Ywhd where ywhdflbh = 'EMR0401'"), "0");
    EXPECT_EQ(value("select ywhdfl from Emr_Ywhd where ywhdflbh = 'EMR0401'"), "知情同意书");
    // The item page; 保存 writes the switch and order, never id, code or name.
    EXPECT_EQ(f.Notebook1->currentWidget(), f.SUB);
    EXPECT_FALSE(f.CheckBox3->isChecked());
    f.CheckBox3->setChecked(true);
    f.DBNumberEditEh2->setText("7");
    questions.clear();
    QTest::mouseClick(f.bu_ok, Qt::LeftButton);
    // Said as the other dialogs say it; nothing asked.
    EXPECT_EQ(questions, QStringList{"保存成功"});
    EXPECT_EQ(boxes->shown().last().kind, ui::BoxKind::Information);
    EXPECT_FALSE(f.Changed());
    EXPECT_EQ(value("select Enable from Emr_ywhdMx where id = 11"), "1");
    EXPECT_EQ(value("select sort from Emr_ywhdMx where id = 11"), "7");
    EXPECT_EQ(value("select mc from Emr_ywhdMx where id = 11"), "日常病程记录");

    // Closing with a change asks as moving does.
    questions.clear();
    f.DBNumberEditEh2->setText("8");
    f.close();
    EXPECT_EQ(questions, QStringList{"[日常病程记录] 数据已改变 ,是否保存?"});
    EXPECT_EQ(value("select sort from Emr_ywhdMx where id = 11"), "8");
    boxes->setAnswerer(nullptr);
}

// A category for one department names it, and an order is a number: the refusal keeps what
// was typed, on its own node, so it can be put right.
TEST_P(AdminActivitiesTest, ACategoryForOneDepartmentNeedsItAndAnEmptyOrderIsRefused) {
    admin::Tfm_Ywhdedt f;
    f.show();
    answer(ui::Yes);
    f.TreeView1->setCurrentItem(node(f.TreeView1, "出院记录"));
    QTest::mouseClick(f.CheckBox2, Qt::LeftButton, {}, QPoint(5, f.CheckBox2->height() / 2));
    ASSERT_TRUE(f.CheckBox2->isChecked());
    EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
    boxes->clear();
    QTest::mouseClick(f.bu_ok, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"请选择专用科室！"});
    EXPECT_EQ(value("select coalesce(kszy, 0) from Emr_Ywhd where ywhdflbh = 'EMR0501'"), "0");
    // Moving on with 是 is refused the same way and stays on the category.
    boxes->clear();
    f.TreeView1->setCurrentItem(node(f.TreeView1, "手术记录"));
    EXPECT_EQ(boxTexts(), (QStringList{"[出院记录] 数据已改变 ,是否保存?", "请选择专用科室！"}));
    EXPECT_EQ(f.TreeView1->currentItem()->text(0), "出院记录");
    EXPECT_EQ(f.lbmain->text(), "出院记录");
    EXPECT_TRUE(f.CheckBox2->isChecked());
    f.ComboBox1->setCurrentIndex(f.ComboBox1->findText("外科"));
    QTest::mouseClick(f.bu_ok, Qt::LeftButton);
    EXPECT_EQ(value("select kszy from Emr_Ywhd where ywhdflbh = 'EMR0501'"), "1");
    EXPECT_EQ(value("select ksbh from Emr_Ywhd where ywhdflbh = 'EMR0501'"), "2");

    // An emptied order, of a category or an item, is refused and the stored one stays.
    const QString stored = value("select sort from Emr_Ywhd where ywhdflbh = 'EMR0501'");
    f.DBNumberEditEh1->clear();
    boxes->clear();
    QTest::mouseClick(f.bu_ok, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"显示排序不能为空！"});
    EXPECT_EQ(value("select sort from Emr_Ywhd where ywhdflbh = 'EMR0501'"), stored);
    f.DBNumberEditEh1->setText(stored);
    QTest::mouseClick(f.bu_ok, Qt::LeftButton);
    f.TreeView1->setCurrentItem(node(f.TreeView1, "日常病程记录"));
    f.DBNumberEditEh2->clear();
    boxes->clear();
    QTest::mouseClick(f.bu_ok, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"显示排序不能为空！"});
    EXPECT_FALSE(value("select sort from Emr_ywhdMx where id = 11").isEmpty());
    // Closing with the refused change: 取消 stays.
    answer(ui::Cancel);
    f.close();
    EXPECT_TRUE(f.isVisible());
    answer(ui::No);
    f.close();
    EXPECT_FALSE(f.isVisible());
    boxes->setAnswerer(nullptr);
}

EMR_DOCTOR_ENGINES(AdminActivitiesTest);

}  // namespace
