#pragma once
// Conversions between the values callers hand us and what each engine stores.

#include "platform/db/DbConnection.h"

#include <QDateTime>
#include <QVariant>

namespace db {

class DbValue {
public:
    // The text form of a date-time in SQLite ("yyyy-MM-dd HH:mm:ss").
    static QString isoText(const QDateTime& dt);
    // The value to bind for the engine: booleans as 0/1, dates as text on SQLite.
    static QVariant bindable(Engine engine, const QVariant& v);
    // Parses the ISO-like texts both engines give back; invalid when none fits.
    static QDateTime parseDateTime(const QString& text);
    static QDateTime toDateTime(const QVariant& v);
};

}  // namespace db
