/*
 * Runs the caller's query once and turns its row count into a yes or no; a failed query counts as
 * a duplicate.
 */
#include "admin/Duplicate.h"

#include "core/TDMod.h"

namespace admin {

bool Duplicate::Refuse(const QString& caption, const QString& sql, const QVariantList& values, const QString& text) {
    if (!DMod || !DMod->db) return true;
    db::Query q;
    bool ok = false;
    const int rows = DMod->db->Query(q, sql, true, values, &ok);
    if (!ok) return true;
    if (rows <= 0) return false;
    DMod->ErrorBox.ShowError(caption, text);
    return true;
}

}  // namespace admin
