#include "nurse/Tfm_login.h"

#include "nurse/Tfm_main.h"


namespace nurse {

namespace {

WorkstationLogin::Options nurseOptions() {
    WorkstationLogin::Options o;
    o.caption = QStringLiteral("Pavrel电子病历护士工作站");
    o.heading = QStringLiteral("Pavrel电子病历 · 护士工作站");
    o.flagColumn = QStringLiteral("caredesk");
    o.refusal = QStringLiteral("您没有权限登录护士工作站！");
    return o;
}

// The hooks of the shared form, handing the nurse form on to the test's.
WorkstationLogin::Hooks sharedHooks(Tfm_login* form, const Tfm_login::Hooks& hooks) {
    WorkstationLogin::Hooks h;
    if (hooks.upgrade)
        h.upgrade = [form, f = hooks.upgrade](const QString& stored) { return f(*form, stored); };
    h.startProgram = hooks.startProgram;
    if (hooks.showMainWindow) h.showMainWindow = [form, f = hooks.showMainWindow] { f(*form); };
    return h;
}

}  // namespace

Tfm_login::Tfm_login(QWidget* owner, Hooks hooks) : WorkstationLogin(owner, nurseOptions(), sharedHooks(this, hooks)) {
    start();
}

Tfm_login::~Tfm_login() = default;

bool Tfm_login::Run(TDMod&, bool closeAtOnce) {
    Tfm_login form(nullptr);
    return form.RunModal(closeAtOnce);
}

bool Tfm_login::HasWorkstationRight(const QString& card) { return IsWorkstationUser(card, QStringLiteral("caredesk")); }

void Tfm_login::openMainWindow() {
    Tfm_main window(nullptr);
    window.exec();
}

}  // namespace nurse
