#pragma once
// The one way a chart day comes out of storage, for every desk's page and data entry: the
// day row of Emr_TwdDate with its slots of Erm_TwdSub in hour order, midnight ("0" or
// "24") last. What a day shows is then the same wherever it is read (TTwdDate::Value).

#include "chart/TTwdDate.h"

#include <QList>
#include <QString>

class TwdDayReader {
public:
    // The day `idNo`; false when there is none (or it cannot be read).
    static bool Read(const QString& idNo, TTwdDate& day);
    // Its slots in hour order; a slot whose hour is no number is left out.
    static QList<Ttwdatesub> Slots(const QString& idNo);
};
