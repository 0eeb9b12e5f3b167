#pragma once
// "数据组设置": a new custom data group, or an existing one (a custom group's name, parent
// and switch; a default group's switch only). The ID never changes once made. Leaving with
// typed changes asks first.

#include "admin/EditingDialog.h"
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace admin {

class Tfm_datagroupedit : public EditingDialog {
    Q_OBJECT
public:
    explicit Tfm_datagroupedit(QWidget* owner);
    // kind: the list's "默认" or "自定义".
    Tfm_datagroupedit(QWidget* owner, const QString& kind, const QString& id);

    void DBLookupComboBoxClick();
    void suiButton3Click();   // 保存
    void suiButton4Click();   // 取消
    void suiButton6Click();   // 退出

    QLineEdit* adv_datagroupid;
    QLineEdit* adv_datagroup;
    QComboBox* DBLookupComboBox;   // the parent, key EMR_DataGroupID
    QLineEdit* adv_isbelongid;
    QCheckBox* ck_isuse;
    QPushButton* suiButton3;
    QPushButton* suiButton4;
    QPushButton* suiButton6;

protected:
    QString ChangesName() const override;
    bool SaveChanges() override { return save(); }

private:
    bool save();
    void build();
    void loadGroup();
    bool refused(const QString& text);

    QString kind_, id_;
};

}  // namespace admin
