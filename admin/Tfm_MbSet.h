#pragma once
// "医生方案模板设置": a department's template set (Emr_KbMbSet), templates picked by business item and
// name, ordered, and written as a whole. A composition not yet written is not dropped
// unasked, neither by choosing another department nor by leaving.

#include "admin/EditingDialog.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace admin {

class Tfm_MbSet : public EditingDialog {
    Q_OBJECT
public:
    explicit Tfm_MbSet(QWidget* owner = nullptr);

    void AdvComboBox1Click();
    void AdvEdit1Change();
    void btnqueryClick();
    void cb_KBChange();
    void suiButton1Click();   // 添加
    void suiButton2Click();   // 撤销
    void suiButton3Click();   // 确定
    void suiButton4Click();   // 退出
    void suiButton5Click();   // 全选
    void suiButton6Click();   // 全不选
    void suiButton7Click();   // 向上
    void suiButton8Click();   // 向下

    QComboBox* AdvComboBox1;   // 类别
    QComboBox* cb_KB;          // 科室
    QLineEdit* AdvEdit1;       // 模板名称
    QPushButton* btnquery;
    QListWidget* ListBox1;     // the item's templates
    QListWidget* ListBox2;     // the set, in order
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton5;
    QPushButton* suiButton6;
    QPushButton* suiButton7;
    QPushButton* suiButton8;
    QPushButton* suiButton3;
    QPushButton* suiButton4;

protected:
    QString ChangesName() const override;
    bool SaveChanges() override;

private:
    // Replaces the set of the department shown; false (said) when it could not be written.
    bool writeSet();
    void listTemplates();
    void move(int step);

    int shown_ = -1;   // the department whose set ListBox2 holds
};

}  // namespace admin
