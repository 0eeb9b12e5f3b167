/*
 * Keeps the login policy in the user table EMR_YHB: failure counts with a daily lock, account
 * expiry and the password-changed mark. The switch and the failure limit are read from Emr_GConfig
 * when the object is made. The checks report through ok whether their query ran, so a plain false
 * can be told from a database failure. LoginSucceeded and LoginFailed write the count that
 * IsLocked later reads. The password measure at the end works without the database.
 */
#include "shell/TEmrYHRZ.h"

#include "core/TDMod.h"
#include "core/TDataBase.h"

#include <QStringEncoder>

TEmrYHRZ* EmrYHRZ = nullptr;

namespace {

void setOk(bool* ok, bool value) {
    if (ok) *ok = value;
}

}  // namespace

TEmrYHRZ::TEmrYHRZ(TDataBase* db) : db_(db) {
    TDataBase* d = database();
    if (!d) return;
    db::Query q;
    if (d->Query(q, QStringLiteral("select YHRZKG, DLCWCSYZ from Emr_GConfig where ID = 1"), true) > 0) {
        policyOn = q.field(QStringLiteral("YHRZKG")).toBool();
        const int limit = q.field(QStringLiteral("DLCWCSYZ")).toInt();
        // A null or zero limit becomes 5; a limit of 0 would meet the test DLCWJS >= 0 and lock
        // out anyone who had logged in that day.
        failLimit = limit == 0 ? 5 : limit;
    }
}

TDataBase* TEmrYHRZ::database() const {
    if (db_) return db_;
    return DMod ? DMod->db.get() : nullptr;
}

bool TEmrYHRZ::local() const {
    TDataBase* d = database();
    return d && d->MainConnection.engine() == db::Engine::Sqlite;
}

// Reads the switch afresh, but not failLimit. When the query fails the answer is false while
// policyOn keeps its last value, so the caller must look at ok.
bool TEmrYHRZ::IsPolicyOn(bool* ok) {
    TDataBase* d = database();
    setOk(ok, false);
    if (!d) return false;
    db::Query q;
    bool good = false;
    const int n = d->Query(q, QStringLiteral("select YHRZKG from Emr_GConfig where ID = 1"), true, {}, &good);
    if (!good) return false;
    policyOn = n > 0 && q.field(QStringLiteral("YHRZKG")).toBool();
    setOk(ok, true);
    return policyOn;
}

// The condition is pasted in behind the where clause, so it must be fixed text starting with "
// and"; only the card is bound. The return value says that the query ran, found that a row
// matched.
bool TEmrYHRZ::readUser(const QString& card, const QString& columns, const QString& condition, bool* found) {
    *found = false;
    TDataBase* d = database();
    if (!d) return false;
    db::Query q;
    bool good = false;
    const int n = d->Query(q, QStringLiteral("select ") + columns + QStringLiteral(" from EMR_YHB where GZKH = ?") +
                                  condition,
                           true, {card}, &good);
    *found = good && n > 0;
    return good;
}

bool TEmrYHRZ::IsLocked(const QString& card, bool* ok, QDateTime* until) {
    // The server's day decides, in the dialect of the database.
    const QString condition =
        local() ? QStringLiteral(" and IIF(DLCWJS is null, 0, DLCWJS) >= ? and datediff('d', SCDLRQ, now()) = 0")
                : QStringLiteral(" and coalesce(DLCWJS, 0) >= ? and SCDLRQ::date = localtimestamp::date");
    TDataBase* d = database();
    setOk(ok, false);
    if (!d) return false;
    db::Query q;
    bool good = false;
    const int n = d->Query(q, QStringLiteral("select GZKH, SCDLRQ from EMR_YHB where GZKH = ?") + condition, true,
                           {card, failLimit}, &good);
    setOk(ok, good);
    if (!good || n <= 0) return false;
    if (until) {
        // The lock ends with the day: a last failure on the 3rd at 14:20 gives the 4th at 00:00.
        const QDateTime last = q.field(QStringLiteral("SCDLRQ")).toDateTime();
        *until = last.isValid() ? QDateTime(last.date().addDays(1), QTime(0, 0)) : QDateTime();
    }
    return true;
}

// An account is still valid on its expiry day, and without an expiry date. An unknown card gives
// false with ok true.
bool TEmrYHRZ::IsAccountValid(const QString& card, bool* ok) {
    const QString condition = local() ? QStringLiteral(" and (ZHYXQ is null or datediff('d', now(), ZHYXQ) >= 0)")
                                      : QStringLiteral(" and (ZHYXQ is null or ZHYXQ::date >= localtimestamp::date)");
    bool found = false;
    const bool good = readUser(card, QStringLiteral("GZKH"), condition, &found);
    setOk(ok, good);
    return found;
}

bool TEmrYHRZ::IsPasswordChanged(const QString& card, bool* ok) {
    bool found = false;
    const bool good = readUser(card, QStringLiteral("GZKH"), QStringLiteral(" and MMXGBJ = '1'"), &found);
    setOk(ok, good);
    return found;
}

bool TEmrYHRZ::update(const QString& sql, const QString& card) {
    TDataBase* d = database();
    if (!d) return false;
    db::Query q;
    bool good = false;
    d->Query(q, sql, false, {card}, &good);
    return good;
}

// Zeroing DLCWJS together with the new SCDLRQ makes the next failure of the same day count as 1.
bool TEmrYHRZ::LoginSucceeded(const QString& card) {
    return update(QStringLiteral("update EMR_YHB set SCDLRQ = ") +
                      (local() ? QStringLiteral("now()") : QStringLiteral("localtimestamp")) +
                      QStringLiteral(", DLCWJS = 0 where GZKH = ?"),
                  card);
}

// With 4 failures stored, one more on the same day makes 5, while a SCDLRQ of yesterday or null
// restarts the count at 1.
bool TEmrYHRZ::LoginFailed(const QString& card) {
    // The lock is of the day: the failures of an earlier day are not counted on (the new
    // count reads the old row's day).
    return update(local() ? QStringLiteral("update EMR_YHB set SCDLRQ = now(), DLCWJS ="
                                           " IIF(datediff('d', SCDLRQ, now()) = 0, IIF(DLCWJS is null, 0, DLCWJS), 0) + 1"
                                           " where GZKH = ?")
                          : QStringLiteral("update EMR_YHB set SCDLRQ = localtimestamp, DLCWJS ="
                                           " case when SCDLRQ::date = localtimestamp::date then coalesce(DLCWJS, 0) else 0 end"
                                           " + 1 where GZKH = ?"),
                  card);
}

bool TEmrYHRZ::SetPasswordChanged(bool changed, const QString& card) {
    return update(changed ? QStringLiteral("update EMR_YHB set MMXGBJ = '1' where GZKH = ?")
                          : QStringLiteral("update EMR_YHB set MMXGBJ = '0' where GZKH = ?"),
                  card);
}

// Each class is a bit of its own, so the classes of a password can be joined with "or".
int TEmrYHRZ::CharClass(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return 1;
    if (byte >= 'A' && byte <= 'Z') return 2;
    if (byte >= 'a' && byte <= 'z') return 4;
    return 8;
}

// Counts the unset bits among the lowest four: mask 5, digits and small letters, gives 2.
int TEmrYHRZ::MissingClassCount(int classMask) {
    int missing = 0;
    for (int bit = 0; bit < 4; ++bit)
        if (!(classMask & (1 << bit))) ++missing;
    return missing;
}

int TEmrYHRZ::PasswordStrength(const QString& password) {
    // Bytes of the Chinese code page: a Chinese character counts as two.
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(password);
    // Three Chinese characters make 6 bytes and give 0; four make 8 and go on to the class count.
    if (bytes.size() <= 6) return 0;
    int mask = 0;
    for (const char c : bytes) mask |= CharClass(static_cast<unsigned char>(c));
    // With all four classes present nothing is missing, and the floor of 1 keeps that result apart
    // from the 0 of a short password.
    return qMax(1, MissingClassCount(mask));
}
