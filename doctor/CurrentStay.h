#pragma once
// The data module's current stay as the values the main window's queries bind.

#include "core/TDMod.h"

#include <QVariant>

// The admission count as a whole number when it is one (the column is numeric).
inline QVariant CurrentStayCount() {
    bool ok = false;
    const int n = DMod->RuYuanCount.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(DMod->RuYuanCount);
}
