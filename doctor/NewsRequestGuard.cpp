/*
 * Decides for each request the web engine passes in whether it may go out, by reducing its address
 * to a web address and comparing that with the news site.
 */
#include "doctor/NewsRequestGuard.h"

#include "doctor/NewsSite.h"

NewsRequestGuard::NewsRequestGuard(const QUrl& news, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), news_(news) {}

bool NewsRequestGuard::Allowed(const QUrl& news, const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data")) return true;
    // blob:http://host:port/uuid, made by the page itself.
    if (scheme == QLatin1String("blob")) return NewsSite::OnSite(news, QUrl(url.path()));
    if (scheme == QLatin1String("ws") || scheme == QLatin1String("wss")) {
        QUrl web(url);
        // OnSite accepts only http and https, so the scheme is translated first: ws on port 8080
        // is compared as http on 8080, and wss without a port as https on 443.
        web.setScheme(scheme == QLatin1String("ws") ? QStringLiteral("http") : QStringLiteral("https"));
        if (url.port() < 0) web.setPort(-1);
        return NewsSite::OnSite(news, web);
    }
    return NewsSite::OnSite(news, url);
}

// Only refusals are marked; an allowed request goes on unchanged.
void NewsRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!Allowed(news_, info.requestUrl())) info.block(true);
}
