#pragma once
// The browser of the news window, in the news module: a page that keeps to the news site,
// no local files, and the window's own text when the page cannot be had.

#include "doctor/NewsBrowserModule.h"

#include <QWebEngineView>

class NewsPage;

class NewsBrowser : public QWebEngineView {
    Q_OBJECT
public:
    NewsBrowser(QWidget* parent, const QUrl& news, const NewsBrowserHooks& hooks);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showFailure(const QString& reason);

    NewsPage* page_;
};
