/*
 * Chains starting the edit, setting the fields and posting, so the first failure skips the
 * remaining steps and cancels the edit.
 */
#include "elements/PostRow.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

bool PostRow(db::Query& q, bool append, const RowValues& values) {
    bool good = append ? q.append() : q.edit();
    for (const auto& [field, value] : values) good = good && q.setValue(field, value);
    if (good && q.post()) return true;
    // Read before cancel(), so the message belongs to the step that failed.
    const QString error = q.lastError();
    q.cancel();
    DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    return false;
}
