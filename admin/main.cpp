// The administration workstation admindesk: the entry makes the data module, which starts
// the local database runner and connects, then runs the login form and with it the session.

#include "admin/Tfm_login.h"
#include "core/TDMod.h"
#include "core/TUISet.h"
#include "platform/ui/Translations.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::LoadQtTranslations();
    TUISet::SetStyleNumber(TUISet::Administration);
    // The start check: the login form closes as soon as it is up.
    const bool checkStart = QCoreApplication::arguments().contains(QStringLiteral("--check-start"));

    TDMod::Options options = TDMod::Options::Administration();
    bool loginShown = false;
    options.runLogin = [&](TDMod& dmod) {
        loginShown = admin::Tfm_login::Run(dmod, checkStart);
        if (checkStart && loginShown) {
            std::printf("login form reached (ConKind %d, version %s)\n", dmod.ConKind, qPrintable(dmod.VersionText));
            std::fflush(stdout);
        }
    };
    TDMod dmod(options);
    const bool ran = dmod.DataModuleCreate();
    return ran && loginShown ? 0 : 1;
}
