#include "shell/UpdaterCloseRequests.h"

#include "platform/os/CloseRequest.h"

#include <QApplication>
#include <QDialog>

UpdaterCloseRequests::UpdaterCloseRequests(QDialog* login) : login_(login) {}

void UpdaterCloseRequests::Listen() {
    if (!server_) {
        server_ = new os::CloseRequestServer(login_);
        QObject::connect(server_, &os::CloseRequestServer::CloseRequested, login_, [this] {
            // A box or form over the login holds what someone is doing.
            if (listening_ && QApplication::activeModalWidget() == login_) login_->close();
        });
    }
    listening_ = true;
    // Without a private folder, or beside another copy of the same file, the updater falls
    // back to asking the user to close the program.
    server_->Listen();
}

void UpdaterCloseRequests::SessionStarts() {
    if (!server_ || !listening_) return;
    server_->Stop();
}

void UpdaterCloseRequests::SessionEnded() {
    if (server_ && listening_) server_->Listen();
}
