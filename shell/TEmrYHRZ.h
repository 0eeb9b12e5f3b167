#pragma once
// The login policy: a hospital-wide switch and a failed-login limit in Emr_GConfig row 1,
// and per user (EMR_YHB) the failures counted today, the last attempt, the last valid day
// and whether the initial password has been changed. Every test can tell the caller that
// its rows could not be read (ok false), so the login can refuse rather than pass.

#include <QDateTime>
#include <QString>

class TDataBase;

class TEmrYHRZ {
public:
    // Reads the switch and the limit once (missing row: off and 5; a limit of 0: 5).
    explicit TEmrYHRZ(TDataBase* db = nullptr);

    // Reads the switch again; a missing row is off.
    bool IsPolicyOn(bool* ok = nullptr);
    // At or above the limit of failures, the last one today; then `until`, when given, is
    // when the lock ends: the start of the day after that failure.
    bool IsLocked(const QString& card, bool* ok = nullptr, QDateTime* until = nullptr);
    // The row exists and its last valid day is today or later (or has no limit).
    bool IsAccountValid(const QString& card, bool* ok = nullptr);
    bool IsPasswordChanged(const QString& card, bool* ok = nullptr);
    // The writes answer whether they succeeded. A failure counts from 1 again on a new day.
    bool LoginSucceeded(const QString& card);
    bool LoginFailed(const QString& card);
    bool SetPasswordChanged(bool changed, const QString& card);

    // 0 too short (6 bytes or fewer in GBK), else the number of the four classes (digits,
    // upper case, lower case, other bytes) not used, at least 1.
    static int PasswordStrength(const QString& password);
    static int CharClass(unsigned char byte);
    static int MissingClassCount(int classMask);

    bool policyOn = false;
    int failLimit = 5;

private:
    TDataBase* database() const;
    bool local() const;
    // Opens the card's row with the given select list; false when the query failed.
    bool readUser(const QString& card, const QString& columns, const QString& condition, bool* found);
    bool update(const QString& sql, const QString& card);

    TDataBase* db_;
};

// The program's policy object, made by the login form.
extern TEmrYHRZ* EmrYHRZ;
