#pragma once
// One installed workstation program: its file, the version marked in it, and the newer
// version published in table ver once the check has found one.

#include <QString>

class TExeDate {
public:
    TExeDate() = default;
    // Reads the version of the file at path (empty when the file has no version mark).
    explicit TExeDate(const QString& path);

    QString Path;         // full path of the program file
    QString Version;      // the file's version when the record was made
    QString NewVersion;   // the newer published version; empty until the check
    int Product = -1;     // 0 emr, 1 caredesk, 2 admindesk, 3 archivedesk
    // The ver row the check chose (its id), so the update installs that very row.
    qint64 VerId = -1;
};
