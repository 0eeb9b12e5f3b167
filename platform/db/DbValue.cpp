#include "platform/db/DbValue.h"

#include <QLocale>

namespace db {

QString DbValue::isoText(const QDateTime& dt) {
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant DbValue::bindable(Engine engine, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        // A typed null keeps the driver from guessing a blob or an integer.
        return v.isValid() ? v : QVariant(QMetaType::fromType<QString>());
    }
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        if (engine == Engine::Sqlite) return isoText(v.toDateTime());
        return v;
    case QMetaType::QDate:
        if (engine == Engine::Sqlite) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return v;
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v;
    }
}

QDateTime DbValue::parseDateTime(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return {};
    static const char* const formats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
        "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd", "yyyy-M-d H:m:s",
        "yyyy-M-d H:m", "yyyy-M-d", "yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d", "yyyyMMdd"};
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    // Timestamps with fractions or zones ("2024-01-05 08:00:00.123+08").
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid() && dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();
    return dt;
}

QDateTime DbValue::toDateTime(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    }
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QString:
        return parseDateTime(v.toString());
    default:
        return {};
    }
}

}  // namespace db
