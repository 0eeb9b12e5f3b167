#pragma once
// A UDP receiver: listens on one port of every address of this computer and hands each
// datagram's bytes, with its sender, to the thread the receiver lives on (the user
// interface thread). A port that cannot be bound is reported to the caller, who decides
// whether to go on without it.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace net {

class UdpReceiver : public QObject {
    Q_OBJECT
public:
    explicit UdpReceiver(QObject* parent = nullptr);
    ~UdpReceiver() override;

    // Binds the port exclusively (a second receiver on a taken port fails); false with
    // LastError() when it cannot. A receiver that listens already is closed first.
    bool Listen(quint16 port);
    void Close();
    bool IsListening() const;
    // The bound port (the chosen one when Listen was given 0), 0 when not listening.
    quint16 Port() const;
    QString LastError() const { return lastError_; }

signals:
    void Received(const QByteArray& bytes, const QHostAddress& sender, quint16 senderPort);

private:
    void readPending();

    QUdpSocket* socket_ = nullptr;
    QString lastError_;
};

}  // namespace net
