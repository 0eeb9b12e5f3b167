/*
 * Stacks the patient panel, the document tree and the facts grid in one fixed-width column and
 * passes the tree's events to the owner through callbacks. The pop-up menu is only prepared here;
 * opening it is left to the owner's event filter.
 */
#include "patients/StayLeftPanel.h"

#include <QMenu>
#include <QVBoxLayout>

namespace {

// Runs in the initializer list, because the header needs the column as its parent; pl_left must
// therefore stay declared before header.
QWidget* column(QWidget* owner) {
    auto* w = new QWidget(owner);
    w->setObjectName(QStringLiteral("pl_left"));
    w->setFixedWidth(209);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    return w;
}

}  // namespace

StayLeftPanel::StayLeftPanel(QWidget* owner, StayHeader::Options headerOptions, StayRecordTree::Options tree,
                             const std::function<void()>& nodeClicked, const std::function<void()>& deleteChosen)
    : pl_left(column(owner)), header(pl_left, std::move(headerOptions)) {
    auto* layout = static_cast<QVBoxLayout*>(pl_left->layout());
    layout->addWidget(header.Panel2);
    TreeView1 = new StayRecordTree(pl_left, std::move(tree));
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // miss them.
    TreeView1->viewport()->installEventFilter(owner);
    // The lambda holds its own copy of the callback, and the connection ends with the owner.
    QObject::connect(TreeView1, &QTreeWidget::itemClicked, owner, [nodeClicked] { nodeClicked(); });
    layout->addWidget(TreeView1, 1);
    TreePopMenu = new QMenu(owner);
    TreePopMenu->setObjectName(QStringLiteral("TreePopMenu"));
    N8 = TreePopMenu->addAction(QStringLiteral("删除病历"));
    N8->setObjectName(QStringLiteral("N8"));
    QObject::connect(N8, &QAction::triggered, owner, [deleteChosen] { deleteChosen(); });
    layout->addWidget(header.spnl1);
}
