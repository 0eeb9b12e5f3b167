/*
 * Reads the rest of a query's result by stepping SQLite's own statement. statementOf takes it out
 * of the QSqlQuery, and readRest steps it row by row, with valueOf turning each cell into a
 * QVariant and one ColumnTexts per column sharing repeated texts. The query still owns the
 * statement. The caller must take the row it stands on first, because readRest steps before it
 * reads.
 */
#include "platform/db/SqliteRows.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>
#include <vector>

namespace db {

sqlite3_stmt* SqliteRows::statementOf(const QSqlQuery& q) {
    const QSqlResult* result = q.result();
    if (!result) return nullptr;
    const QVariant h = result->handle();
    // The type name is checked because another driver's handle may hold a different pointer, and
    // the cast is right only for this one.
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0 ? *static_cast<sqlite3_stmt* const*>(h.constData())
                                                                       : nullptr;
}

namespace {

// The short texts of one column while they repeat: a state, a sex, a doctor's name is then
// made once for thousands of rows, and freed once. A column whose texts mostly differ
// (names, numbers) is no longer looked up after its first rows; long texts never are.
class ColumnTexts {
public:
    QString text(const char* utf8, int bytes) {
        if (off_ || bytes > kMaxBytes) return QString::fromUtf8(utf8, bytes);
        // This key borrows SQLite's buffer for the lookup alone; the one stored by the insert is a
        // copy, since the buffer does not outlive the row.
        const QByteArray key = QByteArray::fromRawData(utf8, bytes);
        ++looked_;
        if (const auto it = seen_.constFind(key); it != seen_.constEnd()) {
            ++found_;
            return *it;
        }
        QString t = QString::fromUtf8(utf8, bytes);
        if (seen_.size() < kMaxTexts) seen_.insert(QByteArray(utf8, bytes), t);
        // With 31 hits in 64 lookups the column is turned off (62 < 64), with 32 it stays on.
        if (looked_ == kTrial && found_ * 2 < looked_) {
            off_ = true;
            seen_.clear();
        }
        return t;
    }

private:
    static constexpr int kTrial = 64, kMaxTexts = 256, kMaxBytes = 64;
    QHash<QByteArray, QString> seen_;
    int looked_ = 0, found_ = 0;
    bool off_ = false;
};

// As Qt's driver maps the storage classes (at its default precision): a null is a null text.
QVariant valueOf(sqlite3_stmt* s, int i, ColumnTexts& texts) {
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
        // Asked after the text, so that it is the length in UTF-8.
        const int bytes = sqlite3_column_bytes(s, i);
        return QVariant(texts.text(text, bytes));
    }
    }
}

}  // namespace

bool SqliteRows::readRest(sqlite3_stmt* s, int columns, QList<QVariantList>& rows, QString* error, qint64* budget,
                          int* code) {
    std::vector<ColumnTexts> texts(static_cast<size_t>(columns));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            if (budget) {
                // Charged before the value is copied: 3 bytes of text cost 8, 500 cost 500. The
                // row in which the budget runs out is not added, while earlier ones stay in rows.
                const int type = sqlite3_column_type(s, i);
                *budget -= type == SQLITE_TEXT || type == SQLITE_BLOB ? qMax(sqlite3_column_bytes(s, i), 8) : 8;
                if (*budget < 0) {
                    if (error) *error = QStringLiteral("the rows read exceed the cap of the file");
                    if (code) *code = 0;
                    return false;
                }
            }
            row.push_back(valueOf(s, i, texts[size_t(i)]));
        }
        rows.push_back(std::move(row));
    }
    if (rc == SQLITE_DONE) return true;
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s)));
    if (code) *code = rc;
    return false;
}

qint64 SqliteRows::costOf(const QVariant& value) {
    if (value.isNull()) return 8;
    if (value.typeId() == QMetaType::QByteArray) return qMax<qint64>(value.toByteArray().size(), 8);
    // UTF-16 takes two bytes a unit: 10 letters cost 20, and 3 cost the minimum of 8.
    if (value.typeId() == QMetaType::QString) return qMax<qint64>(value.toString().size() * 2, 8);
    return 8;
}

}  // namespace db
