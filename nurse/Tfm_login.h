#pragma once
// The nurse workstation's login "Pavrel电子病历护士工作站": the shared workstation login
// with the caredesk flag, Enter moving on from field to field, and the nurse main window.

#include "shell/WorkstationLogin.h"

#include <QString>
#include <functional>

class QWidget;
class TDMod;

namespace nurse {

class Tfm_login : public WorkstationLogin {
    Q_OBJECT
public:
    // What the tests replace: the upgrade window, the updater start and the main window.
    struct Hooks {
        // Shows the upgrade for the stored version, which is below the program's; false when
        // the program must end.
        std::function<bool(Tfm_login&, const QString& storedVersion)> upgrade;
        // Starts a program of the program folder without waiting.
        std::function<bool(const QString& program)> startProgram;
        // Shows the main window modally (by default nurse::Tfm_main).
        std::function<void(Tfm_login&)> showMainWindow;
    };

    explicit Tfm_login(QWidget* owner = nullptr, Hooks hooks = {});
    ~Tfm_login() override;

    // The data module's last start-up step: makes the form, shows it modally, frees it.
    // closeAtOnce: the start check, which closes the form as soon as it is up.
    static bool Run(TDMod& dmod, bool closeAtOnce = false);

    // An enabled user with the caredesk flag.
    static bool HasWorkstationRight(const QString& card);

protected:
    void openMainWindow() override;
};

}  // namespace nurse
