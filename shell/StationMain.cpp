/*
 * Prepares the interface, builds the data module with the login as its callback, and turns the
 * outcome into an exit code. Translations, window placement and style are set before the module
 * exists. A scheduled database restore comes last.
 */
#include "shell/StationMain.h"

#include "core/DatabaseRestore.h"
#include "core/TUISet.h"
#include "platform/ui/Translations.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <cstdio>

int RunStation(QApplication&, int style, TDMod::Options options, bool (*runLogin)(TDMod&, bool closeAtOnce)) {
    ui::LoadQtTranslations();
    ui::KeepWindowsOnScreen();
    TUISet::SetStyleNumber(style);
    const bool checkStart = QCoreApplication::arguments().contains(QStringLiteral("--check-start"));
    bool loginShown = false;
    options.runLogin = [&](TDMod& dmod) {
        loginShown = runLogin(dmod, checkStart);
        if (checkStart && loginShown) {
            std::printf("login form reached (ConKind %d, version %s)\n", dmod.ConKind, qPrintable(dmod.VersionText));
            std::fflush(stdout);
        }
    };
    bool ran = false;
    {
        TDMod dmod(options);
        ran = dmod.DataModuleCreate();
    }
    // With every window and connection gone.
    DatabaseRestore::RunScheduled();
    // A failed DataModuleCreate, or a callback that was not called or returned false, gives 1.
    return ran && loginShown ? 0 : 1;
}
