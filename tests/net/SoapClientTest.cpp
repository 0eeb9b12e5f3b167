// The SOAP 1.2 client against the local test server: envelope and action, the result read
// by name, faults, HTTP errors, nobody listening and the time-out.
#include "platform/net/SoapClient.h"
#include "tests/fixtures/FakeSite.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Ends in a slash because the action is the namespace with the operation's name directly behind
// it, as in .../templates/GetKind.
const QString kNs = QStringLiteral("http://example.invalid/templates/");

TEST(SoapClient, PostsTheOperationInItsNamespaceAndReadsTheResultByName) {
    fixtures::FakeSite site;
    site.answerSoap(QStringLiteral("GetKind"), "<GetKindResponse xmlns=\"http://example.invalid/templates/\">"
                                               "<GetKindResult><WSKV><Key>内科</Key></WSKV></GetKindResult>"
                                               "</GetKindResponse>");
    net::SoapClient client(site.url(QStringLiteral("/ws_manager.asmx")), kNs, 3000);
    QDomElement result;
    // The value holds a "<" to show that parameters are escaped: it has to travel as a&lt;b, or
    // the envelope would not be well-formed XML.
    ASSERT_TRUE(client.Call(QStringLiteral("GetKind"), {{QStringLiteral("username"), QStringLiteral("a<b")}}, result))
        << qPrintable(client.Error());
    // Call hands back the GetKindResult element itself, so WSKV is looked up as its direct child.
    EXPECT_EQ(net::SoapClient::ChildText(net::SoapClient::Child(result, QStringLiteral("WSKV")), QStringLiteral("Key")),
              QStringLiteral("内科"));
    ASSERT_EQ(site.requests().size(), 1);
    const fixtures::FakeSite::Request& r = site.requests().first();
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.path, QByteArray("/ws_manager.asmx"));
    EXPECT_TRUE(r.headers.contains("application/soap+xml; charset=utf-8; action=\"" + kNs.toUtf8() + "GetKind\""))
        << r.headers.constData();
    // The searched text breaks off after the operation's closing tag, so the test does not fix how
    // the envelope ends.
    EXPECT_TRUE(r.body.contains("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                                "<GetKind xmlns=\"" + kNs.toUtf8() + "\"><username>a&lt;b</username></GetKind>"))
        << r.body.constData();
    EXPECT_TRUE(client.Answered());
}

TEST(SoapClient, FailuresComeBackWithTheirText) {
    fixtures::FakeSite site;
    const QString url = site.url(QStringLiteral("/ws_manager.asmx"));
    site.answerFault(QStringLiteral("Download"), QStringLiteral("模板库维护中"));
    // A readable answer without the expected element. The error names what was looked for, the
    // operation's name with "Result" added.
    site.answerSoap(QStringLiteral("GetField"), "<Other/>");
    net::SoapClient client(url, kNs, 3000);
    QDomElement result;
    struct Case {
        QString operation, error;
    } cases[] = {
        {QStringLiteral("Download"), QStringLiteral("模板库维护中")},
        {QStringLiteral("GetField"), QStringLiteral("服务器的应答中没有GetFieldResult")},
        {QStringLiteral("GetKind"), QStringLiteral("HTTP 404 Not Found")},   // no such operation
    };
    // In all three cases the server did reply, so Answered is true although the call failed. The
    // result must be null each time, so that no caller reads on from a failed call.
    for (const Case& c : cases) {
        EXPECT_FALSE(client.Call(c.operation, {}, result)) << qPrintable(c.operation);
        EXPECT_EQ(client.Error(), c.error);
        EXPECT_TRUE(result.isNull());
        EXPECT_TRUE(client.Answered());
    }
    site.close();
    // With the server closed the call fails as before, but Answered is now false: this is how a
    // caller tells an unreachable server from one that refuses.
    EXPECT_FALSE(client.Call(QStringLiteral("Download"), {}, result));
    EXPECT_FALSE(client.Error().isEmpty());
    EXPECT_FALSE(client.Answered());
    // An empty address, a scheme other than the web's and a relative path are each reported as a
    // bad address, not as a failed connection.
    for (const QString& bad : {QString(), QStringLiteral("file:///etc/passwd"), QStringLiteral("ws_manager.asmx")}) {
        net::SoapClient nowhere(bad, kNs, 3000);
        EXPECT_FALSE(nowhere.Call(QStringLiteral("Download"), {}, result));
        EXPECT_TRUE(nowhere.Error().startsWith(QStringLiteral("服务地址无效"))) << qPrintable(nowhere.Error());
    }
}

TEST(SoapClient, AServerThatNeverAnswersEndsAtTheTimeOut) {
    // The system completes the connection for a listening socket by itself, so connecting succeeds
    // and only the wait for the answer can run out.
    QTcpServer silent;   // takes the connection, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    net::SoapClient client(QStringLiteral("http://127.0.0.1:%1/ws_manager.asmx").arg(silent.serverPort()), kNs, 300);
    QElapsedTimer clock;
    clock.start();
    QDomElement result;
    EXPECT_FALSE(client.Call(QStringLiteral("Download"), {}, result));
    // Ten times the time-out of 300 ms, which leaves room for a slow machine and still shows that
    // the call does not hang.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(client.Error().startsWith(QStringLiteral("连接服务器超时"))) << qPrintable(client.Error());
}

// An answer past the cap stops where it passes it, whether its length is announced or it
// streams on without end; the call says so.
TEST(SoapClient, AnAnswerPastItsCapIsStoppedWithAMessage) {
    // 1048576 bytes, which the message gives as 1MB.
    constexpr qint64 kCap = 1 << 20;
    fixtures::FakeSite site;
    QByteArray entries;
    while (entries.size() < 3 * kCap) entries += "<WSKV><Key>内科</Key><Value>v</Value><Seq>1</Seq></WSKV>";
    // The entries alone come to at least three times the cap, so the answer is over it whatever
    // the envelope adds.
    site.answerSoap(QStringLiteral("GetKind"), "<GetKindResponse xmlns=\"" + kNs.toUtf8() + "\"><GetKindResult>" + entries +
                                               "</GetKindResult></GetKindResponse>");
    QDomElement result;
    net::SoapClient capped(site.url(QStringLiteral("/ws_manager.asmx")), kNs, 10000, kCap);
    EXPECT_FALSE(capped.Call(QStringLiteral("GetKind"), {}, result));
    EXPECT_TRUE(result.isNull());
    EXPECT_EQ(capped.Error(), QStringLiteral("服务器的应答超过1MB，已停止接收：") + site.url(QStringLiteral("/ws_manager.asmx")));
    // The same answer under the default cap reads.
    net::SoapClient plain(site.url(QStringLiteral("/ws_manager.asmx")), kNs, 10000);
    // Shows that the answer itself is sound and only the cap stopped it. The default cap must
    // therefore lie above 3 MB.
    EXPECT_TRUE(plain.Call(QStringLiteral("GetKind"), {}, result)) << qPrintable(plain.Error());

    // No length given, and bytes that never end.
    QTcpServer endless;
    ASSERT_TRUE(endless.listen(QHostAddress::LocalHost));
    qint64 sent = 0;
    // The server lives in the same thread as the client, so it can only send because Call keeps
    // the event loop turning while it waits.
    QObject::connect(&endless, &QTcpServer::newConnection, &endless, [&] {
        QTcpSocket* socket = endless.nextPendingConnection();
        // Without a Content-Length the body ends only when the connection closes, so the client
        // has to count the bytes as they come.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nConnection: close\r\n\r\n<x>");
        // A child of the socket, so it stops and is deleted with it.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, &sent] {
            // Writes nothing while more than 1 MB is still unsent. Otherwise the buffer would grow
            // without limit, and sent would say little about how much the client took.
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > (1 << 20)) return;
            sent += socket->write(QByteArray(64 * 1024, 'x'));
        });
        timer->start(1);
    });
    net::SoapClient client(QStringLiteral("http://127.0.0.1:%1/ws_manager.asmx").arg(endless.serverPort()), kNs, 20000,
                           kCap);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.Call(QStringLiteral("Download"), {}, result));
    // Far below the time-out of 20 seconds, so it was the cap that ended the call.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(client.Error().startsWith(QStringLiteral("服务器的应答超过1MB"))) << qPrintable(client.Error());
    // sent counts what was queued, including bytes still in buffers when the client stopped, so
    // the limit is looser than the cap itself.
    EXPECT_LT(sent, 8 * kCap);
}

TEST(SoapClient, ReadsSoap11FaultsAndRefusesWhatIsNoSoap) {
    QDomElement result;
    QString error;
    bool fault = false;
    // SOAP 1.1 puts its fault text in faultstring, without a namespace prefix. ReadResponse needs
    // no client object, so the bytes are given directly.
    EXPECT_FALSE(net::SoapClient::ReadResponse(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
        "<faultcode>s:Server</faultcode><faultstring>旧式错误</faultstring></s:Fault></s:Body></s:Envelope>",
        QStringLiteral("Download"), result, error, &fault));
    EXPECT_TRUE(fault);
    EXPECT_EQ(error, QStringLiteral("旧式错误"));
    // Broken markup, no bytes at all, and well-formed XML that has a Body but no Envelope around
    // it. fault is still true from the call above, so the first round also shows that it is reset.
    for (const QByteArray& bad : {QByteArray("<html>not soap"), QByteArray(), QByteArray("<a><Body/></a>")}) {
        EXPECT_FALSE(net::SoapClient::ReadResponse(bad, QStringLiteral("Download"), result, error, &fault));
        EXPECT_FALSE(fault);
        EXPECT_EQ(error, QStringLiteral("服务器的应答不是SOAP消息"));
    }
}

}  // namespace
