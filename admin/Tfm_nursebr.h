#pragma once
// Which beds a nurse looks after (护士管床): every stay in hospital listed with a tick box, the
// nurse's stored bed numbers ticked, 确定 replacing her rows of EMR_NURSEBRLIST. A bed is its
// number alone: every entry of a stored number is ticked, and each ticked entry is a row.
// Leaving with changed ticks asks first.

#include "admin/EditingDialog.h"
#include <QString>

class QPushButton;
class QTreeWidget;

namespace admin {

class Tfm_nursebr : public EditingDialog {
    Q_OBJECT
public:
    Tfm_nursebr(QWidget* owner, const QString& nurseCard, const QString& nurseName);

    void MarkAssignedBeds();

    void suiButton1Click();   // 全选
    void suiButton2Click();   // 全不选
    void suiButton3Click();   // 确定
    void suiButton4Click();   // 退出

    QTreeWidget* ListView1;   // 床位号, 患者名称, 性别, 住院号, 主治医生
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    QPushButton* suiButton4;

protected:
    QString ChangesName() const override { return name_; }
    bool SaveChanges() override { return save(); }

private:
    bool save();
    void fillList();
    void tickAll(bool ticked);
    bool store();

    QString card_, name_;
};

}  // namespace admin
