#pragma once
// The single-machine demo's sample LIS and PACS: a small SQLite file beside "emr.mdb" with
// lab results and exam reports of three patients and the interface map that tells the
// report viewer its tables and columns, switched on in the interface settings, so
// "PACS/LIS报告" shows reports. Only the local file gets it: on a networked database the
// interface map row also switches on the HIS patient import and the charging check.

#include <QString>

class DemoReports {
public:
    static inline const QString FileName = QStringLiteral("demo-reports.db");

    // Writes <folder>/demo-reports.db, the rows '01' PACS, '02' LIS and 'JK' of
    // EMR_InterfaceConfig in <folder>/emr.mdb (naming the file, which the programs find in
    // their folder) and [Option] OutsideDriver = QSQLITE in <folder>/ConfigEMR.ini. False
    // with the reason in error.
    static bool Write(const QString& folder, QString* error);
};
