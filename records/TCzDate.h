#pragma once
// One long-term order of the records office's own table CQYZD: the order record of the
// doctor's sheet with the order's number, the text the list shows and its items (rows of
// CQYZDSub). Of the doctor's fields it uses ZYH, LOGNO, YZXM, KSSJ, KSYS, TZSJ, TZYS, ZT.

#include "orders/TCzDate.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace records {

struct TCzDate : ::TCzDate {
    struct Item {
        QString Name, yf, yl, ds, pd, bz;   // name, usage, dose, drip rate, frequency, remark
        bool zb = false;                    // own supply
        QDateTime kztime;                   // when it was ordered
        bool operator==(const Item&) const = default;
    };

    QString idNo;
    QString YZRL;
    QList<Item> Items;

    // The order of the query's current row of CQYZD (without its items).
    static TCzDate FromRow(const db::Query& row);
    // The text of an order as the list shows it: each item's name, dose, usage, frequency,
    // drip rate and remark, "自备" for its own supply; the items joined by "；".
    static QString TextOf(const QList<Item>& items);
};

}  // namespace records
