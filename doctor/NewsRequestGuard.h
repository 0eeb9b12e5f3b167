#pragma once
// Every request of the news page, not only its navigations: pictures, scripts, style sheets,
// fetch, XHR, beacons and WebSockets go only to the news site (its scheme, host and port; a
// WebSocket to the same host and port over ws for http, wss for https). The page's own
// inline data and blobs stay in the page; anything else is blocked before it leaves.

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class NewsRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    NewsRequestGuard(const QUrl& news, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    // Whether a request for the address may go out from a page of the news site.
    static bool Allowed(const QUrl& news, const QUrl& url);

private:
    QUrl news_;
};
