#include "patients/BrListOptions.h"

BrListOptions BrListOptions::Doctor() { return {}; }

namespace {

// The nurse and records office lists: the whole table, no grants, the simple bar.
BrListOptions wardList() {
    BrListOptions o;
    o.advancedPanel = false;
    o.orderChoice = true;
    o.stateChangeRefreshes = false;
    o.cancelButton = false;
    o.departmentScope = false;
    o.grants = false;
    o.readAge = false;
    o.bedSortOnRefresh = false;
    o.lines = BrListOptions::CardLines::Ward;
    o.selectionSetsSex = false;
    return o;
}

}  // namespace

BrListOptions BrListOptions::Nurse() {
    BrListOptions o = wardList();
    o.orderChoiceDefault = 0;
    o.distinctRows = true;
    o.queryButtonText = QStringLiteral("查询");
    // A nurse meets her own ward's patients first.
    o.wardChoice = true;
    o.ownWardFirst = true;
    return o;
}

BrListOptions BrListOptions::RecordsOffice() {
    BrListOptions o = wardList();
    o.stateChoice = false;
    o.wardChoice = true;
    o.readAdmissionCount = false;
    o.bedSortOnBedChoice = true;
    o.archivedMark = false;
    o.cardImage = QSize(160, 85);
    o.portraitTop = 10;
    o.queryButtonText = QStringLiteral("快速查询");
    o.selectionSetsAdmissionCount = false;
    return o;
}
