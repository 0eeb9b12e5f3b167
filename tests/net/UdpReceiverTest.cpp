/*
 * Drives net::UdpReceiver with real datagrams over the loopback address. Each test listens on port
 * 0, lets the system pick a free port and reads it back through Port(), so no fixed port can
 * clash. Datagrams are handed over through the Received signal only while the event loop turns,
 * which is why the tests send first and then wait.
 */
#include "platform/net/UdpReceiver.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Returns the number of bytes sent, or -1 on failure. The socket may go at once, since the
// datagram is already with the system.
qint64 sendTo(quint16 port, const QByteArray& bytes) {
    QUdpSocket out;
    return out.writeDatagram(bytes, QHostAddress::LocalHost, port);
}

TEST(UdpReceiver, HandsEachDatagramToItsThreadWithTheSender) {
    net::UdpReceiver receiver;
    ASSERT_TRUE(receiver.Listen(0)) << qPrintable(receiver.LastError());
    ASSERT_TRUE(receiver.IsListening());
    const quint16 port = receiver.Port();
    ASSERT_NE(port, 0);

    QList<QByteArray> got;
    bool onOwnThread = true;
    QObject::connect(&receiver, &net::UdpReceiver::Received,
                     [&](const QByteArray& bytes, const QHostAddress& sender, quint16 senderPort) {
                         got << bytes;
                         onOwnThread = onOwnThread && QThread::currentThread() == receiver.thread();
                         EXPECT_TRUE(sender.isLoopback());
                         EXPECT_NE(senderPort, 0);
                     });
    // Bytes arrive as sent: no terminator, an embedded zero and 8-bit text kept.
    const QList<QByteArray> sent = {QByteArray("EMR|01|1001|1001#@#a#@#bcd"), QByteArray("a\0b", 3),
                                    QByteArray("\xd5\xc5\xc3\xf7")};
    // All three are sent before the loop turns, so several may be waiting at one read. Each must
    // still arrive as a signal of its own, unmerged and in order.
    for (const QByteArray& b : sent) ASSERT_EQ(sendTo(port, b), b.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == sent.size(); }, 5000));
    EXPECT_EQ(got, sent);
    EXPECT_TRUE(onOwnThread);
}

TEST(UdpReceiver, ASecondReceiverOnATakenPortFailsAndSaysWhy) {
    net::UdpReceiver first;
    ASSERT_TRUE(first.Listen(0));
    net::UdpReceiver second;
    EXPECT_FALSE(second.Listen(first.Port()));
    EXPECT_FALSE(second.IsListening());
    EXPECT_EQ(second.Port(), 0);
    EXPECT_FALSE(second.LastError().isEmpty());

    // The first keeps its datagrams; once it is closed the port can be taken.
    QSignalSpy spy(&first, &net::UdpReceiver::Received);
    // Shows that the failed attempt on the same port did not disturb the first receiver.
    sendTo(first.Port(), "x");
    EXPECT_TRUE(spy.wait(5000));
    const quint16 port = first.Port();
    first.Close();
    EXPECT_FALSE(first.IsListening());
    EXPECT_TRUE(second.Listen(port)) << qPrintable(second.LastError());
    // A successful Listen clears the error left by the earlier failure.
    EXPECT_TRUE(second.LastError().isEmpty());
}

TEST(UdpReceiver, ClosingInsideTheReadSignalStopsTheRest) {
    net::UdpReceiver receiver;
    ASSERT_TRUE(receiver.Listen(0));
    const quint16 port = receiver.Port();
    int calls = 0;
    // Closes the receiver from within its own signal, while the second datagram may still be
    // waiting. The reading code must notice this after the signal returns and not go on with the
    // closed socket.
    QObject::connect(&receiver, &net::UdpReceiver::Received, [&] {
        ++calls;
        receiver.Close();
    });
    sendTo(port, "1");
    sendTo(port, "2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
    // Gives a second signal time to appear; without this wait the count could be right merely
    // because it was read early.
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(receiver.IsListening());
}

}  // namespace
