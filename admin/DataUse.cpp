/*
 * Runs the query of each use in turn, collects the labels of those that find rows and names them
 * together in one refusal.
 */
#include "admin/DataUse.h"

#include "core/TDMod.h"

namespace admin {

QString DataUse::RefusalText(const QString& subject, const QStringList& found) {
    return subject + QStringLiteral("还有") + found.join(QStringLiteral("、")) + QStringLiteral("，不能删除！");
}

bool DataUse::Refuse(const QString& caption, const QString& subject, const QList<DataUse>& uses) {
    if (!DMod || !DMod->db) return true;
    QStringList found;
    for (const DataUse& use : uses) {
        db::Query q;
        bool ok = false;
        const int rows = DMod->db->Query(q, use.sql, true, use.values, &ok);
        // A failed check ends the loop at once, so no refusal is shown from a half-finished list.
        if (!ok) return true;
        if (rows > 0) found << use.what;
    }
    if (found.isEmpty()) return false;
    DMod->ErrorBox.ShowError(caption, RefusalText(subject, found));
    return true;
}

}  // namespace admin
