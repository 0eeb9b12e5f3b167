// The doctor workstation: the entry sets the application title, makes the log file and
// the data module, whose start-up runs the login form and with it the whole session.

#include "core/ConfigSecret.h"
#include "core/DatabaseRestore.h"
#include "core/TDMod.h"
#include "core/TLog.h"
#include "core/TUISet.h"
#include "doctor/Tfm_login.h"
#include "editor/CEmr.h"
#include "editor/TF_PictureProcc.h"
#include "platform/os/ProgramFonts.h"
#include "platform/os/ProgramHeap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Translations.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

namespace {

// "emr --protect-password": reads a password on standard input and prints its protected
// form for the Password keys of "ConfigEMR.ini".
int protectPassword(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const QString clear = in.readLine();
    const QString sealed = ConfigSecret::Protect(clear);
    if (sealed.isEmpty()) {
        std::fprintf(stderr, "cannot create the key file %s\n", qPrintable(ConfigSecret::KeyFile()));
        return 1;
    }
    std::printf("%s\n", qPrintable(sealed));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--protect-password") == 0) return protectPassword(argc, argv);

    os::useProgramHeap();
    os::useProgramFonts();
    ui::UseChineseLocale();
    QApplication app(argc, argv);
    // The boxes' title; not Qt's display name, which would be added to every window's title.
    ui::MessageBox::setProgramTitle(QStringLiteral("VOVozor"));
    ui::LoadQtTranslations();
    ui::KeepWindowsOnScreen();
    TUISet::SetStyleNumber(TUISet::Doctor);
    CEmr::SetPictureProcessor(&TF_PictureProcc::Process);
    // The start check: the login form closes as soon as it is up.
    const bool checkStart = QCoreApplication::arguments().contains(QStringLiteral("--check-start"));

    TLog log;
    Log = &log;
    TDMod::Options options = TDMod::Options::Doctor();
    bool loginShown = false;
    options.runLogin = [&](TDMod& dmod) {
        loginShown = Tfm_login::Run(dmod, checkStart);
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
    Log = nullptr;
    // With every window and connection gone.
    DatabaseRestore::RunScheduled();
    return ran && loginShown ? 0 : 1;
}
