#pragma once
// "病历时限控制": within how many hours after admission or discharge a record of an item
// must be written (EMR_BlWriteControl, one limit per item: a row chosen in the list is
// shown for changing, and saving an item's limit again changes it), and within how many
// hours after discharge records are to be archived (EMR_BlGDControl, read by the doctor's
// work reminders). Each save says so. Leaving with a limit typed but not saved asks first.

#include "admin/EditingDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace admin {

class Tfm_timecontrol : public EditingDialog {
    Q_OBJECT
public:
    explicit Tfm_timecontrol(QWidget* owner = nullptr);

    void suiPageControl1Change();
    void suiButton1Click();   // 保存
    void suiButton2Click();   // 删除
    void suiButton3Click();   // 确定 (archiving)
    void suiButton4Click();   // 退出
    void suiButton5Click();   // 退出

    QTabWidget* suiPageControl1;
    QWidget* writingPage;
    QWidget* archivingPage;
    QTableWidget* DBGridEh1;             // 项目名称, 事件, 时限 (BH hidden)
    QComboBox* DBLookupComboBox1;        // the items, key id
    QComboBox* cb_event;
    QLineEdit* adv_sx;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton5;
    QLineEdit* AdvEdit1;
    QPushButton* suiButton3;
    QPushButton* suiButton4;

protected:
    bool SaveChanges() override { return save(); }

private:
    bool save();
    void loadLimits();
    void loadItems();
    void showLimit(int row);
};

}  // namespace admin
