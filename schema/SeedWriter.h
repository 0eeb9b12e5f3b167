#pragma once
// Writes seed rows into a database: cells typed by their columns, every value bound.
// A cell may hold a value function instead of a literal:
//   =hash(secret)        a salted password hash of the text
//   =days(N)             today plus N days, midnight;  =days(N HH:mm) at that time
//   =now                 the current local time
//   =version             the version of the programs built with this schema

#include "platform/db/DbConnection.h"
#include "schema/SchemaCatalog.h"

#include <QVariant>

namespace schema {

class SeedWriter {
public:
    SeedWriter(db::Connection& connection, const SchemaCatalog& catalog) : c_(connection), catalog_(catalog) {}

    bool write(const QList<SeedBlock>& blocks);
    QString error() const { return error_; }

    // The value a cell stands for in a column; invalid QVariant with why set when it does not fit.
    static QVariant cellValue(const Column& column, const QString& cell, QString* why);

    // Seed rows carry their own counter values; PostgreSQL's identity of the table must
    // continue after them. Nothing to do on SQLite or for a table without a counter.
    static bool continueCounter(db::Connection& c, const Table& t, QString* error);

private:
    db::Connection& c_;
    const SchemaCatalog& catalog_;
    QString error_;
};

}  // namespace schema
