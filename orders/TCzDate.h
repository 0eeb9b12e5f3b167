#pragma once
// One long-term order (a row of the HIS table CQYZD) as the order sheet holds it.
// A null date-time is the zero date: FLRQ null means not yet transcribed by a nurse.

#include <QDateTime>
#include <QString>

namespace db {
class Query;
}

struct TCzDate {
    QString ZYH, LOGNO, XSEBZ;
    QDateTime KSSJ;
    QString KSYS;
    QDateTime FLRQ, FLJSRQ;
    QString FLHS;
    int FLCS = 0;
    QString YZXM, HLJB, YS, BQ, ZL, ZKZL, ZXKS, YP, YF;
    double YL = 0, JL = 0;
    QString JLDW;
    int DSYHH = 0;
    QString QT, BZ;
    QDateTime TZSJ;
    QString TZYS, TZHS, JJBZ, ZBBZ, XJBZ, ZT, YXBZ, XGSFXMBH, SYDS;
    int HH = 0;
    bool EMR = false;

    // The record of the query's current row (every column of CQYZD).
    static TCzDate FromRow(const db::Query& row);
    // Transcribed by a nurse: the order is in effect.
    bool InEffect() const { return FLRQ.isValid(); }
};
