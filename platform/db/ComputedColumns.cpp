#include "platform/db/ComputedColumns.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace db {

namespace {

QString failed(const QSqlQuery& q) {
    // An exec that succeeds but gives no row leaves no driver text, so the fixed sentence keeps
    // the reason from being empty.
    const QString text = q.lastError().databaseText().trimmed();
    return text.isEmpty() ? QStringLiteral("the catalogue of the file cannot be read") : text;
}

}  // namespace

bool ComputedColumns::none(const QSqlDatabase& db, QString* error) {
    QSqlQuery tables(db);
    tables.setForwardOnly(true);
    if (!tables.exec(QStringLiteral("select name, sql from sqlite_master where type = 'table'"))) {
        *error = failed(tables);
        return false;
    }
    QStringList plain;
    while (tables.next()) {
        const QString name = tables.value(0).toString();
        // A virtual table's rows come from its module, not from the file.
        if (tables.value(1).toString().simplified().startsWith(QLatin1String("create virtual"), Qt::CaseInsensitive)) {
            *error = QStringLiteral("table %1 of the file is a virtual table").arg(name);
            return false;
        }
        plain << name;
    }
    tables.finish();
    // Hidden columns are those of virtual tables (1) and generated columns (2 virtual, 3 stored).
    QSqlQuery columns(db);
    columns.setForwardOnly(true);
    if (!columns.prepare(QStringLiteral("select count(*) from pragma_table_xinfo(?) where hidden <> 0"))) {
        *error = failed(columns);
        return false;
    }
    for (const QString& name : plain) {
        columns.addBindValue(name);
        if (!columns.exec() || !columns.next()) {
            *error = failed(columns);
            return false;
        }
        const bool computed = columns.value(0).toInt() > 0;
        // Ends this result so that the same prepared statement can take the next name. The count
        // is copied out first, because finish() gives up the row: one stored column gives 1, and
        // the table is refused.
        columns.finish();
        if (computed) {
            *error = QStringLiteral("table %1 of the file has generated columns").arg(name);
            return false;
        }
    }
    return true;
}

}  // namespace db
