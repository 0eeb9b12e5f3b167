#pragma once
// Makes a new database of either kind from the base schema: the single-machine file
// "emr.mdb" with its "ConfigEMR.ini", or a PostgreSQL database. An existing database is
// only replaced when asked to.

#include "platform/db/DbConnection.h"
#include "schema/SchemaBuilder.h"

#include <functional>

namespace schema {

class DatabaseCreator {
public:
    // Writes "<folder>/emr.mdb" and "<folder>/ConfigEMR.ini" (ConKind 2), both readable by
    // their owner alone; the password keys sealed through options.sealPassword.
    static bool createSqlite(const QString& folder, const BuildOptions& options, bool force, QString* error);
    // Creates params.database on the server when missing; params.password is used as given.
    static bool createPg(const db::ConnectionParams& params, const BuildOptions& options, bool force, QString* error);

    static QString iniText(const std::function<QString(const QString&)>& seal = {});
};

}  // namespace schema
