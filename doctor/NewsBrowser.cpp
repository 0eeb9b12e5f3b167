#include "doctor/NewsBrowser.h"

#include "doctor/NewsPage.h"
#include "doctor/NewsSite.h"

#include <QChildEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>

NewsBrowser::NewsBrowser(QWidget* parent, const QUrl& news, const NewsBrowserHooks& hooks)
    : QWebEngineView(parent), page_(new NewsPage(news, hooks, this, this)) {
    setObjectName(QStringLiteral("CppWebBrowser"));
    setPage(page_);
    QWebEngineSettings* s = page_->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // A page of the site that cannot be had; not a navigation the page refused, nor the
        // failure text itself.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && NewsSite::OnSite(page_->News(), info.url()))
            showFailure(info.errorString());
    });
    if (!news.isEmpty()) load(news);
}

bool NewsBrowser::event(QEvent* e) {
    // The page's input goes to a child widget the engine makes (and may make again).
    if (e->type() == QEvent::ChildPolished) static_cast<QChildEvent*>(e)->child()->installEventFilter(this);
    return QWebEngineView::event(e);
}

bool NewsBrowser::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        page_->NoteUserInput();
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, e);
}

void NewsBrowser::showFailure(const QString& reason) {
    page_->SetOwnHtml(QStringLiteral("<html><body><p align=center>无法打开资讯页面：%1</p></body></html>")
                          .arg(reason.toHtmlEscaped()));
}
