/*
 * Turns one fetched order row into a record by copying each column into the member of the same
 * name. The query must already stand on the wanted row: nothing here moves it, so a loading loop
 * calls it once for each row.
 */
#include "orders/TCzDate.h"

#include "platform/db/DbQuery.h"

TCzDate TCzDate::FromRow(const db::Query& q) {
    const auto text = [&](const char* name) { return q.field(QString::fromLatin1(name)).toString(); };
    // A null time column gives an invalid QDateTime, and InEffect depends on that for FLRQ.
    const auto time = [&](const char* name) { return q.field(QString::fromLatin1(name)).toDateTime(); };
    TCzDate r;
    r.ZYH = text("ZYH");
    r.LOGNO = text("LOGNO");
    r.XSEBZ = text("XSEBZ");
    r.KSSJ = time("KSSJ");
    r.KSYS = text("KSYS");
    r.FLRQ = time("FLRQ");
    r.FLJSRQ = time("FLJSRQ");
    r.FLHS = text("FLHS");
    r.FLCS = q.field(QStringLiteral("FLCS")).toInt();
    r.YZXM = text("YZXM");
    r.HLJB = text("HLJB");
    r.YS = text("YS");
    r.BQ = text("BQ");
    r.ZL = text("ZL");
    r.ZKZL = text("ZKZL");
    r.ZXKS = text("ZXKS");
    r.YP = text("YP");
    r.YF = text("YF");
    r.YL = q.field(QStringLiteral("YL")).toDouble();
    r.JL = q.field(QStringLiteral("JL")).toDouble();
    r.JLDW = text("JLDW");
    r.DSYHH = q.field(QStringLiteral("DSYHH")).toInt();
    r.QT = text("QT");
    r.BZ = text("BZ");
    r.TZSJ = time("TZSJ");
    r.TZYS = text("TZYS");
    r.TZHS = text("TZHS");
    r.JJBZ = text("JJBZ");
    r.ZBBZ = text("ZBBZ");
    r.XJBZ = text("XJBZ");
    r.ZT = text("ZT");
    r.YXBZ = text("YXBZ");
    r.XGSFXMBH = text("XGSFXMBH");
    r.SYDS = text("SYDS");
    r.HH = q.field(QStringLiteral("HH")).toInt();
    r.EMR = q.field(QStringLiteral("EMR")).toBool();
    return r;
}
