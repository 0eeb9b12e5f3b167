/*
 * Guards the password step of a login with the policy object behind policy_, which holds the lock
 * and the failure count. A caller goes through MayTry(), CheckPassword() and Passed() in that
 * order and stops at the first false. Each of them shows its own message before refusing, so the
 * caller need not add one.
 */
#include "shell/LoginGate.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "shell/Mypower.h"
#include "shell/TEmrYHRZ.h"
#include "platform/os/PasswordHash.h"

#include <QLineEdit>

namespace {

void refuse(const QString& text) { CEmrError().ShowError(QStringLiteral("错误："), text); }

}  // namespace

// A global policy object is only borrowed and must outlive the gate; own_ is filled just when
// there is none.
LoginGate::LoginGate(QString unreadMessage) : unreadMessage_(std::move(unreadMessage)), policy_(EmrYHRZ) {
    if (!policy_) {
        own_ = std::make_unique<TEmrYHRZ>();
        policy_ = own_.get();
    }
}

// Defined here because the header only declares TEmrYHRZ, and unique_ptr needs the complete type
// to delete it.
LoginGate::~LoginGate() = default;

bool LoginGate::refusedUnread(bool readOk) const {
    if (readOk) return false;
    refuse(unreadMessage_);
    return true;
}

bool LoginGate::MayTry(const QString& card) {
    bool ok = false;
    const bool on = policy_->IsPolicyOn(&ok);
    // Whether the read worked is tested before its result, or an unreadable policy would pass for
    // one that is switched off.
    if (refusedUnread(ok)) return false;
    if (!on) return true;
    QDateTime until;
    const bool locked = policy_->IsLocked(card.trimmed(), &ok, &until);
    if (refusedUnread(ok)) return false;
    if (!locked) return true;
    const QString text = LockedText(until);
    RefuseCard([text] { refuse(text); });
    return false;
}

QString LoginGate::LockedText(const QDateTime& until) {
    if (!until.isValid()) return QStringLiteral("账号已锁定！");
    return QStringLiteral("账号已锁定！%1以后可再登录。").arg(until.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

bool LoginGate::Enabled(const QString& card) {
    if (!IsDisabledUser(card)) return true;
    RefuseCard([] { refuse(QStringLiteral("该账号已停用")); });
    return false;
}

void LoginGate::RefuseCard(const std::function<void()>& say) {
    os::spendPasswordCheck();
    say();
}

bool LoginGate::CheckPassword(const QString& card, const QString& password, const QString& wrongMessage) {
    // A disabled user, or one without the workstation's flag, never passes.
    if (DMod && DMod->person.CheckPassword(card, password) && IsEnabledUser(card)) return true;
    // A right password of a user who is not enabled comes here too, and so counts as a failure.
    // LoginFailed() is reached only when the policy was read and is on.
    bool ok = false;
    if (!policy_->IsPolicyOn(&ok) || !ok || !policy_->LoginFailed(card.trimmed())) {
        refuse(wrongMessage);
        return false;
    }
    // The failure that locks the account says so at once.
    bool read = false;
    QDateTime until;
    if (policy_->IsLocked(card.trimmed(), &read, &until) && read)
        refuse(wrongMessage + QLatin1Char('\n') + LockedText(until));
    else
        refuse(wrongMessage);
    return false;
}

bool LoginGate::Passed(const QString& card) {
    bool ok = false;
    const bool on = policy_->IsPolicyOn(&ok);
    if (refusedUnread(ok)) return false;
    // With the policy off the counters are left alone. A failed write refuses with the same
    // message as an unread policy.
    return !on || !refusedUnread(policy_->LoginSucceeded(card.trimmed()));
}

void LoginGate::SessionEnded(QLineEdit* password) {
    password->clear();
    password->setFocus();
}
