#pragma once
// The news page's site: the scheme, host and port of the configured address. The news
// window follows the page only within it, and only over the web (no local files).

#include <QUrl>

class NewsSite {
public:
    // An http or https address with a host.
    static bool IsWebAddress(const QUrl& url);
    // The address lies on the site of the news page's address.
    static bool OnSite(const QUrl& news, const QUrl& url);
};
