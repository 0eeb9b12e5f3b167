#include "doctor/PatientPanel.h"
#include "doctor/PatientRecordTree.h"
#include "patients/Tfm_BrList.h"
#include "platform/os/CopyDataServer.h"
#include "tests/fixtures/BarcodeSocket.h"
#include "tests/doctor/MainWindowFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using doctortest::MainWindowFixture;

class BarcodeTest : public MainWindowFixture {
protected:
    QString root() const {
        const QTreeWidgetItem* top = window->RecordTree->TreeView1->topLevelItem(0);
        return top ? top->text(0) : QString();
    }
    int sendWithProgram(const QString& code) { return fixtures::sendBarcode(socketName, QString(), code); }
    // The stay whose card the patient list shows selected ("number/count"); empty for none.
    QString selectedCard() const {
        const TRoomDate* card = window->BrList()->SelectedCard();
        return card ? card->ZhuYuanNo + QLatin1Char('/') + card->RuYuanCount : QString();
    }
};

TEST_P(BarcodeTest, ABarcodeMakesItsStayCurrentWithoutChangingThePage) {
    run({QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = '2024000103'")});
    open();
    window->SelectPatientByBarcode(QStringLiteral("2024000101"));
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000101/1"));
    window->nb_main->setCurrentIndex(1);
    window->SelectPatientByBarcode(QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->PeopleName, QStringLiteral("杨晓东"));
    EXPECT_EQ(dmod->RuYuanCount, QStringLiteral("1"));
    EXPECT_EQ(dmod->Sex, QStringLiteral("男"));
    EXPECT_TRUE(dmod->GuiDang);
    EXPECT_EQ(root(), QStringLiteral("杨晓东"));
    EXPECT_EQ(window->nb_main->currentIndex(), 1);
    // Not on 张明's list (李华's patient): no card stays marked for the previous patient.
    EXPECT_EQ(selectedCard(), QString());

    // Unknown, and a trailing blank (looked up with the blank): the patient stays.
    for (const QString& code : {QStringLiteral("0000000000"), QStringLiteral("2024000101 ")}) {
        window->SelectPatientByBarcode(code);
        EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103")) << qPrintable(code);
        EXPECT_EQ(selectedCard(), QString()) << qPrintable(code);
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
    // One of the list: its card is the one marked.
    window->SelectPatientByBarcode(QStringLiteral("2024000102"));
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000102/1"));
}

TEST_P(BarcodeTest, ABarcodeOpensOnlyWhatTheListWouldLetTheUserOpen) {
    // 1002 works in department 1 without "全院病历检索权限"; 2024000107/108 lie in department 2.
    run({QStringLiteral("insert into EMR_SQBRB (ZYH, ruyuancount, ZhuZhiYiShengUid) values ('2024000108', 1, '1002')")});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    open();
    const struct {
        const char* name;
        QString barcode;
        QString viewable;   // the user's viewable departments
        bool opens;
    } cases[] = {
        {"own department", QStringLiteral("2024000103"), {}, true},
        {"another department", QStringLiteral("2024000107"), {}, false},
        {"granted by another doctor", QStringLiteral("2024000108"), {}, true},
        {"a viewable department", QStringLiteral("2024000109"), QStringLiteral("3,2"), true},
        {"the viewable ones are other departments", QStringLiteral("2024000110"), QStringLiteral("3"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dmod->person.SetViewDepartments(c.viewable);
        window->SelectPatientByBarcode(QStringLiteral("2024000101"));
        ASSERT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000101"));
        window->SelectPatientByBarcode(c.barcode);
        EXPECT_EQ(dmod->ZhuYuanNo, c.opens ? c.barcode : QStringLiteral("2024000101"));
    }
    // With the right every department opens, and nobody is asked.
    dmod->person.SetViewDepartments(QString());
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1002', '0106')")});
    window->SelectPatientByBarcode(QStringLiteral("2024000111"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000111"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(BarcodeTest, TheSenderProgramSelectsThePatientInTheRunningWindow) {
    open();
    ASSERT_TRUE(window->BarcodeServer()->IsListening());
    // The socket is the user's alone.
    EXPECT_TRUE(fixtures::socketIsPrivate(socketName));

    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000107")), 0);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
    EXPECT_EQ(root(), QStringLiteral("徐志强"));
    EXPECT_TRUE(window->spnl1->isVisible());

    // An unknown barcode changes nothing, and its sender is told so (exit 4).
    EXPECT_EQ(sendWithProgram(QStringLiteral("nobody")), 4);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));

    // One that comes under a box is acted on when it closes; the list marks its card.
    {
        QDialog box(window.get());
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        EXPECT_EQ(sendWithProgram(QStringLiteral("2024000102")), 0);
        QTest::qWait(400);
        EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return dmod->ZhuYuanNo == QStringLiteral("2024000102"); }, 5000));
    EXPECT_EQ(root(), QStringLiteral("刘桂英"));
    EXPECT_EQ(selectedCard(), QStringLiteral("2024000102/1"));

    // Without a running window the sender says so.
    window.reset();
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000101")), 1);
}

TEST_P(BarcodeTest, WithoutAPrivateFolderTheSocketIsOffAndTheStatusBarSaysSo) {
    // A runtime folder others may enter, and a cache folder that cannot be made.
    const QString shared = fixtures::scratchDir() + QStringLiteral("/open-runtime");
    ASSERT_TRUE(QDir().mkpath(shared));
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile blocker(fixtures::scratchDir() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName()));
    EXPECT_TRUE(os::CopyDataServer::SocketFolder().isEmpty());
    open();
    EXPECT_FALSE(window->BarcodeServer()->IsListening());
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("RzNoticePane"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("条码选病人未启用"))) << qPrintable(notice->text());
    // Nothing was made in the shared temporary folder under a name anyone could guess.
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/") + socketName));
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_CACHE_HOME", cache);
    if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    // With its own folder in the user's cache the socket is the user's alone.
    const QString own = os::CopyDataServer::SocketFolder();
    ASSERT_FALSE(own.isEmpty());
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup |
                                               QFile::WriteGroup | QFile::ExeGroup),
              QFileDevice::Permissions());
}

TEST_P(BarcodeTest, ASecondWindowLeavesTheLiveSocketAlone) {
    open();
    doctortest::NotingMain second(nullptr);
    EXPECT_FALSE(second.BarcodeServer()->IsListening());
    EXPECT_TRUE(window->BarcodeServer()->IsListening());
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000104")), 0);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000104"));
}

EMR_DOCTOR_ENGINES(BarcodeTest);

}  // namespace
