#pragma once
// "医嘱处理": stop or cancel the order that was double-clicked. The caller reads Confirmed
// and whether "取消" (RadioButton1) is chosen.

#include <QDialog>

class QPushButton;
class QRadioButton;

class Tfm_yzcl : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_yzcl(QWidget* owner);

    void Button1Click();   // 确定
    void Button2Click();   // 取消

    QRadioButton* RadioButton1;   // 取消
    QRadioButton* RadioButton2;   // 停止
    QPushButton* Button1;
    QPushButton* Button2;
    bool Confirmed = false;
};
