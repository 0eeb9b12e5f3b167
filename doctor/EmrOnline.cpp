/*
 * Keeps a user's online mark by reading the card's rows into an editable query and then changing,
 * adding or removing a row through that same query.
 */
#include "doctor/EmrOnline.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"

#include <QDateTime>
#include <QNetworkInterface>

QString EmrOnline::LocalAddress() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

bool EmrOnline::SetOnline(const QString& card, bool online) {
    TDataBase* db = DMod ? DMod->db.get() : nullptr;
    if (!db) return false;
    db::Query q;
    bool ok = false;
    // The row count decides between edit and append below; ok tells a failed read from an empty
    // result.
    const int n = db->Query(q, QStringLiteral("select * from Emr_Online where GZKH = ?"), true, {card}, &ok);
    if (!ok) return false;
    if (!online) {
        // No row to remove already is the wanted state, so it counts as success.
        if (n <= 0) return true;
        if (q.remove()) return true;
    } else if ((n > 0 ? q.edit() : q.append()) && q.setValue(QStringLiteral("GZKH"), card) &&
               q.setValue(QStringLiteral("COMPUTER"), LocalAddress()) &&
               q.setValue(QStringLiteral("BEGIN_TIME"), QDateTime::currentDateTime()) && q.post()) {
        return true;
    }
    // The error text is taken before cancel drops the pending edit, so the box reports the write
    // that failed.
    const QString error = q.lastError();
    q.cancel();
    CEmrError().ShowError(QStringLiteral("数据库错误"), error);
    return false;
}
