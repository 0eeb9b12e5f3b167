/*
 * Compares addresses by scheme, host and effective port; the page and its request guard both base
 * their decisions on it.
 */
#include "doctor/NewsSite.h"

namespace {

// Fills in the scheme's default port, so an http address with port 80 written out equals one
// without a port.
int portOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

}  // namespace

bool NewsSite::IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Both must be web addresses, so an empty news address matches nothing. The same host over http
// and https counts as two sites.
bool NewsSite::OnSite(const QUrl& news, const QUrl& url) {
    return IsWebAddress(news) && IsWebAddress(url) && news.scheme().toLower() == url.scheme().toLower() &&
           news.host().compare(url.host(), Qt::CaseInsensitive) == 0 && portOf(news) == portOf(url);
}
