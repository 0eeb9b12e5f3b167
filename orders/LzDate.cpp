/*
 * Copies the current row of an LSYZD query into an LzDate that no longer depends on the query.
 * Fields are read by name, so the column order of the select does not matter. The three local
 * readers cover text, times and amounts, while whole numbers and the flag are converted in place.
 */
#include "orders/LzDate.h"

#include "platform/db/DbQuery.h"

LzDate LzDate::FromRow(const db::Query& q) {
    const auto text = [&](const char* name) { return q.field(QString::fromLatin1(name)).toString(); };
    const auto time = [&](const char* name) { return q.field(QString::fromLatin1(name)).toDateTime(); };
    const auto number = [&](const char* name) { return q.field(QString::fromLatin1(name)).toDouble(); };
    LzDate r;
    r.ZYH = text("ZYH");
    r.LOGNO = text("LOGNO");
    r.XSEBZ = text("XSEBZ");
    r.HH = q.field(QStringLiteral("HH")).toInt();
    r.KYZSJ = time("KYZSJ");
    r.KYZYS = text("KYZYS");
    // InEffect() rests on this field alone: a value that does not convert to a date and time
    // leaves it invalid, and the order counts as not in effect.
    r.FLRQ = time("FLRQ");
    r.FLHS = text("FLHS");
    r.FLCS = q.field(QStringLiteral("FLCS")).toInt();
    r.YZXM = text("YZXM");
    r.HYXM = text("HYXM");
    r.TSJC = text("TSJC");
    r.YLZL = text("YLZL");
    r.ZL = text("ZL");
    r.ZKZL = text("ZKZL");
    r.ZXKS = text("ZXKS");
    r.QT = text("QT");
    r.PS = text("PS");
    r.YP = text("YP");
    r.YF = text("YF");
    r.YL = number("YL");
    r.JL = number("JL");
    r.JLDW = text("JLDW");
    r.YPZL = number("YPZL");
    r.KCDW = text("KCDW");
    r.DSYHH = q.field(QStringLiteral("DSYHH")).toInt();
    r.JRL = q.field(QStringLiteral("JRL")).toInt();
    r.BZ = text("BZ");
    r.CLSJ = time("CLSJ");
    r.CLYS = text("CLYS");
    r.JJBZ = text("JJBZ");
    r.ZBBZ = text("ZBBZ");
    r.XJBZ = text("XJBZ");
    r.ZT = text("ZT");
    r.YXBZ = text("YXBZ");
    r.XGSFXMBH = text("XGSFXMBH");
    r.SYDS = text("SYDS");
    r.EMR = q.field(QStringLiteral("EMR")).toBool();
    return r;
}
