#pragma once
// A request to a running program of this user to end itself, so that its file can be
// replaced: the updater asks the workstation it is about to replace. The program listens
// only while it may end without losing anything (its login form waiting for a user); the
// request travels over the user's private inter-program socket named after the program
// file, so only a copy started from that very file is asked.

#include <QObject>
#include <QString>

namespace os {

class CopyDataServer;

class CloseRequestServer : public QObject {
    Q_OBJECT
public:
    explicit CloseRequestServer(QObject* parent = nullptr);
    ~CloseRequestServer() override;

    // Starts listening for the running program's file; false when it cannot (no private
    // folder, another copy of the same file listens).
    bool Listen();
    void Stop();
    bool IsListening() const;

    // The socket name of a program file.
    static QString Name(const QString& programFile);

signals:
    void CloseRequested();

private:
    void renew();

    CopyDataServer* server_ = nullptr;
};

// Asks the program running from that file to end itself; false when none listens or it did
// not answer in time. The program ends afterwards, on its own time.
bool RequestClose(const QString& programFile, int timeoutMs = 3000);

}  // namespace os
