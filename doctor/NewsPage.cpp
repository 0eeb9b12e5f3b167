#include "doctor/NewsPage.h"

#include "doctor/NewsRequestGuard.h"
#include "doctor/NewsSite.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr qint64 kUserLinkMs = 1000;

}  // namespace

NewsPage::NewsPage(const QUrl& news, const NewsBrowserHooks& hooks, QWidget* browser, QObject* parent)
    : QWebEnginePage(parent), news_(news), hooks_(hooks), browser_(browser) {
    // Navigations are decided below; every other request of the page by the guard.
    setUrlRequestInterceptor(new NewsRequestGuard(news, this));
}

void NewsPage::SetOwnHtml(const QString& html) {
    ownHtml_ = true;
    setHtml(html);
}

bool NewsPage::userAskedJustNow() const { return userInput_.isValid() && userInput_.elapsed() < kUserLinkMs; }

bool NewsPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (opener_) return forwardToOpener(url, type);
    if (url.scheme() == QLatin1String("data") && ownHtml_ && isMainFrame) {
        ownHtml_ = false;
        return true;
    }
    // An empty frame of the page itself.
    if (url.scheme() == QLatin1String("about")) return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    if (NewsSite::OnSite(news_, url)) return true;
    // A script's navigation counts as a link too: only one the user has just asked for may
    // be offered elsewhere, so that a page cannot put questions by itself.
    if (isMainFrame && type == NavigationTypeLinkClicked && userAskedJustNow()) offerOffSite(url);
    return false;
}

QWebEnginePage* NewsPage::createWindow(WebWindowType) {
    // What a new window would show comes back to this page (forwardToOpener).
    auto* popup = new NewsPage(news_, hooks_, browser_, this);
    popup->opener_ = this;
    return popup;
}

bool NewsPage::forwardToOpener(const QUrl& url, NavigationType type) {
    if (url.scheme() == QLatin1String("about")) return url.path() == QLatin1String("blank");
    QPointer<NewsPage> opener(opener_);
    if (NewsSite::OnSite(news_, url))
        QTimer::singleShot(0, opener_, [opener, url] {
            if (opener) opener->load(url);
        });
    else if (type == NavigationTypeLinkClicked && opener_->userAskedJustNow())
        opener_->offerOffSite(url);
    deleteLater();
    return false;
}

void NewsPage::offerOffSite(const QUrl& url) {
    if (!hooks_.linkOffSite) return;
    // After the navigation is done with: the hook may ask the user.
    QPointer<QWidget> browser(browser_);
    const auto hook = hooks_.linkOffSite;
    QTimer::singleShot(0, browser_, [browser, hook, url] {
        if (browser) hook(browser, url);
    });
}
