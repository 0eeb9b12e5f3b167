#pragma once
// The current patient's header of the nurse and records office main windows: the small
// panel (picture, name, inpatient number, bed) and the "病人信息" grid of the stay's facts,
// read from the stay's EMR_DOC_EMR_INFO row.

#include <QStringList>

class QLabel;
class QTableWidget;
class QWidget;

class StayHeader {
public:
    struct Options {
        QStringList captions;          // the grid's rows
        // The nurse reads the stay of number and admission count, and shows the count in
        // the last row; the records office reads the first stay of the number and makes its
        // admission count, archived flag and attending doctor the current patient's.
        bool byAdmissionCount = true;

        static Options Nurse();
        static Options RecordsOffice();
    };

    StayHeader(QWidget* parent, Options options);

    // Shows both panels, empty without a current patient.
    void ShowPatientInfo();

    QWidget* Panel2;
    QLabel* Image9;
    QLabel* Label3;   // name
    QLabel* Label6;   // inpatient number
    QLabel* Label4;   // bed
    QWidget* spnl1;
    QTableWidget* AdvStringGrid1;

private:
    Options options_;
};
