#include "doctor/Tfm_emrinfo.h"

#include "core/ConfigManage.h"
#include "shell/WebSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

namespace {

void disableSandboxUnderRoot() {
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace

void Tfm_emrinfo::PrepareApplication() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    disableSandboxUnderRoot();
}

Tfm_emrinfo::Tfm_emrinfo(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_emrinfo"));
    setWindowTitle(QStringLiteral("Pavrel资讯"));
    // A window of its own on the task bar.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    disableSandboxUnderRoot();
    auto* column = new QVBoxLayout(this);
    CppWebBrowser = new QWebEngineView(this);
    CppWebBrowser->setObjectName(QStringLiteral("CppWebBrowser"));
    column->addWidget(CppWebBrowser, 1);
    CheckBox = new QCheckBox(QStringLiteral("下次不再自动弹出"), this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->setVisible(false);
    column->addWidget(CheckBox);
    connect(CheckBox, &QCheckBox::clicked, this, &Tfm_emrinfo::CheckBoxClick);
    connect(CppWebBrowser->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // The failure text is itself a page without an address: it must not fail again.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.url().scheme() != QLatin1String("data"))
            showFailure(failureReason(int(info.errorDomain()), info.errorCode()));
    });
    resize(810, 607);
    navigate(WebSettings::NewsPage());
}

bool Tfm_emrinfo::HasNewsPage() {
    const QString address = WebSettings::NewsPage();
    return !address.isEmpty() && QUrl(address).isValid();
}

void Tfm_emrinfo::CheckBoxClick() {
    ConfigManage::IniFile()->WriteBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"),
                                       !CheckBox->isChecked());
}

void Tfm_emrinfo::navigate(const QString& address) {
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid()) return;
    CppWebBrowser->load(url);
}

QString Tfm_emrinfo::failureReason(int domain, int code) {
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

void Tfm_emrinfo::showFailure(const QString& reason) {
    CppWebBrowser->setHtml(QStringLiteral("<html><body><p align=center>无法打开资讯页面：%1</p></body></html>")
                               .arg(reason.toHtmlEscaped()));
}
