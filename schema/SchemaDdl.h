#pragma once
// Turns the neutral table description into each engine's DDL.

#include "platform/db/DbConnection.h"
#include "schema/SchemaCatalog.h"

namespace schema {

class SchemaDdl {
public:
    static QString columnType(const Column& c, db::Engine engine);
    static QString createTable(const Table& t, db::Engine engine);
    static QStringList createIndexes(const Table& t);
    static QString createView(const View& v);
};

}  // namespace schema
