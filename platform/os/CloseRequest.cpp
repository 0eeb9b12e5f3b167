#include "platform/os/CloseRequest.h"

#include "platform/os/CopyDataServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>

namespace os {

namespace {

constexpr quint64 kClose = 0x434c4f53;   // "CLOS"

}  // namespace

CloseRequestServer::CloseRequestServer(QObject* parent) : QObject(parent) { renew(); }

void CloseRequestServer::renew() {
    delete server_;
    server_ = new CopyDataServer(this);
    connect(server_, &CopyDataServer::Received, this, [this](quint64 dwData, const QByteArray&) {
        if (dwData == kClose) emit CloseRequested();
    });
}

CloseRequestServer::~CloseRequestServer() = default;

QString CloseRequestServer::Name(const QString& programFile) {
    const QFileInfo file(programFile);
    const QString path = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    // Socket paths are short; the hash names the file without its folder's length.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("close-") + QString::fromLatin1(hash);
}

bool CloseRequestServer::Listen() {
    if (server_->IsListening()) return true;
    return server_->Listen(Name(QCoreApplication::applicationFilePath()));
}

// A fresh server: the old one's socket goes with it, and nobody reaches this program.
void CloseRequestServer::Stop() { renew(); }

bool CloseRequestServer::IsListening() const { return server_->IsListening(); }

bool RequestClose(const QString& programFile, int timeoutMs) {
    return SendCopyData(CloseRequestServer::Name(programFile), kClose, {}, timeoutMs);
}

}  // namespace os
