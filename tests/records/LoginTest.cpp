/*
 * Drives the records office's login form against a real schema: who gets in, who is refused and in
 * which words, and what happens before the form is ready for typing. Making the form is what runs
 * the start steps, so a test writes its rows, version and first-run mark first and calls form()
 * afterwards. Logins then go through the form's own fields, and the results are read from the
 * noted message boxes, the module's person and the database. Dialogs that would block are answered
 * by a ModalAnswer that has to exist before the form is made.
 */
#include "platform/os/ProgramInfo.h"
#include "platform/os/ScratchFile.h"
#include "shell/LoginGate.h"
#include "records/Tfm_SetFirst.h"
#include "records/Tfm_login.h"
#include "platform/os/PasswordHash.h"
#include "tests/records/RecordsTest.h"
#include "tests/station/StationLoginTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using recordstest::ModalAnswer;

class RecordsLoginTest : public stationtest::StationLoginTest<records::Tfm_login, recordstest::RecordsTest> {
protected:
    // Only this workstation's row is touched, found by its name, so the row has to be there
    // already; an update that matches nothing would leave the mark as it was.
    void firstRun(bool on) {
        run({QStringLiteral("update EMR_ModuleSet set FirstRun = ? where wordstation = '病案管理工作站'")}, {on ? 1 : 0});
    }
    int firstRunMark() {
        return count(QStringLiteral("select FirstRun from EMR_ModuleSet where wordstation = '病案管理工作站'"));
    }
};

TEST_P(RecordsLoginTest, TheAdministratorLogsInAndThePasswordIsGoneAfterwards) {
    auto f = form();
    ASSERT_FALSE(f->QuitRequested());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Pavrel电子病历病案管理工作站"));
    // No card is offered for choosing: the list stays empty, and a person has to know the number.
    EXPECT_EQ(listedCards(*f), QStringList{});
    ASSERT_TRUE(login(*f, QStringLiteral("9001"), QStringLiteral("9001"))) << qPrintable(boxTexts().join('|'));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(dmod->person.XM, QStringLiteral("管理员"));
    // Shows that a password did stand in the field. Without this the empty field checked next
    // would prove nothing about its being cleared.
    EXPECT_EQ(passwordWhileShown, QStringLiteral("9001"));
    // The next person at the desk types their own.
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
    EXPECT_EQ(f->co_gzkh->currentText(), QStringLiteral("9001"));
    // No updater in either mode.
    EXPECT_TRUE(started.isEmpty());
}

// Return in 工作卡号 moves on to 工作口令; Return there logs in.
TEST_P(RecordsLoginTest, ReturnInThePasswordLogsIn) {
    auto f = form();
    startTyping(*f, QStringLiteral("9001"));
    // A failed ASSERT inside a helper ends only the helper. This stops the test too, before keys
    // go to a form that is not ready.
    if (HasFatalFailure()) return;
    // The card box is an editable combo box, so the key goes to its inner line edit, where a
    // person's typing arrives.
    QTest::keyClick(f->co_gzkh->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->ed_gzkl);
    // The first Return may only move the focus; a main window at this point would mean that it had
    // logged in without a password.
    EXPECT_EQ(mainWindows, 0);
    QTest::keyClicks(f->ed_gzkl, QStringLiteral("9001"));
    QTest::keyClick(f->ed_gzkl, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindows, 1);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

// The lock another workstation's failures set keeps the account out here too.
TEST_P(RecordsLoginTest, AnAccountThePolicyLockedStaysOut) {
    // Switches the policy on with a limit of three failures. The next row then brings the account
    // to exactly three, the last of them now, so the right password is refused as well.
    run({QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = 3 where ID = 1")});
    run({QStringLiteral("update EMR_YHB set DLCWJS = 3, SCDLRQ = ? where GZKH = '9001'")}, {QDateTime::currentDateTime()});
    auto f = form();
    EXPECT_FALSE(login(*f, QStringLiteral("9001"), QStringLiteral("9001")));
    // The lock runs to the next midnight: a failure at 15:00 on 1 June gives the text for 2 June,
    // 00:00.
    EXPECT_EQ(boxTexts(), QStringList{LoginGate::LockedText(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)))});
    // With the policy off the same account is in.
    run({QStringLiteral("update Emr_GConfig set YHRZKG = 0 where ID = 1")});
    boxes->clear();
    EXPECT_TRUE(login(*f, QStringLiteral("9001"), QStringLiteral("9001"))) << qPrintable(boxTexts().join('|'));
}

TEST_P(RecordsLoginTest, RefusalsAndTheUserGroupsRightsFile) {
    // One list is bound to all three inserts, so 3002, 3003 and 3004 share the password "x". They
    // differ in zt (3002 is disabled) and in the group: G1 for 3003, an empty one for 3004.
    const QVariantList hash{os::hashPassword(QStringLiteral("x"))};
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, archivedesk) values ('3002', '钱芳', ?, 0, 1)"),
         QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, archivedesk, yhzbh) values ('3003', '孙燕', ?, 1, 1, 'G1')"),
         QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, archivedesk, yhzbh) values ('3004', '李青', ?, 1, 1, '')")},
        hash);
    run({QStringLiteral("insert into EMR_YHZB (yhzbh, qxs) values ('G1', ?)")}, {QByteArray("<rights>G1</rights>")});
    auto f = form();
    EXPECT_EQ(listedCards(*f), QStringList{});

    struct Case {
        const char* name;
        QString card, password, message;
    } refusals[] = {
        {"no archivedesk flag", QStringLiteral("1001"), QStringLiteral("1001"), QStringLiteral("您没有权限登录病案管理工作站！")},
        {"disabled", QStringLiteral("3002"), QStringLiteral("x"), QStringLiteral("该账号已停用")},
        {"disabled, with a wrong password", QStringLiteral("3002"), QStringLiteral("y"), QStringLiteral("该账号已停用")},
        {"unknown card", QStringLiteral("7777"), QStringLiteral("7777"), QStringLiteral("您没有权限登录病案管理工作站！")},
        {"wrong password", QStringLiteral("3003"), QStringLiteral("y"), QStringLiteral("您输入的用户密码不正确！")},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loginRefusal(*f, c.card, c.password), c.message);
    }
    const QString file = records::Tfm_login::RightsFile();
    EXPECT_EQ(file, os::scratchFile(QStringLiteral("temp.xml")));
    EXPECT_FALSE(file.startsWith(os::programFolder()));
    // Without a group: in, and no file.
    ASSERT_TRUE(login(*f, QStringLiteral("3004"), QStringLiteral("x")));
    // Holds only because 3004 logs in before 3003, whose login writes the file.
    EXPECT_FALSE(QFile::exists(file));
    // With one: the group's rights document, replacing what was there.
    ASSERT_TRUE(login(*f, QStringLiteral("3003"), QStringLiteral("x")));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("<rights>G1</rights>"));
    EXPECT_EQ(dmod->person.XM, QStringLiteral("孙燕"));
}

TEST_P(RecordsLoginTest, TheSingleMachineStepsByStoredVersion) {
    run({QStringLiteral("insert into Emr_BlGSNew (GsMc, BZ) values ('通用入院记录', '')")});
    // Counts the row put in above, with its empty BZ, as the sign of the clean-up: 1 while it has
    // not run, 0 once it has.
    const QString cleaned = QStringLiteral("select count(*) from Emr_BlGSNew where GsMc = '通用入院记录' and BZ = ''");
    firstRun(true);
    // Networked: no version check, no clean-up, no first-run dialog.
    dmod->ConKind = 1;
    // A version that does lead to an upgrade on the single machine below, so an empty list of
    // upgrades here is due to ConKind and not to the number.
    storeVersion(QStringLiteral("4.9.9"));
    {
        // The answer is there in case the dialog does come up: it would be closed and counted,
        // where an unanswered modal dialog would hold the test for good.
        ModalAnswer setFirst("records::Tfm_SetFirst", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        form();
        EXPECT_EQ(setFirst.handled(), 0);
    }
    EXPECT_TRUE(upgrades.isEmpty());
    EXPECT_EQ(count(cleaned), 1);
    // The mark has to go before the single machine is tried, or each form made there would bring
    // up the first-run dialog.
    firstRun(false);

    dmod->ConKind = 2;
    // Each case gives the stored version and whether an upgrade must follow. No version counts as
    // old, 4.9.9 is still upgraded and 5.0.0 no longer is. Parts are compared as numbers: as text
    // "10.0" would sort before "5.0.0" and be upgraded by mistake.
    checkUpgrades({
        {"none", QString(), true},
        {"4.9.9", QStringLiteral("4.9.9"), true},
        {"5.0.0", QStringLiteral("5.0.0"), false},
        {"5.1", QStringLiteral("5.1"), false},
        {"10.0 is newer by its numbers", QStringLiteral("10.0"), false},
    });
    EXPECT_EQ(count(cleaned), 0);
}

TEST_P(RecordsLoginTest, TheFirstRunMakesOneUserAndClearsTheMarkOnlyThen) {
    dmod->ConKind = 2;
    // Current already, so no upgrade step mixes with the first-run dialog.
    storeVersion(QStringLiteral("5.0.0"));
    firstRun(true);
    // Closed without a user: the mark stays for the next start.
    {
        // The inner block ends this answer before the second one for the same dialog class is set
        // up; otherwise two would wait for one dialog.
        ModalAnswer setFirst("records::Tfm_SetFirst", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        form();
        EXPECT_EQ(setFirst.handled(), 1);
    }
    EXPECT_NE(firstRunMark(), 0);

    QStringList messages;
    // Runs while form() below is still blocked in the dialog, so the messages are gathered here
    // and compared once form() has returned. The first three steps are refused and leave the
    // dialog open for the next try; the fourth makes the user.
    ModalAnswer setFirst("records::Tfm_SetFirst", [this, &messages](QWidget* w) {
        auto* d = static_cast<records::Tfm_SetFirst*>(w);
        struct Step {
            QString card, name;
        } steps[] = {{QStringLiteral("   "), QStringLiteral("周敏")},
                     {QStringLiteral("3001"), QStringLiteral("  ")},
                     {QStringLiteral("9001"), QStringLiteral("周敏")},
                     {QStringLiteral(" 3001 "), QStringLiteral(" 周敏 ")}};
        for (const Step& s : steps) {
            // Cleared for each step, so that the last box is this step's own and "-" really means
            // that none came up.
            boxes->clear();
            d->Edit2->setText(s.card);
            d->Edit3->setText(s.name);
            QTest::mouseClick(d->suiButton1, Qt::LeftButton);
            messages << (boxes->shown().isEmpty() ? QStringLiteral("-") : boxes->shown().last().text);
        }
    });
    form();
    EXPECT_EQ(setFirst.handled(), 1);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("工作卡号不能为空!"), QStringLiteral("姓名不能为空!"),
                                     QStringLiteral("工作卡号已存在！"), QStringLiteral("-")}));
    // Still one row: the refused card 9001 was not written a second time.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_YHB where GZKH = '9001'")), 1);
    // Found under 3001 without blanks, and with the bare name, though both were typed with blanks
    // around them: the dialog trims them before it stores them.
    EXPECT_EQ(value(QStringLiteral("select XM from EMR_YHB where GZKH = '3001'")), QStringLiteral("周敏"));
    EXPECT_EQ(value(QStringLiteral("select qxzid from EMR_YHB where GZKH = '3001'")), QStringLiteral("10"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_YHB where GZKH = '3001' and zt = 1 and archivedesk = 1"
                                   " and zwBH = '01' and zcBH = '01'")),
              1);
    EXPECT_EQ(firstRunMark(), 0);
    // The new user is already the current person, before any login.
    EXPECT_EQ(dmod->person.GZKH, QStringLiteral("3001"));
    // The new user logs in with the empty password.
    auto f = form();
    EXPECT_TRUE(login(*f, QStringLiteral("3001"), QString())) << qPrintable(boxTexts().join('|'));
}

// TEST_P only describes the tests; this instantiates them with the engines as parameters, and
// without it none of them would run.
EMR_DOCTOR_ENGINES(RecordsLoginTest);

}  // namespace
