// The administration workstation admindesk.

#include "admin/Tfm_login.h"
#include "core/TUISet.h"
#include "platform/os/ProgramFonts.h"
#include "platform/os/ProgramHeap.h"
#include "platform/ui/Translations.h"
#include "shell/StationMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    // These three calls run before the QApplication exists, so they cannot rely on it.
    os::useProgramHeap();
    os::useProgramFonts();
    ui::UseChineseLocale();
    QApplication app(argc, argv);
    // The login is passed as a function, and RunStation's result becomes the exit code.
    return RunStation(app, TUISet::Administration, TDMod::Options::Administration(), &admin::Tfm_login::Run);
}
