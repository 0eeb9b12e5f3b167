#pragma once
// Making a stay the data module's current patient from its EMR_DOC_EMR_INFO row, as the
// patient lists do: number, name, admission count, sex and archived flag together, so no
// part of the previous patient stays behind. The workstations' barcode selections use it.

#include <QString>

namespace db {
class Query;
}

class StaySelection {
public:
    // The current row of the query (an EMR_DOC_EMR_INFO row).
    static void Take(const db::Query& row);
    // The stay of the barcode, looked up as a bound value; false (nothing changed) when none,
    // and with doctorsScope also when the doctor's patient list would not let the current
    // user open it (InDoctorsScope).
    static bool ByBarcode(const QString& barcode, bool doctorsScope = false);
    // The stay is of the user's department or one of the viewable ones, granted to the user
    // by another doctor, or the user holds "全院病历检索权限" (asked without authorisation).
    static bool InDoctorsScope(const db::Query& row);
};
