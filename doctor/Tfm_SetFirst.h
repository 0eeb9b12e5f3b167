#pragma once
// "基本设置": sets up the first-run account of a new installation: the hospital name, the
// account's name and department, and every right of the doctor workstation for it. For
// any other account it only shows the values.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

class Tfm_SetFirst : public QDialog {
    Q_OBJECT
public:
    Tfm_SetFirst(QWidget* owner, const QString& card);

    void suiButton1Click();   // "确定"
    void suiButton2Click();   // "退出"

    bool IsFirstRunAccount() const { return firstRun_; }

    QComboBox* ComboBox1;   // departments, each item carrying its number
    QLineEdit* Edit1;       // hospital name
    QLineEdit* Edit3;       // name
    QPushButton* suiButton1;
    QPushButton* suiButton2;

private:
    bool save(const QString& hospital, const QString& name, const QString& department);

    QString card_;
    bool firstRun_ = false;
};
