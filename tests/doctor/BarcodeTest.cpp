#include "doctor/PatientPanel.h"
#include "doctor/PatientRecordTree.h"
#include "platform/os/CopyDataServer.h"
#include "tests/doctor/MainWindowFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QFileInfo>
#include <QProcess>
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
    // Runs the sender while this process keeps answering its socket.
    int sendWithProgram(const QString& code) {
        QProcess sender;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("EMR_BARCODE_SOCKET"), socketName);
        sender.setProcessEnvironment(env);
        sender.start(fixtures::binDir() + QStringLiteral("/emr-barcode"), {code});
        EXPECT_TRUE(sender.waitForStarted(5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, 15000));
        return sender.exitStatus() == QProcess::NormalExit ? sender.exitCode() : -1;
    }
};

TEST_P(BarcodeTest, ABarcodeMakesItsStayCurrentWithoutChangingThePage) {
    run({QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = '2024000103'")});
    open();
    window->nb_main->setCurrentIndex(1);
    window->SelectPatientByBarcode(QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103"));
    EXPECT_EQ(dmod->PeopleName, QStringLiteral("杨晓东"));
    EXPECT_EQ(dmod->RuYuanCount, QStringLiteral("1"));
    EXPECT_EQ(dmod->Sex, QStringLiteral("男"));
    EXPECT_TRUE(dmod->GuiDang);
    EXPECT_EQ(root(), QStringLiteral("杨晓东"));
    EXPECT_EQ(window->nb_main->currentIndex(), 1);

    // Unknown, and a trailing blank (looked up with the blank): the patient stays.
    for (const QString& code : {QStringLiteral("0000000000"), QStringLiteral("2024000101 ")}) {
        window->SelectPatientByBarcode(code);
        EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000103")) << qPrintable(code);
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(BarcodeTest, TheSenderProgramSelectsThePatientInTheRunningWindow) {
    open();
    ASSERT_TRUE(window->BarcodeServer()->IsListening());
    // The socket is the user's alone.
    const QFileInfo socket(os::CopyDataServer::SocketPath(socketName));
    ASSERT_TRUE(socket.exists());
    EXPECT_FALSE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000107")), 0);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
    EXPECT_EQ(root(), QStringLiteral("徐志强"));
    EXPECT_TRUE(window->spnl1->isVisible());

    // An unknown barcode is handled and ignored.
    EXPECT_EQ(sendWithProgram(QStringLiteral("nobody")), 0);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));

    // Without a running window the sender says so.
    window.reset();
    EXPECT_EQ(sendWithProgram(QStringLiteral("2024000101")), 1);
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
