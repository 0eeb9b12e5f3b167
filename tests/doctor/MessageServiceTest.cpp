/*
 * Tests the ServerMsgSoap client in two stages: first its parser on fixed bytes, then the whole
 * call against a FakeSite inside the test process. One canned answer feeds both stages, so the
 * text expected from the parser is also expected over HTTP. Failures are checked as an empty
 * optional or false.
 */
#include "core/ConfigManage.h"
#include "doctor/ServerMsgSoap.h"
#include "tests/doctor/DoctorTest.h"
#include "tests/fixtures/FakeSite.h"

#include <QTest>

#include <memory>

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
    // Three ways to have no message: well-formed XML holding a fault instead of a result, markup
    // that never closes, and no bytes at all.
    for (const QByteArray& bad : {fault, QByteArray("<html>not soap"), QByteArray()})
        EXPECT_FALSE(ServerMsgSoap::ParseResponse(bad).has_value()) << bad.constData();
}

TEST(ServerMsgSoap, CallsSystemMsgWithTheSoapActionOfItsNamespace) {
    fixtures::FakeSite site;
    ASSERT_TRUE(site.isListening());
    // Cuts the response element out of the envelope: mid() starts at its opening tag and takes the
    // distance from there to the closing Body tag.
    site.answerSoap(QStringLiteral("SystemMsg"), kAnswer.mid(kAnswer.indexOf("<SystemMsgResponse"),
                                                              kAnswer.indexOf("</soap:Body>") - kAnswer.indexOf("<SystemMsgResponse")));
    const QString url = site.url(QStringLiteral("/ServerMsg.asmx"));
    EXPECT_TRUE(ServerMsgSoap::Reachable(url, 3000));
    const auto message = ServerMsgSoap(url, QStringLiteral("http://example.invalid/ns/"), 3000).SystemMsg();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->Content, QStringLiteral("系统将于今晚升级"));
    const QList<fixtures::FakeSite::Request> calls = site.requestsTo("/ServerMsg.asmx");
    ASSERT_EQ(calls.size(), 2);   // the reachability check, then the call
    // The action is the namespace with the method name appended; the namespace already ends in a
    // slash, so none is added between them.
    EXPECT_EQ(calls[1].action(), QByteArray("http://example.invalid/ns/SystemMsg"));
    EXPECT_TRUE(calls[1].body.contains("<SystemMsg xmlns=\"http://example.invalid/ns/\"/>")) << calls[1].body.constData();

    // A fault, nobody there, or nothing set: no message.
    site.answerFault(QStringLiteral("SystemMsg"), QStringLiteral("服务暂停"));
    EXPECT_FALSE(ServerMsgSoap(url, QStringLiteral("http://example.invalid/ns/"), 3000).SystemMsg().has_value());
    site.close();
    // With the site closed, the same url that answered above must now count as unreachable.
    EXPECT_FALSE(ServerMsgSoap::Reachable(url, 3000));
    EXPECT_FALSE(ServerMsgSoap(url, QStringLiteral("ns"), 3000).SystemMsg().has_value());
    EXPECT_FALSE(ServerMsgSoap::Reachable(QString()));
}

}  // namespace
