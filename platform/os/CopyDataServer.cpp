/*
 * Carries one request per connection over a local socket: SendCopyData writes a header and a block
 * of bytes, and the listening side waits until both are complete, emits Received and answers with
 * a single byte. RefuseCurrent sets refusal_, which read() turns into that byte once the signal
 * returns, so a receiver that refuses must do it before its slot ends. Both sides build the path
 * through SocketPath, so equal names meet at the same socket.
 */
#include "platform/os/CopyDataServer.h"

#include "platform/os/PrivateRuntimeFolder.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace os {

namespace {

constexpr quint32 kMagic = 0x434f5059;   // "COPY"
// Magic (4 bytes), dwData (8) and the length of the data (4): 16 bytes, little-endian on both
// sides.
constexpr int kHeaderSize = 4 + 8 + 4;
constexpr char kHandled = 1;
constexpr char kRefused = 2;   // and up: the receiver's reason 1, 2, ...

// The peer must be a process of this user; the socket's permissions already say so, the
// check makes it hold also where they are not enforced.
bool sameUser(const QLocalSocket* socket) {
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

}  // namespace

CopyDataServer::CopyDataServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &CopyDataServer::accept);
}

CopyDataServer::~CopyDataServer() { server_->close(); }

QString CopyDataServer::SocketFolder() { return privateRuntimeFolder(); }

QString CopyDataServer::SocketPath(const QString& name) {
    const QString folder = SocketFolder();
    if (folder.isEmpty()) return {};
    // A slash would point into a subfolder, so "a/b" becomes "a_b"; a name that already reads
    // "a_b" shares that path.
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(folder).filePath(safe);
}

bool CopyDataServer::Listen(const QString& name) {
    server_->close();
    error_.clear();
    const QString path = SocketPath(name);
    if (path.isEmpty()) {
        error_ = QStringLiteral("没有只属于本用户的运行目录");
        return false;
    }
    // A private socket is made aside and renamed over the path, which would take the name
    // from a live copy: ask first.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500)) {
        error_ = QStringLiteral("已有程序在使用");
        return false;
    }
    // The probe reached nobody, so whatever lies at the path is taken as left over from a copy
    // that is gone.
    QLocalServer::removeServer(path);
    if (server_->listen(path)) return true;
    error_ = server_->errorString();
    return false;
}

bool CopyDataServer::IsListening() const { return server_->isListening(); }
QString CopyDataServer::FullName() const { return server_->fullServerName(); }

void CopyDataServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // A socket is freed by its own disconnect, so abort() here and in read() is enough to drop
        // one.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // looked at now.
        read(socket);
    }
}

void CopyDataServer::read(QLocalSocket* socket) {
    if (socket->bytesAvailable() < kHeaderSize) return;
    // Peeked, not read: while the data is still incomplete, the header has to stay in the buffer
    // for the next readyRead.
    const QByteArray header = socket->peek(kHeaderSize);
    QDataStream in(header);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 magic = 0, size = 0;
    quint64 dwData = 0;
    in >> magic >> dwData >> size;
    if (magic != kMagic || size > MaxData) {
        socket->abort();
        return;
    }
    // With a size of 100, nothing is taken out before 116 bytes have arrived.
    if (socket->bytesAvailable() < kHeaderSize + qint64(size)) return;
    socket->read(kHeaderSize);
    const QByteArray data = socket->read(size);
    // One request per connection: later bytes must not start a second read() of this socket while
    // the receiver's slot is still running.
    socket->disconnect(this);
    // The receiver may run a modal box; the sender may give up meanwhile.
    const QPointer<QLocalSocket> alive(socket);
    refusal_ = 0;
    emit Received(dwData, data);
    if (!alive) return;
    // Refusal 0 answers 1 (taken), reason 1 answers 2 and reason 100 answers 101, which still fits
    // a signed char; SendCopyData undoes the shift.
    const char answer = refusal_ ? char(kRefused - 1 + refusal_) : kHandled;
    socket->write(&answer, 1);
    refusal_ = 0;
    socket->flush();
    socket->disconnectFromServer();
}

bool SendCopyData(const QString& name, quint64 dwData, const QByteArray& data, int timeoutMs, bool* refused,
                  int* reason) {
    if (refused) *refused = false;
    if (reason) *reason = 0;
    const QString path = CopyDataServer::SocketPath(name);
    // Turned away before connecting, since the server would drop a block this large without an
    // answer.
    if (data.size() > CopyDataServer::MaxData || path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kMagic << dwData << quint32(data.size());
    request.append(data);
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    char answer = 0;
    if (socket.read(&answer, 1) != 1) return false;
    if (answer >= kRefused) {
        if (refused) *refused = true;
        if (reason) *reason = answer - kRefused + 1;
    }
    return answer == kHandled;
}

}  // namespace os
