/*
 * Finds the known programs installed beside the updater and gives the check and the installation
 * their shared helpers. The constructor scans once and fills Programs, which owns its records
 * until the destructor. RunQuery works on the one Connection, which a derived class has to open
 * first.
 */
#include "update/TUpdateInterface.h"

#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/VersionMark.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

const QList<TUpdateInterface::Program>& TUpdateInterface::KnownPrograms() {
    static const QList<Program> programs{{0, "emr"}, {1, "caredesk"}, {2, "admindesk"}, {3, "archivedesk"}};
    return programs;
}

TUpdateInterface::TUpdateInterface() { ScanPrograms(); }

TUpdateInterface::~TUpdateInterface() { qDeleteAll(Programs); }

void TUpdateInterface::ScanPrograms() {
    for (const Program& p : KnownPrograms()) {
        const QString path = os::programFile(QLatin1String(p.file));
        // A program that is not installed here is skipped, as is a folder of that name.
        if (!QFileInfo(path).isFile()) continue;
        auto* record = new TExeDate(path);
        // A file without a version mark cannot be compared; it is left out of the check.
        if (record->Version.isEmpty()) {
            delete record;
            continue;
        }
        record->Product = p.product;
        Programs.append(record);
    }
}

QString TUpdateInterface::ExeFileVersion(const QString& path) { return os::readVersionMark(path); }

bool TUpdateInterface::IsFileLocked(const QString& path) {
    // A running program's file cannot be opened for writing ("text file busy").
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "r+");
    if (!f) return true;
    std::fclose(f);
    return false;
}

// Closing first lets callers use one query object for several texts. In open mode 0 means no rows,
// which callers can tell from the error's -1.
int TUpdateInterface::RunQuery(db::Query& query, const QString& sql, bool open, const QVariantList& values) {
    query.close();
    query.setConnection(&Connection);
    query.setSql(sql);
    query.setValues(values);
    if (!Connection.isOpen()) return -1;
    if (open) return query.open() ? query.recordCount() : -1;
    return query.exec() ? 0 : -1;
}
