/*
 * Tests how quality-control notices travel from a UDP datagram to the pop-up. The fixture stores a
 * port, records and messages in the database, names the local machine as message server and logs
 * 1001 in; each test then sends datagrams to that port and looks at the message list, the pop-up
 * and its buttons. Arrival is asynchronous, so the tests wait in the event loop. The messaging
 * instance is shared, which is why it is reset around each test.
 */
#include "core/ConfigManage.h"
#include "doctor/EmrOnline.h"
#include "doctor/TEmr_Message.h"
#include "doctor/Tfm_Message_show.h"
#include "platform/net/UdpReceiver.h"
#include "tests/doctor/DoctorTest.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>
#include <QUdpSocket>
#include <QWindow>

namespace {

// A port nobody listens on just now.
quint16 freePort() {
    // Binding to port 0 lets the system pick a free port. The probe releases it on return, so the
    // receiver can take it afterwards; 0 is returned when binding fails, and SetUp stops on that.
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress)) return 0;
    return probe.localPort();
}

QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Messages 1001 and 1002 are about 1001's patient 陈建国 (stay 2024000101 / 1), 2001 about
// 1002's patient 杨晓东. A record of an earlier stay of 陈建国 has another doctor.
class MessageTest : public doctortest::DoctorTest {
protected:
    // The order matters: the old instance goes first, then the port row, the messages and the
    // server address are stored, and the instance is asked for only at the end, when its settings
    // are in place. A skip or fatal failure in the base SetUp does not leave this function by
    // itself, hence the check after it.
    void SetUp() override {
        DoctorTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        TEmr_Message::ResetForTesting();
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
        port = freePort();
        ASSERT_NE(port, 0);
        run({QStringLiteral("insert into Emr_Computer (IP, MESSAGEPORT) values (?, ?)")},
            {EmrOnline::LocalAddress(), int(port)});
        const QString mine = record(QStringLiteral("2024000101"), 1, QStringLiteral("入院记录"));
        const QString other = record(QStringLiteral("2024000103"), 1, QStringLiteral("首次病程记录"));
        message(QStringLiteral("1001"), mine, QStringLiteral("主诉不完整"));
        message(QStringLiteral("1002"), mine, QStringLiteral("现病史缺发病时间"));
        message(QStringLiteral("2001"), other, QStringLiteral("诊断依据不足"));
        // Datagrams come from the message server on this machine; 1001 is logged in.
        ConfigManage::IniFile()->WriteString(QStringLiteral("Web"), QStringLiteral("MessageServer"),
                                             QStringLiteral("127.0.0.1"));
        EmrMessageInstance()->SetOnline(QStringLiteral("1001"), true);
    }
    void TearDown() override {
        TEmr_Message::ResetForTesting();
        DoctorTest::TearDown();
    }
    QString record(const QString& zyh, int count, const QString& name) {
        run({QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount) values ('11', ?, ?, ?)")},
            {name, zyh, count});
        // Takes the highest BH as the number of the row just inserted, which holds while numbers
        // rise and nobody else inserts in between.
        return value(QStringLiteral("select max(BH) from EMR_BGBLB"));
    }
    // The bh given here is the number a datagram carries in its third field: "EMR|01|1001|1001..."
    // points at the row stored with bh 1001.
    void message(const QString& bh, const QString& blbh, const QString& content) {
        run({QStringLiteral("insert into Emr_Message_ZK (bh, blbh, zkxm, zkrl, fsr, qrjs) values (?, ?, ?, ?, ?, 0)")},
            {bh, blbh, QStringLiteral("书写质量"), content, QStringLiteral("质控员")});
    }
    // Leaving out the port, or passing 0, means the fixture's port. The source address is bound
    // explicitly because the receiver judges the sender by it. A failed ASSERT leaves only this
    // helper, so the calling test goes on.
    void send(const QByteArray& bytes, quint16 to = 0, const QHostAddress& from = QHostAddress::LocalHost) {
        QUdpSocket out;
        ASSERT_TRUE(out.bind(from, 0));
        ASSERT_EQ(out.writeDatagram(bytes, QHostAddress::LocalHost, to ? to : port), bytes.size());
    }
    // Waits until the receiver holds this many numbers.
    bool received(TEmr_Message* m, int count) {
        // Waits for at least count but then demands exactly count, so one message too many fails
        // at once instead of running into the timeout. The wait keeps the event loop turning,
        // without which no datagram would be handled.
        return QTest::qWaitFor([&] { return m->Messages().size() >= count; }, 5000) && m->Messages().size() == count;
    }
    QString memo(TEmr_Message* m) const { return m->Popup()->mmo1->toPlainText(); }

    quint16 port = 0;
};

TEST_P(MessageTest, DatagramsAreShownOnlyForTheAddresseesOwnPatients) {
    TEmr_Message* m = EmrMessageInstance();
    ASSERT_TRUE(m->Receiver()->IsListening());
    EXPECT_EQ(m->Receiver()->Port(), port);
    struct Case {
        const char* what;
        QByteArray datagram;
        bool shown;
        QString text;
    };
    const QString mine = QStringLiteral("陈建国[入院记录][主诉不完整]");
    // The third field is the message number, the fourth the addressee, followed by two "#@#"
    // separators. Number 2001 exists but concerns another doctor's patient, so it is dropped,
    // while 9999 matches no row and still appears, with empty brackets.
    const Case cases[] = {
        {"for the addressee", "EMR|01|1001|1001#@#a#@#bcd", true, mine},
        {"for another user", "EMR|01|1001|1002#@#a#@#bcd", false, {}},
        {"cut after one separator", "EMR|01|1001|1001#@#a", false, {}},
        {"another message type", "EMR|02|1001|1001#@#a#@#bcd", false, {}},
        {"GBK text", gbk(QStringLiteral("EMR|01|1001|1001#@#张#@#质控科")), true, mine},
        {"UTF-8 text", QStringLiteral("EMR|01|1001|1001#@#张#@#质控科").toUtf8(), true, mine},
        {"another doctor's patient", "EMR|01|2001|1001#@#a#@#bcd", false, {}},
        {"an unknown number", "EMR|01|9999|1001#@#a#@#bcd", true, QStringLiteral("[][]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing the pop-up also empties the list, so each case starts from zero messages. The
        // memo is cleared separately, since several cases expect the same text and a leftover
        // would pass for a new one.
        m->Popup()->close();
        ASSERT_TRUE(m->Messages().isEmpty());
        m->Popup()->mmo1->clear();
        send(c.datagram);
        if (c.shown) {
            ASSERT_TRUE(received(m, 1));
            EXPECT_TRUE(m->Popup()->isVisible());
            EXPECT_EQ(memo(m), c.text);
        } else {
            // A datagram that is accepted behind it shows the dropped one left no trace.
            send("EMR|01|1002|1001#@#s#@#s");
            // Waiting for an absence proves nothing by itself, so 1002 serves as a marker: once it
            // is the sole entry, the datagram sent before it has been dropped.
            ASSERT_TRUE(received(m, 1));
            EXPECT_EQ(m->Messages(), QStringList{QStringLiteral("1002")});
        }
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(MessageTest, OnlyTheMessageServerIsHeardAndOnlyWhileTheUserIsLoggedIn) {
    TEmr_Message* m = EmrMessageInstance();
    const QByteArray mine = "EMR|01|1001|1001#@#a#@#bcd";
    // Another address of this very machine is not the message server.
    send(mine, 0, QHostAddress(QStringLiteral("127.0.0.2")));
    send("EMR|01|1002|1001#@#s#@#s");
    ASSERT_TRUE(received(m, 1));
    EXPECT_EQ(m->Messages(), QStringList{QStringLiteral("1002")});
    EXPECT_TRUE(m->Popup()->isVisible());

    // Logging out takes the user's messages and the pop-up away.
    m->SetOnline(QStringLiteral("1001"), false);
    EXPECT_TRUE(m->Messages().isEmpty());
    EXPECT_FALSE(m->Popup()->isVisible());
    EXPECT_TRUE(m->Popup()->mmo1->toPlainText().isEmpty());
    // At the login screen nothing is shown, even for the user who was logged in.
    send(mine);
    // No marker datagram can be used here, because with nobody logged in it would be dropped as
    // well; a fixed pause gives the receiver time to handle the one sent.
    QTest::qWait(300);
    EXPECT_TRUE(m->Messages().isEmpty());
    EXPECT_FALSE(m->Popup()->isVisible());
    // The next user sees only messages for the next user.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    m->SetOnline(QStringLiteral("1002"), true);
    // Still addressed to 1001, so it must be dropped now that 1002 is logged in; the 2001 sent
    // next is the marker.
    send(mine);
    send("EMR|01|2001|1002#@#s#@#s");
    ASSERT_TRUE(received(m, 1));
    EXPECT_EQ(m->Messages(), QStringList{QStringLiteral("2001")});
    EXPECT_EQ(memo(m), QStringLiteral("杨晓东[首次病程记录][诊断依据不足]"));

    // Without a message server set, nobody is heard.
    TEmr_Message::ResetForTesting();
    ConfigManage::IniFile()->DeleteKey(QStringLiteral("Web"), QStringLiteral("MessageServer"));
    // Asked for only after the reset and the removal of the key, so the check below runs without a
    // server address.
    TEmr_Message* none = EmrMessageInstance();
    none->SetOnline(QStringLiteral("1002"), true);
    EXPECT_FALSE(none->FromMessageServer(QHostAddress::LocalHost));
}

TEST_P(MessageTest, TheButtonsStepThroughTheMessagesUntilThePopupCloses) {
    TEmr_Message* m = EmrMessageInstance();
    Tfm_Message_show* popup = m->Popup();
    // The main window runs modally while messages come in.
    QDialog main;
    // Application modality blocks input to the program's other windows, so the clicks below
    // succeed only if the pop-up is exempt from it.
    main.setWindowModality(Qt::ApplicationModal);
    main.show();
    // Through the window system, as a user's click comes: a blocked window would drop it.
    auto click = [popup](QWidget* button) {
        // The event goes to the top-level window, so the button's centre is translated into the
        // pop-up's coordinates first.
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, button->mapTo(popup, button->rect().center()));
    };
    send("EMR|01|1001|1001#@#a#@#b");
    ASSERT_TRUE(received(m, 1));
    EXPECT_FALSE(popup->suiButton1->isEnabled());
    EXPECT_FALSE(popup->suiButton2->isEnabled());
    send("EMR|01|1002|1001#@#a#@#b");
    ASSERT_TRUE(received(m, 2));
    // A new message becomes the current one: with two in the list the pop-up stands at index 1, so
    // only the way back, suiButton1, is enabled.
    EXPECT_EQ(memo(m), QStringLiteral("陈建国[入院记录][现病史缺发病时间]"));
    EXPECT_TRUE(popup->suiButton1->isEnabled());
    EXPECT_FALSE(popup->suiButton2->isEnabled());

    click(popup->suiButton1);
    EXPECT_EQ(memo(m), QStringLiteral("陈建国[入院记录][主诉不完整]"));
    EXPECT_EQ(m->Index(), 0);
    EXPECT_FALSE(popup->suiButton1->isEnabled());
    EXPECT_TRUE(popup->suiButton2->isEnabled());
    click(popup->suiButton2);
    EXPECT_EQ(memo(m), QStringLiteral("陈建国[入院记录][现病史缺发病时间]"));
    EXPECT_EQ(m->Index(), 1);

    click(popup->btn_close);
    EXPECT_FALSE(popup->isVisible());
    // Closing discards the messages instead of just hiding them, so the next datagram starts a
    // list of one and both buttons are disabled again.
    EXPECT_TRUE(m->Messages().isEmpty());
    send("EMR|01|1001|1001#@#a#@#b");
    ASSERT_TRUE(received(m, 1));
    EXPECT_FALSE(popup->suiButton1->isEnabled());
    EXPECT_FALSE(popup->suiButton2->isEnabled());
}

TEST_P(MessageTest, ThePortComesFromTheComputersRowAndATakenPortLeavesNoMessages) {
    const QString here = EmrOnline::LocalAddress();
    EXPECT_EQ(TEmr_Message::GetMessagePort(here), port);
    EXPECT_EQ(TEmr_Message::GetMessagePort(QStringLiteral("10.9.9.9")), 8100);
    // A stored null and a stored 0 both fall back to 8100, as does an address without a row; 9123
    // is returned as it stands.
    const std::pair<QVariant, int> rows[] = {{QVariant(), 8100}, {0, 8100}, {9123, 9123}};
    for (const auto& [stored, expected] : rows) {
        run({QStringLiteral("update Emr_Computer set MESSAGEPORT = ? where IP = ?")}, {stored, here});
        EXPECT_EQ(TEmr_Message::GetMessagePort(here), expected) << qPrintable(stored.toString());
    }
    run({QStringLiteral("delete from Emr_Computer")});
    EXPECT_EQ(TEmr_Message::GetMessagePort(here), 8100);

    // A second program on this computer: the port is taken, it runs on without messages.
    run({QStringLiteral("insert into Emr_Computer (IP, MESSAGEPORT) values (?, ?)")}, {here, int(port)});
    // This instance has held the port since SetUp. The row had to be inserted again so that the
    // second instance looks up the same port and collides with it.
    TEmr_Message* first = EmrMessageInstance();
    ASSERT_TRUE(first->Receiver()->IsListening());
    TEmr_Message second;
    EXPECT_FALSE(second.Receiver()->IsListening());
    // Said once, for the status bar of the first main window.
    EXPECT_EQ(second.TakeStartNotice(), QStringLiteral("消息端口%1已被占用，收不到质控消息").arg(port));
    // Taking the notice also clears it, so a second call returns an empty string; the first
    // instance got its port and never had one.
    EXPECT_TRUE(second.TakeStartNotice().isEmpty());
    EXPECT_TRUE(first->TakeStartNotice().isEmpty());
    send("EMR|01|1001|1001#@#a#@#b");
    ASSERT_TRUE(received(first, 1));
    EXPECT_TRUE(second.Messages().isEmpty());
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(MessageTest, ThePopupSlidesUpOnceAndLaterMessagesShowItInPlace) {
    TEmr_Message* m = EmrMessageInstance();
    Tfm_Message_show* popup = m->Popup();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Pavrel电子病历"));
    EXPECT_EQ(popup->size(), QSize(444, 244));
    EXPECT_TRUE(popup->Sliding());
    // QRect::bottom() is one less than y plus height. On an area 1080 high starting at 0 it is
    // 1079, so y must exceed 835, while the final place is 836: the pop-up may be there or lower,
    // but not above.
    EXPECT_GT(popup->y(), area.bottom() - 244);
    EXPECT_EQ(popup->x() + popup->width(), area.x() + area.width());
    const int start = popup->y();
    QTest::qWait(200);
    EXPECT_LT(popup->y(), start);
    // The slide moves two pixels at a time, so the distance covered so far is even.
    EXPECT_EQ((start - popup->y()) % 2, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->Sliding(); }, 15000));
    EXPECT_EQ(popup->pos(), popup->FinalPlace());
    EXPECT_EQ(popup->y() + popup->height(), area.y() + area.height());

    send("EMR|01|1001|1001#@#a#@#b");
    ASSERT_TRUE(received(m, 1));
    popup->close();
    send("EMR|01|1002|1001#@#a#@#b");
    ASSERT_TRUE(received(m, 1));
    // Leaves time for a new slide to begin, so that finding the pop-up still at its final place
    // means something.
    QTest::qWait(100);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->Sliding());
    EXPECT_EQ(popup->pos(), popup->FinalPlace());
}

// TEST_P bodies run only for the parameters their suite is instantiated with.
EMR_DOCTOR_ENGINES(MessageTest);

}  // namespace
