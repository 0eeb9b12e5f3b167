#pragma once
// Whether an SQLite file computes any of its columns as they are read: a generated column
// or a virtual table works out its values from an expression or a module of the file's
// choosing, which a file from outside may make cost gigabytes or minutes. Files of ours
// hold plain tables only.

#include <QSqlDatabase>
#include <QString>

namespace db {

class ComputedColumns {
public:
    // True when every table of the open file is plain; false with the reason, naming the
    // table, when one computes columns or the catalogue cannot be read.
    static bool none(const QSqlDatabase& db, QString* error);
};

}  // namespace db
