// The doctor workstation: the entry sets the application title, makes the log file and
// the data module, whose start-up runs the whole interactive session.

#include "core/ConfigSecret.h"
#include "core/TDMod.h"
#include "core/TLog.h"
#include "core/TUISet.h"
#include "doctor/LoginStandIn.h"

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

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("VOVozor"));
    TUISet::SetStyleNumber(TUISet::Doctor);

    TLog log;
    Log = &log;
    TDMod::Options options = TDMod::Options::Doctor();
    options.runLogin = RunLoginStandIn;
    TDMod dmod(options);
    const bool ran = dmod.DataModuleCreate();
    Log = nullptr;
    return ran ? 0 : 1;
}
