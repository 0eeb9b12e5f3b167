#pragma once
// "日志": the operation log browsed by workstation, module, kind, operator, text and date,
// sorted by a click on a title and printed from a preview. It only reads.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ui {
class QueryGrid;
}

class TFRM_RZ : public QDialog {
    Q_OBJECT
public:
    explicit TFRM_RZ(QWidget* owner);

    void suiButton1Click();
    void suiButton2Click();
    void RunQuery();

    QComboBox* cb_mainFL;
    QComboBox* cb_EJFL;
    QComboBox* cb_kind;
    QComboBox* cb_CZR;
    QLineEdit* AdvEdit1;
    QDateEdit* AdvDateTimePicker1;
    QDateEdit* AdvDateTimePicker2;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    ui::QueryGrid* DBGridEh1;
};

// Shows the viewer modally, without owner, and frees it.
void ShowRzForm();
