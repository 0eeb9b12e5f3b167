#pragma once
// The login form's side of the updater: while the form waits for a user, the updater that
// it started may ask the program to end so that the program file can be replaced (the
// updater starts it again). During a session, or while another window is open over the
// form, nobody is asked and nothing is lost.

class QDialog;

namespace os {
class CloseRequestServer;
}

class UpdaterCloseRequests {
public:
    explicit UpdaterCloseRequests(QDialog* login);

    // From the updater's start on.
    void Listen();
    // Around the main window of a session.
    void SessionStarts();
    void SessionEnded();

private:
    QDialog* login_;
    os::CloseRequestServer* server_ = nullptr;
    bool listening_ = false;
};
