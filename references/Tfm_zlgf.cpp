/*
 * Lets the user pick a kind of medicine, builds a two-level tree of groups and plans for it, and
 * loads the grid from the selected node or from a name search. The plans are read once into plans_
 * when the window is made, and the groups are queried again at each choice. The search does not
 * depend on the tree or on the chosen kind.
 */
#include "references/Tfm_zlgf.h"

#include "references/ReferenceGrid.h"

#include <QLineEdit>
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfm_zlgf::Tfm_zlgf(QWidget* owner)
    : ReferenceViewer(owner, QStringLiteral("常见疾病诊疗规范"),
                      {QStringLiteral("JiBingMingCheng"), QStringLiteral("Content")}, {QStringLiteral("名称")},
                      QStringLiteral("Content")) {
    setObjectName(QStringLiteral("fm_zlgf"));
    suiEdit1 = addFilter(QStringLiteral("名称"), QStringLiteral("suiEdit1"));
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_zlgf::SearchPlans);
    suiComboBox1 = new QComboBox(this);
    suiComboBox1->setObjectName(QStringLiteral("suiComboBox1"));
    // The position in this list is the value BuildTree binds to unittype, 0 for the first item and
    // 1 for the second, so reordering the items changes which groups are read.
    suiComboBox1->addItems({QStringLiteral("西医"), QStringLiteral("中医")});
    suiComboBox1->setCurrentIndex(-1);  // nothing chosen: the tree starts empty
    leftLayout()->insertWidget(0, suiComboBox1);
    // Connected after the items are added and the index is reset, because both change the current
    // index and would run BuildTree before plans_ is filled.
    connect(suiComboBox1, &QComboBox::currentIndexChanged, this, &Tfm_zlgf::BuildTree);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &Tfm_zlgf::TreeView1Change);
    plans_ = ReferenceTree::load(QStringLiteral("select id, unitid, JiBingMingCheng from Emr_ZhenLiaoFangAn order by id"),
                                 QStringLiteral("id"), QStringLiteral("unitid"), QStringLiteral("JiBingMingCheng"));
    BuildTree();
}

// Without a database, or when the query fails, the tree is left empty, since the old nodes are
// cleared first.
void Tfm_zlgf::BuildTree() {
    TreeView1->clear();
    if (!DMod || !DMod->db) return;
    db::Query q;
    bool ok = false;
    DMod->db->Query(q, QStringLiteral("select unitid, unitname from EMR_ZHENLIAOFANGANUNIT where unittype = ?"), true,
                    {suiComboBox1->currentIndex()}, &ok);
    for (q.first(); ok && !q.eof(); q.next()) {
        auto* group = new QTreeWidgetItem(TreeView1, {q.field("unitname").toString()});
        const QString unit = q.field("unitid").toString();
        group->setData(0, ReferenceTree::IdRole, unit);
        // Plans are matched to their group by comparing ids as text; a plan whose unitid belongs
        // to no group of this kind gets no node.
        for (const ReferenceTree::Row& plan : plans_) {
            if (plan.parent != unit) continue;
            auto* item = new QTreeWidgetItem(group, {plan.caption});
            item->setData(0, ReferenceTree::IdRole, plan.id);
        }
    }
}

void Tfm_zlgf::TreeView1Change() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    const QString id = node->data(0, ReferenceTree::IdRole).toString();
    // The depth tells the two kinds of node apart: one without a parent holds a unitid, one below
    // it a plan id. A plan is looked up by both its own id and its group's.
    if (!node->parent())  // a group: all its plans
        DBGrid1->load(QStringLiteral("select JiBingMingCheng, Content from Emr_ZhenLiaoFangAn where unitid = ? order by id"),
                      {id.toInt()});
    else
        DBGrid1->load(QStringLiteral("select JiBingMingCheng, Content from Emr_ZhenLiaoFangAn where unitid = ? and id = ?"),
                      {node->parent()->data(0, ReferenceTree::IdRole).toString().toInt(), id.toInt()});
}

void Tfm_zlgf::SearchPlans() {
    DBGrid1->load(QStringLiteral("select JiBingMingCheng, Content from Emr_ZhenLiaoFangAn where %1 order by id")
                      .arg(ReferenceGrid::containsCondition(QStringLiteral("JiBingMingCheng"))),
                  {ReferenceGrid::containsValue(suiEdit1->text())});
}
