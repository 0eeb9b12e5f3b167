#pragma once
// "自动保存病历设置": whether record pages keep timed snapshots, and how often (minutes),
// the single row of Emr_GConfig. Pages opened afterwards follow it. An empty interval is
// refused; leaving with changes asks first.

#include "admin/EditingDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace admin {

class Tfm_autosavebl : public EditingDialog {
    Q_OBJECT
public:
    explicit Tfm_autosavebl(QWidget* owner = nullptr);

    void btn1Click();   // 确定
    void btn2Click();   // 退出

    QCheckBox* chk1;
    QLineEdit* AdvEdit1;
    QPushButton* btn1;
    QPushButton* btn2;

protected:
    bool SaveChanges() override { return save(); }

private:
    bool save();
};

}  // namespace admin
