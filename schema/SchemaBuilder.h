#pragma once
// Creates the base schema on an open, empty database: every table and view, the seed rows,
// the character table MP_SRFDZB and, on request, the demo rows.

#include "platform/db/DbConnection.h"
#include "schema/SchemaCatalog.h"

#include <functional>

namespace schema {

struct BuildOptions {
    bool demo = false;
    QString rimeFolder = QStringLiteral("/usr/share/rime-data");
    // Further demo rows made by code outside the schema library (the demo templates),
    // written after the demo seeds inside the build's transaction; false fails the build.
    std::function<bool(db::Connection&, QString* error)> demoExtras;
    // The sealed form of a password for the settings file written beside a local
    // database; without it the password keys are written in the clear.
    std::function<QString(const QString& clear)> sealPassword;
};

class SchemaBuilder {
public:
    explicit SchemaBuilder(db::Connection& connection) : c_(connection) {}

    // False with error() when the database already holds tables or any step fails; nothing
    // is left half made: the whole build is one transaction.
    bool create(const BuildOptions& options = {});
    QString error() const { return error_; }

    // The catalog the build used (tables, views, seeds).
    const SchemaCatalog& catalog() const { return catalog_; }

private:
    bool build(const BuildOptions& options);
    bool exec(const QString& sql);
    bool resetCounters();

    db::Connection& c_;
    const SchemaCatalog& catalog_ = SchemaCatalog::builtIn();
    QString error_;
};

}  // namespace schema
