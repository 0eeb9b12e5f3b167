/*
 * Looks up a table's declared text lengths and reports the first value that exceeds its own,
 * counted in characters rather than UTF-16 units.
 */
#include "core/TextLimit.h"

#include "platform/db/DbConnection.h"

TextLimit::TooLong TextLimit::Find(const db::Connection& connection, const QString& table, const QStringList& columns,
                                   const QVariantList& values) {
    TooLong found;
    const QHash<QString, int> limits = connection.textLimits(table);
    if (limits.isEmpty()) return found;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        if (values[i].typeId() != QMetaType::QString) continue;
        // Column names are looked up in lower case; one without a known limit gives 0 and is
        // skipped.
        const int limit = limits.value(columns[i].toLower(), 0);
        if (limit <= 0) continue;
        const int length = Length(values[i].toString());
        if (length > limit) return {i, limit, length};
    }
    return found;
}

// An “a” followed by one emoji has size() 3 but length 2.
int TextLimit::Length(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return n;
}

QString TextLimit::Message(const QString& label, const TooLong& found) {
    return QStringLiteral("“%1”最多%2个字（现有%3个字），请缩短后再保存。").arg(label).arg(found.limit).arg(found.length);
}
