#include "core/ConfigManage.h"
#include "doctor/ServerMsgSoap.h"
#include "doctor/Tfm_emrinfo.h"
#include "tests/doctor/DoctorTest.h"

#include <QCheckBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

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

// A one-page web server on this machine that notes the requests it got.
class FakeSite : public QTcpServer {
public:
    FakeSite() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                request += s->readAll();
                const int headerEnd = request.indexOf("\r\n\r\n");
                if (headerEnd < 0) return;
                if (request.startsWith("POST") && !request.contains("</soap12:Envelope>")) return;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                         QByteArray::number(kAnswer.size()) + "\r\nConnection: close\r\n\r\n" + kAnswer);
                s->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/ServerMsg.asmx").arg(serverPort()); }
    QByteArray request;
};

TEST(ServerMsgSoap, CallsSystemMsgWithTheSoapActionOfItsNamespace) {
    FakeSite site;
    ASSERT_TRUE(site.isListening());
    EXPECT_TRUE(ServerMsgSoap::Reachable(site.url(), 3000));
    const auto message = ServerMsgSoap(site.url(), QStringLiteral("http://example.invalid/ns/"), 3000).SystemMsg();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->Content, QStringLiteral("系统将于今晚升级"));
    EXPECT_TRUE(site.request.contains("action=\"http://example.invalid/ns/SystemMsg\"")) << site.request.constData();
    EXPECT_TRUE(site.request.contains("<SystemMsg xmlns=\"http://example.invalid/ns/\"/>")) << site.request.constData();

    // Nobody there, or nothing set: no answer, no message.
    const QString closed = site.url();
    site.close();
    EXPECT_FALSE(ServerMsgSoap::Reachable(closed, 3000));
    EXPECT_FALSE(ServerMsgSoap(closed, QStringLiteral("ns"), 3000).SystemMsg().has_value());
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

INSTANTIATE_TEST_SUITE_P(Engines, NewsWindowTest, ::testing::Values(db::Engine::Sqlite), doctortest::engineName);

}  // namespace
