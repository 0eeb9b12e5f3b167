/*
 * Streams a reply into a partial file and gives that file its final name once the reply has ended
 * well. While a transfer runs, reply_ is set: write() appends what has arrived, and finish() takes
 * the remainder, closes the file and reports. A cap overrun or a write error aborts the reply,
 * which leads into finish() as well; Abort() disconnects first and cleans up by itself.
 */
#include "platform/net/HttpDownload.h"

#include "platform/net/Http.h"
#include "platform/os/PrivateFile.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace net {

HttpDownload::HttpDownload(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

HttpDownload::~HttpDownload() { Abort(); }

bool HttpDownload::Start(const QString& address, const QString& file) {
    Abort();
    succeeded_ = false;
    // Abort() may just have left its text here, and finish() takes a non-empty error_ for a failed
    // transfer.
    error_.clear();
    if (!isWebAddress(address)) {
        error_ = QStringLiteral("不是网址（只下载http和https地址）：") + address;
        return false;
    }
    file_ = file;
    written_ = 0;
    tooLarge_ = false;
    if (!os::openPrivateFile(part_, PartialFile(file), {}, &error_)) return false;
    QNetworkRequest request{QUrl(address.trimmed())};
    // Redirects stay on web addresses and never go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpDownload::write);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A size announced past the cap stops the transfer before its bytes come.
        if (reply_ && (overCap(total) || overCap(received))) return reply_->abort();
        emit Progress(received, total);
    });
    connect(reply_, &QNetworkReply::finished, this, &HttpDownload::finish);
    return true;
}

bool HttpDownload::overCap(qint64 bytes) {
    if (maxBytes_ <= 0 || bytes <= maxBytes_) return false;
    // Rounded up to whole megabytes: a cap of 1572864 bytes gives (1572864 + 1048575) >> 20 = 2.
    if (!tooLarge_) error_ = QStringLiteral("文件超过%1MB，已停止下载").arg((maxBytes_ + (1 << 20) - 1) >> 20);
    tooLarge_ = true;
    return true;
}

void HttpDownload::write() {
    if (!reply_) return;
    const QByteArray bytes = reply_->readAll();
    if (overCap(written_ + bytes.size())) return reply_->abort();
    written_ += bytes.size();
    if (part_.write(bytes) != bytes.size()) {
        // Must be set before abort(): finish() keeps an error already there and otherwise takes
        // the reply's own text.
        error_ = part_.errorString();
        reply_->abort();
    }
}

void HttpDownload::finish() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    // Cleared before Finished is emitted, so a handler already sees IsRunning() false and can call
    // Start() again.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    bool ok = error_.isEmpty() && reply->error() == QNetworkReply::NoError;
    if (ok) {
        const QByteArray rest = reply->readAll();
        ok = !overCap(written_ + rest.size()) && part_.write(rest) == rest.size() && part_.flush();
        if (!ok && !tooLarge_) error_ = part_.errorString();
    } else if (error_.isEmpty()) {
        error_ = reply->errorString();
    }
    part_.close();
    if (ok) {
        // QFile::rename() does not replace an existing file.
        QFile::remove(file_);
        ok = QFile::rename(part_.fileName(), file_);
        if (!ok) error_ = QStringLiteral("不能写入文件：") + file_;
    }
    if (!ok) QFile::remove(part_.fileName());
    succeeded_ = ok;
    emit Finished(ok);
}

void HttpDownload::Abort() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // Without this, abort() would run finish() and emit Finished(false).
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    drop();
    error_ = QStringLiteral("下载已取消");
}

void HttpDownload::drop() {
    part_.close();
    QFile::remove(part_.fileName());
}

}  // namespace net
