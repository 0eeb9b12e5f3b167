// The news window's browser, the news module's: the page as a browser shows it, and the
// page kept on its site.
#include "core/ConfigManage.h"
#include "doctor/NewsRequestGuard.h"
#include "doctor/NewsSite.h"
#include "doctor/Tfm_emrinfo.h"
#include "tests/doctor/DoctorTest.h"
#include "tests/fixtures/FakeSite.h"
#include "tests/fixtures/TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Stands in for the system's browser.
class SystemBrowser : public QObject {
    Q_OBJECT
public:
    SystemBrowser() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~SystemBrowser() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

class NewsWindowTest : public doctortest::DoctorTest {
protected:
    void SetUp() override {
        DoctorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libEmrNews.so"), folder + QStringLiteral("/libEmrNews.so")));
        // The engine's own flag: its sandbox refuses the super-user the tests run as on the
        // build machines; the program never sets it.
        if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    void setNewsPage(const QString& address) {
        ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("NewsPage"), address);
    }
    static QWebEngineView* view(const Tfm_emrinfo& news) { return qobject_cast<QWebEngineView*>(news.CppWebBrowser); }
};

// The answer of a script on the view's page; nothing when no answer comes in time.
QVariant evaluate(QWebEngineView* view, const QString& script, int timeoutMs = 10000) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs) ? answer->value() : QVariant();
}

QString bodyText(QWebEngineView* view) {
    return evaluate(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// Whether the browser's processes start on this machine at all: the window on a page of
// a site of the test's own.
bool browserStarts() {
    static const bool starts = [] {
        fixtures::FakeSite site;
        site.setFile("/probe.html", "<p id=x>1</p>", 200, "text/html");
        ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("NewsPage"), site.url(QStringLiteral("/probe.html")));
        Tfm_emrinfo probe(nullptr);
        auto* v = qobject_cast<QWebEngineView*>(probe.CppWebBrowser);
        if (!v) return false;
        QSignalSpy loaded(v, &QWebEngineView::loadFinished);
        return loaded.wait(30000) && loaded.first().first().toBool() &&
               evaluate(v, QStringLiteral("document.getElementById('x') ? 'up' : ''")).toString() == QLatin1String("up");
    }();
    return starts;
}

TEST_P(NewsWindowTest, TheBoxDecidesTheNextStart) {
    Tfm_emrinfo news(nullptr);
    news.CheckBox->setVisible(true);
    news.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&news));
    TIniFile* ini = ConfigManage::IniFile();
    // On the box itself: the row is wider than its text.
    const QPoint box(8, news.CheckBox->height() / 2);
    QTest::mouseClick(news.CheckBox, Qt::LeftButton, {}, box);
    ASSERT_TRUE(news.CheckBox->isChecked());
    EXPECT_FALSE(ini->ReadBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"), true));
    QTest::mouseClick(news.CheckBox, Qt::LeftButton, {}, box);
    EXPECT_TRUE(ini->ReadBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"), false));
}

// The news page is a real browser: the page's script runs, its style sheet and picture
// load; a page that cannot be had shows the window's own text.
TEST_P(NewsWindowTest, ThePageRunsItsScriptAndShowsItsPicture) {
    if (!browserStarts()) GTEST_SKIP() << "the browser (Chromium) does not start offscreen on this machine";
    fixtures::FakeSite site;
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && QImage(7, 5, QImage::Format_RGB32).save(&buffer, "PNG"));
    site.setFile("/dot.png", png, 200, "image/png");
    site.setFile("/news.css", "#t { color: rgb(0, 128, 0); }", 200, "text/css");
    site.setFile("/news.html",
                 "<html><head><meta charset=utf-8><link rel=stylesheet href=\"/news.css\"></head><body>"
                 "<p id=t>等待</p><img id=pic src=\"/dot.png\">"
                 "<script>document.getElementById('t').textContent = '今日资讯';</script></body></html>",
                 200, "text/html; charset=utf-8");
    setNewsPage(site.url(QStringLiteral("/news.html")));
    {
        Tfm_emrinfo news(nullptr);
        news.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&news));
        ASSERT_NE(view(news), nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return evaluate(view(news), QStringLiteral("document.images.length ? document.images[0].naturalWidth : 0")).toInt() == 7;
            },
            15000));
        EXPECT_EQ(evaluate(view(news), QStringLiteral("document.getElementById('t').textContent")).toString(),
                  QStringLiteral("今日资讯"));
        EXPECT_EQ(evaluate(view(news), QStringLiteral("getComputedStyle(document.getElementById('t')).color")).toString(),
                  QStringLiteral("rgb(0, 128, 0)"));
        EXPECT_EQ(site.requestsTo("/news.css").size(), 1);
    }

    // Nobody answers at that address any more.
    site.close();
    Tfm_emrinfo news(nullptr);
    news.show();
    QString shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = bodyText(view(news));
            return shown.startsWith(QStringLiteral("无法打开资讯页面："));
        },
        15000))
        << shown.toStdString();
    // In Chinese, not the browser's "net::ERR_CONNECTION_REFUSED".
    EXPECT_EQ(shown.trimmed(), QStringLiteral("无法打开资讯页面：资讯服务器拒绝连接，请确认服务器已启动。"));
}

// The page stays on the site of the news address: a script, a frame, a new window or a
// local file take it nowhere, and a link the user clicks off the site opens in the
// system's browser only when the user says so.
TEST_P(NewsWindowTest, NavigationOffTheNewsSiteIsRefused) {
    if (!browserStarts()) GTEST_SKIP() << "the browser (Chromium) does not start offscreen on this machine";
    fixtures::FakeSite site, other;
    const QString away = other.url(QStringLiteral("/away.html"));
    other.setFile("/away.html", "<p>away</p>", 200, "text/html");
    site.setFile("/second.html", "<html><body><p id=t>第二页</p></body></html>", 200, "text/html; charset=utf-8");
    site.setFile("/news.html",
                 QStringLiteral("<html><head><meta charset=utf-8></head><body><p id=t>今日资讯</p>"
                                "<a id=on href=\"/second.html\">本站</a> <a id=off href=\"%1\">外站</a> "
                                "<a id=blank target=_blank href=\"%1\">外站新窗口</a> <a id=file href=\"file:///etc/hostname\">本机文件</a>"
                                "</body></html>")
                     .arg(away)
                     .toUtf8(),
                 200, "text/html; charset=utf-8");
    setNewsPage(site.url(QStringLiteral("/news.html")));
    SystemBrowser systemBrowser;
    Tfm_emrinfo news(nullptr);
    news.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&news));
    QWebEngineView* v = view(news);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodyText(v).contains(QStringLiteral("今日资讯")); }, 15000));
    const auto stillHome = [&] {
        // Time for a navigation to go through, had it been let.
        QTest::qWait(700);
        return v->url() == QUrl(site.url(QStringLiteral("/news.html"))) && bodyText(v).contains(QStringLiteral("今日资讯"));
    };
    // A script's click, and the user's own through the page's widget.
    const auto scriptClick = [&](const char* id) {
        evaluate(v, QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
    };
    const auto click = [&](const char* id) {
        const QVariantList box =
            evaluate(v, QStringLiteral("(function(){var r = document.getElementById('%1').getBoundingClientRect();"
                                       " return [r.left + r.width / 2, r.top + r.height / 2];})()")
                            .arg(QLatin1String(id)))
                .toList();
        ASSERT_EQ(box.size(), 2);
        QWidget* page = v->focusProxy() ? v->focusProxy() : v;
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
    };

    // Not by a script, a frame, a new window or a local file: nothing asked, nothing opened.
    evaluate(v, QStringLiteral("location.href = '%1'").arg(away));
    EXPECT_TRUE(stillHome()) << "a script";
    evaluate(v, QStringLiteral("var f = document.createElement('iframe'); f.src = '%1'; document.body.appendChild(f)").arg(away));
    EXPECT_TRUE(stillHome()) << "a frame";
    evaluate(v, QStringLiteral("window.open('%1')").arg(away));
    EXPECT_TRUE(stillHome()) << "a window opened by a script";
    scriptClick("off");
    EXPECT_TRUE(stillHome()) << "a script's click";
    scriptClick("blank");
    EXPECT_TRUE(stillHome()) << "a script's click for a new window";
    click("file");
    EXPECT_TRUE(stillHome()) << "a local file";
    evaluate(v, QStringLiteral("location.href = 'file:///etc/hostname'"));
    EXPECT_TRUE(stillHome()) << "a local file by a script";
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_TRUE(other.requests().isEmpty()) << "nothing was asked of the other site";
    EXPECT_TRUE(systemBrowser.opened.isEmpty());

    // A link the user clicks: asked first; 否 opens nothing. The box gives the focus to
    // another window as it closes (the workstation's main window); the news window, which
    // the user was reading, comes back on top.
    QWidget mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    boxes->setAnswerer([&](ui::BoxRequest&) {
        mainWindow.activateWindow();
        return int(ui::No);
    });
    click("off");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes->shown().isEmpty(); }, 5000));
    EXPECT_TRUE(stillHome());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &news; }, 2000));
    EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::YesNo);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("“%1”不在资讯网站上，是否用系统的浏览器打开？").arg(away));
    EXPECT_TRUE(systemBrowser.opened.isEmpty());
    // 是 hands it to the system's browser, the window stays on its page; a new-window link alike.
    boxes->clear();
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Yes); });
    click("off");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !systemBrowser.opened.isEmpty(); }, 5000));
    EXPECT_EQ(systemBrowser.opened, QList<QUrl>{QUrl(away)});
    click("blank");
    EXPECT_TRUE(QTest::qWaitFor([&] { return systemBrowser.opened.size() == 2; }, 5000));
    EXPECT_TRUE(stillHome());
    EXPECT_TRUE(other.requests().isEmpty());

    // On the site the page goes on.
    click("on");
    EXPECT_TRUE(QTest::qWaitFor([&] { return bodyText(v).contains(QStringLiteral("第二页")); }, 15000));
}

// What the page asks for besides its navigations goes only to its site: a picture, a script,
// a style sheet, a frame's page, fetch, XHR, a beacon and a WebSocket aimed at another server
// never reach it, while the site's own still load.
TEST_P(NewsWindowTest, RequestsOffTheNewsSiteNeverLeave) {
    if (!browserStarts()) GTEST_SKIP() << "the browser (Chromium) does not start offscreen on this machine";
    fixtures::FakeSite site, other;
    int otherConnections = 0;
    QObject::connect(&other, &QTcpServer::newConnection, [&] { ++otherConnections; });
    const QString away = other.url();
    const QString ws = QString(away).replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    site.setFile("/own.js", "document.getElementById('own').textContent = '本站脚本';", 200, "text/javascript");
    site.setFile("/news.html",
                 QStringLiteral("<html><head><meta charset=utf-8><link rel=stylesheet href=\"%1/x.css\">"
                                "<script src=\"%1/x.js\"></script></head><body><p id=t>今日资讯</p><p id=own></p>"
                                "<img src=\"%1/x.png\"><iframe src=\"%1/frame.html\"></iframe>"
                                "<script src=\"/own.js\"></script><script>"
                                "fetch('%1/fetch').catch(function(){});"
                                "var x = new XMLHttpRequest(); x.open('GET', '%1/xhr'); x.send();"
                                "navigator.sendBeacon('%1/beacon', 'b');"
                                "try { new WebSocket('%2/socket'); } catch (e) {}"
                                "</script></body></html>")
                     .arg(away, ws)
                     .toUtf8(),
                 200, "text/html; charset=utf-8");
    setNewsPage(site.url(QStringLiteral("/news.html")));
    Tfm_emrinfo news(nullptr);
    news.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&news));
    QWebEngineView* v = view(news);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodyText(v).contains(QStringLiteral("本站脚本")); }, 15000))
        << "the site's own script runs";
    // Time for what the page started to go out, had it been let.
    QTest::qWait(1500);
    EXPECT_TRUE(other.requests().isEmpty()) << other.requests().first().path.constData();
    EXPECT_EQ(otherConnections, 0);
    EXPECT_EQ(site.requestsTo("/own.js").size(), 1);
}

TEST(NewsRequestGuard, LetsOnlyTheSiteAndThePagesOwnData) {
    const QUrl news(QStringLiteral("http://news.example.org:8080/today/index.html"));
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://news.example.org:8080/pic.png", true},
        {"http://news.example.org/pic.png", false},
        {"https://news.example.org:8080/pic.png", false},
        {"http://cdn.example.org:8080/x.js", false},
        {"ws://news.example.org:8080/socket", true},
        {"wss://news.example.org:8080/socket", false},
        {"ws://evil.example.org:8080/socket", false},
        {"data:image/png;base64,AAAA", true},
        {"blob:http://news.example.org:8080/0f3c", true},
        {"blob:http://evil.example.org:8080/0f3c", false},
        {"file:///etc/hostname", false},
        {"ftp://news.example.org:8080/x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NewsRequestGuard::Allowed(news, QUrl(QLatin1String(c.url))), c.allowed) << c.url;
    EXPECT_TRUE(NewsRequestGuard::Allowed(QUrl(QStringLiteral("https://a.org/")), QUrl(QStringLiteral("wss://a.org/s"))));
}

TEST(NewsSite, IsTheSchemeHostAndPortOfTheNewsAddress) {
    const QUrl news(QStringLiteral("http://news.example.org:8080/today/index.html"));
    const struct {
        const char* url;
        bool on;
    } cases[] = {
        {"http://news.example.org:8080/other.html?x=1", true},
        {"http://NEWS.example.org:8080/", true},
        {"http://news.example.org/", false},
        {"https://news.example.org:8080/", false},
        {"http://evil.example.org:8080/", false},
        {"http://news.example.org.evil.net:8080/", false},
        {"http://user@evil.net:8080/", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NewsSite::OnSite(news, QUrl(QLatin1String(c.url))), c.on) << c.url;
    EXPECT_TRUE(NewsSite::OnSite(QUrl(QStringLiteral("https://a.org/")), QUrl(QStringLiteral("https://a.org:443/x"))));
    EXPECT_FALSE(NewsSite::IsWebAddress(QUrl(QStringLiteral("file:///tmp/news.html"))));
    EXPECT_FALSE(NewsSite::IsWebAddress(QUrl(QStringLiteral("ftp://a.org/"))));
}

// What the window says in the browser's place: an address that is no web page, and, as
// the super-user without the engine's own flag, that it needs an ordinary user.
TEST_P(NewsWindowTest, SaysInItsPlaceWhyThereIsNoPage) {
    setNewsPage(QStringLiteral("file:///etc/hostname"));
    {
        Tfm_emrinfo news(nullptr);
        EXPECT_EQ(news.CppWebBrowser, nullptr);
        ASSERT_NE(news.Notice, nullptr);
        EXPECT_EQ(news.Notice->text(), QStringLiteral("资讯页面地址“file:///etc/hostname”不是http或https网址，不能打开。"));
    }
    if (::geteuid() != 0) {
        EXPECT_FALSE(Tfm_emrinfo::NeedsOrdinaryUser());
        return;
    }
    setNewsPage(QStringLiteral("http://127.0.0.1:9/news.html"));
    const QByteArray flag = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_TRUE(Tfm_emrinfo::NeedsOrdinaryUser());
    Tfm_emrinfo news(nullptr);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", flag);
    EXPECT_EQ(news.CppWebBrowser, nullptr);
    ASSERT_NE(news.Notice, nullptr);
    EXPECT_TRUE(news.Notice->text().contains(QStringLiteral("请以普通用户登录系统后再运行本程序"))) << qPrintable(news.Notice->text());
    EXPECT_TRUE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == flag) << "the program sets no flag of the engine";
}

INSTANTIATE_TEST_SUITE_P(Engines, NewsWindowTest, ::testing::Values(db::Engine::Sqlite), doctortest::engineName);

}  // namespace

#include "NewsWindowTest.moc"
