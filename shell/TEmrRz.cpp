/*
 * Writes operation log rows to the database. YJFL and EJFL are kept between calls and go into each
 * row as they stand, so they must be set before WriteLog.
 */
#include "shell/TEmrRz.h"

#include "core/TDMod.h"
#include "core/TDataBase.h"

TEmrRz* EmrRz = nullptr;

TEmrRz::TEmrRz(TDataBase* db) : db_(db) {}

// Without an object of its own the writer asks DMod at each call, so it may be made before the
// connection.
TDataBase* TEmrRz::database() const {
    if (db_) return db_;
    return DMod ? DMod->db.get() : nullptr;
}

bool TEmrRz::WriteLog(const QString& operationType, const QString& content, const QString& operatorName,
                      const QString& operatorCard) {
    TDataBase* db = database();
    if (!db) return false;
    // now() is the server's clock in both dialects (the local file's "server" is this machine).
    db::Query q;
    bool ok = false;
    db->Query(q,
              QStringLiteral("insert into EMR_RZ (YJFL, EJFL, CZLX, RZRL, CZR, CZRNO, CZSJ)"
                             " values (?, ?, ?, ?, ?, ?, now())"),
              false, {YJFL, EJFL, operationType, content, operatorName, operatorCard}, &ok);
    return ok;
}
