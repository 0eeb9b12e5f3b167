#include "platform/db/SqliteRows.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace db {

sqlite3_stmt* SqliteRows::statementOf(const QSqlQuery& q) {
    const QSqlResult* result = q.result();
    if (!result) return nullptr;
    const QVariant h = result->handle();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0 ? *static_cast<sqlite3_stmt* const*>(h.constData())
                                                                       : nullptr;
}

// As Qt's driver maps the storage classes (at its default precision): a null is a null text.
QVariant SqliteRows::value(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, i));
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(s, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(s, i)));
    }
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(s, i)));
    }
    }
}

bool SqliteRows::readRest(sqlite3_stmt* s, int columns, QList<QVariantList>& rows, QString* error) {
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) row.push_back(value(s, i));
        rows.push_back(std::move(row));
    }
    if (rc == SQLITE_DONE) return true;
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s)));
    return false;
}

}  // namespace db
