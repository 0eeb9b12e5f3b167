#pragma once
// "业务活动记录编辑": every business category and item, switched on and off, a category
// reserved for one department, and their display order. Codes and names never change.
// A category reserved for a department names it, and an order is a number: what cannot be
// read is refused, not stored as nothing.

#include "admin/EditingDialog.h"
#include "editor/CEmr.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace admin {

class Tfm_Ywhdedt : public EditingDialog {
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
    bool HasChanges() const override { return changed_ && open_; }
    QString ChangesName() const override;
    bool SaveChanges() override { return write(); }

private:
    // Writes the open node; false (with the reason shown) when refused or not written.
    bool write();
    void markChanged();

    CEmr emr_;
    QTreeWidgetItem* open_ = nullptr;
    bool changed_ = false;
    bool loading_ = false;
};

}  // namespace admin
