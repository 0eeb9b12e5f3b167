#pragma once
// The patient header of the order sheet: who the stay is, with the user's department.

#include <QString>

struct TSickinfo {
    QString name;
    QString inpatientNo;
    QString sex;
    int admissionCount = 0;
    QString department;   // the logged-in user's department, not the patient's
    QString ward;
    QString age;          // years
};
