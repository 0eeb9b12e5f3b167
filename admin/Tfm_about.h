#pragma once
// The about box "关于系统": the product's name and version, the workstation's version line
// and "确定".

#include <QDialog>

class QLabel;
class QPushButton;

namespace admin {

class Tfm_about : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_about(QWidget* owner = nullptr);

    QLabel* name;
    QLabel* lblver;
    QPushButton* btnOk;
};

}  // namespace admin
