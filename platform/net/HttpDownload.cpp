#include "platform/net/HttpDownload.h"

#include "platform/net/Http.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace net {

HttpDownload::HttpDownload(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

HttpDownload::~HttpDownload() { Abort(); }

bool HttpDownload::Start(const QString& address, const QString& file) {
    Abort();
    succeeded_ = false;
    error_.clear();
    if (!isWebAddress(address)) {
        error_ = QStringLiteral("不是网址（只下载http和https地址）：") + address;
        return false;
    }
    file_ = file;
    part_.setFileName(PartialFile(file));
    if (!part_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = part_.errorString();
        return false;
    }
    QNetworkRequest request{QUrl(address.trimmed())};
    // Redirects stay on web addresses and never go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpDownload::write);
    connect(reply_, &QNetworkReply::downloadProgress, this, &HttpDownload::Progress);
    connect(reply_, &QNetworkReply::finished, this, &HttpDownload::finish);
    return true;
}

void HttpDownload::write() {
    if (!reply_) return;
    const QByteArray bytes = reply_->readAll();
    if (part_.write(bytes) != bytes.size()) {
        error_ = part_.errorString();
        reply_->abort();
    }
}

void HttpDownload::finish() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    bool ok = error_.isEmpty() && reply->error() == QNetworkReply::NoError;
    if (ok) {
        const QByteArray rest = reply->readAll();
        ok = part_.write(rest) == rest.size() && part_.flush();
        if (!ok) error_ = part_.errorString();
    } else if (error_.isEmpty()) {
        error_ = reply->errorString();
    }
    part_.close();
    if (ok) {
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
