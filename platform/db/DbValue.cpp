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

namespace {

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" (or with "T") and the same with ".zzz": the texts
// the engines hold nearly always, read without the general parser, which costs more than
// the rest of reading a row. Anything else, or a date or time out of range, is left to it.
QDateTime commonForm(QStringView t) {
    const auto number = [&](qsizetype from, qsizetype n, int* value) {
        int v = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            if (t[i] < u'0' || t[i] > u'9') return false;
            v = v * 10 + (t[i].unicode() - u'0');
        }
        *value = v;
        return true;
    };
    const qsizetype n = t.size();
    if (n != 10 && n != 19 && n != 23) return {};
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    if (!number(0, 4, &y) || t[4] != u'-' || !number(5, 2, &mo) || t[7] != u'-' || !number(8, 2, &d)) return {};
    if (n > 10 && ((t[10] != u' ' && t[10] != u'T') || !number(11, 2, &h) || t[13] != u':' || !number(14, 2, &mi) ||
                   t[16] != u':' || !number(17, 2, &s)))
        return {};
    if (n == 23 && (t[19] != u'.' || !number(20, 3, &ms))) return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

}  // namespace

QDateTime DbValue::parseDateTime(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return {};
    if (const QDateTime dt = commonForm(text); dt.isValid()) return dt;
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
