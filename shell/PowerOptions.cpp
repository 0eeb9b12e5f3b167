/*
 * Pairs a workstation's catalogue name with its flag column, read from the data module's present
 * state at each call of Current.
 */
#include "shell/PowerOptions.h"

#include "core/TDMod.h"

QString PowerOptions::WorkstationName(Workstation workstation) {
    switch (workstation) {
    case Workstation::Nurse: return QStringLiteral("护士工作站");
    case Workstation::RecordsOffice: return QStringLiteral("病案管理工作站");
    case Workstation::Administration: return QStringLiteral("系统管理工作站");
    // Leaves the switch for the last return, so a value outside the four cases also gets a name.
    case Workstation::Doctor: break;
    }
    return QStringLiteral("医生工作站");
}

PowerOptions PowerOptions::Of(Workstation workstation) {
    PowerOptions options;
    options.workstation = WorkstationName(workstation);
    options.flagColumn = TDialectDataBase::FlagColumn(workstation);
    return options;
}

PowerOptions PowerOptions::Current() {
    if (!DMod) return Of(Workstation::Doctor);
    // The cast gives null for a null pointer too, so a missing database object also falls through
    // to the product number.
    if (const auto* db = dynamic_cast<const TDialectDataBase*>(DMod->db.get())) return Of(db->CurrentWorkstation());
    return Of(TDialectDataBase::WorkstationOfProduct(DMod->ProductNo));
}
