/*
 * Holds the steps behind reading and writing back a query's rows: which row the fields show, which
 * table column a field stands for, and how a written row is read again. prepareWrite() must
 * succeed before an edit starts, because columnOf() needs the parsed select and reread() needs the
 * key it finds. Those results stay cached until the query is closed.
 */
#include "platform/db/DbQueryPrivate.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbConnectionPrivate.h"
#include "platform/db/SqlIdentifier.h"

namespace db {

const QVariant& QueryPrivate::current(int column) const {
    // One lasting null, so that a missing column or row can still be returned by reference.
    static const QVariant none;
    if (column < 0 || column >= names.size()) return none;
    const QVariantList* row = state != State::Browse ? &pending : cur >= 0 && cur < rows.size() ? &rows[cur] : nullptr;
    return row && column < row->size() ? (*row)[column] : none;
}

void QueryPrivate::setRows(const QStringList& n, QList<QVariantList> r) {
    names = n;
    index.clear();
    for (int i = 0; i < names.size(); ++i) {
        const QString k = names[i].toLower();
        // The first field of a name wins: if two fields both come back as id, the name finds the
        // first and the second is reached by index only.
        if (!index.contains(k)) index.insert(k, i);
    }
    rows = std::move(r);
    cur = rows.isEmpty() ? -1 : 0;
    bof = true;
    eof = rows.isEmpty();
}

bool QueryPrivate::fail(const QString& e, bool d, bool b) {
    error = e;
    duplicate = d;
    busy = b;
    return false;
}

QString QueryPrivate::columnOf(int field) const {
    if (!shape || field < 0 || field >= names.size()) return {};
    const QString& name = names[field];
    bool star = false;
    // A named item decides before the star: in "select *, price * qty as total" total has no
    // column, while qty falls to the star and is its own column.
    for (const SqlSelect::Item& item : shape->items()) {
        if (item.star) star = true;
        else if (item.name.compare(name, Qt::CaseInsensitive) == 0) return item.column;
    }
    return star ? name : QString();
}

bool QueryPrivate::prepareWrite() {
    if (!open) return fail(QStringLiteral("the query is not open"));
    if (!connection || !connection->isOpen()) return fail(QStringLiteral("the database connection is not open"));
    if (!shape) shape = SqlSelect::parse(sql);
    if (!shape->isSingleTable())
        return fail(QStringLiteral("the rows of this query cannot be written back: %1").arg(shape->reason()));
    if (key.isEmpty()) {
        key = connection->d()->primaryKey(shape->table());
        if (key.isEmpty())
            return fail(QStringLiteral("table %1 has no single-column primary key, so its rows cannot be written back")
                            .arg(shape->table()));
    }
    if (keyField < 0) {
        for (int i = 0; i < names.size() && keyField < 0; ++i)
            if (columnOf(i).compare(key, Qt::CaseInsensitive) == 0) keyField = i;
        if (keyField < 0)
            return fail(QStringLiteral("the query does not read the key column %1 of table %2, so its rows cannot be "
                                       "written back")
                            .arg(key, shape->table()));
    }
    return true;
}

bool QueryPrivate::reread(const QVariant& keyValue, QVariantList* row) {
    // A marker in the select list would take the key's place; keep the posted values then.
    if (shape->selectList().contains(QLatin1Char('?')) || keyValue.isNull()) return false;
    const QString text = QStringLiteral("select %1 from %2 where %3 = ?")
                             .arg(shape->selectList(), shape->fromText(), SqlIdentifier::quoted(key));
    const StatementResult r = connection->d()->run(text, {keyValue}, true);
    // Exactly one row of the same width, or the buffered row would no longer line up with names;
    // on false post() keeps the sent values.
    if (!r.ok || r.rows.size() != 1 || r.names.size() != names.size()) return false;
    *row = r.rows[0];
    return true;
}

}  // namespace db
