/*
 * Splits a template's list entry into a group's code and name, and stores a group's own fields as
 * one new Emr_Groups row; its keys are not part of that row.
 */
#include "document/TDocGroup.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

void TDocGroup::SetCodeName(const QString& item) {
    for (qsizetype i = 0; i < item.size(); ++i) {
        if (item.at(i).unicode() >= 0x80) {
            DataGroupID = item.left(i);
            GroupName = item.mid(i);
            return;
        }
    }
}

bool TDocGroup::Insert() const {
    if (!DMod || !DMod->db) return false;
    db::Query q;
    bool ok = false;
    // The condition matches no row, so the result set serves only as an empty target for append().
    DMod->db->Query(q, QStringLiteral("select * from Emr_Groups where 1 = 2"), true, {}, &ok);
    if (!ok || !q.append()) return false;
    q.setValue(QStringLiteral("guid"), guid);
    q.setValue(QStringLiteral("DataGroupID"), DataGroupID);
    q.setValue(QStringLiteral("powerkindNo"), powerkindNo);
    q.setValue(QStringLiteral("GroupName"), GroupName);
    if (!q.post()) {
        const QString error = q.lastError();
        q.cancel();
        DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
        return false;
    }
    return true;
}
