#pragma once
// "查找": a modeless find dialog over a tree. Each "查找" selects the next node, in the
// order the tree shows them (children before the next sibling), whose text holds the
// typed text, starting after the selected node.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfm_Find : public QDialog {
    Q_OBJECT
public:
    Tfm_Find(QWidget* owner, QTreeWidget* tree);

    void FindClick();     // "查找"
    void CancelClick();   // "取消"

    // Every node of the tree in shown order, expanded or not.
    static QList<QTreeWidgetItem*> AllNodes(QTreeWidget* tree);

    QLineEdit* Edit;
    QPushButton* FindButton;
    QPushButton* CancelButton;
    int FoundIndex = -1;   // absolute index of the last node found

private:
    QTreeWidget* tree_;
};
