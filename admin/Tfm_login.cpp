/*
 * Adapts the shared StationLogin to the administrator's workstation: it supplies the texts and
 * options, opens the main window, and answers the messages sent when a backup or restore has
 * ended. Run() makes the form and hands control to RunModal() of the base class; execMainWindow()
 * is the override that brings up the main window.
 */
#include "admin/Tfm_login.h"

#include "admin/Tfrm_AdmindeskMain.h"
#include "core/TDMod.h"
#include "platform/ui/WindowMessage.h"

#include <QThread>

namespace admin {

namespace {

StationLogin::Options adminOptions() {
    StationLogin::Options o;
    o.caption = QStringLiteral("Pavrel电子病历系统管理工作站");
    o.panelTitle = QStringLiteral("Pavrel电子病历 · 系统管理工作站");
    o.refusal = QStringLiteral("您没有权限登录系统管理工作站！");
    // The updater is started by the doctor's login alone.
    o.enterLogsIn = true;
    return o;
}

}  // namespace

// singleMachineStart() has to run first: when quit_ is set after it, the form is not set up at
// all.
Tfm_login::Tfm_login(QWidget* owner, Hooks hooks) : StationLogin(owner, adminOptions(), std::move(hooks)) {
    singleMachineStart();
    if (!quit_) FormCreate();
}

Tfm_login::~Tfm_login() = default;

// The form lives on the stack, so it is gone by the time the caller sees the result of RunModal().
bool Tfm_login::Run(TDMod&, bool closeAtOnce) {
    Tfm_login form(nullptr);
    return form.RunModal(closeAtOnce);
}

bool Tfm_login::event(QEvent* e) {
    if (e->type() == ui::WindowMessage::eventType()) {
        const int message = static_cast<ui::WindowMessage*>(e)->message();
        if (message == WM_EMR_BACKUPDONE || message == WM_EMR_RESTOREDONE) {
            if (DMod) {
                DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), message == WM_EMR_BACKUPDONE
                                                                      ? QStringLiteral("手动备份成功！")
                                                                      : QStringLiteral("还原数据库成功！"));
                // The same connection values again: a restored file is read from now on.
                if (DMod->db) {
                    // The values are copied before close(), so reopening does not depend on what a
                    // closed connection still holds.
                    const db::ConnectionParams params = DMod->db->MainConnection.params();
                    DMod->db->MainConnection.close();
                    DMod->db->MainConnection.open(params);
                }
            }
            QThread::msleep(300);
            return true;
        }
    }
    return StationLogin::event(e);
}

void Tfm_login::execMainWindow() {
    Tfrm_AdmindeskMain window(nullptr);
    // A window that failed to build is reported and dropped without being shown.
    if (!window.BuildError().isEmpty()) {
        if (DMod) DMod->ErrorBox.ShowError(QStringLiteral("错误："), window.BuildError());
        return;
    }
    window.exec();
}

}  // namespace admin
