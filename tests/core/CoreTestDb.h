#pragma once
// Small databases and program folders for the tests of the data module and the
// database object.

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDataBase;
class TDMod;

namespace coretest {

// Runs statements, answering false (with a gtest failure) on the first that fails.
bool run(db::Connection& connection, const QStringList& statements);

// A scratch program folder: the program folder points at it, "ConfigEMR.ini" holds the
// given text, and the settings record is read again on next use.
QString programFolderWithIni(const QString& iniText);

// A database object of the engine's dialect connected to a fresh database of the base
// schema (with the demo rows when asked); null without a PostgreSQL server or when it fails.
std::unique_ptr<TDataBase> schemaDataBase(db::Engine engine, bool demo = false);

// For benchmarks: one data module per engine, made by `make` on first use and kept until the
// program ends (freed before the application object); it becomes the program's data module.
// Null when it cannot be made.
TDMod* moduleFor(db::Engine engine, const std::function<std::unique_ptr<TDMod>(db::Engine)>& make);

}  // namespace coretest
