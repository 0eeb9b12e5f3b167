/*
 * Carries out one row write from start to end: fetch the row or open an empty result, set the
 * fields, post, flag iszip after an edit, commit. Failures after the transaction check go through
 * one lambda, which rolls back only a transaction begun here. Inside a caller's transaction
 * nothing is committed or rolled back, so after false the caller must end it.
 */
#include "document/TDocRow.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"

namespace {

void tell(bool infoBox, const QString& caption, const QString& text) {
    if (infoBox)
        ui::MessageBox::information(QStringLiteral("提示"), text);
    else
        ui::MessageBox::error(caption, text);
}

}  // namespace

bool TDocRowWrite::run(QString* newKey) const {
    TDataBase& dbo = *DMod->db;
    db::Connection& connection = dbo.MainConnection;
    const bool own = !connection.inTransaction();
    if (own && !connection.beginWriting()) {
        tell(infoBox, QStringLiteral("数据库错误"), TDataBase::CommitFailedText(connection.lastError()));
        return false;
    }
    auto fail = [&](const QString& caption, const QString& text) {
        // The rollback comes before the message, so the transaction is not held open while the
        // user reads it.
        if (own) connection.rollback();
        if (!text.isEmpty()) tell(infoBox, caption, text);
        return false;
    };

    db::Query q;
    bool ok = false;
    // An append needs the table's columns but no row, hence the condition that matches nothing.
    const int n = append ? dbo.Query(q, QStringLiteral("select * from %1 where 1= 2").arg(table), true, {}, &ok)
                         : dbo.Query(q, QStringLiteral("select * from %1 where %2 = ?").arg(table, keyField), true,
                                     {key}, &ok);
    if (!ok) return fail({}, {});  // the database object has shown it
    if (!append && n == 0) return fail(QStringLiteral("错误："), missingMessage);
    if (!(append ? q.append() : q.edit())) return fail(QStringLiteral("数据库错误"), q.lastError());
    for (const auto& [field, value] : values)
        if (!q.setValue(field, value)) {
            const QString error = q.lastError();
            q.cancel();
            return fail(QStringLiteral("数据库错误"), error);
        }
    if (!q.post()) {
        const QString error = q.lastError();
        q.cancel();
        return fail(QStringLiteral("数据库错误"), error);
    }
    const QVariant written = append ? q.lastInsertKey() : key;
    if (!append && !iszipLiteral.isEmpty()) {
        db::Query flag;
        dbo.Query(flag, QStringLiteral("update %1 set iszip = %2 where %3 = ?").arg(table, iszipLiteral, keyField), false,
                  {key}, &ok);
        // The earlier workstations' database object fails silently; the user must still know.
        if (!ok) return fail(QStringLiteral("数据库错误"), dbo.options().execErrorBox ? QString() : flag.lastError());
    }
    if (own && !connection.commit())
        return fail(QStringLiteral("数据库错误"), TDataBase::CommitFailedText(connection.lastError()));
    // Filled only after a commit made here has succeeded; on failure the caller's string stays
    // unchanged.
    if (newKey) *newKey = written.toString();
    return true;
}
