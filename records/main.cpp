// The records office workstation archivedesk: the entry makes the data module, which starts
// the local database runner and connects, then runs the login form and with it the session.

#include "core/TDMod.h"
#include "core/TUISet.h"
#include "records/Tfm_login.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TUISet::SetStyleNumber(TUISet::RecordsOffice);
    // The start check: the login form closes as soon as it is up.
    const bool checkStart = QCoreApplication::arguments().contains(QStringLiteral("--check-start"));

    TDMod::Options options = TDMod::Options::RecordsOffice();
    bool loginShown = false;
    options.runLogin = [&](TDMod& dmod) {
        loginShown = records::Tfm_login::Run(dmod, checkStart);
        if (checkStart && loginShown) {
            std::printf("login form reached (ConKind %d, version %s)\n", dmod.ConKind, qPrintable(dmod.VersionText));
            std::fflush(stdout);
        }
    };
    TDMod dmod(options);
    const bool ran = dmod.DataModuleCreate();
    return ran && loginShown ? 0 : 1;
}
