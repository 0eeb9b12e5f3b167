/*
 * Keeps treatment plans and the categories they are filed under, with the categories of one kind
 * in a tree and the plans of the current category in a grid. Choosing a kind runs cb_kindChange,
 * which refills the tree and ends in ListPlans, while moving to another category runs ListPlans
 * alone. Both paths share refresh_, which holds back the tree's own signals during a refill.
 * Adding or renaming a category asks for a name, refuses a duplicate, writes, and then rebuilds
 * the tree on the id concerned. Plans are added and changed in Tfm_zlgfedt, and an accepted dialog
 * reloads the current category.
 */
#include "admin/Tfm_zlgf.h"

#include "admin/Duplicate.h"
#include "admin/Tfm_zlgfedt.h"
#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "platform/ui/MessageBox.h"
#include "references/ReferenceGrid.h"
#include "references/ReferenceTree.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kNotice = QStringLiteral("提示");
// Common start of the grid queries, so ListPlans and both forms of SearchPlans fill the same
// columns. ID has to be among them: changing and deleting a plan read it from the current row.
const char* const Columns = "select JiBingMingCheng, ID, Content, UnitID from Emr_ZhenLiaoFangAn";

// Categories of one kind are told apart by their names alone.
bool categoryNamed(int kind, const QString& name, int except = -1) {
    // A true result makes the caller stop before it writes. The id in except is left out of the
    // comparison: an add passes the default -1, while renaming category 5 passes 5 and so does not
    // collide with itself.
    return Duplicate::Refuse(kNotice,
                             QStringLiteral("select unitid from EMR_ZHENLIAOFANGANUNIT where unittype = ? and unitname = ? and unitid <> ?"),
                             {kind, name, except}, QStringLiteral("该类型名称已存在,请返回更改！"));
}

}  // namespace

Tfm_zlgf::Tfm_zlgf(QWidget* owner)
    : DictionaryEditor(owner, QStringLiteral("常见疾病诊疗规范"),
                       {QStringLiteral("JiBingMingCheng"), QStringLiteral("ID"), QStringLiteral("Content")},
                       {QStringLiteral("疾病名称")}, QStringLiteral("Content")) {
    setObjectName(QStringLiteral("fm_zlgf"));
    AdvEdit1 = addFilter(QStringLiteral("名称："), QStringLiteral("AdvEdit1"));
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &Tfm_zlgf::SearchPlans);
    connect(Button3, &QPushButton::clicked, this, &Tfm_zlgf::SearchPlans);
    cb_kind = new QComboBox(this);
    cb_kind->setObjectName(QStringLiteral("cb_kind"));
    // Filled before currentIndexChanged is connected below, because the first item added to an
    // empty box already changes the index and would start a load too early.
    cb_kind->addItems({QStringLiteral("西医"), QStringLiteral("中医")});
    leftLayout()->insertWidget(0, cb_kind);

    using E = Tfm_zlgf;
    QMenu* units = MainMenu->addMenu(QStringLiteral("编辑疾病类"));
    QAction* addNode = command<E>(units, "bsAddNode", QStringLiteral("添加项目"), &E::bsAddNodeClick);
    QAction* rename = command<E>(units, "bbRenameNode", QStringLiteral("重命名项目"), &E::bbRenameNodeClick);
    QAction* remove = command<E>(units, "bbDeleteNode", QStringLiteral("删除项目"), &E::bbDeleteNodeClick);
    QMenu* plans = MainMenu->addMenu(QStringLiteral("编辑疾病信息"));
    command<E>(plans, "dxBarButton2", QStringLiteral("增加疾病信息"), &E::dxBarButton2Click);
    command<E>(plans, "dxBarButton6", QStringLiteral("修改疾病信息"), &E::dxBarButton6Click);
    command<E>(plans, "dxBarButton3", QStringLiteral("删除疾病信息"), &E::dxBarButton3Click);
    // The toolbar shows the same action objects as the menu, so both run the same handlers.
    DBTreeViewToolbar->addActions({addNode, rename, remove});

    connect(cb_kind, &QComboBox::currentIndexChanged, this, [this] { cb_kindChange(); });
    // While cb_kindChange clears and refills the tree the current item changes too; without the
    // test on refresh_ the grid would be loaded for nodes that are about to go.
    connect(dxDBTreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        if (refresh_) ListPlans();
    });
    cb_kindChange();
}

// Rebuilds the tree from the database and then lists the plans once. Clearing deletes the old
// nodes, so callers pass the id to return to, not a node.
void Tfm_zlgf::cb_kindChange(const QString& select) {
    refresh_ = false;
    dxDBTreeView1->clear();
    db::Query q;
    bool ok = false;
    if (DMod && DMod->db)
        DMod->db->Query(q, QStringLiteral("select unitid, unitname from EMR_ZHENLIAOFANGANUNIT where UNITTYPE = ? order by unitid"),
                        true, {cb_kind->currentIndex()}, &ok);
    QTreeWidgetItem* current = nullptr;
    for (bool more = ok && q.first(); more && !q.eof(); more = q.next()) {
        auto* node = new QTreeWidgetItem(dxDBTreeView1, {q.field(1).toString()});
        node->setData(0, ReferenceTree::IdRole, q.field(0).toString());
        // The first row is taken as a fallback and a match replaces it. With ids 3, 5, 8 and
        // select "5", current goes from 3 to 5 and stays there; with an empty select it stays at
        // 3.
        if (!current || q.field(0).toString() == select) current = node;
    }
    // Without rows current is null, which leaves no current item, and ListPlans then empties the
    // grid.
    dxDBTreeView1->setCurrentItem(current);
    refresh_ = true;
    ListPlans();
}

void Tfm_zlgf::ListPlans() {
    const QTreeWidgetItem* node = dxDBTreeView1->currentItem();
    // No category is current when the kind has none; the rows of the category shown before must
    // not stay.
    if (!node) {
        DBGridEh1->setRowCount(0);
        return;
    }
    DBGridEh1->load(QLatin1String(Columns) + QStringLiteral(" where UNITID = ? order by ID"),
                    {node->data(0, ReferenceTree::IdRole).toString().toInt()});
}

void Tfm_zlgf::SearchPlans() {
    // Over every plan of either kind; an empty box lists them all.
    if (AdvEdit1->text().isEmpty())
        return DBGridEh1->load(QLatin1String(Columns) + QStringLiteral(" order by ID"));
    // Only the condition is put into the SQL text; what was typed travels as a bound value.
    DBGridEh1->load(QLatin1String(Columns) + QStringLiteral(" where %1 order by ID")
                                                 .arg(ReferenceGrid::containsCondition(QStringLiteral("jibingmingcheng"))),
                    {ReferenceGrid::containsValue(AdvEdit1->text())});
}

void Tfm_zlgf::bsAddNodeClick() {
    QString name;
    if (!askName(QStringLiteral("类型为:"), name)) return;
    if (categoryNamed(cb_kind->currentIndex(), name)) return;
    int id = 0;
    // The statement has three placeholders but only two values are given: the key, first in the
    // column list, comes from InsertNextKey, which also hands it back in id.
    if (!InsertNextKey(QStringLiteral("EMR_ZHENLIAOFANGANUNIT"), QStringLiteral("unitid"),
                       QStringLiteral("insert into EMR_ZHENLIAOFANGANUNIT (unitid, unitname, unittype) values (?, ?, ?)"),
                       {name, cb_kind->currentIndex()}, &id))
        return;
    // The new id makes the added category current, so the grid moves to it as well.
    cb_kindChange(QString::number(id));
}

void Tfm_zlgf::bbRenameNodeClick() {
    QTreeWidgetItem* node = dxDBTreeView1->currentItem();
    if (!node) return;
    QString name = node->text(0);
    if (!askName(QStringLiteral("类型为:"), name)) return;
    // Copied out of the node, since cb_kindChange deletes the nodes before it looks for this id.
    const QString id = node->data(0, ReferenceTree::IdRole).toString();
    // Passing the category's own id lets the unchanged name be confirmed.
    if (categoryNamed(cb_kind->currentIndex(), name, id.toInt())) return;
    if (!WriteAll(QStringLiteral("EMR_ZHENLIAOFANGANUNIT"), [&] {
            return Statements{{QStringLiteral("update EMR_ZHENLIAOFANGANUNIT set unitname = ? where unitid = ?"), {name, id.toInt()}}};
        }))
        return;
    cb_kindChange(id);
}

void Tfm_zlgf::bbDeleteNodeClick() {
    QTreeWidgetItem* node = dxDBTreeView1->currentItem();
    if (!node) return;
    if (!ui::MessageBox::okCancel(kNotice, QStringLiteral("确定删除结点") + node->text(0))) return;
    const int id = node->data(0, ReferenceTree::IdRole).toString().toInt();
    // Its plans stay and are still found by the search.
    if (!WriteAll(QStringLiteral("EMR_ZHENLIAOFANGANUNIT"), [&] {
            return Statements{{QStringLiteral("delete from EMR_ZHENLIAOFANGANUNIT where unitid = ?"), {id}}};
        }))
        return;
    // The deleted id cannot be selected again, so the first remaining category becomes current.
    cb_kindChange();
}

// The list shows what was written: a plan added or changed in the current category appears.
void Tfm_zlgf::dxBarButton2Click() {
    // An empty plan ID opens the dialog for a new plan.
    Tfm_zlgfedt dialog(this, QString());
    if (dialog.exec() == QDialog::Accepted) ListPlans();
}

void Tfm_zlgf::dxBarButton6Click() {
    if (!DBGridEh1->hasCurrent()) return;
    Tfm_zlgfedt dialog(this, DBGridEh1->current(QStringLiteral("ID")));
    if (dialog.exec() == QDialog::Accepted) ListPlans();
}

void Tfm_zlgf::dxBarButton3Click() {
    if (!DBGridEh1->hasCurrent()) return;
    if (!ui::MessageBox::okCancel(kNotice, QStringLiteral("确定删除结点") + DBGridEh1->current(QStringLiteral("JiBingMingCheng"))))
        return;
    const int id = DBGridEh1->current(QStringLiteral("ID")).toInt();
    // Only the deleted row is taken out of the grid. A reload through ListPlans would replace a
    // search result with the plans of the current category.
    if (WriteAll(QStringLiteral("Emr_ZhenLiaoFangAn"), [&] {
            return Statements{{QStringLiteral("delete from Emr_ZhenLiaoFangAn where id = ?"), {id}}};
        }))
        DBGridEh1->removeRow(DBGridEh1->currentRow());
}

}  // namespace admin
