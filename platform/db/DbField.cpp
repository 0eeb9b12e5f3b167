/*
 * Converts the value under a query's cursor to the type the caller asks for. Each conversion goes
 * through ref(), which reads the query's current row, so a Field holds no data of its own: it
 * follows the cursor and any pending edit, and must not outlive its Query. A null or absent field
 * gives an empty, zero or false result instead of an error.
 */
#include "platform/db/DbQuery.h"

#include "platform/db/DbQueryPrivate.h"
#include "platform/db/DbValue.h"

#include <cmath>

namespace db {

QString Field::name() const { return index_ >= 0 ? q_->d()->names.value(index_) : QString(); }
bool Field::isNull() const { return value().isNull(); }
QVariant Field::value() const { return ref(); }
const QVariant& Field::ref() const { return q_->d()->current(index_); }

QString Field::toString() const {
    const QVariant& v = ref();
    // Most fields are texts: taken as they are, a null text stays null.
    if (v.metaType() == QMetaType::fromType<QString>()) return *static_cast<const QString*>(v.constData());
    if (v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return DbValue::isoText(v.toDateTime());
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return v.toString();
    }
}

qint64 Field::toInt64() const {
    const QVariant& v = ref();
    if (v.isNull()) return 0;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    // Rounds half away from zero: a stored 2.5 gives 3.
    case QMetaType::Float: return qint64(std::llround(v.toDouble()));
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok) return n;
        // Text such as "1e3" is no integer to toLongLong, so it is read as a double and gives
        // 1000.
        const double d = t.toDouble(&ok);
        return ok ? qint64(d) : 0;
    }
    default: return v.toLongLong();
    }
}

int Field::toInt() const { return int(toInt64()); }

double Field::toDouble() const {
    const QVariant& v = ref();
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? d : 0;
}

bool Field::toBool() const {
    const QVariant& v = ref();
    if (v.isNull()) return false;
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    if (v.metaType().id() == QMetaType::QString) {
        // QVariant's own toBool would take any text but "0", "false" and empty as true; here "0.0"
        // and "yes" give false.
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && d != 0;
    }
    return v.toDouble() != 0;
}

QDateTime Field::toDateTime() const { return DbValue::toDateTime(value()); }

QByteArray Field::toBytes() const {
    const QVariant& v = ref();
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray();
    // Other types pass through toString(), so a date becomes the UTF-8 bytes of its ISO text.
    return toString().toUtf8();
}

}  // namespace db
