#pragma once
// The chart's records: one chart day (a row of Emr_TwdDate) with its time slots (rows of
// Erm_TwdSub), as TwdDayReader reads them for every desk's page and data entry. Every
// value is the column's text, empty for NULL. The doctor's form and the older forms of the
// nurse and records office keep some values in columns of their own; each such pair holds
// one value, which every desk reads the same way (Value) and every form writes into both
// columns (TwinOf), so a day reads alike wherever it was entered.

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
    QString idNo;
    QString label;   // the date row's text (FormatDayLabels)
    QString date;    // "yyyy-MM-dd" as stored
    QString xy1, xy2;
    QString edt_zyts, edt_Ryl, edt_YSL, edt_RLQT, edt_CLLL, edt_CLYLL, edt_CLQT, edt_DB, edt_TZ, edt_SSTS, edt_QT,
        edt_Hight;
    // The older day columns the nurse and records office forms write.
    QString zryl, pc_db, pc_nl, pc_qt, tz, ps, qt, ssts;
    QString zyh;
    QString ruyuancount;       // the day's own stay; empty in rows older forms wrote without it
    int column = -1;           // on its week: 0 for the week's first calendar day, to 6
    QList<Ttwdatesub> times;   // in hour order

    // The other column of a pair ("zryl" for "edt_Ryl" and back, in any case); empty for
    // a column that has none.
    static QString TwinOf(const QString& column);
    // The day's value of a day column: the doctor's column of a pair, else the older one.
    QString Value(const QString& column) const;
    // Whatever is stored in the column itself.
    QString Stored(const QString& column) const;

    // The values as every desk's page draws them.
    QString Intake() const { return Value(QStringLiteral("edt_Ryl")); }
    QString Output() const { return Value(QStringLiteral("edt_YSL")); }
    QString Urine() const { return Value(QStringLiteral("edt_CLLL")); }
    QString OtherOutput() const { return Value(QStringLiteral("edt_CLQT")); }
    QString Stools() const { return Value(QStringLiteral("edt_DB")); }
    QString Weight() const { return Value(QStringLiteral("edt_TZ")); }
    QString Other() const { return Value(QStringLiteral("edt_QT")); }
    QString SkinTest() const { return ps; }
    // The days after the operation as stored (typed or counted when saved).
    QString DaysAfterOperation() const { return Value(QStringLiteral("edt_SSTS")); }
};
