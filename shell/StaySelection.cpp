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

bool StaySelection::FindByBarcode(const QString& barcode, db::Query& row) {
    if (!DMod || !DMod->db) return false;
    DMod->db->OpenPatientByBarcode(row, barcode);
    // No stay of that barcode (or a failed query, already shown).
    if (!row.isOpen() || row.isEmpty()) return false;
    row.first();
    return true;
}

bool StaySelection::ByBarcode(const QString& barcode) {
    db::Query q;
    if (!FindByBarcode(barcode, q)) return false;
    Take(q);
    return true;
}
