#pragma once
// The password step of every workstation's login, under the login policy (Emr_GConfig and
// the user's counters, TEmrYHRZ): an account the policy has locked is refused before its
// password is tried, each wrong password counts towards the lock, and a login that passes
// every step starts the count again. A policy whose rows cannot be read refuses the login
// rather than letting it through. When the user comes back from the main window the
// password field is emptied: the next person at the desk types their own.

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class TEmrYHRZ;

class LoginGate {
public:
    // The program's policy object when there is one, else one of the gate's own.
    // unreadMessage: what a policy that cannot be read refuses with.
    explicit LoginGate(QString unreadMessage = QStringLiteral("无法读取登录策略，不能登录！"));
    ~LoginGate();

    // Before the password: false after "账号已锁定！" with when the lock ends (LockedText),
    // or the unread policy's message.
    bool MayTry(const QString& card);
    // "账号已锁定！" and when the lock ends.
    static QString LockedText(const QDateTime& until);
    // Before the password: false after "该账号已停用" for a user whose account is switched
    // off (state 0 or none), so that the user is not sent after a password or a right.
    bool Enabled(const QString& card);
    // A form's own refusal of a card before its password (no such user, not of this
    // workstation): `say` tells it, after as long as a password check takes, so that the
    // answer's time does not tell which cards exist. MayTry and Enabled refuse so too.
    static void RefuseCard(const std::function<void()>& say);
    // The workstation's password check (an enabled user with the workstation's flag and
    // that password). A wrong one shows `wrongMessage` and counts, while the policy is on;
    // the one that locks the account says so with it.
    bool CheckPassword(const QString& card, const QString& password, const QString& wrongMessage);
    TEmrYHRZ& Policy() { return *policy_; }
    // Every step passed: the failures are forgotten. False after the message when the
    // counters cannot be written.
    bool Passed(const QString& card);
    // The login form is back after a session.
    static void SessionEnded(QLineEdit* password);

private:
    bool refusedUnread(bool readOk) const;

    QString unreadMessage_;
    std::unique_ptr<TEmrYHRZ> own_;
    TEmrYHRZ* policy_ = nullptr;
};
