#pragma once
// One HTTP download into a file, on the thread it lives on (Qt's network access needs no
// worker). The bytes go to "<file>.part", which is renamed to the file only once the
// transfer succeeded; a failed or aborted transfer deletes it, so a file of that name is
// always whole. Only http and https addresses are fetched.

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace net {

class HttpDownload : public QObject {
    Q_OBJECT
public:
    explicit HttpDownload(QObject* parent = nullptr);
    ~HttpDownload() override;

    // Starts the transfer; false with Error() when it cannot start (no web address, the
    // partial file cannot be made). Finished comes later, once, when it started.
    bool Start(const QString& address, const QString& file);
    // Stops a running transfer and deletes the partial file; Finished(false) is not sent.
    void Abort();
    bool IsRunning() const { return reply_ != nullptr; }
    bool Succeeded() const { return succeeded_; }
    QString Error() const { return error_; }

    static QString PartialFile(const QString& file) { return file + QStringLiteral(".part"); }

signals:
    // Bytes so far and in all (-1 while unknown).
    void Progress(qint64 received, qint64 total);
    void Finished(bool ok);

private:
    void write();
    void finish();
    void drop();

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QFile part_;
    QString file_;
    QString error_;
    bool succeeded_ = false;
};

}  // namespace net
