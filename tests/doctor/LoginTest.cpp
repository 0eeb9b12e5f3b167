/*
 * Drives the doctor's login form as a user would, by typing a card and a password and pressing the
 * button, and checks what follows: the main window or a message, the log rows, the online mark and
 * the failure count. The login policy and the state of the accounts are set straight in the
 * database, mostly before the attempt they should affect. The fixture's hooks record the upgrade
 * and program starts instead of carrying them out. A smaller group of tests covers what happens at
 * start, before anybody logs in: version comparison, updater, first tip and the look library.
 */
#include "shell/LoginGate.h"
#include "core/ConfigManage.h"
#include "core/TF_AQGZKL.h"
#include "shell/TEmrRz.h"
#include "shell/TEmrYHRZ.h"
#include "shell/WorkstationStatusBar.h"
#include "doctor/Tfm_login.h"
#include "doctor/Tfm_main.h"
#include "platform/os/PasswordHash.h"
#include "tests/doctor/DoctorTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QCoreApplication>

#include <algorithm>

namespace {

using doctortest::ModalAnswer;

class LoginTest : public doctortest::DoctorTest {
protected:
    // The hooks write into fixture members, which outlive a form held in a test body. Both return
    // true, so the form goes on as if the upgrade or the program start had worked.
    std::unique_ptr<Tfm_login> form() {
        Tfm_login::Hooks hooks;
        hooks.upgrade = [this](Tfm_login&, const QString& stored) {
            upgrades << stored;
            return true;
        };
        hooks.startProgram = [this](const QString& program, const QStringList& arguments) {
            started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            return true;
        };
        auto f = std::make_unique<Tfm_login>(nullptr, hooks);
        f->show();
        return f;
    }

    // Types the card and the password and presses "确定"; answers whether the main window
    // came up (it is closed at once, after noting its status line and the online rows).
    bool login(Tfm_login& f, const QString& card, const QString& password) {
        // The box may hold a remembered card, so it is emptied first and the new card is then
        // typed key by key, as at the desk.
        f.co_gzkh->setEditText(QString());
        QTest::keyClicks(f.co_gzkh->lineEdit(), card);
        f.ed_gzkl->clear();
        QTest::keyClicks(f.ed_gzkl, password);
        // The status line and the online rows are read while the main window is still open,
        // because the online mark is gone once it closes. A refused login does not run this, so
        // status and onlineWhileShown then keep their earlier values.
        ModalAnswer main("Tfm_main", [this](QWidget* w) {
            status = static_cast<Tfm_main*>(w)->RzStatusBar->RzStatusPane1->text();
            onlineWhileShown = count(QStringLiteral("select count(*) from Emr_Online where GZKH = ?"),
                                     {DMod->person.GZKH});
            static_cast<QDialog*>(w)->accept();
        });
        QTest::mouseClick(f.bu_ok, Qt::LeftButton);
        // True only if the main window came up exactly once during this click.
        return main.handled() == 1;
    }

    // The first value switches the account rules on or off, and the second is the number of wrong
    // passwords at which an account is locked. A change applies to the next attempt, even on a
    // form that is already open.
    void policy(bool on, int limit) {
        run({QStringLiteral("update Emr_GConfig set YHRZKG = ?, DLCWCSYZ = ? where ID = 1")}, {on ? 1 : 0, limit});
    }
    int failures(const QString& card) {
        return count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = ?"), {card});
    }
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }

    QStringList upgrades, started;
    QString status;
    // Starts at -1, so a main window that never came up is not mistaken for one shown without an
    // online row.
    int onlineWhileShown = -1;
};

TEST_P(LoginTest, GoodLoginReachesTheMainWindowAndLogsInAndOut) {
    auto f = form();
    ASSERT_FALSE(f->QuitRequested());
    EXPECT_TRUE(upgrades.isEmpty());   // the demo database is of this version
    ASSERT_TRUE(login(*f, QStringLiteral("1001"), QStringLiteral("1001"))) << qPrintable(boxTexts().join('|'));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(status, QStringLiteral("工作人员:张明  工作科室:内科"));
    EXPECT_EQ(onlineWhileShown, 1);
    EXPECT_EQ(DMod->person.GZKH, QStringLiteral("1001"));
    EXPECT_EQ(ConfigManage::IniFile()->ReadString(QStringLiteral("LastLoginInfo"), QStringLiteral("GZKH"), {}),
              QStringLiteral("1001"));

    // Back at the form the card stays but the password is gone: "确定" alone does not log
    // straight back in. With the password typed again, another login writes another pair.
    EXPECT_GT(f->y(), -5000);
    EXPECT_EQ(f->co_gzkh->currentText(), QStringLiteral("1001"));
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
    {
        // One answer covers both presses: it still stands at 0 after the empty password and
        // reaches 1 only after the typed one.
        ModalAnswer again("Tfm_main", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        QTest::mouseClick(f->bu_ok, Qt::LeftButton);
        EXPECT_EQ(again.handled(), 0);
        EXPECT_EQ(lastBox(), QStringLiteral("您输入的工作口令不正确！"));
        // The press with the empty password was a wrong attempt, so its count is cleared and
        // cannot influence the login that follows.
        run({QStringLiteral("update EMR_YHB set DLCWJS = 0 where GZKH = '1001'")});
        QTest::keyClicks(f->ed_gzkl, QStringLiteral("1001"));
        QTest::mouseClick(f->bu_ok, Qt::LeftButton);
        EXPECT_EQ(again.handled(), 1);
    }
    db::Query q(&dmod->db->MainConnection);
    q.setSql(QStringLiteral("select * from EMR_RZ order by row_id"));
    ASSERT_TRUE(q.open());
    // Two logins and two logouts make four rows, and the refused press between them adds none. The
    // assertion stops here because the loop below steps through exactly four.
    ASSERT_EQ(q.recordCount(), 4);
    const QStringList types = {QStringLiteral("登录"), QStringLiteral("退出")};
    const QStringList texts = {QStringLiteral("登录主窗体"), QStringLiteral("退出主窗体")};
    // In the order written, even rows are logins and odd rows logouts. Row 2, for example, is the
    // second login, with 2 % 2 = 0 picking 登录 and 登录主窗体.
    for (int i = 0; i < 4; ++i, q.next()) {
        EXPECT_EQ(q.field(QStringLiteral("YJFL")).toString(), QStringLiteral("医生工作站"));
        EXPECT_EQ(q.field(QStringLiteral("EJFL")).toString(), QStringLiteral("主窗体"));
        EXPECT_EQ(q.field(QStringLiteral("CZLX")).toString(), types[i % 2]);
        EXPECT_EQ(q.field(QStringLiteral("RZRL")).toString(), texts[i % 2]);
        EXPECT_EQ(q.field(QStringLiteral("CZR")).toString(), QStringLiteral("张明"));
        EXPECT_EQ(q.field(QStringLiteral("CZRNO")).toString(), QStringLiteral("1001"));
        EXPECT_LE(qAbs(q.field(QStringLiteral("CZSJ")).toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    }
    // Closing the form takes the user's online mark away and frees the log writer.
    f->close();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_Online where GZKH = '1001'")), 0);
    EXPECT_EQ(EmrRz, nullptr);
}

// Two users log in one after the other on the same form. The counts after each logout have no
// filter on the card, so a mark left behind by either user would show, also when the second logout
// removed the wrong one.
TEST_P(LoginTest, EachLogoutTakesItsOwnOnlineMark) {
    auto f = form();
    ASSERT_TRUE(login(*f, QStringLiteral("1001"), QStringLiteral("1001"))) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(onlineWhileShown, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_Online")), 0);
    ASSERT_TRUE(login(*f, QStringLiteral("1002"), QStringLiteral("1002"))) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(onlineWhileShown, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_Online")), 0);
    f->close();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_Online")), 0);
}

TEST_P(LoginTest, RefusalsLeaveTheFormOpenWithTheirMessage) {
    run({QStringLiteral("update EMR_YHB set zt = 0 where GZKH = '1003'")});
    // The nurse and the unknown card get the same text, so the message does not reveal whether a
    // card exists. The disabled account is named as such even with a wrong password, which shows
    // that its state is checked before the password counts.
    struct Case {
        const char* card;
        const char* password;
        QString message;
    } cases[] = {
        {"2001", "2001", QStringLiteral("您没有权限登录医生工作站！")},   // a nurse
        {"8888", "8888", QStringLiteral("您没有权限登录医生工作站！")},   // nobody
        {"1002", "wrong", QStringLiteral("您输入的工作口令不正确！")},
        {"1002", "", QStringLiteral("您输入的工作口令不正确！")},
        {"1003", "1003", QStringLiteral("该账号已停用")},                 // disabled
        {"1003", "wrong", QStringLiteral("该账号已停用")},                // disabled, whatever the password
    };
    auto f = form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        boxes->clear();
        EXPECT_FALSE(login(*f, QString::fromUtf8(c.card), QString::fromUtf8(c.password)));
        // Exactly one box is expected, and the assertion also protects the index 0 used next.
        ASSERT_EQ(boxes->shown().size(), 1);
        EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
        EXPECT_EQ(boxes->shown()[0].text, c.message);
        EXPECT_TRUE(f->isVisible());
    }
    // None of the six refusals may leave a login row in the log.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_RZ")), 0);
}

TEST_P(LoginTest, FailuresOfTheDayLockTheAccount) {
    policy(true, 3);
    auto f = form();
    // Locked until the next day: the failure that locks says so at once.
    const QString locked = LoginGate::LockedText(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    EXPECT_EQ(locked, QStringLiteral("账号已锁定！") + QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) +
                          QStringLiteral(" 00:00以后可再登录。"));
    // With a limit of 3, attempts 1 and 2 show only the password message. Attempt 3 brings the
    // count to the limit and adds the lock text on a second line.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(login(*f, QStringLiteral("1002"), QStringLiteral("bad")));
        EXPECT_EQ(lastBox(), QStringLiteral("您输入的工作口令不正确！") + (i == 3 ? QStringLiteral("\n") + locked : QString()));
        EXPECT_EQ(failures(QStringLiteral("1002")), i);
    }
    // The fourth attempt is refused before the password is looked at.
    boxes->clear();
    // The password is right this time and is still refused. The count stays at 3, so trying a
    // locked account does not raise it further.
    EXPECT_FALSE(login(*f, QStringLiteral("1002"), QStringLiteral("1002")));
    EXPECT_EQ(boxTexts(), QStringList{locked});
    EXPECT_EQ(failures(QStringLiteral("1002")), 3);
    // Another account is not touched.
    EXPECT_TRUE(login(*f, QStringLiteral("1001"), QStringLiteral("1001")));
}

TEST_P(LoginTest, ALockAndItsCountEndAtMidnight) {
    policy(true, 3);
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    // Both accounts stand at the limit of 3, but their last attempt is dated yesterday. Only that
    // date makes the lock obsolete.
    run({QStringLiteral("update EMR_YHB set DLCWJS = 3, SCDLRQ = ? where GZKH in ('1001', '1002')")}, {yesterday});
    auto f = form();
    EXPECT_TRUE(login(*f, QStringLiteral("1001"), QStringLiteral("1001")));
    // A successful login also sets the stored count back to 0.
    EXPECT_EQ(failures(QStringLiteral("1001")), 0);
    // A wrong password on the new day is its first: yesterday's failures count no more.
    EXPECT_FALSE(login(*f, QStringLiteral("1002"), QStringLiteral("bad")));
    // The count is 1 and not 4: the old 3 are dropped before the new failure is added.
    EXPECT_EQ(failures(QStringLiteral("1002")), 1);
    boxes->clear();
    EXPECT_TRUE(login(*f, QStringLiteral("1002"), QStringLiteral("1002")));
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(LoginTest, AccountValidThroughItsLastDay) {
    policy(true, 5);
    // Midnight at the start of today has already passed as a point in time, yet the account must
    // still work. Only the date may be compared.
    run({QStringLiteral("update EMR_YHB set ZHYXQ = ? where GZKH = '1001'")},
        {QDateTime(QDate::currentDate(), QTime(0, 0))});
    // The counterpart: 23:59 yesterday may be just minutes ago, but its date is over, so the
    // account has expired.
    run({QStringLiteral("update EMR_YHB set ZHYXQ = ? where GZKH = '1002'")},
        {QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59))});
    auto f = form();
    EXPECT_TRUE(login(*f, QStringLiteral("1001"), QStringLiteral("1001")));
    boxes->clear();
    EXPECT_FALSE(login(*f, QStringLiteral("1002"), QStringLiteral("1002")));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("账号已超出有效期！")});
}

TEST_P(LoginTest, TheInitialPasswordMustBeChangedFirst) {
    policy(true, 5);
    // The mark '0' stands for a password that has not been changed yet. A successful change sets
    // it to '1', as checked further down.
    run({QStringLiteral("update EMR_YHB set MMXGBJ = '0' where GZKH = '1002'")});
    auto f = form();
    int changes = 0;
    {
        // The form opens the change dialog from within the login click, so its answer must be in
        // place before login() is called. The card is already filled in; the old password and
        // twice the new one are typed.
        ModalAnswer change("TF_AQGZKL", [&](QWidget* w) {
            auto* p = static_cast<TF_AQGZKL*>(w);
            EXPECT_EQ(p->suiEdit1->text(), QStringLiteral("1002"));
            QTest::keyClicks(p->suiEdit2, QStringLiteral("1002"));
            QTest::keyClicks(p->suiEdit3, QStringLiteral("Neu#2026a"));
            QTest::keyClicks(p->suiEdit4, QStringLiteral("Neu#2026a"));
            QTest::mouseClick(p->suiButton1, Qt::LeftButton);
            ++changes;
        });
        // The attempt counts as not logged in even though the password was right and the change
        // succeeded. The user has to log in again with the new one.
        EXPECT_FALSE(login(*f, QStringLiteral("1002"), QStringLiteral("1002")));
    }
    EXPECT_EQ(changes, 1);
    // The old password is no longer the user's: the field waits for the new one.
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
    // Other boxes may follow, but the first two are read by index and must exist.
    ASSERT_GE(boxes->shown().size(), 2);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("初始密码未修改！\t\n\t\n请先修改初始密码！"));
    EXPECT_EQ(boxes->shown()[1].text, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(value(QStringLiteral("select MMXGBJ from EMR_YHB where GZKH = '1002'")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_RZ")), 0);
    // The new password logs in; the stored value is a hash, never the password.
    EXPECT_TRUE(login(*f, QStringLiteral("1002"), QStringLiteral("Neu#2026a")));
    EXPECT_TRUE(os::isPasswordHash(value(QStringLiteral("select MM from EMR_YHB where GZKH = '1002'"))));
}

TEST_P(LoginTest, PolicySwitchedOffLetsEverythingThrough) {
    // The limit of 1 is deliberate: were failures still counted with the policy off, the single
    // wrong password below would lock the account.
    policy(false, 1);
    run({QStringLiteral("update EMR_YHB set MMXGBJ = '0', ZHYXQ = ? where GZKH = '1002'")},
        {QDateTime::currentDateTime().addDays(-10)});
    auto f = form();
    // Switching the policy off does not waive the password. It is still refused, only the failure
    // is not counted.
    EXPECT_FALSE(login(*f, QStringLiteral("1002"), QStringLiteral("bad")));
    EXPECT_EQ(failures(QStringLiteral("1002")), 0);
    boxes->clear();
    // The account is ten days past its validity and has its initial password, and neither stops
    // the login or raises a message.
    EXPECT_TRUE(login(*f, QStringLiteral("1002"), QStringLiteral("1002")));
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    // Switched on while the program runs: the next attempt follows it.
    policy(true, 5);
    EXPECT_FALSE(login(*f, QStringLiteral("1002"), QStringLiteral("1002")));
    // Both obstacles apply again now, and the last message is the one about the validity.
    EXPECT_EQ(lastBox(), QStringLiteral("账号已超出有效期！"));
}

TEST_P(LoginTest, UnreadablePolicyRefusesTheLogin) {
    auto f = form();
    // The table is dropped after the form is up, so the failure occurs while the policy is read
    // for the login itself. Card and password are right, which leaves the unreadable policy as the
    // one reason to refuse: no policy must not mean no rules.
    run({QStringLiteral("drop table Emr_GConfig")});
    EXPECT_FALSE(login(*f, QStringLiteral("1001"), QStringLiteral("1001")));
    EXPECT_EQ(lastBox(), QStringLiteral("无法读取登录策略，不能登录！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_RZ")), 0);
}

// The list holds only the card last used at this desk: no other user's card is shown.
TEST_P(LoginTest, TheCardListHoldsOnlyTheLastLoginHere) {
    // Card 1003 is disabled so that it can serve below as a remembered card that may no longer be
    // offered.
    run({QStringLiteral("update EMR_YHB set zt = 0 where GZKH = '1003'")});
    const auto listed = [](const Tfm_login& f) {
        QStringList cards;
        for (int i = 0; i < f.co_gzkh->count(); ++i) cards << f.co_gzkh->itemText(i);
        return cards;
    };
    // Nobody logged in here yet, or the one who did is disabled since: nothing is listed.
    for (const char* last : {"", "1003"}) {
        ConfigManage::IniFile()->WriteString(QStringLiteral("LastLoginInfo"), QStringLiteral("GZKH"),
                                             QString::fromLatin1(last));
        // The list is filled when the form is made, so the ini entry is written first and each
        // case needs a form of its own.
        auto empty = form();
        EXPECT_EQ(listed(*empty), QStringList{}) << last;
        EXPECT_TRUE(empty->edt_gzry->text().isEmpty()) << last;
    }
    ConfigManage::IniFile()->WriteString(QStringLiteral("LastLoginInfo"), QStringLiteral("GZKH"),
                                         QStringLiteral("1002"));
    auto f = form();
    EXPECT_EQ(listed(*f), QStringList{QStringLiteral("1002")});
    EXPECT_EQ(f->co_gzkh->currentText(), QStringLiteral("1002"));
    EXPECT_EQ(f->edt_gzry->text(), QStringLiteral("李华"));
    EXPECT_TRUE(f->ed_gzkl->text().isEmpty());
    EXPECT_EQ(f->ed_gzkl->echoMode(), QLineEdit::Password);
    // Leaving the card box shows the name of what was typed.
    f->co_gzkh->setEditText(QStringLiteral("1001"));
    // The exit handler is called directly, which makes the test independent of where the focus is.
    f->co_gzkhExit();
    EXPECT_EQ(f->edt_gzry->text(), QStringLiteral("张明"));
    f->co_gzkh->setEditText(QStringLiteral("1003"));
    f->co_gzkhExit();
    // A disabled card clears the name, so the one of the card typed before it does not remain
    // beside the wrong number.
    EXPECT_TRUE(f->edt_gzry->text().isEmpty());
}

// A card that does not exist, or is refused before its password, answers in the time a
// wrong password takes: the time does not tell which cards are accounts here.
TEST_P(LoginTest, ARefusedCardAnswersInTheTimeOfAWrongPassword) {
    run({QStringLiteral("update EMR_YHB set zt = 0 where GZKH = '1003'")});
    auto f = form();
    // Each measurement takes in the typing and the click as well. All cards have four characters
    // and the password is the same, so that share is alike on both sides of a ratio. The lower
    // bound of 1 ms keeps the divisor from being 0.
    const auto once = [&](const char* card) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(login(*f, QString::fromLatin1(card), QStringLiteral("bad")));
        return std::max<qint64>(clock.elapsed(), 1);
    };
    // Each refused card against a wrong password tried right after it, the middle of five
    // such pairs: a busy machine slows both alike. Without the check a refusal took 1 ms
    // against a password's 150.
    for (const char* card : {"7777", "2001", "1003"}) {
        // The three cards are refused for different reasons: 7777 does not exist, 2001 belongs to
        // a nurse and 1003 is disabled.
        QList<double> ratios;
        for (int i = 0; i < 5; ++i) {
            const double refused = double(once(card));
            ratios << refused / double(once("1002"));
            // Without the reset, card 1002 would collect failures until it was locked. It would
            // then be refused before its password and no longer give the time to compare with.
            run({QStringLiteral("update EMR_YHB set DLCWJS = 0 where GZKH = '1002'")});
        }
        std::sort(ratios.begin(), ratios.end());
        // Index 2 of five sorted values is the median, so up to two disturbed pairs do no harm:
        // 0.9, 1.0, 1.0, 1.1 and 6.0 give 1.0. A refusal in 1 ms against 150 ms would give about
        // 0.007, far below the limit of 0.25.
        EXPECT_GT(ratios[2], 0.25) << card;
        EXPECT_LT(ratios[2], 4.0) << card;
    }
}

// Another doctor at the same desk types (or swipes) a card over the remembered one.
TEST_P(LoginTest, ACardTypedReplacesTheRememberedOne) {
    ConfigManage::IniFile()->WriteString(QStringLiteral("LastLoginInfo"), QStringLiteral("GZKH"),
                                         QStringLiteral("1002"));
    auto f = form();
    f->activateWindow();
    // Lets the activation take effect, so the keys below go to the field that has the focus after
    // opening.
    QCoreApplication::processEvents();
    ASSERT_EQ(f->co_gzkh->currentText(), QStringLiteral("1002"));
    // The keys go to whichever widget has the focus, as from a card reader, and to the card box
    // only if none has it. The text must become 1001 and not 10021001, so the remembered card has
    // to give way to the first key.
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : f->co_gzkh->lineEdit(),
                     QStringLiteral("1001"));
    EXPECT_EQ(f->co_gzkh->currentText(), QStringLiteral("1001"));
    QTest::keyClick(f->co_gzkh->lineEdit(), Qt::Key_Return);
    QTest::keyClicks(f->ed_gzkl, QStringLiteral("1001"));
    ModalAnswer main("Tfm_main", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    // Return in the password field submits the form, so a whole login is possible without the
    // mouse.
    QTest::keyClick(f->ed_gzkl, Qt::Key_Return);
    EXPECT_EQ(main.handled(), 1) << qPrintable(lastBox());
    EXPECT_EQ(DMod->person.GZKH, QStringLiteral("1001"));
}

EMR_DOCTOR_ENGINES(LoginTest);

// Stored version against the program's, by their numbers.
TEST(LoginVersion, UpgradeOnlyWhenTheProgramIsNewer) {
    struct Case {
        const char* stored;
        const char* program;
        bool upgrade;
    } cases[] = {
        {"4.6.2", "4.10.0", true},  {"4.10.0", "4.6.2", false}, {"4.10.0", "4.10.0", false},
        {"4.9.9", "4.10.0", true},  {"", "4.6.2", true},        {"6.3.4.0", "6.3.4", false},
        {"6.3.4", "6.3.4.1", true}, {"10.0", "9.9.9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.program);
        EXPECT_EQ(Tfm_login::UpgradeNeeded(QString::fromUtf8(c.stored), QString::fromUtf8(c.program)), c.upgrade);
    }
}

// Adds nothing to the fixture. As a type of its own it gives the start tests a separate suite,
// with the same recording hooks and form(), that is instantiated by itself below.
class LoginStartTest : public LoginTest {};

TEST_P(LoginStartTest, TheStoredVersionDecidesTheUpgradeWindow) {
    // The case without a table has to come last, because it drops ver and the other cases update
    // it.
    struct Case {
        const char* stored;   // nullptr: no ver table
        const char* program;
        bool opens;
    } cases[] = {
        {"4.6.2", "4.10.0", true}, {"4.10.0", "4.6.2", false}, {"4.10.0", "4.10.0", false}, {nullptr, "4.6.2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no table");
        // The hook appends to this list, so it is emptied for each case to make the size below
        // mean this start alone.
        upgrades.clear();
        if (c.stored)
            run({QStringLiteral("update ver set ver = ? where product = 0")}, {QString::fromUtf8(c.stored)});
        else
            run({QStringLiteral("drop table ver")});
        // The comparison is made while the form starts, so both the stored version and the
        // program's must be set before form().
        dmod->VersionText = QString::fromUtf8(c.program);
        auto f = form();
        EXPECT_EQ(upgrades.size(), c.opens ? 1 : 0);
        if (c.opens) {
            // The hook receives the version found in the database, and an empty text when there is
            // no table to read.
            EXPECT_EQ(upgrades.value(0), QString::fromUtf8(c.stored ? c.stored : ""));
        }
        f->close();
    }
}

TEST_P(LoginStartTest, TheUpdaterOfTheDatabaseKindStarts) {
    auto f = form();
    // Each entry is the program, a space and the joined arguments. The networked updater is
    // started without arguments, which is why its entry ends in a space.
    EXPECT_EQ(started, QStringList{pg() ? QStringLiteral("Update ") : QStringLiteral("Selfpatch 0")});
}

TEST_P(LoginStartTest, FirstLoginTipOnlyOnceAndWithoutAPassword) {
    TIniFile* ini = ConfigManage::IniFile();
    // The value 1 asks for the tip. Showing it writes 0, and this keeps the second form quiet.
    ini->WriteString(QStringLiteral("TS"), QStringLiteral("YSGZZ_DLTS"), QStringLiteral("1"));
    { auto f = form(); }
    if (pg()) {
        EXPECT_TRUE(boxes->shown().isEmpty());   // only for the local file
        // On the networked database the tip is not only left out, its mark is not used up either.
        EXPECT_EQ(ini->ReadString(QStringLiteral("TS"), QStringLiteral("YSGZZ_DLTS"), {}), QStringLiteral("1"));
        return;
    }
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("默认工作卡号为：572046"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("TS"), QStringLiteral("YSGZZ_DLTS"), {}), QStringLiteral("0"));
    boxes->clear();
    { auto f = form(); }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(LoginStartTest, MissingLookLibraryEndsTheRun) {
    // The file must be gone before the form is made, as it is looked for at the start. The message
    // names it with its .dll ending although the file here is a .so.
    QFile::remove(folder + QStringLiteral("/libSkinbay.so"));
    auto f = form();
    EXPECT_TRUE(f->QuitRequested());
    EXPECT_EQ(lastBox(), QStringLiteral("未能找到Skinbay.dll，程序即将退出"));
    // The request to end the program would end every later event loop of this test
    // program at once; an application loop run to its end clears it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

EMR_DOCTOR_ENGINES(LoginStartTest);

}  // namespace
