/*
 * Turns the text cells of seed blocks into typed values and inserts them row by row. write() finds
 * each block's table in the catalog, prepares one insert for the block and passes each cell
 * through cellValue(), which converts a literal by its column's type and hands a cell starting
 * with "=" to functionValue(). An invalid QVariant means failure all the way up, so a null has to
 * be a valid one. continueCounter() stands apart and belongs after a table's rows, since it reads
 * the highest counter stored.
 */
#include "schema/SeedWriter.h"

#include "platform/db/DbQuery.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/os/PasswordHash.h"
#include "platform/os/ProgramInfo.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace schema {

namespace {

// A cell the pattern does not match leaves name empty and, like an unknown name or an argument its
// branch cannot use, falls through to the error at the end. The parentheses are optional, so
// "=now" gives an empty argument.
QVariant functionValue(const QString& cell, QString* why) {
    static const QRegularExpression call(QStringLiteral("^=(\\w+)(?:\\((.*)\\))?$"));
    const auto m = call.match(cell);
    const QString name = m.captured(1), arg = m.captured(2).trimmed();
    if (name == QLatin1String("hash")) {
        // A seeded user without a hash would have no password at all.
        const QString hash = os::hashPassword(arg);
        if (!hash.isEmpty()) return hash;
        *why = QStringLiteral("cannot hash the password of %1").arg(cell);
        return {};
    }
    if (name == QLatin1String("now")) return QDateTime::currentDateTime();
    if (name == QLatin1String("version")) return os::programVersion();
    if (name == QLatin1String("file")) {
        // The bytes of a file of the schema's own resources (pictures of seeded rows).
        QFile file(QStringLiteral(":/schema/") + arg);
        // A name with ".." in it ends in the error below, as does a file that cannot be opened;
        // this keeps the path under ":/schema/".
        if (!arg.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) return file.readAll();
    }
    if (name == QLatin1String("days")) {
        const QStringList parts = arg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int days = parts.value(0).toInt(&ok);
        QTime time(0, 0);
        // "=days(-3 08:30)" gives three days ago at 08:30. A time that does not parse makes time
        // invalid, and the cell is reported instead of becoming midnight.
        if (parts.size() > 1) time = QTime::fromString(parts[1], QStringLiteral("HH:mm"));
        if (ok && time.isValid()) return QDateTime(QDate::currentDate().addDays(days), time);
    }
    if (name == QLatin1String("date")) {
        // A date as text: "yyyy-MM-dd", or in the format given (digits in it stay as written).
        const QStringList parts = arg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int days = parts.value(0).toInt(&ok);
        // On 2024-03-01 "=date(-1 yyyyMMdd)" gives "20240229". Arguments are split at blanks, so a
        // format cannot contain one: a third part is an error.
        if (ok && parts.size() <= 2)
            return QDate::currentDate().addDays(days).toString(parts.value(1, QStringLiteral("yyyy-MM-dd")));
    }
    *why = QStringLiteral("bad value function %1").arg(cell);
    return {};
}

}  // namespace

QVariant SeedWriter::cellValue(const Column& column, const QString& cell, QString* why) {
    // A typed null is still a valid QVariant, so write() binds it; a plain QVariant() would be
    // taken for a cell that does not fit.
    if (cell.isEmpty()) return QVariant(QMetaType::fromType<QString>());   // null
    // This comes before the column's type is looked at: a text literal cannot start with "=", and
    // the function's result is not checked against the type.
    if (cell.startsWith(QLatin1Char('='))) return functionValue(cell, why);
    bool ok = true;
    QVariant v;
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::LongText: v = cell; break;
    case ColumnType::Int:
    case ColumnType::Counter: v = cell.toInt(&ok); break;
    case ColumnType::Float: v = cell.toDouble(&ok); break;
    case ColumnType::YesNo:
        // Just "0" and "1" are accepted; "true" or "2" is reported as not fitting.
        ok = cell == QLatin1String("0") || cell == QLatin1String("1");
        v = cell.toInt();
        break;
    case ColumnType::DateTime: {
        QDateTime dt = QDateTime::fromString(cell, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date alone means its midnight: "2024-03-05" becomes 2024-03-05 00:00. An unreadable
        // date stays invalid and fails the check below.
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(cell, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        ok = dt.isValid();
        v = dt;
        break;
    }
    case ColumnType::Bytes: v = cell.toUtf8(); break;
    }
    if (!ok) {
        *why = QStringLiteral("%1 does not fit column %2").arg(cell, column.name);
        return {};
    }
    return v;
}

bool SeedWriter::write(const QList<SeedBlock>& blocks) {
    for (const SeedBlock& b : blocks) {
        const Table* t = catalog_.table(b.table);
        if (!t) {
            error_ = QStringLiteral("no table %1").arg(b.table);
            return false;
        }
        QStringList names, marks;
        QList<const Column*> cols;
        for (const QString& n : b.columns) {
            cols << t->column(n);
            names << db::SqlIdentifier::quoted(cols.last()->name);
            marks << QStringLiteral("?");
        }
        db::Query q(&c_);
        // For columns A and B this gives "insert into T (A,B) values (?,?)", set once a block and
        // run again with each row's values.
        q.setSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(t->name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QStringList& row : b.rows) {
            QVariantList values;
            for (int i = 0; i < row.size(); ++i) {
                QString why;
                const QVariant v = cellValue(*cols[i], row[i], &why);
                // The first bad cell or failed insert ends the whole write. No transaction is
                // begun here, so undoing the rows already inserted is up to the caller.
                if (!v.isValid()) {
                    error_ = QStringLiteral("%1: %2").arg(t->name, why);
                    return false;
                }
                values << v;
            }
            q.setValues(values);
            if (!q.exec()) {
                error_ = QStringLiteral("%1: %2").arg(t->name, q.lastError());
                return false;
            }
        }
    }
    return true;
}

bool SeedWriter::continueCounter(db::Connection& c, const Table& t, QString* error) {
    const Column* key = t.column(t.primaryKey);
    if (c.engine() != db::Engine::Postgres || !key || key->type != ColumnType::Counter) return true;
    db::Query q(&c);
    // With false as its last argument setval makes the next number exactly the one given: after a
    // highest key of 7 the next row gets 8, and in an empty table 1. pg_get_serial_sequence does
    // not fold the column's name, hence the lower case.
    q.setSql(QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%3), 0) + 1, false) from %1")
                 .arg(t.name.toLower(), key->name.toLower(), db::SqlIdentifier::quoted(key->name)));
    if (q.exec()) return true;
    *error = q.lastError() + QStringLiteral("\n") + q.sql();
    return false;
}

}  // namespace schema
