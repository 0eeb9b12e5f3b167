#pragma once
// A lock between workstations that lasts until the transaction open on the connection ends,
// named by a kind (which of the suite's locks) and a text (which stay, which table): on
// PostgreSQL a transaction advisory lock of the pair; on SQLite nothing, as a writing
// transaction holds the file's write lock, which covers everything.

#include <QString>

namespace db {

class Connection;

class AdvisoryLock {
public:
    // The suite's kinds, in one place so that two never share a number.
    enum Kind : int {
        StayRecords = 4004,   // the records added to one stay
        TableKeys = 4101,     // "the largest key plus one" of one table
        ChartDays = 4102,     // the chart days of one admission number
    };

    // The statement that takes the lock on PostgreSQL, with the key as its one bound value.
    static QString Statement(Kind kind);
    // Takes it inside the transaction open on the connection; false with the reason.
    static bool Take(Connection& connection, Kind kind, const QString& key, QString* error);
};

}  // namespace db
