#include "admin/WriteAll.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"

namespace admin {

bool WriteAll(const QString& lockName, const std::function<Statements()>& statements) {
    KeyTransaction t(DMod->db->MainConnection, lockName);
    QString error;
    bool ok = t.Begin();
    if (!ok) error = t.Error();
    const Statements list = ok ? statements() : Statements{};
    for (int i = 0; ok && i < list.size(); ++i) {
        db::Query q;
        DMod->db->Query(q, list[i].first, false, list[i].second, &ok);
        if (!ok) error = q.lastError();
    }
    if (ok && !(ok = t.Commit())) error = t.Error();
    if (!ok) DMod->ErrorBox.ShowError(QStringLiteral("数据库错误"), error);
    return ok;
}

}  // namespace admin
