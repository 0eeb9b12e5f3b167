// The trees of the reference viewers: ICD-10 kinds under their big kinds, drug
// directories, treatment plan groups by type; what a click on a node lists.
#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"
#include "references/Tfm_ICD10.h"
#include "references/Tfm_YaoPinList.h"
#include "references/Tfm_zlgf.h"
#include "tests/document/DocTestBase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

using namespace doctest;

// The tree as "caption" lines, indented by level.
QStringList shape(const QTreeWidget* tree) {
    QStringList out;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int level) {
        out << QString(level * 2, ' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
}

QTreeWidgetItem* node(QTreeWidget* tree, const QString& caption) {
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QStringList column(const ReferenceGrid* grid, int col = 0) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, col)->text();
    return out;
}

class ReferenceViewers : public SqliteDocTest {};

TEST_F(ReferenceViewers, IcdKindsHangUnderTheirBigKindsAndListOnlyTheirOwnCodes) {
    putRow("EMR_ICD10BIGKIND", {{"bigkindcode", "IX"}, {"bigkindNAME", "循环系统疾病"}});
    putRow("EMR_ICD10BIGKIND", {{"bigkindcode", "IV"}, {"bigkindNAME", "内分泌疾病"}});
    putRow("EMR_ICD10kind", {{"id", 1}, {"parentid", "-1"}, {"KindName", "高血压病"}, {"Bigkindcode", "IX"}});
    putRow("EMR_ICD10kind", {{"id", 2}, {"parentid", "1"}, {"KindName", "继发性高血压"}, {"Bigkindcode", "IX"}});
    putRow("EMR_ICD10kind", {{"id", 3}, {"parentid", "-1"}, {"KindName", "糖尿病"}, {"Bigkindcode", "IV"}});
    putRow("EMR_ICD10kind", {{"id", 4}, {"parentid", "-1"}, {"KindName", "无主类别"}, {"Bigkindcode", "XX"}});
    // Two kinds that name each other as parents show nowhere and hang nothing.
    putRow("EMR_ICD10kind", {{"id", 5}, {"parentid", "6"}, {"KindName", "环甲"}, {"Bigkindcode", "IX"}});
    putRow("EMR_ICD10kind", {{"id", 6}, {"parentid", "5"}, {"KindName", "环乙"}, {"Bigkindcode", "IX"}});
    putRow("EMR_ICD10", {{"ID", 1}, {"ICD10", "I10"}, {"ICD10Name", "原发性高血压"}, {"ICD10HeadPY", "YFXGXY"}, {"KindID", 1}});
    putRow("EMR_ICD10", {{"ID", 2}, {"ICD10", "I15"}, {"ICD10Name", "继发性高血压"}, {"ICD10HeadPY", "JFXGXY"}, {"KindID", 2}});

    Tfm_ICD10 form(nullptr, "病历编辑");
    EXPECT_EQ(shape(form.TreeView1), QStringList({"循环系统疾病", "  高血压病", "    继发性高血压", "内分泌疾病", "  糖尿病"}));
    form.TreeView1->setCurrentItem(node(form.TreeView1, "循环系统疾病"));
    EXPECT_EQ(form.DBGrid1->rowCount(), 0);  // a big kind lists nothing
    form.TreeView1->setCurrentItem(node(form.TreeView1, "高血压病"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I10"}));  // not the sub-kind's code
    form.TreeView1->setCurrentItem(node(form.TreeView1, "继发性高血压"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"I15"}));
}

TEST_F(ReferenceViewers, ADrugDirectoryListsTheDrugsFiledUnderItsOwnId) {
    putRow("EMR_YAOPINDIRLIST", {{"id", 1}, {"paraid", "-1"}, {"Dirname", "抗生素"}});
    putRow("EMR_YAOPINDIRLIST", {{"id", 12}, {"paraid", "1"}, {"Dirname", "青霉素类"}});
    putRow("EMR_YAOPINDIRLIST", {{"id", 21}, {"paraid", "-1"}, {"Dirname", "解热镇痛"}});
    putRow("EMR_YAOPINDIRLIST", {{"id", 30}, {"paraid", "99"}, {"Dirname", "孤儿目录"}});
    putRow("EMR_YAOPINLIST", {{"allpara", "12;"}, {"name_cn", "青霉素"}, {"content", "抗菌"}});
    putRow("EMR_YAOPINLIST", {{"allpara", "1;12;"}, {"name_cn", "阿莫西林"}, {"content", "广谱抗菌"}});
    putRow("EMR_YAOPINLIST", {{"allpara", "21;"}, {"name_cn", "布洛芬"}, {"content", "解热"}});
    putRow("EMR_YAOPINLIST", {{"allpara", "30;"}, {"name_cn", "孤药"}, {"content", "其他"}});

    Tfm_YaoPinList form(nullptr);
    EXPECT_EQ(shape(form.TreeView1), QStringList({"抗生素", "  青霉素类", "解热镇痛"}));
    form.TreeView1->setCurrentItem(node(form.TreeView1, "抗生素"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"阿莫西林"}));  // not the drugs of 12 or 21 alone
    form.TreeView1->setCurrentItem(node(form.TreeView1, "青霉素类"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"阿莫西林", "青霉素"}));
    EXPECT_EQ(form.DBMemo1->toPlainText(), "广谱抗菌");
    // The search ignores the tree and finds the drug of a directory that is not shown.
    form.suiEdit1->setText("孤");
    EXPECT_EQ(column(form.DBGrid1), QStringList({"孤药"}));
}

TEST_F(ReferenceViewers, TreatmentPlanGroupsFollowTheChosenType) {
    putRow("EMR_ZHENLIAOFANGANUNIT", {{"unitid", 1}, {"unitname", "心血管"}, {"unittype", 0}});
    putRow("EMR_ZHENLIAOFANGANUNIT", {{"unitid", 2}, {"unitname", "中医内科"}, {"unittype", 1}});
    putRow("Emr_ZhenLiaoFangAn", {{"unitid", 1}, {"JiBingMingCheng", "高血压"}, {"Content", "降压"}});
    putRow("Emr_ZhenLiaoFangAn", {{"unitid", 1}, {"JiBingMingCheng", "冠心病"}, {"Content", "扩冠"}});
    putRow("Emr_ZhenLiaoFangAn", {{"unitid", 2}, {"JiBingMingCheng", "眩晕"}, {"Content", "平肝"}});

    Tfm_zlgf form(nullptr);
    EXPECT_EQ(form.suiComboBox1->currentIndex(), -1);
    EXPECT_TRUE(shape(form.TreeView1).isEmpty());  // no type chosen yet
    form.suiComboBox1->setCurrentIndex(0);
    EXPECT_EQ(shape(form.TreeView1), QStringList({"心血管", "  高血压", "  冠心病"}));
    form.TreeView1->setCurrentItem(node(form.TreeView1, "心血管"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"高血压", "冠心病"}));
    form.TreeView1->setCurrentItem(node(form.TreeView1, "冠心病"));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"冠心病"}));
    EXPECT_EQ(form.DBMemo1->toPlainText(), "扩冠");
    form.suiComboBox1->setCurrentIndex(1);
    EXPECT_EQ(shape(form.TreeView1), QStringList({"中医内科", "  眩晕"}));
    EXPECT_EQ(column(form.DBGrid1), QStringList({"冠心病"}));  // the grid stays as it was
}

}  // namespace
