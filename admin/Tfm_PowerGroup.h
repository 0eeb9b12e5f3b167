#pragma once
// "权限管理": the rights groups (EMR_QXZ) and the rights of each (EMR_QXZQX). Groups 1 to 10
// come with the database and cannot be deleted; group 10 grants every right anyway. Names
// are unique, a group that users hold is not deleted, and ticked rights or a typed name
// are not dropped unasked when another group is chosen or the dialog is left.

#include "admin/EditingDialog.h"

#include <QString>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace admin {

class RightsPanel;

class Tfm_PowerGroup : public EditingDialog {
    Q_OBJECT
public:
    explicit Tfm_PowerGroup(QWidget* owner = nullptr);

    void LoadGroups();
    // The largest value of the column read as a whole number, plus one.
    QString NextNumber(const QString& column, const QString& table);
    void ClearRights();
    void SetEditing(bool editing);

    void AdvSmoothListBox1Click(QListWidgetItem* item);
    void suiButton1Click();   // 新增
    void suiButton2Click();   // 修改
    void suiButton3Click();   // 删除
    void suiButton4Click();   // 保存
    void suiButton5Click();   // 取消
    void suiButton6Click();   // 退出
    void suiButton7Click();   // 保存权限

    QString CurrentGroup() const { return currentGroup_; }
    bool Editing() const { return editing_; }

    QListWidget* AdvSmoothListBox1;
    QLineEdit* AdvEdit1;
    RightsPanel* Rights;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton5;
    QPushButton* suiButton6;
    QPushButton* suiButton7;

protected:
    bool HasChanges() const override;
    QString ChangesName() const override;
    bool SaveChanges() override;

private:
    bool saveName(const QString& name);
    bool saveEditedName();
    bool saveRights();
    bool nameChanged() const;
    bool rightsChanged() const;
    QListWidgetItem* itemOf(const QString& group) const;

    QString currentGroup_, currentName_;
    bool adding_ = false;
    bool editing_ = false;
    QString typedFrom_;          // the name field when 新增 or 修改 began
    QStringList storedRights_;   // the current group's rights as stored
};

}  // namespace admin
