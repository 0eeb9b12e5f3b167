#include "shell/LoginGate.h"
#include "nurse/Tfm_login.h"
#include "platform/os/CloseRequest.h"
#include "platform/os/PasswordHash.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/nurse/NurseTest.h"
#include "tests/station/StationLoginTest.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <functional>
#include <thread>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class NurseLoginTest : public stationtest::StationLoginTest<nurse::Tfm_login, nursetest::NurseTest> {};

TEST_P(NurseLoginTest, TheDemoNurseLogsInAndComesBack) {
    auto f = form();
    ASSERT_FALSE(f->QuitRequested());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Pavrel电子病历护士工作站"));
    // No user's card is listed: the card is typed or swiped.
    EXPECT_EQ(listedCards(*f), QStringList{});

    ASSERT_TRUE(login(*f, QStringLiteral("2001"), QStringLiteral("2001"))) << qPrintable(boxTexts().join('|'));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(dmod->person.GZKH, QStringLiteral("2001"));
    EXPECT_EQ(dmod->person.XM, QStringLiteral("赵丽"));
    // Out of sight, not off the screen, while the main window works; back afterwards.
    EXPECT_FALSE(visibleWhileShown);
    // Back after the session with the card, but the next person types the password.
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->co_gzkh->currentText(), QStringLiteral("2001"));
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
    boxes->clear();
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("您输入的用户密码不正确！")});
}

TEST_P(NurseLoginTest, TheLoginPolicyCountsFailuresAndHoldsTheLock) {
    run({QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = 2 where ID = 1")});
    const QString failures = QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '2001'");
    auto f = form();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_FALSE(login(*f, QStringLiteral("2001"), QStringLiteral("bad")));
        EXPECT_EQ(count(failures), i);
    }
    // Locked: the right password is not even tried.
    boxes->clear();
    EXPECT_FALSE(login(*f, QStringLiteral("2001"), QStringLiteral("2001")));
    EXPECT_EQ(boxTexts(), QStringList{LoginGate::LockedText(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)))});
    // Another nurse logs in, and her login starts her count again.
    run({QStringLiteral("update EMR_YHB set DLCWJS = 1 where GZKH = '9001'")});
    EXPECT_TRUE(login(*f, QStringLiteral("9001"), QStringLiteral("9001")));
    EXPECT_EQ(count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '9001'")), 0);
}

TEST_P(NurseLoginTest, RefusalsInTheirOrder) {
    const QVariantList hash{os::hashPassword(QStringLiteral("x"))};
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, caredesk, DoctorWorkStation) values ('2002', '钱芳', ?, 0, 1, 0)")},
        hash);
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, caredesk, DoctorWorkStation) values ('2003', '孙燕', ?, null, 1, 0)")},
        hash);
    struct Case {
        const char* name;
        QString card, password, message;
    } cases[] = {
        {"no caredesk flag, right password", QStringLiteral("1001"), QStringLiteral("1001"),
         QStringLiteral("您没有权限登录护士工作站！")},
        {"disabled", QStringLiteral("2002"), QStringLiteral("x"), QStringLiteral("该账号已停用")},
        {"disabled, with a wrong password", QStringLiteral("2002"), QStringLiteral("y"), QStringLiteral("该账号已停用")},
        {"null state counts as disabled", QStringLiteral("2003"), QStringLiteral("x"), QStringLiteral("该账号已停用")},
        {"unknown card", QStringLiteral("7777"), QStringLiteral("7777"), QStringLiteral("您没有权限登录护士工作站！")},
        {"wrong password", QStringLiteral("2001"), QStringLiteral("2002"), QStringLiteral("您输入的用户密码不正确！")},
        {"quote in the card", QStringLiteral("2001' or '1'='1"), QStringLiteral("x"),
         QStringLiteral("您没有权限登录护士工作站！")},
    };
    auto f = form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loginRefusal(*f, c.card, c.password), c.message);
        // The password stays as typed.
        EXPECT_EQ(f->ed_gzkl->text(), c.password);
    }
    EXPECT_EQ(mainWindows, 0);
}

TEST_P(NurseLoginTest, TheVersionCheckAndTheTemplateCleanUpOnlyOnTheLocalFile) {
    run({QStringLiteral("insert into Emr_BlGSNew (GsMc, BZ) values ('通用入院记录', '')"),
         QStringLiteral("insert into Emr_BlGSNew (GsMc, BZ) values ('通用入院记录', null)"),
         QStringLiteral("insert into Emr_BlGSNew (GsMc, BZ) values ('通用入院记录', '默认')"),
         QStringLiteral("insert into Emr_BlGSNew (GsMc, BZ) values ('入院记录', '')")});
    const QString remaining = QStringLiteral("select count(*) from Emr_BlGSNew where GsMc in ('通用入院记录', '入院记录')");

    // Networked: nothing of it; the updater starts.
    dmod->ConKind = 1;
    storeVersion(QStringLiteral("5.9.2"));
    form();
    EXPECT_TRUE(upgrades.isEmpty());
    EXPECT_EQ(count(remaining), 4);
    EXPECT_EQ(started, QStringList{QStringLiteral("Update")});

    // Local file: the empty-remark "通用入院记录" goes, the null remark stays; no updater.
    dmod->ConKind = 2;
    started.clear();
    checkUpgrades({
        {"same", QStringLiteral("5.9.3"), false},
        {"older", QStringLiteral("5.9.2"), true},
        {"newer by its numbers", QStringLiteral("5.9.10"), false},
        {"no row", QString(), true},
    });
    EXPECT_EQ(count(remaining), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_BlGSNew where GsMc = '通用入院记录' and BZ = ''")), 0);
    EXPECT_TRUE(started.isEmpty());
}

// The updater that the networked login started may end the program while the login waits
// for a user, so that it can replace the program file; never during a session.
TEST_P(NurseLoginTest, TheUpdaterMayEndTheProgramOnlyWhileTheLoginWaits) {
    // This test's requests go through a runtime folder of its own.
    const QString runtime = fixtures::scratchDir();
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });
    // Asked from aside, as the updater asks: whether the program took the request.
    const auto ask = [] {
        std::atomic<int> answer{-1};
        std::thread updater([&] { answer = os::RequestClose(QCoreApplication::applicationFilePath(), 2000) ? 1 : 0; });
        (void)QTest::qWaitFor([&] { return answer >= 0; }, 5000);
        updater.join();
        return answer == 1;
    };

    dmod->ConKind = 2;
    {
        auto f = form();
        EXPECT_FALSE(ask()) << "the local file has no updater";
    }
    dmod->ConKind = 1;
    auto f = form();
    f->hide();
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    // During the session nobody listens.
    bool askedInSession = true;
    mainWindowAction = [&] { askedInSession = ask(); };
    ASSERT_TRUE(login(*f, QStringLiteral("2001"), QStringLiteral("2001"))) << qPrintable(boxTexts().join('|'));
    EXPECT_FALSE(askedInSession);
    EXPECT_TRUE(f->isVisible());
    // Back at the login: the request ends it.
    EXPECT_TRUE(ask());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->isVisible(); }, 2000));
}

TEST_P(NurseLoginTest, WithoutAProductColumnTheFirstVersionRowDecides) {
    dmod->ConKind = 2;
    run({QStringLiteral("drop table ver"), QStringLiteral("create table ver (id integer primary key, ver varchar(20))"),
         QStringLiteral("insert into ver (id, ver) values (1, '5.9.2')"),
         QStringLiteral("insert into ver (id, ver) values (2, '6.3.4')")});
    form();
    EXPECT_EQ(upgrades, QStringList{QStringLiteral("5.9.2")});
}

TEST_P(NurseLoginTest, EnterMovesOnAndTheDefaultButtonLogsIn) {
    auto f = form();
    startTyping(*f, QStringLiteral("2001"));
    if (HasFatalFailure()) return;
    QTest::keyClick(f->co_gzkh->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->ed_gzkl);
    // Leaving the card shows the name.
    EXPECT_EQ(f->edt_gzry->text(), QStringLiteral("赵丽"));
    QTest::keyClicks(f->ed_gzkl, QStringLiteral("2001"));
    QTest::keyClick(f->ed_gzkl, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->edt_gzry);
    EXPECT_EQ(mainWindows, 0);
    QTest::keyClick(f->edt_gzry, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->Button2);
    EXPECT_TRUE(f->Button2->isDefault());
    QTest::keyClick(f->Button2, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindows, 1);
    // Typing another card empties the password.
    QTest::keyClicks(f->co_gzkh->lineEdit(), QStringLiteral("9"));
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
}

EMR_DOCTOR_ENGINES(NurseLoginTest);

}  // namespace
