#pragma once
// "验证权限": another user's work card number and password, asked when the current user
// lacks a right. The caller checks them after OK.

#include <QDialog>

class QLineEdit;
class QPushButton;

class Tfm_checkpower : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_checkpower(QWidget* owner = nullptr);

    void suiButton1Click();   // "确定"
    void suiButton2Click();   // "退出"

    QLineEdit* AdvEdit1;      // "工作卡号："
    QLineEdit* Edit1;         // "工作口令：", masked
    QPushButton* suiButton1;
    QPushButton* suiButton2;
};
