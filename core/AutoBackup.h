#pragma once
// The automatic backup of the local file that the doctor workstation's login form makes
// when it closes at the end of the program: when it is switched on in Emr_Backup and its
// period has passed, "emr.mdb" is copied to the automatic backup folder under today's
// date, and only a copy that succeeded starts the next period.

#include <functional>

class TDataBase;

class AutoBackup {
public:
    // showWaiting(true) before the copy and showWaiting(false) after it, for the login's wait
    // window ("正在备份数据库，请稍候.."). Answers whether a copy was made.
    static bool Run(TDataBase& db, int conKind, const std::function<void(bool)>& showWaiting = {});
};
