/*
 * Exercises what the login form does apart from logging in: the automatic backup when it closes,
 * the progress messages it passes to the waiting window, and the settings button that asks for a
 * valid password. The form is built with hooks that merely report success, so neither an upgrade
 * nor another program runs. Backup settings are written before the form is made, and the copy is
 * looked for only after close().
 */
#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"
#include "doctor/Tfm_SetFirst.h"
#include "doctor/Tfm_Waiting.h"
#include "doctor/Tfm_login.h"
#include "platform/os/PasswordHash.h"
#include "tests/doctor/DoctorTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

using doctortest::ModalAnswer;

class LoginCloseTest : public doctortest::DoctorTest {
protected:
    std::unique_ptr<Tfm_login> form() {
        Tfm_login::Hooks hooks;
        hooks.upgrade = [](Tfm_login&, const QString&) { return true; };
        hooks.startProgram = [](const QString&, const QStringList&) { return true; };
        auto f = std::make_unique<Tfm_login>(nullptr, hooks);
        f->show();
        return f;
    }
    // A missing folder gives an empty list, so the count is 0 both before the first backup and
    // after a case has removed the folder.
    QStringList backups() const {
        return QDir(folder + QStringLiteral("/dbbak")).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    }
};

TEST_P(LoginCloseTest, AutomaticBackupWhenItsPeriodHasPassed) {
    // The copy is of the local file beside the program.
    if (!pg()) {
        ASSERT_TRUE(QFile::copy(dmod->db->MainConnection.params().file, folder + QStringLiteral("/emr.mdb")));
    }
    // With a period of 7 days, a start 6 days ago is too recent and one exactly 7 days ago is
    // already due.
    struct Case {
        int daysAgo;
        bool copies;
    } cases[] = {{6, false}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        // A copy left by an earlier case would be counted again, so the folder goes first.
        QDir(folder + QStringLiteral("/dbbak")).removeRecursively();
        const QDateTime begin = QDateTime::currentDateTime().addDays(-c.daysAgo);
        run({QStringLiteral("update Emr_Backup set isautobackup = 1, autobackuptimes = 7,"
                            " autobackupbegintime = ?, backupdbpath = 'dbbak'")},
            {begin});
        auto f = form();
        f->close();
        const bool made = !pg() && c.copies;   // networked: never
        EXPECT_EQ(f->AutoBackupDone(), made);
        EXPECT_EQ(backups().size(), made ? 1 : 0);
        // A backup made restarts the period, so the stored time is close to now, with two minutes
        // allowed for a slow run. Without a backup it must still be the time written above, and
        // one second allows for rounding in the column.
        const QDateTime stored = dateTime(QStringLiteral("select autobackupbegintime from Emr_Backup"));
        if (made)
            EXPECT_LE(qAbs(stored.secsTo(QDateTime::currentDateTime())), 120);
        else
            EXPECT_LE(qAbs(stored.secsTo(begin)), 1);
    }
}

TEST_P(LoginCloseTest, BackupProgressStepsTheWaitingWindow) {
    auto f = form();
    ASSERT_NE(fm_Waiting, nullptr);
    EXPECT_EQ(fm_Waiting->windowTitle(), QStringLiteral("请稍后"));
    // The bar starts from a known 0, since each message adds to the value it finds.
    fm_Waiting->ProgressBar1->setValue(0);
    // The last argument is the total and every message counts as one step, so two messages with 40
    // give 2 of 40.
    ui::WindowMessage::send(f.get(), WM_EMR_BACKUPPROGRESS, 0, 40);
    ui::WindowMessage::send(f.get(), WM_EMR_BACKUPPROGRESS, 0, 40);
    EXPECT_EQ(fm_Waiting->ProgressBar1->maximum(), 40);
    EXPECT_EQ(fm_Waiting->ProgressBar1->value(), 2);
    // A failed copy empties the bar (and does not turn it into a busy one).
    ui::WindowMessage::send(f.get(), WM_EMR_BACKUPPROGRESS, 0, 0);
    // A total of 0 must not reach the maximum, because a QProgressBar whose minimum and maximum
    // are both 0 shows a busy indicator. The old 40 stays and only the value drops, so the next
    // message starts again at 1.
    EXPECT_EQ(fm_Waiting->ProgressBar1->maximum(), 40);
    EXPECT_EQ(fm_Waiting->ProgressBar1->value(), 0);
    ui::WindowMessage::send(f.get(), WM_EMR_BACKUPPROGRESS, 0, 40);
    EXPECT_EQ(fm_Waiting->ProgressBar1->value(), 1);
    QTest::keyClick(fm_Waiting, Qt::Key_F1);
    EXPECT_EQ(fm_Waiting->ProgressBar1->value(), 0);
}

TEST_P(LoginCloseTest, UserSettingsOnlyWithTheRightPassword) {
    // Card 316257 has a hashed password and 316258 has none stored. The second must not open the
    // settings with an empty field, as if nothing matched nothing.
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, DoctorWorkStation) values ('316257', '初始', ?, 1, 1)")},
        {os::hashPassword(QStringLiteral("316257"))});
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, zt, DoctorWorkStation) values ('316258', '无口令', 1, 1)")});
    auto f = form();
    EXPECT_FALSE(f->Button1->isVisible());
    struct Case {
        const char* card;
        const char* password;
        bool opens;
    } cases[] = {
        {"316257", "wrong", false}, {"316257", "", false}, {"316258", "", false}, {"316257", "316257", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + "/" + c.password);
        boxes->clear();
        f->co_gzkh->setEditText(QString::fromUtf8(c.card));
        f->ed_gzkl->setText(QString::fromUtf8(c.password));
        ModalAnswer settings("Tfm_SetFirst", [](QWidget* w) { static_cast<Tfm_SetFirst*>(w)->reject(); });
        // The button is hidden, so its handler is called directly instead of through a mouse
        // click.
        f->Button1Click();
        EXPECT_EQ(settings.handled(), c.opens ? 1 : 0);
        EXPECT_EQ(boxTexts(), c.opens ? QStringList{} : QStringList{QStringLiteral("用户设置必须输入正确的工作口令！")});
    }
}

EMR_DOCTOR_ENGINES(LoginCloseTest);

}  // namespace
