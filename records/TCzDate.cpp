/*
 * Builds an order's head from a database row and, separately, its display text from a list of
 * items; an order read here has no items until the caller adds them.
 */
#include "records/TCzDate.h"

#include "platform/db/DbQuery.h"

#include <QStringList>

namespace records {

TCzDate TCzDate::FromRow(const db::Query& q) {
    TCzDate r;
    static_cast<::TCzDate&>(r) = ::TCzDate::FromRow(q);
    r.idNo = q.field(QStringLiteral("idNo")).toString();
    r.YZRL = q.field(QStringLiteral("YZRL")).toString();
    return r;
}

QString TCzDate::TextOf(const QList<Item>& items) {
    QStringList orders;
    for (const Item& item : items) {
        QStringList parts;
        // Blank parts leave no gap: name "A", dose "5mg" and frequency "bid" with the rest empty
        // give "A 5mg bid". An item with no part at all adds no separator.
        for (const QString& part : {item.Name, item.yl, item.yf, item.pd, item.ds, item.bz})
            if (!part.trimmed().isEmpty()) parts << part.trimmed();
        if (item.zb) parts << QStringLiteral("自备");
        if (!parts.isEmpty()) orders << parts.join(QLatin1Char(' '));
    }
    return orders.join(QStringLiteral("；"));
}

}  // namespace records
