/*
 * Runs administration writes under a named key lock and reports a failure once. Both writers
 * begin, execute and commit in that order; the first failure clears `ok`, which skips the later
 * steps and keeps its text for one error box. Where the database object has already shown a failed
 * statement, they return false at once without a second box.
 */
#include "admin/WriteAll.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"

namespace admin {

namespace {

// Whether the database object shows a failed statement itself.
bool shownByDataBase() { return DMod->db->options().execErrorBox; }

}  // namespace

void ShowStatementError(const db::Query& failed) {
    if (!shownByDataBase()) DMod->ErrorBox.ShowDbError(failed);
}

bool WriteAll(const QString& lockName, const std::function<Statements()>& statements) {
    KeyTransaction t(DMod->db->MainConnection, lockName);
    QString error;
    bool ok = t.Begin();
    if (!ok) error = t.Error();
    // Called only after Begin succeeded, so numbers it reads are read under the lock; otherwise
    // the list stays empty.
    const Statements list = ok ? statements() : Statements{};
    for (int i = 0; ok && i < list.size(); ++i) {
        db::Query q;
        DMod->db->Query(q, list[i].first, false, list[i].second, &ok);
        if (!ok) {
            if (shownByDataBase()) return false;
            error = CEmrError::DbErrorText(q);
        }
    }
    if (ok && !(ok = t.Commit())) error = t.Error();
    if (!ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    return ok;
}

bool InsertNextKey(const QString& table, const QString& keyColumn, const QString& insert, const QVariantList& values,
                   int* newKey) {
    KeyTransaction t(DMod->db->MainConnection, table);
    QString error;
    bool ok = t.Begin();
    if (!ok) error = t.Error();
    db::Query q;
    int key = 0;
    if (ok) {
        // A read that fails is shown by the database object.
        DMod->db->Query(q, QStringLiteral("select max(%1) as m from %2").arg(keyColumn, table), true, {}, &ok);
        if (!ok) return false;
        // An empty table gives a null maximum, which toInt turns into 0, so the key is 1; a
        // maximum of 41 gives 42.
        key = q.field(QStringLiteral("m")).toInt() + 1;
        DMod->db->Query(q, insert, false, QVariantList{key} + values, &ok);
        if (!ok) {
            if (shownByDataBase()) return false;
            error = CEmrError::DbErrorText(q);
        }
    }
    if (ok && !(ok = t.Commit())) error = t.Error();
    if (!ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    // Set only after the commit, so on failure the caller's variable keeps its old value.
    if (ok && newKey) *newKey = key;
    return ok;
}

}  // namespace admin
