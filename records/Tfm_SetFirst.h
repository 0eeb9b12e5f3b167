#pragma once
// "基本设置": the first records office user of a new single-machine installation, with every
// right and an empty password.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace records {

class Tfm_SetFirst : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_SetFirst(QWidget* owner);

    void suiButton1Click();   // "确定"
    static bool CardExists(const QString& card);

    QLineEdit* Edit2;   // work card number
    QLineEdit* Edit3;   // name
    QPushButton* suiButton1;
};

}  // namespace records
