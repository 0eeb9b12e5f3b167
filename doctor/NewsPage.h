#pragma once
// The news browser's page: it follows a navigation only within the news site; a link the
// user has just clicked off the site is handed to the window's hook, every other navigation
// off it (scripts, frames, redirects, local files) goes nowhere. What a new window would
// show comes back to this page under the same rule; no other window opens. Every other
// request of the page goes only to the site (NewsRequestGuard).

#include "doctor/NewsBrowserModule.h"

#include <QElapsedTimer>
#include <QWebEnginePage>

class NewsPage : public QWebEnginePage {
    Q_OBJECT
public:
    NewsPage(const QUrl& news, const NewsBrowserHooks& hooks, QWidget* browser, QObject* parent);

    const QUrl& News() const { return news_; }
    // The browser's own text (the failure of a load), the one page it shows off the site.
    void SetOwnHtml(const QString& html);
    // The user pressed a key or a mouse button in the page: a link followed just after is theirs.
    void NoteUserInput() { userInput_.start(); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool userAskedJustNow() const;
    // A new window's page: its one navigation goes to the page that opened it.
    bool forwardToOpener(const QUrl& url, NavigationType type);
    void offerOffSite(const QUrl& url);

    QUrl news_;
    NewsBrowserHooks hooks_;
    QWidget* browser_;
    bool ownHtml_ = false;
    QElapsedTimer userInput_;
    NewsPage* opener_ = nullptr;
};
