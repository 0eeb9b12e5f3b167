/*
 * Supplies the shared workstation login with the nurse desk's texts and switches, and runs the
 * nurse main window modally as its execMainWindow step.
 */
#include "nurse/Tfm_login.h"

#include "nurse/Tfm_main.h"


namespace nurse {

namespace {

StationLogin::Options options() {
    StationLogin::Options o;
    o.caption = QStringLiteral("Pavrel电子病历护士工作站");
    o.panelTitle = QStringLiteral("Pavrel电子病历 · 护士工作站");
    o.refusal = QStringLiteral("您没有权限登录护士工作站！");
    o.startUpdater = true;
    // Return in the password box logs in, as at the other desks.
    o.enterInPasswordLogsIn = true;
    return o;
}

}  // namespace

Tfm_login::Tfm_login(QWidget* owner, Hooks hooks) : StationLogin(owner, options(), std::move(hooks)) {
    singleMachineStart();
    // FormCreate is skipped when quit_ is set after singleMachineStart, so these two calls must
    // keep their order.
    if (!quit_) FormCreate();
}

bool Tfm_login::Run(TDMod&, bool closeAtOnce) {
    Tfm_login form(nullptr);
    return form.RunModal(closeAtOnce);
}

void Tfm_login::execMainWindow() {
    Tfm_main window(nullptr);
    window.exec();
}

}  // namespace nurse
