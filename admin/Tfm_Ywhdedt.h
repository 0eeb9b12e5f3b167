#pragma once
// "业务活动记录编辑": every business category and item, switched on and off, a category
// reserved for one department, and their display order. Codes and names never change.

#include "editor/CEmr.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace admin {

class Tfm_Ywhdedt : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_Ywhdedt(QWidget* owner = nullptr);

    void FormCreate();
    // Before the tree moves on: the open node's changes asked about, the target loaded.
    void TreeView1Changing(QTreeWidgetItem* target);
    void bu_okClick();
    void bu_exitClick();
    void CheckBox2Click();
    void ComboBox1Change();
    bool Changed() const { return changed_; }

    QTreeWidget* TreeView1;
    QPushButton* bu_ok;
    QPushButton* bu_exit;
    QStackedWidget* Notebook1;   // MIAN: a category, SUB: an item
    QWidget* MIAN;
    QWidget* SUB;
    QLabel* lbmain;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QComboBox* ComboBox1;
    QLineEdit* DBNumberEditEh1;
    QLabel* lbsub;
    QCheckBox* CheckBox3;
    QLineEdit* DBNumberEditEh2;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void write();
    void markChanged();
    void askAboutChanges();

    CEmr emr_;
    QTreeWidgetItem* open_ = nullptr;
    bool changed_ = false;
    bool loading_ = false;
};

}  // namespace admin
