#pragma once
// The filter boxes of the patient list as the query reads them.

#include <QString>
#include <QStringList>

struct PatientFilter {
    QString bed, zyh, name, caseNo, diagnosis;   // "contains" filters
    QString state = QStringLiteral("在院");       // "全部", "在院", "出院", "归档"; empty: no state choice
    // Dates as "yyyy-MM-dd", empty when not given.
    QString admissionFrom, admissionTo, dischargeFrom, dischargeTo;
    QString doctorGzkh;                          // used as typed; "全部" or empty: any doctor
    QString departmentId;                        // "全部": every department
    QStringList viewDepartments;                 // further departments the user may see
    QString ward;                                // "contains"; empty: every ward
    QString orderChoice;                         // "按姓名排序", "按床位排序", "按住院号排序" or empty
    int orderMode = 0;                           // 0 time order, 1 name order

    bool operator==(const PatientFilter&) const = default;

    static QString all() { return QStringLiteral("全部"); }
};
