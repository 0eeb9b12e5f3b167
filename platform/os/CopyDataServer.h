#pragma once
// Inter-program messages to a running window (in place of WM_COPYDATA): a local socket in
// the user's private runtime folder, reachable only by processes of the same user. Each
// request carries a number (dwData) and a block of bytes; the sender waits until the
// receiver has taken it, as with a synchronous send, and learns whether it was refused.

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace os {

class CopyDataServer : public QObject {
    Q_OBJECT
public:
    // The largest block accepted; bigger requests are dropped unanswered.
    static constexpr qint64 MaxData = 64 * 1024;

    explicit CopyDataServer(QObject* parent = nullptr);
    ~CopyDataServer() override;

    // Starts listening under the name; a socket left behind by a crashed copy is replaced,
    // one of a live copy is not (false then, as when there is no private folder), with
    // LastError().
    bool Listen(const QString& name);
    bool IsListening() const;
    QString FullName() const;
    QString LastError() const { return error_; }
    // Called by a receiver of Received: the sender is told that its request was not taken,
    // and why (a number of the receiver's own, 1 to 100).
    void RefuseCurrent(int reason = 1) { refusal_ = qBound(1, reason, 100); }

    // The folder of the sockets, readable by this user alone (privateRuntimeFolder); empty
    // when there is none (the sockets are off then).
    static QString SocketFolder();
    // The socket path of a name inside that folder; empty when there is none.
    static QString SocketPath(const QString& name);

signals:
    // One request, delivered on the thread of the server before the sender is answered.
    void Received(quint64 dwData, const QByteArray& data);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* server_;
    QString error_;
    int refusal_ = 0;
};

// Sends one request and waits (up to the timeout) until the receiver took it. False when
// nobody answered in time, or when the receiver refused it (then *refused is set, and
// *reason holds the receiver's reason).
bool SendCopyData(const QString& name, quint64 dwData, const QByteArray& data, int timeoutMs = 5000,
                  bool* refused = nullptr, int* reason = nullptr);

}  // namespace os
