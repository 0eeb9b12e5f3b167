#pragma once
// "自动保存病历设置": whether record pages keep timed snapshots, and how often (minutes),
// the single row of Emr_GConfig. Pages opened afterwards follow it.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace admin {

class Tfm_autosavebl : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_autosavebl(QWidget* owner = nullptr);

    void btn1Click();   // 确定
    void btn2Click();   // 退出

    QCheckBox* chk1;
    QLineEdit* AdvEdit1;
    QPushButton* btn1;
    QPushButton* btn2;
};

}  // namespace admin
