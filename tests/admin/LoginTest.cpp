/*
 * Drives the administration login from the typed card and password to the main window and back,
 * and checks the messages on the way. Accounts, templates and the stored version are written
 * before the form is built, since building it already runs the version step. The shared login
 * fixture builds the form and records boxes, upgrades, started programs and opened main windows.
 * Those records add up, so a test that checks them in several rounds clears them in between.
 */
#include "platform/os/ProgramInfo.h"
#include "admin/Tfm_login.h"
#include "admin/Tfrm_AdmindeskMain.h"
#include "platform/ui/WindowMessage.h"
#include "tests/admin/AdminTest.h"
#include "tests/station/StationLoginTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Adds nothing of its own: the template takes the form under test and the fixture to build on, and
// the tests use the inherited helpers directly.
class AdminLoginTest : public stationtest::StationLoginTest<admin::Tfm_login, admintest::AdminTest> {};

TEST_P(AdminLoginTest, TheAdministratorReachesTheMainWindowAndComesBackWithAnEmptyPassword) {
    addAdministrator(QStringLiteral("9002"), QStringLiteral("停用者"), 0);
    shipBitmaps();
    auto f = form(true);
    // A form that asked to quit would make every later step meaningless, so the test stops here.
    ASSERT_FALSE(f->QuitRequested());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Pavrel电子病历系统管理工作站"));
    // No user's card is listed: the card is typed or swiped.
    EXPECT_EQ(listedCards(*f), QStringList{});

    QString title, userLine;
    // The main window runs modally inside the click on Button2, which returns only when the window
    // closes. The handler is therefore set up first, reads what it needs and ends the window
    // through bu_tcxt.
    doctortest::ModalAnswer main("admin::Tfrm_AdmindeskMain", [&](QWidget* w) {
        auto* window = static_cast<admin::Tfrm_AdmindeskMain*>(w);
        title = window->windowTitle();
        userLine = window->RzStatusPanel->text();
        // Noted here because the login is visible again by the time the click returns.
        visibleWhileShown = f->isVisible();
        window->bu_tcxt->click();
    });
    type(*f, QStringLiteral("9001"), QStringLiteral("9001"));
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    // If the login was refused no main window came up, and the box texts printed here tell why.
    EXPECT_EQ(main.handled(), 1) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(title, QStringLiteral("PavrelEMR V") + os::programVersion() + QStringLiteral(" 系统管理工作站"));
    EXPECT_TRUE(userLine.startsWith(QStringLiteral("工作人员:管理员  工作科室:"))) << qPrintable(userLine);
    EXPECT_FALSE(visibleWhileShown);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(dmod->person.GZKH, QStringLiteral("9001"));
    // The card stays, the password is gone.
    EXPECT_EQ(f->co_gzkh->currentText(), QStringLiteral("9001"));
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
}

TEST_P(AdminLoginTest, RefusalsInTheirOrder) {
    addAdministrator(QStringLiteral("9002"), QStringLiteral("停用者"), 0);
    // A typed QVariant without a value is stored as NULL, which is not the same as the 0 given to
    // 9002.
    addAdministrator(QStringLiteral("9003"), QStringLiteral("无状态"), QVariant(QMetaType::fromType<int>()));
    addAdministrator(QStringLiteral("9004"), QStringLiteral("手输者"));
    const QString refusal = QStringLiteral("您没有权限登录系统管理工作站！");
    // An empty message stands for a login that succeeds. Card 9002 with password x must still get
    // 该账号已停用, so the state is checked before the password. An unknown card gets the same text as a
    // doctor without the flag.
    struct Case {
        const char* name;
        QString card, password, message;
    } cases[] = {
        {"doctor without the flag", QStringLiteral("1001"), QStringLiteral("1001"), refusal},
        {"flag but disabled", QStringLiteral("9002"), QStringLiteral("9002"), QStringLiteral("该账号已停用")},
        {"disabled, with a wrong password", QStringLiteral("9002"), QStringLiteral("x"), QStringLiteral("该账号已停用")},
        {"null state counts as disabled", QStringLiteral("9003"), QStringLiteral("9003"), QStringLiteral("该账号已停用")},
        {"unknown card", QStringLiteral("7777"), QStringLiteral("7777"), refusal},
        {"quote in the card", QStringLiteral("9001' or '1'='1"), QStringLiteral("x"), refusal},
        {"wrong password", QStringLiteral("9001"), QStringLiteral("9002"), QStringLiteral("您输入的用户密码不正确！")},
        {"typed card not in the list logs in", QStringLiteral("9004"), QStringLiteral("9004"), QString()},
    };
    // One form serves all cases, so each also starts from the card and password the last one left.
    auto f = form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loginRefusal(*f, c.card, c.password), c.message);
        // A refused password stays as typed.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f->ed_gzkl->text(), c.password);
        }
    }
}

// The updater is the doctor's login's to start; the administration starts it on neither engine.
TEST_P(AdminLoginTest, TheVersionStepOnlyOnTheLocalFileAndNoUpdater) {
    // Two templates share one name and differ in BZ. The count tells whether the version step ran:
    // 2 before it, 1 after.
    run({QStringLiteral("insert into Emr_BlGSNew (GsMc, BZ) values ('通用入院记录', '')"),
         QStringLiteral("insert into Emr_BlGSNew (GsMc, BZ) values ('通用入院记录', '默认')")});
    const QString templates = QStringLiteral("select count(*) from Emr_BlGSNew where GsMc = '通用入院记录'");

    dmod->ConKind = 1;
    // An old version is stored on purpose, so that no upgrade here can only be due to ConKind and
    // not to the version.
    storeVersion(QStringLiteral("5.8.9"));
    form();
    EXPECT_TRUE(upgrades.isEmpty());
    EXPECT_EQ(count(templates), 2);
    EXPECT_TRUE(started.isEmpty()) << qPrintable(started.join(' '));

    dmod->ConKind = 2;
    // The check above does not stop the test, so a program noted in the first half would otherwise
    // fail the second half too.
    started.clear();
    // 5.10.0 is compared number by number: 10 is above 9, so nothing runs. As text it would sort
    // before 5.9.0 and count as older.
    checkUpgrades({
        {"none", QString(), true},
        {"older", QStringLiteral("5.8.9"), true},
        {"same", QStringLiteral("5.9.0"), false},
        {"newer by its numbers", QStringLiteral("5.10.0"), false},
    });
    EXPECT_EQ(count(templates), 1);
    EXPECT_TRUE(started.isEmpty());
}

TEST_P(AdminLoginTest, EnterInAnyFieldLogsIn) {
    auto f = form();
    startTyping(*f, QStringLiteral("9001"));
    // A fatal failure inside startTyping only returns from that helper, so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
    // Enter in the card box: the name shows, the empty password is refused.
    QTest::keyClick(f->co_gzkh->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f->edt_gzry->text(), QStringLiteral("管理员"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("您输入的用户密码不正确！")});
    QTest::keyClicks(f->ed_gzkl, QStringLiteral("9001"));
    QTest::keyClick(f->ed_gzkl, Qt::Key_Return);
    // One in total: the Enter in the card box opened none, the one in the password box did.
    EXPECT_EQ(mainWindows, 1);
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
    // Typing another card empties the password.
    QTest::keyClicks(f->ed_gzkl, QStringLiteral("x"));
    QTest::keyClicks(f->co_gzkh->lineEdit(), QStringLiteral("9"));
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
}

TEST_P(AdminLoginTest, BackupAndRestoreMessagesConnectAgain) {
    auto f = form();
    struct Case {
        int message;
        QString text;
    } cases[] = {
        {admin::WM_EMR_BACKUPDONE, QStringLiteral("手动备份成功！")},
        {admin::WM_EMR_RESTOREDONE, QStringLiteral("还原数据库成功！")},
    };
    for (const Case& c : cases) {
        boxes->clear();
        // The checks follow without waiting, so the message has to be handled before send returns.
        ui::WindowMessage::send(f.get(), c.message);
        // shown()[0] is read next, which needs at least one box.
        ASSERT_FALSE(boxes->shown().isEmpty());
        EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示：")) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(boxes->shown()[0].text, c.text);
        EXPECT_EQ(boxes->shown().size(), 1);
        EXPECT_TRUE(dmod->db->MainConnection.isOpen());
        // An open connection is not enough; a query must also find the administrator's row.
        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_YHB where GZKH = '9001'")), 1);
    }
}

EMR_DOCTOR_ENGINES(AdminLoginTest);

}  // namespace
