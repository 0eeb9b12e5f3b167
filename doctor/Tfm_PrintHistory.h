#pragma once
// "打印记录查询": the prints of records looked up by the printing doctor's name and the
// print date. It only reads.

#include <QDialog>

class DateBox;
class QLineEdit;
class QPushButton;

namespace ui {
class QueryGrid;
}

class Tfm_PrintHistory : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_PrintHistory(QWidget* owner);

    void btnqueryClick();

    QLineEdit* edtname;
    DateBox* RzDateTimeEdit1;
    DateBox* RzDateTimeEdit2;
    QPushButton* btnquery;
    ui::QueryGrid* dbgrdh;
};
