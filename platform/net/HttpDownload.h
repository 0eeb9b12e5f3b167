#pragma once
// One HTTP download into a file, on the thread it lives on (Qt's network access needs no
// worker). The bytes go to "<file>.part", which is renamed to the file only once the
// transfer succeeded; a failed or aborted transfer deletes it, so a file of that name is
// always whole. The partial file is made anew for its owner alone (a file or link found
// there is removed, never followed), and a transfer past the size cap is stopped. Only
// http and https addresses are fetched.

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
    // The most bytes a transfer may bring; 0 for no cap. Set before Start.
    void SetMaxBytes(qint64 bytes) { maxBytes_ = bytes; }
    // The last transfer was stopped at the cap.
    bool TooLarge() const { return tooLarge_; }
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
    bool overCap(qint64 bytes);

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QFile part_;
    QString file_;
    QString error_;
    qint64 maxBytes_ = 0;
    qint64 written_ = 0;
    bool tooLarge_ = false;
    bool succeeded_ = false;
};

}  // namespace net
