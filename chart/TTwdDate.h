#pragma once
// The renderer's records: one chart day (a row of Emr_TwdDate) with its time slots (rows
// of Erm_TwdSub). Every value is the column's text, empty for NULL.

#include <QDateTime>
#include <QList>
#include <QString>

struct Ttwdatesub {
    QString kb;     // oral temperature
    QString yb;     // axillary temperature
    QString gb;     // rectal temperature
    QString mb;     // pulse
    QString hx;     // respiration
    QString xl;     // heart rate
    QString htime;  // the hour that ends the slot, as stored ("0" and "24" are midnight)
    QString event;
    QString wljw;   // temperature after physical cooling
    QDateTime eventtime;   // invalid for NULL: read as the time 0:00
};

struct TTwdDate {
    QString label;   // the date row's text (FormatDayLabels)
    QString date;    // "yyyy-MM-dd" as stored
    QString xy1, xy2;
    QString edt_zyts, edt_Ryl, edt_YSL, edt_RLQT, edt_CLLL, edt_CLYLL, edt_CLQT, edt_DB, edt_TZ, edt_SSTS, edt_QT,
        edt_Hight;
    // The older day columns the nurse and records office forms write.
    QString zryl, pc_db, pc_nl, pc_qt, tz, ps, qt, ssts;
    QString ruyuancount;       // the day's own stay; empty in rows older forms wrote without it
    int column = -1;           // on its week: 0 for the week's first calendar day, to 6
    QList<Ttwdatesub> times;   // in hour order

    // The days after the operation as every desk shows them: the doctor's column, else the
    // older one the nurse and records office forms write.
    QString DaysAfterOperation() const { return edt_SSTS.isEmpty() ? ssts : edt_SSTS; }
};
