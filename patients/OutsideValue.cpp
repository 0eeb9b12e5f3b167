/*
 * Reduces the many types a database driver may return to a few that can be bound to a statement,
 * with an invalid QVariant standing for NULL.
 */
#include "patients/OutsideValue.h"

#include <QDateTime>

QVariant outsideValue(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Bool:
        // Gives the number 1 or 0, not the text "true" or "false".
        return value.toBool() ? 1 : 0;
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        // Compares the day alone, so 1899-12-30 08:00 becomes NULL too.
        if (!t.isValid() || t.date() == QDate(1899, 12, 30)) return {};
        return t;
    }
    default:
        return value.toString();
    }
}
