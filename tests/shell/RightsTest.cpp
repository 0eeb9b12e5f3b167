/*
 * Tests who holds a right and how another user can authorise a single action.
 * CheckPowerOrAuthorise grants a held right at once; otherwise it opens Tfm_checkpower, checks the
 * entered card as a login of the current workstation and then asks whether that card holds the
 * right. The workstation comes from the options of the current data module, so the nurse tests
 * replace that module and keep its database. Failed passwords count against the entered card, and
 * the tests read the message boxes, the log and the counter to see where a request stopped.
 */
#include "shell/LoginGate.h"
#include "shell/Mypower.h"
#include "shell/PowerOptions.h"
#include "shell/TEmrRz.h"
#include "shell/TEmrYHRZ.h"
#include "shell/Tfm_checkpower.h"
#include "tests/doctor/DoctorTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using doctortest::ModalAnswer;

// The current user is the doctor 1002, and ask sends requests in that user's name.
class RightsTest : public doctortest::DoctorTest {
protected:
    void SetUp() override {
        DoctorTest::SetUp();
        // A skip or fatal failure in the base set-up ends only that function, so it is tested here
        // before dmod is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    }

    // Asks for the right; the dialog, if it comes, is answered with the card and password
    // (nullptr: "退出").
    bool ask(const QString& right, const char* card, const char* password, int* dialogs = nullptr) {
        // Has to be in place before the check is called, because the call does not return until
        // the dialog is closed. The answer runs while the dialog is open.
        ModalAnswer answer("Tfm_checkpower", [&](QWidget* w) {
            auto* d = static_cast<Tfm_checkpower*>(w);
            // Without a card the dialog is left by its second button and nothing is typed.
            if (!card) return QTest::mouseClick(d->suiButton2, Qt::LeftButton);
            QTest::keyClicks(d->AdvEdit1, QString::fromUtf8(card));
            QTest::keyClicks(d->Edit1, QString::fromUtf8(password));
            QTest::mouseClick(d->suiButton1, Qt::LeftButton);
        });
        const bool granted = CheckPowerOrAuthorise(DMod->person.GZKH, right);
        // The number of dialogs answered: 0 means that the right was granted or refused without
        // asking.
        if (dialogs) *dialogs = answer.handled();
        return granted;
    }

    const QString print = QStringLiteral("全院病历打印管理权限");   // 1002 lacks it
};

TEST_P(RightsTest, GroupTenHoldsEveryRightOthersOnlyTheirLinks) {
    struct Case {
        const char* card;
        QString right;
        bool holds;
    } cases[] = {
        {"9001", QStringLiteral("病历删除管理权限"), true},
        {"9001", QStringLiteral("不在目录中的权限"), true},   // group 10, whatever the name
        {"1002", QStringLiteral("病历录入权限"), true},
        {"1002", QStringLiteral("全院病历打印管理权限"), false},
        {"1002", QStringLiteral("护理文档录入权限"), false},   // linked below, but a nurse right
        {"2001", QStringLiteral("病历录入权限"), false},
        {"7777", QStringLiteral("病历录入权限"), false},
    };
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1002', '0201')")});
    // The added link gives 1002 a right of the nurse catalogue. It must not count here, since a
    // right is looked up in the catalogue of the current workstation.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.right.toStdString());
        EXPECT_EQ(HasPower(QString::fromUtf8(c.card), c.right), c.holds);
    }
    // A held right asks nothing.
    int dialogs = -1;
    // If a dialog came after all, the null card would leave it and the request would be refused.
    // The count starts at -1, so 0 shows that it was written.
    EXPECT_TRUE(ask(QStringLiteral("病历录入权限"), nullptr, nullptr, &dialogs));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(RightsTest, AnotherUserAuthorisesOneAction) {
    int dialogs = 0;
    // 9001 is in group 10 and so holds the right that 1002 lacks.
    EXPECT_TRUE(ask(print, "9001", "9001", &dialogs));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(DMod->person.GZKH, QStringLiteral("1002"));   // the current user stays
    // The log names the card that authorised, not the current user.
    EXPECT_EQ(value(QStringLiteral("select CZRNO from EMR_RZ where CZLX = '授权'")), QStringLiteral("9001"));
    EXPECT_TRUE(value(QStringLiteral("select RZRL from EMR_RZ where CZLX = '授权'"))
                    .startsWith(QStringLiteral("授权通过：全院病历打印管理权限")));
    // Nothing is remembered: the next action asks again.
    EXPECT_FALSE(ask(print, nullptr, nullptr, &dialogs));
    // The second request opens a dialog again and is refused once it is left, so the first grant
    // did not stay with 1002.
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(RightsTest, RefusedAuthorisationsShowTheirMessages) {
    // Group 10 gives 1001 and 2001 every right, so their refusals can come only from the login
    // check: one is disabled, the other has no flag for this workstation.
    run({QStringLiteral("update EMR_YHB set zt = 0 where GZKH = '1001'"),
         QStringLiteral("update EMR_YHB set qxzid = '10' where GZKH in ('1001', '2001')")});
    const QString password = QStringLiteral("您输入的工作口令不正确或该用户没有权限登录该工作站！");
    // A failed login check shows the password message and then this one. A card that passes the
    // login but lacks the right gets this one alone.
    const QString noRight = QStringLiteral("你没有该权限！");
    struct Case {
        const char* card;
        const char* password;
        QStringList boxes;
    } cases[] = {
        {"9001", "bad", {password, noRight}},
        {"1001", "1001", {password, noRight}},   // disabled, though of group 10
        {"2001", "2001", {password, noRight}},   // no doctor workstation flag
        {"1003", "1003", {noRight}},             // a doctor without the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // The boxes are collected over the whole test, so they are emptied before each case.
        boxes->clear();
        EXPECT_FALSE(ask(print, c.card, c.password));
        EXPECT_EQ(boxTexts(), c.boxes);
    }
    // Each of the four refusals leaves its own log row, whether the login or the right was
    // lacking.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_RZ where CZLX = '授权'")), 4);
}

TEST_P(RightsTest, AuthorisingFailuresCountAndLockAsLoginsDo) {
    // With a limit of 2 the two wrong passwords below lock 9001.
    run({QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = 2")});
    EXPECT_FALSE(ask(print, "9001", "bad"));
    EXPECT_FALSE(ask(print, "9001", "bad"));
    EXPECT_EQ(count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '9001'")), 2);
    boxes->clear();
    EXPECT_FALSE(ask(print, "9001", "9001"));
    // The right password is refused too, and the lock text takes the place of the password
    // message. It names the start of tomorrow because failures count by the day.
    EXPECT_EQ(boxTexts(), (QStringList{LoginGate::LockedText(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))), QStringLiteral("你没有该权限！")}));
}

TEST_P(RightsTest, TheDialogNeedsACardAndCanBeLeft) {
    Tfm_checkpower dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("验证权限"));
    EXPECT_EQ(dialog.Edit1->echoMode(), QLineEdit::Password);
    // Shown without waiting for it to close, so the test can go on clicking.
    dialog.show();
    // Blanks alone count as no card number.
    QTest::keyClicks(dialog.AdvEdit1, QStringLiteral("   "));
    QTest::mouseClick(dialog.suiButton1, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("工作卡号不能为空！")});
    // The dialog must still be open. Its result of 0 would not prove that, as QDialog gives 0 for
    // a rejected dialog too.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    // Left with "退出": refused without a word.
    boxes->clear();
    EXPECT_FALSE(ask(print, nullptr, nullptr));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

EMR_DOCTOR_ENGINES(RightsTest);

// The same check in the nurse workstation: the data module made with the nurse's options on
// the same database, the nurse 2001 logged in.
class NurseRightsTest : public RightsTest {
protected:
    // The base set-up makes a doctor's data module with 1002 logged in; this one then exchanges
    // the module and the user.
    void SetUp() override {
        RightsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The database is taken out first, as it would otherwise be destroyed with the old module.
        // The connection kind is kept for the same reason and handed over below.
        std::unique_ptr<TDataBase> database = std::move(dmod->db);
        const int conKind = dmod->ConKind;
        // Destroys the old module before the new one is made. A plain assignment would construct
        // the new one first, and both would exist for a moment.
        dmod.reset();
        dmod = std::make_unique<TDMod>(TDMod::Options::Nurse());
        dmod->db = std::move(database);
        dmod->ConKind = conKind;
        // The person belongs to the module, so the login has to be made again in the new one.
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("2001")));
        // 2001 holds every nurse right but this one.
        run({QStringLiteral("delete from EMR_YHBQX where gzkh = '2001' and qxid = '0203'")});
    }

    const QString chart = QStringLiteral("三测单录入权限");
};

TEST_P(NurseRightsTest, TheNurseCatalogueAndFlagColumnDecide) {
    // Takes no argument: the options follow from the data module that the set-up installed.
    const PowerOptions options = PowerOptions::Current();
    EXPECT_EQ(options.workstation, QStringLiteral("护士工作站"));
    EXPECT_EQ(options.flagColumn, QStringLiteral("caredesk"));

    struct Case {
        const char* card;
        QString right;
        bool holds;
    } cases[] = {
        {"2001", QStringLiteral("护理文档录入权限"), true},
        {"2001", QStringLiteral("病历录入权限"), false},   // linked below, but a doctor right
        {"1003", QStringLiteral("病历录入权限"), false},   // holds it in the doctor workstation
        {"9001", QStringLiteral("不在目录中的权限"), true},
    };
    // Links 2001 to a doctor right, the mirror of the doctor test: the link exists, but the nurse
    // catalogue does not contain the right.
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('2001', '0101')")});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.right.toStdString());
        EXPECT_EQ(HasPower(QString::fromUtf8(c.card), c.right), c.holds);
    }

    const QString password = QStringLiteral("您输入的工作口令不正确或该用户没有权限登录该工作站！");
    const QString noRight = QStringLiteral("你没有该权限！");
    // In order, the cards lack the flag, an enabled account, the right, and nothing. Only the
    // third passes the login check and so sees a single box.
    struct Authorisation {
        const char* card;
        QStringList boxes;
        bool granted;
    } authorisations[] = {
        {"1003", {password, noRight}, false},   // a doctor: no caredesk flag
        {"1002", {password, noRight}, false},   // a nurse now, but disabled
        {"1001", {noRight}, false},             // a nurse without the right
        {"9001", {}, true},
    };
    // Each refused card gets what it would need apart from the point under test: 1001 and 1002 the
    // nurse flag, and 1003 the link to the right.
    run({QStringLiteral("update EMR_YHB set caredesk = 1 where GZKH in ('1001', '1002')"),
         QStringLiteral("update EMR_YHB set zt = 0 where GZKH = '1002'"),
         QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('1003', '0203')")});
    for (const Authorisation& a : authorisations) {
        SCOPED_TRACE(a.card);
        boxes->clear();
        // The card number is its own password in the demo data, so no refusal here comes from a
        // wrong password.
        EXPECT_EQ(ask(chart, a.card, a.card), a.granted);
        EXPECT_EQ(boxTexts(), a.boxes);
    }
    // The log rows of a writer made for the call carry the nurse workstation.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_RZ where CZLX = '授权' and YJFL = '护士工作站'")), 4);
}

// The box of the nurse, records office and administration workstations is a login as well:
// wrong passwords count, and a locked account authorises nothing, its right password included.
TEST_P(NurseRightsTest, AuthorisingLocksInEveryWorkstation) {
    // Unlike the test with a limit of 2, this leaves room for four failures without a lock.
    run({QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = 5")});
    const QString password = QStringLiteral("您输入的工作口令不正确或该用户没有权限登录该工作站！");
    const QString noRight = QStringLiteral("你没有该权限！");
    // Three sets of options to run the same steps with; desk is the workstation name that each
    // must yield.
    const struct {
        const char* desk;
        TDMod::Options options;
    } desks[] = {
        {"护士工作站", TDMod::Options::Nurse()},
        {"病案管理工作站", TDMod::Options::RecordsOffice()},
        {"系统管理工作站", TDMod::Options::Administration()},
    };
    for (const auto& d : desks) {
        SCOPED_TRACE(d.desk);
        // The same exchange as in the set-up: database out, old module gone, new module made,
        // database and kind put back.
        std::unique_ptr<TDataBase> database = std::move(dmod->db);
        const int conKind = dmod->ConKind;
        dmod.reset();
        dmod = std::make_unique<TDMod>(d.options);
        dmod->db = std::move(database);
        dmod->ConKind = conKind;
        // Makes sure the exchange took effect; otherwise the steps would test one workstation
        // three times.
        ASSERT_EQ(PowerOptions::Current().workstation, QString::fromUtf8(d.desk));
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("1003")));   // holds none of the desk's rights
        // The three desks share one account row, so each starts with no failures and no last time.
        run({QStringLiteral("update EMR_YHB set DLCWJS = 0, SCDLRQ = null where GZKH = '9001'")});
        const QString right = QStringLiteral("不在目录中的权限");
        // Eight tries go past the limit of five, to show what happens before, at and after it.
        for (int attempt = 1; attempt <= 8; ++attempt) {
            boxes->clear();
            EXPECT_FALSE(ask(right, "9001", "bad")) << attempt;
            const QString locked = LoginGate::LockedText(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
            // Tries 1 to 4 show the password message. The fifth reaches the limit and adds the
            // lock text on a new line, and from the sixth on only the lock text appears. The
            // refusal of the right follows each time.
            EXPECT_EQ(boxTexts(), (QStringList{attempt < 5 ? password : attempt == 5 ? password + QStringLiteral("\n") + locked : locked,
                                               noRight}))
                << attempt;
        }
        // The count stops at 5 after eight tries: once the account is locked, further tries are
        // refused without being counted.
        EXPECT_EQ(count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '9001'")), 5);
        boxes->clear();
        // Even the right password does not get through while the lock holds.
        EXPECT_FALSE(ask(right, "9001", "9001"));
        EXPECT_EQ(boxTexts(), (QStringList{LoginGate::LockedText(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))), noRight}));
        // Unlocked again, the right password authorises and starts the count again.
        run({QStringLiteral("update EMR_YHB set DLCWJS = 3 where GZKH = '9001'")});
        // Three is below the limit of five, so the account is open again without waiting for the
        // next day.
        boxes->clear();
        EXPECT_TRUE(ask(right, "9001", "9001"));
        EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
        // Authorising with success clears the count as a login does, so the 3 becomes 0 and not a
        // start for further failures.
        EXPECT_EQ(count(QStringLiteral("select DLCWJS from EMR_YHB where GZKH = '9001'")), 0);
    }
}

EMR_DOCTOR_ENGINES(NurseRightsTest);

}  // namespace
