/*
 * Runs the start and the modal login of the records workstation and stores the group rights that
 * come with it. The constructor does the single-machine start first, then may ask for the first
 * user, and only then runs FormCreate. Once a password is accepted, SaveGroupRights goes from the
 * card number to the user's group and from the group to its rights document, which it writes to a
 * scratch file.
 */
#include "records/Tfm_login.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ScratchFile.h"
#include "records/Tfm_SetFirst.h"
#include "records/Tfm_main.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace records {

namespace {

const QString kWorkstation = QStringLiteral("病案管理工作站");

StationLogin::Options options() {
    StationLogin::Options o;
    o.caption = QStringLiteral("Pavrel电子病历病案管理工作站");
    o.panelTitle = QStringLiteral("Pavrel电子病历 · 病案管理工作站");
    o.refusal = QStringLiteral("您没有权限登录病案管理工作站！");
    o.enterInPasswordLogsIn = true;
    return o;
}

}  // namespace

Tfm_login::Tfm_login(QWidget* owner, Hooks hooks) : StationLogin(owner, options(), std::move(hooks)) {
    singleMachineStart();
    // When the single-machine start sets quit_, neither the database nor the form is touched any
    // more.
    if (quit_) return;
    if (DMod && DMod->ConKind == 2 && DMod->db) CheckFirstRun(this);
    FormCreate();
}

bool Tfm_login::Run(TDMod&, bool closeAtOnce) {
    Tfm_login form(nullptr);
    return form.RunModal(closeAtOnce);
}

void Tfm_login::CheckFirstRun(QWidget* owner) {
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select FirstRun from EMR_ModuleSet where wordstation = ?"), true,
                        {kWorkstation}) <= 0 ||
        !q.field(QStringLiteral("FirstRun")).toBool())
        return;
    Tfm_SetFirst dialog(owner);
    // A cancelled dialog leaves FirstRun set, so the question comes again at the next start.
    if (dialog.exec() != QDialog::Accepted) return;
    DMod->db->Query(q, QStringLiteral("update EMR_ModuleSet set FirstRun = 0 where wordstation = ?"), false,
                    {kWorkstation});
}

QString Tfm_login::RightsFile() { return os::scratchFile(QStringLiteral("temp.xml")); }

void Tfm_login::SaveGroupRights(const QString& card) {
    if (!DMod || !DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select yhzbh from EMR_YHB where GZKH = ?"), true, {card}) <= 0) return;
    // Copied out of q, because the next query reuses the same object.
    const QString group = q.field(QStringLiteral("yhzbh")).toString();
    if (group.isEmpty()) return;
    if (DMod->db->Query(q, QStringLiteral("select qxs from EMR_YHZB where yhzbh = ?"), true, {group}) <= 0) return;
    const QString path = RightsFile();
    if (path.isEmpty()) return;
    // Replaced whole or left as it was.
    QSaveFile file(path);
    // Access is narrowed before the rights are written; returning without commit leaves an
    // existing file unchanged.
    if (!file.open(QIODevice::WriteOnly) || !os::ownerOnly(file)) return;
    file.write(q.field(QStringLiteral("qxs")).toBytes());
    file.commit();
}

void Tfm_login::execMainWindow() {
    Tfm_main window(nullptr);
    window.exec();
}

}  // namespace records
