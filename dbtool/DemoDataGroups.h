#pragma once
// The demo database's data-group texts: three typical cases of 内科 (two for the
// department, one of 张明's own) and the texts of three stays, so the record page's
// "选择典型病例" and "调用数据组" panels show their groups.

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>

class DemoDataGroups {
public:
    // Writes EMR_DataGroupMB and EMR_DataGroupInfo on an open connection after the catalogue
    // Emr_DataGroup; the documents start from the skeleton "data/doc.xml" beside the
    // program. False with the reason in error.
    static bool Write(db::Connection& connection, QString* error);
    static QStringList TypicalCaseNames();
    static QStringList Stays();   // inpatient numbers of the stays with texts (admission 1)
};
