#include "doctor/Tfm_emrinfo.h"

#include "core/ConfigManage.h"
#include "doctor/NewsBrowserModule.h"
#include "doctor/NewsSite.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/ui/MessageBox.h"
#include "shell/WebSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeySequence>
#include <QLabel>
#include <QOpenGLContext>
#include <QPointer>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

// QtGui's hook for the context the web engine shares its drawing with, which the
// application attribute Qt::AA_ShareOpenGLContexts would make at every start (exported by
// QtGui for the web engine and Qt Quick; declared in its private header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// What the application attribute does at start, done when the browser is first needed:
// the GL stack is loaded only then.
void shareDrawingContext() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace

Tfm_emrinfo::Tfm_emrinfo(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_emrinfo"));
    setWindowTitle(QStringLiteral("Pavrel资讯"));
    // A window of its own on the task bar.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    QString why;
    CppWebBrowser = makeBrowser(QUrl(WebSettings::NewsPage()), &why);
    if (CppWebBrowser) {
        column->addWidget(CppWebBrowser, 1);
    } else {
        Notice = new QLabel(why, this);
        Notice->setObjectName(QStringLiteral("Notice"));
        Notice->setAlignment(Qt::AlignCenter);
        Notice->setWordWrap(true);
        column->addWidget(Notice, 1);
    }
    CheckBox = new QCheckBox(QStringLiteral("下次不再自动弹出"), this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->setVisible(false);
    column->addWidget(CheckBox);
    connect(CheckBox, &QCheckBox::clicked, this, &Tfm_emrinfo::CheckBoxClick);
    // Escape closes the window wherever the keyboard is, the browser's failure text too:
    // the browser hands back only the keys its page left alone.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    resize(810, 607);
}

bool Tfm_emrinfo::HasNewsPage() {
    const QString address = WebSettings::NewsPage();
    return !address.isEmpty() && QUrl(address).isValid();
}

bool Tfm_emrinfo::NeedsOrdinaryUser() {
    if (::geteuid() != 0) return false;
    const bool engineFlag = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
                            qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
    return !engineFlag;
}

void Tfm_emrinfo::CheckBoxClick() {
    ConfigManage::IniFile()->WriteBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"),
                                       !CheckBox->isChecked());
}

QWidget* Tfm_emrinfo::makeBrowser(const QUrl& address, QString* why) {
    if (!address.isEmpty() && !NewsSite::IsWebAddress(address)) {
        *why = QStringLiteral("资讯页面地址“%1”不是http或https网址，不能打开。").arg(address.toDisplayString());
        return nullptr;
    }
    if (NeedsOrdinaryUser()) {
        *why = QStringLiteral("资讯页面不能以root（超级用户）身份打开：浏览器的安全沙箱不允许。请以普通用户登录系统后再运行本程序。");
        return nullptr;
    }
    // Loaded once and kept: the web engine cannot be unloaded from a running program.
    static auto* module = new os::OutsideLibrary(QLatin1String(kNewsModule));
    if (!module->isLoaded()) shareDrawingContext();
    const auto create = module->load() ? reinterpret_cast<NewsBrowserCreate>(module->resolve(kNewsBrowserCreate)) : nullptr;
    if (!create) {
        *why = QStringLiteral("无法加载资讯页面模块%1：%2").arg(module->path(), module->errorString());
        return nullptr;
    }
    static const NewsBrowserHooks hooks{&Tfm_emrinfo::linkOffSite};
    return create(this, address, &hooks);
}

void Tfm_emrinfo::linkOffSite(QWidget* browser, const QUrl& url) {
    // Only web pages go to the system's browser; a local file opens nowhere.
    if (!NewsSite::IsWebAddress(url)) return;
    const QPointer<QWidget> window(browser ? browser->window() : nullptr);
    const bool open = ui::MessageBox::yesNo(
        QStringLiteral("提示"), QStringLiteral("“%1”不在资讯网站上，是否用系统的浏览器打开？").arg(url.toDisplayString()));
    // The box hands the focus to the workstation's main window, which would cover the news
    // window the user was reading: it comes back on top.
    if (window) {
        window->raise();
        window->activateWindow();
    }
    if (open) QDesktopServices::openUrl(url);
}
