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
            showFailure(failureReason(int(info.errorDomain()), info.errorCode()));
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

QString NewsBrowser::failureReason(int domain, int code) {
    // The browser's own texts are English ("net::ERR_CONNECTION_REFUSED"): said in Chinese.
    if (domain == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return QStringLiteral("资讯服务器答复错误（HTTP %1）。").arg(code);
    switch (code) {
    case -102: return QStringLiteral("资讯服务器拒绝连接，请确认服务器已启动。");
    case -105: return QStringLiteral("找不到资讯服务器，请检查资讯页面的地址。");
    case -106: return QStringLiteral("网络未连接。");
    case -7:
    case -118: return QStringLiteral("连接资讯服务器超时。");
    case -6: return QStringLiteral("资讯页面不存在。");
    default: return QStringLiteral("网络错误（代码 %1）。").arg(code);
    }
}

void NewsBrowser::showFailure(const QString& reason) {
    page_->SetOwnHtml(QStringLiteral("<html><body><p align=center>无法打开资讯页面：%1</p></body></html>")
                          .arg(reason.toHtmlEscaped()));
}
