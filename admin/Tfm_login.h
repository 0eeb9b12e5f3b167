#pragma once
// The administrator login "Pavrel电子病历系统管理工作站": the shared workstation login with
// the SysManager flag; Enter in any field logs in; the password is emptied when the main
// window closes. It also answers the two messages of a finished backup and restore.

#include "shell/StationLogin.h"

#include <QString>
#include <functional>

class QWidget;
class TDMod;

namespace admin {

// A backup or a restore has ended: the main connection is made again.
inline constexpr int WM_EMR_BACKUPDONE = 1500;
inline constexpr int WM_EMR_RESTOREDONE = 1800;

class Tfm_login : public StationLogin {
    Q_OBJECT
public:
    using Hooks = StationLogin::Hooks;

    explicit Tfm_login(QWidget* owner = nullptr, Hooks hooks = {});
    ~Tfm_login() override;

    // The data module's last start-up step: makes the form, shows it modally, frees it.
    // closeAtOnce: the start check, which closes the form as soon as it is up.
    static bool Run(TDMod& dmod, bool closeAtOnce = false);

protected:
    bool event(QEvent* e) override;
    void execMainWindow() override;
};

}  // namespace admin
