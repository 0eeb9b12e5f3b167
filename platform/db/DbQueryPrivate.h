#pragma once
// Inside of db::Query: the buffered rows, the cursor and the row being edited.

#include "platform/db/DbConnectionPrivate.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlSelect.h"

#include <QHash>
#include <QList>
#include <optional>

namespace db {

class QueryPrivate {
public:
    enum class State { Browse, Edit, Insert };

    // The values the fields show: the pending row while editing, else the current row.
    // By reference: a list of thousands of rows reads every value through here.
    const QVariant& current(int column) const;
    void setRows(const QStringList& names, QList<QVariantList> rows);
    bool fail(const QString& error, bool duplicate = false, bool busy = false);
    bool fail(const StatementResult& r) { return fail(r.error, r.duplicate, r.busy); }
    void succeeded() {
        error.clear();
        duplicate = busy = false;
    }
    // Gets the query ready for writing back; false with the error set.
    bool prepareWrite();
    // Column of the table behind a field, empty when the field is an expression.
    QString columnOf(int field) const;
    // Re-reads one row of the table by key in the shape of the select.
    bool reread(const QVariant& key, QVariantList* row);

    Connection* connection = nullptr;
    QString sql;
    QVariantList values;
    bool open = false;
    QStringList names;
    QHash<QString, int> index;   // lower-case name -> first field of that name
    QList<QVariantList> rows;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    int rowsAffected = -1;
    QString error;
    bool duplicate = false;
    bool busy = false;

    State state = State::Browse;
    QVariantList pending;
    QList<bool> changed;
    QVariant lastKey;
    std::optional<SqlSelect> shape;
    QString key;        // primary key column of the table
    int keyField = -1;  // field that holds it
};

}  // namespace db
