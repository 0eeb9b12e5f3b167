#pragma once
// Turns the neutral table description into each engine's DDL.

#include "platform/db/DbConnection.h"
#include "schema/SchemaCatalog.h"

namespace schema {

class SchemaDdl {
public:
    static QString columnType(const Column& c, db::Engine engine);
    // A column as a table's statement and an added column's declare it.
    static QString columnDefinition(const Column& c, db::Engine engine);
    static QString createTable(const Table& t, db::Engine engine);
    // The name of a column's own index; the database holds it by this name.
    static QString indexName(const QString& table, const QString& column);
    static QString createIndex(const Table& t, const QString& column);
    static QStringList createIndexes(const Table& t);
    static QString createView(const View& v);
};

}  // namespace schema
