#include "core/ConfigManage.h"
#include "doctor/ServerMsgSoap.h"
#include "doctor/Tfm_emrinfo.h"
#include "tests/doctor/DoctorTest.h"
#include "tests/fixtures/FakeSite.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

const QByteArray kAnswer =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
    "<SystemMsgResponse xmlns=\"http://example.invalid/ns/\"><SystemMsgResult>"
    "<Content>系统将于今晚升级</Content><AddDate>2024-06-01T08:30:00</AddDate>"
    "</SystemMsgResult></SystemMsgResponse></soap:Body></soap:Envelope>";

TEST(ServerMsgSoap, ReadsTheMessageOfAResponse) {
    const auto message = ServerMsgSoap::ParseResponse(kAnswer);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->Content, QStringLiteral("系统将于今晚升级"));
    EXPECT_EQ(message->AddDate, QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    const QByteArray fault = "<Envelope><Body><Fault><Reason>x</Reason></Fault></Body></Envelope>";
    for (const QByteArray& bad : {fault, QByteArray("<html>not soap"), QByteArray()})
        EXPECT_FALSE(ServerMsgSoap::ParseResponse(bad).has_value()) << bad.constData();
}

TEST(ServerMsgSoap, CallsSystemMsgWithTheSoapActionOfItsNamespace) {
    fixtures::FakeSite site;
    ASSERT_TRUE(site.isListening());
    site.answerSoap(QStringLiteral("SystemMsg"), kAnswer.mid(kAnswer.indexOf("<SystemMsgResponse"),
                                                              kAnswer.indexOf("</soap:Body>") - kAnswer.indexOf("<SystemMsgResponse")));
    const QString url = site.url(QStringLiteral("/ServerMsg.asmx"));
    EXPECT_TRUE(ServerMsgSoap::Reachable(url, 3000));
    const auto message = ServerMsgSoap(url, QStringLiteral("http://example.invalid/ns/"), 3000).SystemMsg();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->Content, QStringLiteral("系统将于今晚升级"));
    const QList<fixtures::FakeSite::Request> calls = site.requestsTo("/ServerMsg.asmx");
    ASSERT_EQ(calls.size(), 2);   // the reachability check, then the call
    EXPECT_EQ(calls[1].action(), QByteArray("http://example.invalid/ns/SystemMsg"));
    EXPECT_TRUE(calls[1].body.contains("<SystemMsg xmlns=\"http://example.invalid/ns/\"/>")) << calls[1].body.constData();

    // A fault, nobody there, or nothing set: no message.
    site.answerFault(QStringLiteral("SystemMsg"), QStringLiteral("服务暂停"));
    EXPECT_FALSE(ServerMsgSoap(url, QStringLiteral("http://example.invalid/ns/"), 3000).SystemMsg().has_value());
    site.close();
    EXPECT_FALSE(ServerMsgSoap::Reachable(url, 3000));
    EXPECT_FALSE(ServerMsgSoap(url, QStringLiteral("ns"), 3000).SystemMsg().has_value());
    EXPECT_FALSE(ServerMsgSoap::Reachable(QString()));
}

class NewsWindowTest : public doctortest::DoctorTest {};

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

// The answer of a script on the view's page; nothing when no answer comes in time.
QVariant evaluate(QWebEngineView* view, const QString& script, int timeoutMs = 10000) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs) ? answer->value() : QVariant();
}

// Whether the browser's processes start on this machine at all: the window (which sets up
// the browser as the program does) with no address, given a page of its own.
bool browserStarts() {
    static const bool starts = [] {
        ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("NewsPage"), QString());
        Tfm_emrinfo probe(nullptr);
        QSignalSpy loaded(probe.CppWebBrowser, &QWebEngineView::loadFinished);
        probe.CppWebBrowser->setHtml(QStringLiteral("<p id=x>1</p>"));
        return loaded.wait(30000) && loaded.first().first().toBool() &&
               evaluate(probe.CppWebBrowser, QStringLiteral("document.getElementById('x') ? 'up' : ''")).toString() == QLatin1String("up");
    }();
    return starts;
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
    ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("NewsPage"), site.url(QStringLiteral("/news.html")));
    {
        Tfm_emrinfo news(nullptr);
        news.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&news));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return evaluate(news.CppWebBrowser, QStringLiteral("document.images.length ? document.images[0].naturalWidth : 0")).toInt() == 7;
            },
            15000));
        EXPECT_EQ(evaluate(news.CppWebBrowser, QStringLiteral("document.getElementById('t').textContent")).toString(),
                  QStringLiteral("今日资讯"));
        EXPECT_EQ(evaluate(news.CppWebBrowser, QStringLiteral("getComputedStyle(document.getElementById('t')).color")).toString(),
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
            shown = evaluate(news.CppWebBrowser, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
            return shown.startsWith(QStringLiteral("无法打开资讯页面："));
        },
        15000))
        << shown.toStdString();
    // In Chinese, not the browser's "net::ERR_CONNECTION_REFUSED".
    EXPECT_EQ(shown.trimmed(), QStringLiteral("无法打开资讯页面：资讯服务器拒绝连接，请确认服务器已启动。"));
}

INSTANTIATE_TEST_SUITE_P(Engines, NewsWindowTest, ::testing::Values(db::Engine::Sqlite), doctortest::engineName);

}  // namespace
