#pragma once
// One temporary order (a row of the HIS table LSYZD) as the order sheet holds it.
// The amounts are kept as the HIS stores them, so 0.1 stays 0.1.

#include <QDateTime>
#include <QString>

namespace db {
class Query;
}

struct LzDate {
    QString ZYH, LOGNO, XSEBZ;
    int HH = 0;
    QDateTime KYZSJ;
    QString KYZYS;
    QDateTime FLRQ;
    QString FLHS;
    int FLCS = 0;
    QString YZXM, HYXM, TSJC, YLZL, ZL, ZKZL, ZXKS, QT, PS, YP, YF;
    double YL = 0, JL = 0;
    QString JLDW;
    double YPZL = 0;
    QString KCDW;
    int DSYHH = 0, JRL = 0;
    QString BZ;
    QDateTime CLSJ;
    QString CLYS, JJBZ, ZBBZ, XJBZ, ZT, YXBZ, XGSFXMBH, SYDS;
    bool EMR = false;

    static LzDate FromRow(const db::Query& row);
    bool InEffect() const { return FLRQ.isValid(); }
};
