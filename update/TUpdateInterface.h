#pragma once
// The updater object's base: the workstation programs installed beside the updater, the
// ones the check found newer versions of, and the connection to the shared database.

#include "platform/db/DbConnection.h"
#include "update/TExeDate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Query;
}

class TUpdateInterface {
public:
    // The programs the updater looks for, in product order, by their file names.
    struct Program {
        int product;
        const char* file;
    };
    static const QList<Program>& KnownPrograms();

    // Scans the updater's folder for the programs.
    TUpdateInterface();
    virtual ~TUpdateInterface();
    TUpdateInterface(const TUpdateInterface&) = delete;
    TUpdateInterface& operator=(const TUpdateInterface&) = delete;

    virtual bool CheckUpdates() { return false; }
    virtual bool UpdateProgram(const TExeDate& program) {
        (void)program;
        return false;
    }

    // The version marked in a program file, "a.b.c.d"; empty when it has none.
    static QString ExeFileVersion(const QString& path);
    // True while the file cannot be opened for reading and writing: a running program (or
    // a file that is no longer there).
    static bool IsFileLocked(const QString& path);

    // Runs the text with its bound values on Connection: open mode answers the record
    // count, execute mode 0; -1 on any error, without a message.
    int RunQuery(db::Query& query, const QString& sql, bool open, const QVariantList& values = {});

    // Why the last UpdateProgram failed, for the memo; empty after a success.
    QString LastFailure;
    // The newer rows the check did not offer, each with why ("emr 99.0.0.0（发布的程序没有签名）").
    QStringList PassedOver;

    QList<TExeDate*> Programs;   // owned
    QList<TExeDate> Updates;     // fixed once the check has run: the window's rows refer to it
    db::Connection Connection;

protected:
    void ScanPrograms();
};
