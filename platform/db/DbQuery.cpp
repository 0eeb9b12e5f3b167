/*
 * Runs SQL through ConnectionPrivate::run and keeps the rows in QueryPrivate, where a cursor and a
 * one-row edit state work on them. open() fills the buffer; edit() copies a row or append() starts
 * one, setValue() changes it, and post() writes it and then updates the buffer. The cursor moves
 * post a pending row first and stay put if that fails, whereas open(), exec(), close() and
 * setSql() drop it unwritten. Editing needs an open query on a single table whose key is among the
 * fields read.
 */
#include "platform/db/DbQuery.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbConnectionPrivate.h"
#include "platform/db/DbQueryPrivate.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlIdentifier.h"

namespace db {

Query::Query(Connection* connection) : d_(std::make_unique<QueryPrivate>()) { d_->connection = connection; }
Query::~Query() = default;

void Query::setConnection(Connection* connection) {
    // Rows and the key found through one connection must not be written back through another.
    if (connection != d_->connection) close();
    d_->connection = connection;
}

Connection* Query::connection() const { return d_->connection; }

void Query::setSql(const QString& sql) {
    close();
    d_->sql = sql;
}

QString Query::sql() const { return d_->sql; }
void Query::setValues(const QVariantList& values) { d_->values = values; }

bool Query::open() {
    close();
    if (!d_->connection || !d_->connection->isOpen()) return d_->fail(QStringLiteral("the database connection is not open"));
    StatementResult r = d_->connection->d()->run(d_->sql, d_->values, true);
    if (!r.ok) return d_->fail(r);
    d_->succeeded();
    d_->rowsAffected = r.rowsAffected;
    d_->setRows(r.names, std::move(r.rows));
    d_->open = true;
    return true;
}

// Leaves the query closed even on success, so there are no rows to walk or edit afterwards.
bool Query::exec() {
    close();
    if (!d_->connection || !d_->connection->isOpen()) return d_->fail(QStringLiteral("the database connection is not open"));
    const StatementResult r = d_->connection->d()->run(d_->sql, d_->values, false);
    if (!r.ok) return d_->fail(r);
    d_->succeeded();
    d_->rowsAffected = r.rowsAffected;
    return true;
}

// Shape, key and key field are dropped with the rows because they were derived from the SQL and
// its fields; prepareWrite() works them out again. The SQL, bound values, last error and
// lastInsertKey() survive, so open() can run the same statement again.
void Query::close() {
    d_->state = QueryPrivate::State::Browse;
    d_->pending.clear();
    d_->changed.clear();
    d_->open = false;
    d_->names.clear();
    d_->index.clear();
    d_->rows.clear();
    d_->cur = -1;
    d_->bof = d_->eof = true;
    d_->rowsAffected = -1;
    d_->shape.reset();
    d_->key.clear();
    d_->keyField = -1;
}

bool Query::isOpen() const { return d_->open; }
int Query::rowsAffected() const { return d_->rowsAffected; }
int Query::recordCount() const { return int(d_->rows.size()); }

bool Query::first() {
    if (d_->state != QueryPrivate::State::Browse && !post()) return false;
    d_->cur = d_->rows.isEmpty() ? -1 : 0;
    d_->bof = true;
    d_->eof = d_->rows.isEmpty();
    return !d_->rows.isEmpty();
}

bool Query::next() {
    // Posting an append puts the cursor on the new last row, so next() then sets eof and answers
    // false.
    if (d_->state != QueryPrivate::State::Browse && !post()) return false;
    if (d_->rows.isEmpty()) return false;
    d_->bof = false;
    if (d_->cur + 1 >= d_->rows.size()) {
        d_->eof = true;   // stays on the last row, as a data-entry cursor does
        return false;
    }
    ++d_->cur;
    d_->eof = false;
    return true;
}

bool Query::prior() {
    if (d_->state != QueryPrivate::State::Browse && !post()) return false;
    if (d_->rows.isEmpty()) return false;
    d_->eof = false;
    if (d_->cur <= 0) {
        d_->bof = true;
        return false;
    }
    --d_->cur;
    d_->bof = false;
    return true;
}

bool Query::last() {
    if (d_->state != QueryPrivate::State::Browse && !post()) return false;
    d_->cur = int(d_->rows.size()) - 1;
    // On the last row eof is set, so a backwards walk "last; while !bof: prior" works.
    d_->eof = true;
    d_->bof = d_->rows.size() <= 1;
    return !d_->rows.isEmpty();
}

bool Query::seek(int row) {
    if (d_->state != QueryPrivate::State::Browse && !post()) return false;
    // Checked after the post, which may have added a row: with 3 rows and an append pending,
    // seek(3) lands on the new one.
    if (row < 0 || row >= d_->rows.size()) return false;
    d_->cur = row;
    d_->bof = d_->eof = false;
    return true;
}

int Query::row() const { return d_->cur; }
bool Query::eof() const { return d_->eof; }
bool Query::bof() const { return d_->bof; }
bool Query::isEmpty() const { return d_->rows.isEmpty(); }

int Query::fieldCount() const { return int(d_->names.size()); }
QStringList Query::fieldNames() const { return d_->names; }
int Query::fieldIndex(const QString& name) const { return d_->index.value(name.trimmed().toLower(), -1); }
bool Query::hasField(const QString& name) const { return fieldIndex(name) >= 0; }
Field Query::field(const QString& name) const { return Field(this, fieldIndex(name)); }
Field Query::field(int index) const { return Field(this, index >= 0 && index < d_->names.size() ? index : -1); }
QVariant Query::value(const QString& name) const { return d_->current(fieldIndex(name)); }

// Reads the buffer directly, so a pending edit does not show here as it does in value(name).
QVariant Query::value(int row, int column) const {
    if (row < 0 || row >= d_->rows.size()) return {};
    return d_->rows[row].value(column);
}

bool Query::edit() {
    if (d_->state == QueryPrivate::State::Edit) return true;
    if (d_->state == QueryPrivate::State::Insert && !post()) return false;
    if (!d_->prepareWrite()) return false;
    if (d_->cur < 0 || d_->cur >= d_->rows.size()) return d_->fail(QStringLiteral("there is no row to edit"));
    // The edit works on a copy, so cancel() has nothing to restore and a failed post() leaves the
    // buffered row as it was.
    d_->pending = d_->rows[d_->cur];
    d_->changed = QList<bool>(d_->names.size(), false);
    d_->state = QueryPrivate::State::Edit;
    return true;
}

bool Query::append() {
    if (d_->state != QueryPrivate::State::Browse && !post()) return false;
    if (!d_->prepareWrite()) return false;
    d_->pending = QVariantList(d_->names.size());
    // Unassigned fields stay unmarked and out of the INSERT, so the database's defaults apply; a
    // null set on purpose is marked and written.
    d_->changed = QList<bool>(d_->names.size(), false);
    d_->state = QueryPrivate::State::Insert;
    return true;
}

bool Query::setValue(const QString& name, const QVariant& value) {
    if (d_->state == QueryPrivate::State::Browse) return d_->fail(QStringLiteral("the row is not being edited"));
    const int i = fieldIndex(name);
    if (i < 0) return d_->fail(QStringLiteral("the query has no field %1").arg(name));
    if (d_->columnOf(i).isEmpty())
        return d_->fail(QStringLiteral("field %1 is not a column of table %2").arg(name, d_->shape->table()));
    d_->pending[i] = value;
    d_->changed[i] = true;
    return true;
}

// Relies on prepareWrite() having filled shape, key and keyField when the edit began. If the
// statement fails, the state and pending values are kept, so the caller can correct them and post
// again, or cancel.
bool Query::post() {
    QueryPrivate& d = *d_;
    if (d.state == QueryPrivate::State::Browse) return true;
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < d.names.size(); ++i)
        if (d.changed[i]) {
            cols << SqlIdentifier::quoted(d.columnOf(i));
            vals << d.pending[i];
        }
    const QString table = SqlIdentifier::quoted(d.shape->table());
    const QString key = SqlIdentifier::quoted(d.key);
    ConnectionPrivate* c = d.connection->d();
    QVariantList row;
    if (d.state == QueryPrivate::State::Edit) {
        if (cols.isEmpty()) {
            cancel();
            return true;
        }
        QStringList sets;
        for (const QString& col : cols) sets << col + QStringLiteral(" = ?");
        // The row is found by the key it was read with, since the edit may have changed the key
        // itself.
        const QVariant oldKey = d.rows[d.cur][d.keyField];
        // Markers bind in order, the key last: changing name and qty of row 7 in T gives "update T
        // set name = ?, qty = ? where id = ?" with name, qty, 7.
        const StatementResult r = c->run(
            QStringLiteral("update %1 set %2 where %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key),
            vals + QVariantList{oldKey}, false);
        if (!r.ok) return d.fail(r);
        // A count of -1, meaning unknown, passes; only a certain 0 is taken as a missing row.
        if (r.rowsAffected == 0)
            return d.fail(QStringLiteral("the row of table %1 was not found; another user may have deleted it")
                              .arg(d.shape->table()));
        const QVariant newKey = d.changed[d.keyField] ? d.pending[d.keyField] : oldKey;
        d.rows[d.cur] = d.reread(newKey, &row) ? row : d.pending;
    } else {
        // An INSERT with empty column and value lists does not parse in SQLite or PostgreSQL,
        // hence "default values".
        QString text = cols.isEmpty()
                           ? QStringLiteral("insert into %1 default values").arg(table)
                           : QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, cols.join(QStringLiteral(", ")),
                                      QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        // The key may be generated by the database, so the insert hands it back; that is why this
        // run fetches rows.
        text += QStringLiteral(" returning ") + key;
        const StatementResult r = c->run(text, vals, true);
        if (!r.ok) return d.fail(r);
        d.lastKey = r.rows.isEmpty() ? QVariant() : r.rows[0].value(0);
        d.rows.push_back(d.reread(d.lastKey, &row) ? row : d.pending);
        d.cur = int(d.rows.size()) - 1;
        d.bof = d.eof = false;
    }
    d.succeeded();
    d.state = QueryPrivate::State::Browse;
    d.pending.clear();
    d.changed.clear();
    return true;
}

void Query::cancel() {
    d_->state = QueryPrivate::State::Browse;
    d_->pending.clear();
    d_->changed.clear();
}

bool Query::remove() {
    QueryPrivate& d = *d_;
    if (d.state == QueryPrivate::State::Insert) {
        cancel();   // the new row was never written
        return true;
    }
    cancel();
    if (!d.prepareWrite()) return false;
    if (d.cur < 0 || d.cur >= d.rows.size()) return d.fail(QStringLiteral("there is no row to delete"));
    const StatementResult r = d.connection->d()->run(
        QStringLiteral("delete from %1 where %2 = ?").arg(SqlIdentifier::quoted(d.shape->table()), SqlIdentifier::quoted(d.key)),
        {d.rows[d.cur][d.keyField]}, false);
    if (!r.ok) return d.fail(r);
    d.rows.removeAt(d.cur);
    // The following row slides into the cursor's place. Deleting the last of 3 leaves cur 2
    // against size 2, so it steps back to 1; deleting a sole row gives -1.
    if (d.cur >= d.rows.size()) d.cur = int(d.rows.size()) - 1;
    d.eof = d.rows.isEmpty();
    d.bof = d.rows.isEmpty() || d.cur == 0;
    d.succeeded();
    return true;
}

bool Query::isEditing() const { return d_->state != QueryPrivate::State::Browse; }
QVariant Query::lastInsertKey() const { return d_->lastKey; }

QString Query::table() const {
    // Parsed on first need and shared with prepareWrite(); setSql() clears it through close(), so
    // it fits the current text.
    if (!d_->shape) d_->shape = SqlSelect::parse(d_->sql);
    return d_->shape->table();
}

QString Query::lastError() const { return d_->error; }
bool Query::lastErrorIsDuplicate() const { return d_->duplicate; }
bool Query::lastErrorIsBusy() const { return d_->busy; }

}  // namespace db
