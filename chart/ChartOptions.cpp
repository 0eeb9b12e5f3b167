/*
 * Builds the option sets of the three desks. Doctor takes the struct's defaults unchanged; Nurse
 * and RecordsOffice start from older() and then set single fields, so a change in older() reaches
 * both.
 */
#include "chart/ChartOptions.h"

ChartOptions ChartOptions::Doctor() { return {}; }

namespace {

// What the nurse and records office forms share.
ChartOptions older() {
    ChartOptions o;
    o.olderDayColumns = true;
    o.coolingColumn = false;
    o.lastSlotHour = QStringLiteral("24");
    o.fullEventList = false;
    o.classicMessages = false;
    o.hospitalDays = false;
    o.orderDayList = false;
    o.operatorFilterIsUser = true;
    o.olderPage = true;
    o.embedded = true;
    o.paperChoice = true;
    return o;
}

}  // namespace

ChartOptions ChartOptions::Nurse() {
    ChartOptions o = older();
    // checkPower stays empty here, so the right is refused until the caller supplies a check.
    o.addRight = QStringLiteral("三测单录入权限");
    return o;
}

ChartOptions ChartOptions::RecordsOffice() {
    ChartOptions o = older();
    o.admissionCount = false;
    o.pagingByIdNo = true;
    o.countFromAdmissionBox = false;
    return o;
}

// The header's counts of eleven and eight include the empty first entry; the short list leaves out
// 出生, 体温不升 and 脉搏不清.
QStringList ChartOptions::events() const {
    if (fullEventList)
        return {QString(),         QStringLiteral("入院"), QStringLiteral("分娩"),     QStringLiteral("手术"),
                QStringLiteral("出生"), QStringLiteral("转入"), QStringLiteral("转出"),     QStringLiteral("出院"),
                QStringLiteral("死亡"), QStringLiteral("体温不升"), QStringLiteral("脉搏不清")};
    return {QString(),         QStringLiteral("入院"), QStringLiteral("分娩"), QStringLiteral("手术"),
            QStringLiteral("转入"), QStringLiteral("转出"), QStringLiteral("出院"), QStringLiteral("死亡")};
}
