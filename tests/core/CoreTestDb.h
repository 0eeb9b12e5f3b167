#pragma once
// Small databases and program folders for the tests of the data module and the
// database object.

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>

namespace coretest {

// Runs statements, answering false (with a gtest failure) on the first that fails.
bool run(db::Connection& connection, const QStringList& statements);

// A scratch program folder: the program folder points at it, "ConfigEMR.ini" holds the
// given text, and the settings record is read again on next use.
QString programFolderWithIni(const QString& iniText);

}  // namespace coretest
