#include "shell/StaySelection.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

void StaySelection::Take(const db::Query& row) {
    DMod->ZhuYuanNo = row.field(QStringLiteral("ZhuYuanNo")).toString();
    DMod->PeopleName = row.field(QStringLiteral("PeopleName")).toString();
    DMod->RuYuanCount = row.field(QStringLiteral("RuYuanCount")).toString();
    DMod->Sex = row.field(QStringLiteral("Sex")).toString();
    DMod->GuiDang = row.field(QStringLiteral("GuiDang")).toBool();
}

bool StaySelection::ByBarcode(const QString& barcode) {
    if (!DMod || !DMod->db) return false;
    db::Query q;
    DMod->db->OpenPatientByBarcode(q, barcode);
    // No stay of that barcode (or a failed query, already shown): the patient stays.
    if (!q.isOpen() || q.isEmpty()) return false;
    q.first();
    Take(q);
    return true;
}
