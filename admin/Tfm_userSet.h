#pragma once
// "用户设置": the users (EMR_YHB) by department, each with its fields, the departments it may
// browse and its rights (EMR_YHBQX) per workstation. The login flags of the four
// workstations follow the checked rights. The built-in super-administrator stands under
// its own root and always shows every right. Leaving while a user is typed in asks first.

#include "admin/EditingDialog.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace admin {

class RightsPanel;

class Tfm_userSet : public EditingDialog {
    Q_OBJECT
public:
    explicit Tfm_userSet(QWidget* owner = nullptr);

    void BuildUserTree();
    void LoadUser(const QString& card);
    void LoadUserRights(const QString& card);
    bool SelectUserNode(const QString& card);
    // The card of the selected user node, "0" when none is selected.
    QString SelectedCard() const;
    void SetEditing(bool editing);
    void SetAllRights(bool checked);
    void SyncSelectAll();
    bool Adding() const { return adding_; }
    bool Editing() const { return editing_; }

    void tv1Click();
    void cbb5Click();
    void suiButton1Click();   // 增加
    void suiButton2Click();   // 修改
    void suiButton3Click();   // 保存
    void suiButton4Click();   // 取消
    void suiButton5Click();   // 删除
    void suiButton6Click();   // 口令设置
    void suiButton7Click();   // 退出
    void suiButton8Click();   // 护士管床
    void suiButton9Click();   // 查询

    QLineEdit* AdvEdit1;       // search by card
    QPushButton* suiButton9;
    QTreeWidget* tv1;
    QLineEdit* edt1;           // 工作卡号
    QLineEdit* edt2;           // 姓名
    QComboBox* cbb1;           // 性别
    QComboBox* cbb2;           // 科室
    QComboBox* cbb3;           // 职位
    QComboBox* cbb4;           // 职称
    QComboBox* cbb5;           // 权限组
    QComboBox* AdvComboBox1;   // 病区
    QLineEdit* edt3;           // 联系电话
    QLineEdit* edt4;           // 住址
    QListWidget* lst1;         // 浏览科室
    QCheckBox* chk1;           // 是否启用
    QPushButton* suiButton6;
    QPushButton* suiButton8;
    RightsPanel* Rights;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton5;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton7;

protected:
    bool HasChanges() const override { return editing_ && FieldsChanged(); }
    QString ChangesName() const override;
    bool SaveChanges() override { return save(); }

private:
    using Statements = QList<std::pair<QString, QVariantList>>;
    bool save();
    // The columns written for a user, the sex as given.
    QList<std::pair<QString, QVariant>> userColumns(const QString& card, const QString& sex) const;
    Statements InsertUser(const QString& card) const;
    Statements UpdateUser(const QString& card, const QString& oldCard) const;
    // The card's rights rows, replacing those of oldCard (empty when adding).
    Statements SaveUserRights(const QString& card, const QString& oldCard) const;
    void clearFields();
    bool cardTaken(const QString& card) const;
    bool saveUser(const QString& card);

    bool adding_ = false;
    bool editing_ = false;
};

}  // namespace admin
