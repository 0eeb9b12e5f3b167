/*
 * Waits for a network reply in a local event loop, and builds on that a check whether a site
 * answers a HEAD request. The wait neither reads nor deletes the reply; that stays with its
 * caller.
 */
#include "platform/net/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace net {

bool waitForReply(QNetworkReply* reply, int timeoutMs) {
    if (reply->isFinished()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        // abort() makes the reply emit finished(), which ends the loop below, so only timedOut
        // tells this end from an ordinary one.
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished()) loop.exec();
    return !timedOut;
}

bool reachable(const QString& site, int timeoutMs) {
    if (!isWebAddress(site)) return false;
    QNetworkAccessManager network;
    QNetworkReply* reply = network.head(QNetworkRequest(QUrl(site)));
    waitForReply(reply, timeoutMs);
    const int error = reply->error();
    const bool finished = reply->isFinished();
    delete reply;
    // Errors below 100 are the network's (refused, unknown host, time-out, …).
    return finished && (error == QNetworkReply::NoError || error >= 100);
}

// An address without a scheme fails, since an empty scheme is neither http nor https.
bool isWebAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace net
