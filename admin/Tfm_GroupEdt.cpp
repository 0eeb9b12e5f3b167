/*
 * Shows the data groups as a tree beside the element groups of the chosen node, and passes adding,
 * changing and designing on to other dialogs. A click on a node fills the list; the buttons act on
 * the list's current item through its guid and then fill the list again from the same node. The
 * TDoc held by the dialog does the reading for both views.
 */
#include "admin/Tfm_GroupEdt.h"

#include "admin/WriteAll.h"
#include "core/TDMod.h"
#include "elements/Tfm_GroupEdtPop.h"
#include "document/TDoc.h"
#include "document/TDocGroup.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/ui/RowButton.h"
#include "design/TFm_GroupSJ.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace admin {

Tfm_GroupEdt::Tfm_GroupEdt(QWidget* owner) : QDialog(owner), doc_(std::make_unique<TDoc>()) {
    setObjectName(QStringLiteral("fm_GroupEdt"));
    setWindowTitle(QStringLiteral("元素组编辑"));
    resize(720, 480);
    auto* column = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    Button1 = ui::rowButton(buttons, this, "Button1", QStringLiteral("增加"), &Tfm_GroupEdt::Button1Click);
    Button2 = ui::rowButton(buttons, this, "Button2", QStringLiteral("修改"), &Tfm_GroupEdt::Button2Click);
    Button3 = ui::rowButton(buttons, this, "Button3", QStringLiteral("删除"), &Tfm_GroupEdt::Button3Click);
    buttons->addStretch();
    auto* split = new QSplitter(this);
    column->addWidget(split, 1);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->header()->hide();
    ListView1 = new QListWidget(split);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setResizeMode(QListView::Adjust);
    split->setStretchFactor(1, 1);
    // Bound to clicks, so moving through the tree with the keyboard does not refill the list.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    doc_->FillDataGroupTree(TreeView1);
    TreeView1->expandAll();
}

// Defined here because the header only declares TDoc, and the unique_ptr needs the complete type
// to delete it.
Tfm_GroupEdt::~Tfm_GroupEdt() = default;

// With no current node the list keeps what it shows.
void Tfm_GroupEdt::reloadList() {
    const QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    // The root "全部" carries no ID and lists every element group.
    doc_->FillGroupList(ListView1, node->parent() ? node->data(0, Qt::UserRole).toString() : QString());
}

// An empty result means nothing is chosen; the callers stop on it.
QString Tfm_GroupEdt::chosenGuid() const {
    const QListWidgetItem* item = ListView1->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void Tfm_GroupEdt::TreeView1Click() { reloadList(); }

// The empty guid opens the properties dialog for a new group. Its fields are read after it closes,
// which works because pop lives until the end of this method.
void Tfm_GroupEdt::Button1Click() {
    Tfm_GroupEdtPop pop(this, QString());
    if (richtext::CommandDialogs::run(pop) != QDialog::Accepted) return;
    TDocGroup group;
    // The guid has to be set before Insert, as it is the key by which the group is later changed
    // and designed.
    group.guid = TDMod::NewGuid();
    group.DataGroupID = pop.GroupDataGroupId;
    group.GroupName = pop.Edt_Name->text();
    group.powerkindNo = pop.GroupPowerKind;
    group.Insert();
    reloadList();
}

void Tfm_GroupEdt::Button2Click() {
    const QString guid = chosenGuid();
    if (guid.isEmpty()) return;
    Tfm_GroupEdtPop pop(this, guid);
    if (richtext::CommandDialogs::run(pop) != QDialog::Accepted) return;
    // The row keeps its guid, so the designed content stays with it.
    WriteAll(QStringLiteral("Emr_Groups"), [&] {
        // The values follow the question marks in order, so guid comes last, for the where clause.
        return Statements{{QStringLiteral("update Emr_Groups set DataGroupID = ?, GroupName = ?, powerkindNo = ? where guid = ?"),
                           {pop.GroupDataGroupId, pop.Edt_Name->text(), pop.GroupPowerKind, guid}}};
    });
    reloadList();
}

void Tfm_GroupEdt::Button3Click() { reloadList(); }

void Tfm_GroupEdt::ListView1DblClick() {
    const QString guid = chosenGuid();
    if (guid.isEmpty()) return;
    TFm_GroupSJ designer(this, guid, TFm_GroupSJ::Options::Administration());
    richtext::CommandDialogs::run(designer);
}

}  // namespace admin
