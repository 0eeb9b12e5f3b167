/*
 * Searches the nodes of a tree that belongs to the owner and moves its selection to each hit.
 * AllNodes flattens the tree into a list, and FindClick walks that list from the selection
 * onwards, so the selection itself is the search position and no other state is needed.
 */
#include "elements/Tfm_Find.h"

#include "core/CEmrError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfm_Find::Tfm_Find(QWidget* owner, QTreeWidget* tree) : QDialog(owner), tree_(tree) {
    setWindowTitle(QStringLiteral("查找"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    Edit = new QLineEdit(this);
    form->addRow(QStringLiteral("查找内容:"), Edit);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    FindButton = new QPushButton(QStringLiteral("查找"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    // Enter in the text field therefore starts the search.
    FindButton->setDefault(true);
    buttons->addWidget(FindButton);
    buttons->addWidget(CancelButton);
    connect(FindButton, &QPushButton::clicked, this, &Tfm_Find::FindClick);
    connect(CancelButton, &QPushButton::clicked, this, &Tfm_Find::CancelClick);
}

QList<QTreeWidgetItem*> Tfm_Find::AllNodes(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> out;
    // A node is listed before its children: A holding B (with child C) and D gives A, B, C, D.
    const auto walk = [&out](auto& self, QTreeWidgetItem* node) -> void {
        out << node;
        for (int i = 0; i < node->childCount(); ++i) self(self, node->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(walk, tree->topLevelItem(i));
    return out;
}

void Tfm_Find::FindClick() {
    const QString text = Edit->text();
    // Trimming serves this test only; the search uses the text with its blanks.
    if (text.trimmed().isEmpty()) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("请输入查找内容！"));
        return;
    }
    const QList<QTreeWidgetItem*> nodes = AllNodes(tree_);
    QTreeWidgetItem* selected = tree_->currentItem();
    // Index 2 selected means starting at 3; without a selection it starts at 0.
    const int start = selected ? int(nodes.indexOf(selected)) + 1 : 0;
    for (int i = start; i < nodes.size(); ++i) {
        if (!nodes[i]->text(0).contains(text, Qt::CaseSensitive)) continue;
        tree_->setCurrentItem(nodes[i]);
        tree_->scrollToItem(nodes[i]);
        FoundIndex = i;
        return;
    }
    // There is no wrap-around, and the selection stays put.
    CEmrError().ShowInfo(QStringLiteral("提示："), QStringLiteral("数据已到最后！"));
}

void Tfm_Find::CancelClick() { close(); }
