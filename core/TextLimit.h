#pragma once
// Texts against the lengths their columns are declared with, checked before a write so
// both engines refuse an over-long value alike and with one message: SQLite would store
// it whole, PostgreSQL refuse it in its own words.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;
}

class TextLimit {
public:
    struct TooLong {
        int index = -1;   // into the columns; -1 when every text fits
        int limit = 0;
        int length = 0;
        explicit operator bool() const { return index >= 0; }
    };
    // The first text of `values` longer than its column (the like-numbered entry of
    // `columns`) of `table` holds. Values that are no text are not looked at.
    static TooLong Find(const db::Connection& connection, const QString& table, const QStringList& columns,
                        const QVariantList& values);
    // Characters as the databases count them: one for a character outside the BMP too.
    static int Length(const QString& text);
    // "“label”最多N个字（现有M个字），请缩短后再保存。"
    static QString Message(const QString& label, const TooLong& found);
};
