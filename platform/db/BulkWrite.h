#pragma once
// Many rows written to one table in as few statements as the engine takes. On PostgreSQL a
// statement costs several round trips (inside a transaction its savepoint and release, its
// preparation and its freeing, the statement itself), far more than a row in it: rows go in
// batches, inserts as statements of many rows, updates through a scratch table filled that
// way. On SQLite, in the process, a statement a row costs nothing more. The values are bound
// and converted exactly as a statement a row would bind them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class Connection;

class BulkWrite {
public:
    // `columns` as they go into the SQL text: names of ours, quoted where reserved.
    BulkWrite(Connection& connection, const QString& table, const QStringList& columns);

    // Appends the rows (values in the order of the columns). With `returning` (a column),
    // `returned` gets that column's value of each row, in row order.
    bool insert(const QList<QVariantList>& rows, const QString& returning = {}, QVariantList* returned = nullptr);
    // Each row's first column is the key of the row it changes; the others get its values.
    // A key appears once.
    bool update(const QList<QVariantList>& rows);

    QString lastError() const { return m_error; }
    // The row of the last call that failed, as a statement of its own would have; -1 when
    // the failure belongs to no row.
    int failedRow() const { return m_failedRow; }

private:
    bool insertRows(const QList<QVariantList>& rows, qsizetype from, qsizetype count, const QString& into,
                    const QStringList& columns, const QString& returning, QVariantList* returned);
    bool insertOneByOne(const QList<QVariantList>& rows, qsizetype from, qsizetype count, const QString& returning,
                        QVariantList* returned);
    bool updateOneByOne(const QList<QVariantList>& rows, qsizetype from);
    bool run(const QString& sql, const QVariantList& values = {});
    qsizetype batchEnd(const QList<QVariantList>& rows, qsizetype from) const;

    Connection& m_connection;
    QString m_table;
    QStringList m_columns;
    QString m_error;
    int m_failedRow = -1;
};

}  // namespace db
