/*
 * Answers whether a card may do something, by asking the user tables afresh at each call.
 * HasPower() looks up a named right, the enabled and disabled checks look at the account's state
 * and flag, and CheckPowerOrAuthorise() lets a second person lend a right the first one lacks.
 * That path runs the password through LoginGate and leaves a log entry, whatever the outcome.
 */
#include "shell/Mypower.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "shell/LoginGate.h"
#include "shell/PowerOptions.h"
#include "shell/TEmrRz.h"
#include "shell/Tfm_checkpower.h"

#include <QLineEdit>
#include <memory>

namespace {

TDataBase* database() { return DMod ? DMod->db.get() : nullptr; }

// False also when there is no database, so checks that need a row to say yes then refuse.
bool anyRow(const QString& sql, const QVariantList& values) {
    TDataBase* db = database();
    if (!db) return false;
    db::Query q;
    return db->Query(q, sql, true, values) > 0;
}

const QString kWrongPassword = QStringLiteral("您输入的工作口令不正确或该用户没有权限登录该工作站！");

// The entry is filed under the authoriser, with the applicant, the person logged in, named in its
// text. Without a global log writer a temporary one is made and told the workstation. The name
// stays empty if the authoriser's card has no row.
void logAuthorisation(const QString& authoriser, const QString& right, bool granted) {
    std::unique_ptr<TEmrRz> own;
    TEmrRz* writer = EmrRz;
    if (!writer) {
        own = std::make_unique<TEmrRz>();
        own->SetWorkstation(PowerOptions::Current().workstation);
        writer = own.get();
    }
    QString name;
    db::Query q;
    if (TDataBase* db = database();
        db && db->Query(q, QStringLiteral("select XM from EMR_YHB where GZKH = ?"), true, {authoriser}) > 0)
        name = q.field(QStringLiteral("XM")).toString();
    const CPerson* current = DMod ? &DMod->person : nullptr;
    const QString forWhom = current ? current->XM + QStringLiteral("(") + current->GZKH + QStringLiteral(")") : QString();
    writer->WriteLog(QStringLiteral("授权"),
                     (granted ? QStringLiteral("授权通过：") : QStringLiteral("授权未通过：")) + right +
                         QStringLiteral("，申请人") + forWhom,
                     name, authoriser);
}

}  // namespace

bool HasPower(const QString& card, const QString& right) {
    // A user with qxzid '10' has every right in every workstation and needs no row in EMR_YHBQX.
    if (anyRow(QStringLiteral("select GZKH from EMR_YHB where GZKH = ? and qxzid = '10'"), {card})) return true;
    // The right's name counts only together with the current workstation; the same name granted
    // for another one does not help.
    return anyRow(QStringLiteral("select gzkh from EMR_YHBQX where gzkh = ? and qxid in"
                                 " (select qxid from EMR_QX where qxmc = ? and workstation = ?)"),
                  {card, right, PowerOptions::Current().workstation});
}

bool IsEnabledUser(const QString& card) {
    // The column is one of the fixed flag columns, never outside input.
    return anyRow(QStringLiteral("select GZKH from EMR_YHB where GZKH = ? and zt <> 0 and %1 <> 0")
                      .arg(PowerOptions::Current().flagColumn),
                  {card});
}

// Not the opposite of IsEnabledUser(): a card with no row is neither, and a user who merely lacks
// the workstation's flag is not disabled.
bool IsDisabledUser(const QString& card) {
    return anyRow(QStringLiteral("select GZKH from EMR_YHB where GZKH = ? and (zt is null or zt = 0)"), {card});
}

bool CheckPasswordAndPower(const QString& card, const QString& password, const QString& right) {
    // Locks and failures count as at a login, in every workstation: the box is another way
    // to try a password.
    LoginGate gate(QStringLiteral("无法读取登录策略，不能授权！"));
    // The order matters: a locked account is turned away before its password is tried. Passed()
    // comes before the right is looked up, so a correct password clears the failures even if the
    // right is then missing.
    if (!gate.MayTry(card) || !gate.CheckPassword(card, password, kWrongPassword) || !gate.Passed(card)) return false;
    return HasPower(card, right);
}

bool CheckSystemManager(const QString& card) {
    // Asks for the administration flag, whichever workstation is running.
    const QString flag = TDialectDataBase::FlagColumn(TDialectDataBase::Workstation::Administration);
    if (anyRow(QStringLiteral("select GZKH from EMR_YHB where GZKH = ? and zt <> 0 and %1 <> 0").arg(flag), {card}))
        return true;
    CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("你没有该权限！"));
    return false;
}

bool CheckPowerOrAuthorise(const QString& card, const QString& right) {
    if (HasPower(card, right)) return true;
    Tfm_checkpower dialog(nullptr);
    // Cancelling the box ends here without a log entry; from here on both a granted and a refused
    // attempt are logged.
    if (dialog.exec() != QDialog::Accepted) return false;
    const QString authoriser = dialog.AdvEdit1->text();
    const bool granted = CheckPasswordAndPower(authoriser, dialog.Edit1->text(), right);
    // The password leaves the field as soon as it has been checked, before logging or any further
    // message.
    dialog.Edit1->clear();
    logAuthorisation(authoriser.trimmed(), right, granted);
    if (!granted) CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("你没有该权限！"));
    return granted;
}
