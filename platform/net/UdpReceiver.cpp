#include "platform/net/UdpReceiver.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace net {

UdpReceiver::UdpReceiver(QObject* parent) : QObject(parent) {}

UdpReceiver::~UdpReceiver() { Close(); }

bool UdpReceiver::Listen(quint16 port) {
    Close();
    socket_ = new QUdpSocket(this);
    // Without address reuse: on Linux two sockets that both ask for it share a UDP port,
    // and a second program would then take the first one's datagrams.
    if (!socket_->bind(QHostAddress::Any, port, QAbstractSocket::DontShareAddress)) {
        lastError_ = socket_->errorString();
        delete socket_;
        socket_ = nullptr;
        return false;
    }
    lastError_.clear();
    connect(socket_, &QUdpSocket::readyRead, this, &UdpReceiver::readPending);
    return true;
}

void UdpReceiver::Close() {
    if (!socket_) return;
    // Closing frees the port at once; the object goes later, as this may run in its own
    // read signal.
    socket_->close();
    socket_->deleteLater();
    socket_ = nullptr;
}

bool UdpReceiver::IsListening() const { return socket_ && socket_->state() == QAbstractSocket::BoundState; }

quint16 UdpReceiver::Port() const { return IsListening() ? socket_->localPort() : 0; }

void UdpReceiver::readPending() {
    // The socket may be closed by a slot of an earlier datagram.
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram();
        if (!d.isValid()) break;
        emit Received(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}

}  // namespace net
