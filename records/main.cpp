// The records office workstation archivedesk.

#include "platform/os/ProgramFonts.h"
#include "platform/os/ProgramHeap.h"
#include "records/Tfm_login.h"
#include "core/TUISet.h"
#include "platform/ui/Translations.h"
#include "shell/StationMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The heap, font and locale setup comes first, so it is already done when QApplication is
    // constructed; RunStation's result becomes the process exit code.
    os::useProgramHeap();
    os::useProgramFonts();
    ui::UseChineseLocale();
    QApplication app(argc, argv);
    return RunStation(app, TUISet::RecordsOffice, TDMod::Options::RecordsOffice(), &records::Tfm_login::Run);
}
