#pragma once
// The nurse workstation's login "Pavrel电子病历护士工作站": the shared workstation login with
// the caredesk flag; Return in the password box logs in; in networked mode it starts the
// updater.

#include "shell/StationLogin.h"

class TDMod;

namespace nurse {

class Tfm_login : public StationLogin {
    Q_OBJECT
public:
    using Hooks = StationLogin::Hooks;

    explicit Tfm_login(QWidget* owner = nullptr, Hooks hooks = {});

    // The data module's last start-up step: makes the form, shows it modally, frees it.
    // closeAtOnce: the start check, which closes the form as soon as it is up.
    static bool Run(TDMod& dmod, bool closeAtOnce = false);

protected:
    void execMainWindow() override;
};

}  // namespace nurse
