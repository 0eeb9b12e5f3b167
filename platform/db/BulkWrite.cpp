#include "platform/db/BulkWrite.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <algorithm>

namespace db {

namespace {

// PostgreSQL numbers the values of a statement up to 65535. Past some hundred kilobytes a
// statement costs more than its rows one by one (measured: 20 bodies of 100 KB took 34 ms
// one by one, 65 ms three to a statement; 50 KB ones 21 ms and 30 ms two to a statement),
// so a batch holds 64 KB at most: large bodies go one to a statement, small rows hundreds.
constexpr qsizetype MostValues = 30000;
constexpr qsizetype MostRows = 500;
constexpr qsizetype MostBytes = 64 * 1024;

// The session's own scratch table for updates: temporary, so no other connection sees it.
const QString Scratch = QStringLiteral("pg_temp.emr_bulk_rows");

qsizetype sizeOf(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QString: return v.toString().size() * 2;
    case QMetaType::QByteArray: return v.toByteArray().size();
    default: return 8;
    }
}

QString rowMarks(qsizetype columns) {
    return QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

BulkWrite::BulkWrite(Connection& connection, const QString& table, const QStringList& columns)
    : m_connection(connection), m_table(table), m_columns(columns) {}

qsizetype BulkWrite::batchEnd(const QList<QVariantList>& rows, qsizetype from) const {
    const qsizetype most = std::min(MostRows, std::max<qsizetype>(1, MostValues / std::max<qsizetype>(1, m_columns.size())));
    qsizetype end = from, bytes = 0;
    while (end < rows.size() && end - from < most) {
        qsizetype size = 0;
        for (const QVariant& v : rows[end]) size += sizeOf(v);
        if (end > from && bytes + size > MostBytes) break;
        bytes += size;
        ++end;
    }
    return end;
}

bool BulkWrite::run(const QString& sql, const QVariantList& values) {
    Query q(&m_connection);
    q.setSql(sql);
    q.setValues(values);
    if (q.exec()) return true;
    m_error = q.lastError();
    return false;
}

bool BulkWrite::insertRows(const QList<QVariantList>& rows, qsizetype from, qsizetype count, const QString& into,
                           const QStringList& columns, const QString& returning, QVariantList* returned) {
    QStringList marks;
    QVariantList values;
    const QString one = rowMarks(m_columns.size());
    for (qsizetype i = from; i < from + count; ++i) {
        marks << one;
        values += rows[i];
    }
    Query q(&m_connection);
    q.setSql(QStringLiteral("insert into %1 (%2) values %3").arg(into, columns.join(QStringLiteral(", ")),
                                                                  marks.join(QStringLiteral(", "))) +
             (returning.isEmpty() ? QString() : QStringLiteral(" returning ") + returning));
    q.setValues(values);
    if (returning.isEmpty() || !returned) {
        if (q.exec()) return true;
    } else if (q.open() && q.recordCount() == count) {
        // A statement of many rows gives back what it wrote in the order of its rows.
        for (bool more = q.first(); more && !q.eof(); more = q.next()) *returned << q.field(0).value();
        return true;
    }
    m_error = q.lastError();
    return false;
}

bool BulkWrite::insertOneByOne(const QList<QVariantList>& rows, qsizetype from, qsizetype count,
                               const QString& returning, QVariantList* returned) {
    for (qsizetype i = from; i < from + count; ++i) {
        if (insertRows(rows, i, 1, m_table, m_columns, returning, returned)) continue;
        m_failedRow = int(i);
        return false;
    }
    return true;
}

bool BulkWrite::insert(const QList<QVariantList>& rows, const QString& returning, QVariantList* returned) {
    m_error.clear();
    m_failedRow = -1;
    if (returned) returned->clear();
    if (m_connection.engine() != Engine::Postgres) return insertOneByOne(rows, 0, rows.size(), returning, returned);
    for (qsizetype from = 0; from < rows.size();) {
        const qsizetype end = batchEnd(rows, from);
        // A batch that fails has written nothing (a statement is whole, and inside a
        // transaction its savepoint takes it back): row by row finds the row at fault.
        if (!insertRows(rows, from, end - from, m_table, m_columns, returning, returned) &&
            !insertOneByOne(rows, from, end - from, returning, returned))
            return false;
        from = end;
    }
    return true;
}

bool BulkWrite::updateOneByOne(const QList<QVariantList>& rows, qsizetype from) {
    QStringList sets;
    for (const QString& c : m_columns.mid(1)) sets << c + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("update %1 set %2 where %3 = ?").arg(m_table, sets.join(QStringLiteral(", ")), m_columns[0]);
    for (qsizetype i = from; i < rows.size(); ++i) {
        if (run(sql, rows[i].mid(1) << rows[i][0])) continue;
        m_failedRow = int(i);
        return false;
    }
    return true;
}

bool BulkWrite::update(const QList<QVariantList>& rows) {
    m_error.clear();
    m_failedRow = -1;
    if (rows.isEmpty() || m_columns.size() < 2) return true;
    if (m_connection.engine() != Engine::Postgres) return updateOneByOne(rows, 0);
    // The rows go into a scratch table with the columns' types (so each value is converted as
    // it would be for the table itself), then one statement changes them all. Its columns
    // have names of their own: the key may be among the columns set.
    QStringList typed, scratch;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        scratch << QStringLiteral("c%1").arg(i);
        typed << m_columns[i] + QStringLiteral(" as ") + scratch.last();
    }
    bool ok = run(QStringLiteral("drop table if exists ") + Scratch) &&
              run(QStringLiteral("create temporary table %1 as select %2 from %3 limit 0")
                      .arg(Scratch.section(QLatin1Char('.'), 1), typed.join(QStringLiteral(", ")), m_table));
    for (qsizetype from = 0; ok && from < rows.size();) {
        const qsizetype end = batchEnd(rows, from);
        ok = insertRows(rows, from, end - from, Scratch, scratch, {}, nullptr);
        from = end;
    }
    if (ok) {
        QStringList sets;
        for (qsizetype i = 1; i < m_columns.size(); ++i) sets << QStringLiteral("%1 = b.%2").arg(m_columns[i], scratch[i]);
        ok = run(QStringLiteral("update %1 set %2 from %3 b where %1.%4 = b.c0")
                     .arg(m_table, sets.join(QStringLiteral(", ")), Scratch, m_columns[0]));
    }
    const QString error = m_error;
    run(QStringLiteral("drop table if exists ") + Scratch);
    m_error = error;
    // Nothing was changed by a step that failed: row by row finds the row at fault.
    return ok || updateOneByOne(rows, 0);
}

}  // namespace db
