#pragma once
// "编辑页面": asks for the number the first page of a record is counted from.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFRM_bijiyemian : public QDialog {
    Q_OBJECT
public:
    explicit TFRM_bijiyemian(QWidget* owner);

    void btn1Click();  // "确定"
    void btn2Click();  // "退出"

    int PageStart = 0;  // the entered value, after OK

    QLineEdit* edt1;
    QPushButton* btn1;
    QPushButton* btn2;
};
