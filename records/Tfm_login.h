#pragma once
// The records office's login "Pavrel电子病历病案管理工作站": the shared workstation login
// with the archivedesk flag. In single-machine mode the first start has the first user made
// in "基本设置"; a login writes the rights document of the user's group to the scratch file "temp.xml".

#include "shell/StationLogin.h"

class TDMod;

namespace records {

class Tfm_login : public StationLogin {
    Q_OBJECT
public:
    using Hooks = StationLogin::Hooks;

    explicit Tfm_login(QWidget* owner = nullptr, Hooks hooks = {});

    // The program's run: makes the form, shows it modally, frees it. closeAtOnce: the start
    // check, which closes the form as soon as it is up.
    static bool Run(TDMod& dmod, bool closeAtOnce = false);

    // While EMR_ModuleSet says so, "基本设置" makes the first user; the mark goes only once
    // a user was made.
    void CheckFirstRun(QWidget* owner);
    static void SaveGroupRights(const QString& card);
    static QString RightsFile();

protected:
    void passwordAccepted(const QString& card) override { SaveGroupRights(card); }
    void execMainWindow() override;
};

}  // namespace records
