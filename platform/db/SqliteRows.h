#pragma once
// Rows of a select on SQLite read straight from the statement of Qt's driver. The driver
// has SQLite turn every text into UTF-16 and then copies it again; on a list of thousands
// of rows that was most of the cost of reading them. The values are those the driver gives.

#include <QList>
#include <QVariantList>

class QSqlQuery;
struct sqlite3_stmt;

namespace db {

class SqliteRows {
public:
    // The statement behind a query of Qt's SQLite driver; null for any other.
    static sqlite3_stmt* statementOf(const QSqlQuery& q);
    // Appends the rows after the one the query stands on; false with the error on failure
    // and SQLite's result code in *code (0 when the budget ran out). With a budget, the bytes
    // of each value are taken from it, and reading stops once it is spent.
    static bool readRest(sqlite3_stmt* statement, int columns, QList<QVariantList>& rows, QString* error,
                         qint64* budget = nullptr, int* code = nullptr);
    // What a value read costs a budget: its bytes, or 8 for a number or a null.
    static qint64 costOf(const QVariant& value);
};

}  // namespace db
