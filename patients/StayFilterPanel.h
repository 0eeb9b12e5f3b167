#pragma once
// The search boxes of the patient import and patient file dialogs: case number, inpatient
// number, bed, state ("在院" preselected), name, admission and discharge date ranges, the
// attending doctor's work card (the department's doctors, "全部" first, the user's own
// card selected) and "查找".

#include <QWidget>

class DateBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class StayFilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit StayFilterPanel(QWidget* parent);

    // The department's doctors of the doctor workstation; "全部" at the top.
    void FillDoctors();
    // A box that holds more than blanks, trimmed; empty otherwise.
    static QString Filled(const QLineEdit* edit);
    // The four dates as "yyyy-MM-dd" (empty when not set); false after the message when
    // one is no date.
    bool Dates(QString out[4]) const;

    QLineEdit* edt_BinAnno;
    QLineEdit* Edit1;
    QLineEdit* suiEdit1;
    QComboBox* ComboBox1;
    QLineEdit* Edit2;
    DateBox* RzDateTimeEdit1;
    DateBox* RzDateTimeEdit2;
    DateBox* RzDateTimeEdit3;
    DateBox* RzDateTimeEdit4;
    QComboBox* cbbgzkh;
    QPushButton* btnquery;

signals:
    void search();
};
