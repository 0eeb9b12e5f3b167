#pragma once
// "常用诊疗规范编辑": one treatment plan, new when its ID is empty; the category is chosen
// among those of both kinds. OK after a save that succeeded. A disease has one plan in a
// category; leaving with typed changes asks first.

#include "admin/EditingDialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace admin {

class Tfm_zlgfedt : public EditingDialog {
    Q_OBJECT
public:
    Tfm_zlgfedt(QWidget* owner, const QString& planId);

    void Button1Click();  // 保  存
    void Button2Click();  // 退  出

    const QString PlanID;

    QComboBox* AdvDBLookupComboBox1;  // 类型 (UnitID as data)
    QLineEdit* DBAdvEdit1;            // 名称
    QPlainTextEdit* DBMemo1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    QString ChangesName() const override;
    bool SaveChanges() override;

private:
    void load();
};

}  // namespace admin
