#pragma once
// Old databases, data modules and update files for the tests of the schema upgrade and the
// backup.

#include "core/TDMod.h"
#include "platform/db/DbConnection.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace upgradetest {

// A scratch program folder that the program folder points at, with the settings read again
// and, on request, the built "update.mdb" beside it. Answers the folder, without a trailing "/".
QString programFolder(bool withUpdateMdb);

// An empty SQLite file with the few tables an old "emr.mdb" had before the built-in steps.
db::ConnectionParams oldSqliteDb(const QString& file = QString());
bool createOldTables(db::Connection& c);

// A data module on the given database, as a workstation has it after its start-up.
std::unique_ptr<TDMod> dataModule(const db::ConnectionParams& params, int conKind, const QString& version,
                                  int productNo = 0);

bool run(db::Connection& c, const QStringList& statements);
int count(db::Connection& c, const QString& sql, const QVariantList& values = {});
QString text(db::Connection& c, const QString& sql, const QVariantList& values = {});

// Every table with its columns (lower case) and every view: what a step may change.
QMap<QString, QStringList> shape(db::Connection& c);

// Writes "<program>.sig" beside the program: the release's statement of that file and
// version behind a signature of stand-in bytes (publishing does not check it; the updater does).
bool writeReleaseStatement(const QString& programFile, const QString& version);

// One step of an update file.
struct UpdateStep {
    QString id, table, sqlite, pg;
    int kind = 0;
    bool autoIncrement = false;
    QString version;   // empty: null
    QString source;
};

// Writes "update.mdb" into the folder with its steps and further statements (source tables).
bool writeUpdateMdb(const QString& folder, const QList<UpdateStep>& steps, const QStringList& extra = {});

}  // namespace upgradetest
