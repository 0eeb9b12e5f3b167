/*
 * Copies a stay's row into the shared data module, where it becomes the current patient. ByBarcode
 * runs the lookup, then the optional scope check, and reaches Take only when both have passed.
 */
#include "shell/StaySelection.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "shell/Mypower.h"

// DMod must exist and the query must stand on a row; neither is checked here.
void StaySelection::Take(const db::Query& row) {
    DMod->ZhuYuanNo = row.field(QStringLiteral("ZhuYuanNo")).toString();
    DMod->PeopleName = row.field(QStringLiteral("PeopleName")).toString();
    DMod->RuYuanCount = row.field(QStringLiteral("RuYuanCount")).toString();
    DMod->Sex = row.field(QStringLiteral("Sex")).toString();
    DMod->GuiDang = row.field(QStringLiteral("GuiDang")).toBool();
}

bool StaySelection::ByBarcode(const QString& barcode, bool doctorsScope) {
    if (!DMod || !DMod->db) return false;
    db::Query q;
    DMod->db->OpenPatientByBarcode(q, barcode);
    // No stay of that barcode (or a failed query, already shown): the patient stays.
    if (!q.isOpen() || q.isEmpty()) return false;
    q.first();
    // Another program's request opens no more than the list would.
    if (doctorsScope && !InDoctorsScope(q)) return false;
    Take(q);
    return true;
}

bool StaySelection::InDoctorsScope(const db::Query& row) {
    const CPerson& user = DMod->person;
    if (user.GZKH.isEmpty()) return false;
    const QString department = row.field(QStringLiteral("TagReciveUnitID")).toString().trimmed();
    // An empty department is ruled out first, or it would equal a user's empty KBBH.
    if (!department.isEmpty() && (department == user.KBBH.trimmed() || user.viewkb.contains(department))) return true;
    db::Query grant;
    // The grant is for one admission: a row for count 1 does not open count 2 of the same ZYH.
    if (DMod->db->Query(grant,
                        QStringLiteral("select ZYH from EMR_SQBRB where ZhuZhiYiShengUid = ? and ZYH = ? and ruyuancount = ?"),
                        true,
                        {user.GZKH, row.field(QStringLiteral("ZhuYuanNo")).toString(),
                         row.field(QStringLiteral("RuYuanCount")).value()}) > 0)
        return true;
    return HasPower(user.GZKH, QStringLiteral("全院病历检索权限"));
}
