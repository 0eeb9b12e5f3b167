#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/update/FakeProgram.h"
#include "tests/update/UpdateTestBase.h"
#include "update/TForm1.h"
#include "update/TUpdate_Base.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kChecking = QStringLiteral("正在检测数据库中是否有更新...");
const QString kFound = QStringLiteral("检查到更新，点击确定开始更新...");

class UpdateWindow : public updatetest::UpdateTestBase {
protected:
    QStringList memo(const TForm1& form) const {
        const QString text = form.Memo1->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    QStringList row(const TForm1& form, int i) const {
        const QTreeWidgetItem* item = form.AdvListView1->topLevelItem(i);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
    }
    QStringList pair(const QString& program, bool ok, const QString& reason = {}) const {
        return {QStringLiteral("正在更新") + path(program),
                QStringLiteral("更新") + path(program) +
                    (ok ? QStringLiteral("成功!") : QStringLiteral("失败!（") + reason + QStringLiteral("）"))};
    }
    // Shows the window and waits for its one check; false when it closed instead.
    bool showAndCheck(TForm1& form) {
        form.show();
        return QTest::qWaitFor([&] { return memo(form).size() >= 2 || !form.isVisible(); }, 5000) && form.isVisible();
    }
};

TEST_F(UpdateWindow, ShowsTheWindowAsLaidOut) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("PavrelEMR V") + os::programVersion() + QStringLiteral(" 检测更新"));
    EXPECT_EQ(form.size(), QSize(420, 310));
    EXPECT_EQ(form.AdvListView1->geometry(), QRect(0, 0, 420, 153));
    EXPECT_EQ(form.Memo1->geometry(), QRect(0, 153, 420, 118));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("确定"));
    EXPECT_EQ(form.Button1->geometry(), QRect(256, 277, 75, 25));
    EXPECT_EQ(form.Button2->text(), QStringLiteral("取消"));
    EXPECT_EQ(form.Button2->geometry(), QRect(337, 277, 75, 25));
    const QTreeWidgetItem* header = form.AdvListView1->headerItem();
    EXPECT_EQ(header->text(0), QStringLiteral("程序名称"));
    EXPECT_EQ(header->text(1), QStringLiteral("当前版本"));
    EXPECT_EQ(header->text(2), QStringLiteral("新版本"));
    EXPECT_EQ(form.AdvListView1->header()->sectionSize(0), 150);
    EXPECT_EQ(form.tmr1->interval(), 1000);
    EXPECT_TRUE(form.tmr1->isActive());
    EXPECT_TRUE(memo(form).isEmpty());
}

TEST_F(UpdateWindow, ListsTheNewerProgramCheckedAndInstallsItOnEachConfirm) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    install(QStringLiteral("caredesk"), QStringLiteral("5.9.3.0"));
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    const QByteArray image = updatetest::fakeProgram(QStringLiteral("5.9.3.1"), "new caredesk");
    publishSigned(0, QStringLiteral("6.3.4.0"), "same emr");
    publishSigned(1, QStringLiteral("5.9.3.1"), image);

    TForm1 form;
    ASSERT_TRUE(showAndCheck(form));
    ASSERT_EQ(form.AdvListView1->topLevelItemCount(), 1);
    EXPECT_EQ(row(form, 0), (QStringList{QStringLiteral("caredesk"), QStringLiteral("5.9.3.0"), QStringLiteral("5.9.3.1")}));
    EXPECT_EQ(form.AdvListView1->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(memo(form), (QStringList{kChecking, kFound}));
    EXPECT_FALSE(form.tmr1->isActive()) << "the check runs once";

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(memo(form), QStringList({kChecking, kFound}) + pair(QStringLiteral("caredesk"), true));
    EXPECT_TRUE(fileBytes(path(QStringLiteral("caredesk"))) == image);
    // The list shows what is installed now.
    EXPECT_EQ(row(form, 0), (QStringList{QStringLiteral("caredesk"), QStringLiteral("5.9.3.1"), QStringLiteral("5.9.3.1")}));

    // Installed, the row is no longer offered: 确定 again installs nothing and restarts nothing.
    QTreeWidgetItem* done = form.AdvListView1->topLevelItem(0);
    EXPECT_EQ(done->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(done->flags() & Qt::ItemIsUserCheckable);
    form.AdvListView1->setFocus();
    form.AdvListView1->setCurrentItem(done);
    QTest::keyClick(form.AdvListView1, Qt::Key_Space);
    EXPECT_EQ(done->checkState(0), Qt::Unchecked) << "cannot be checked again";
    const QDateTime written = QFileInfo(path(QStringLiteral("caredesk"))).lastModified();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请选择更新内容"));
    EXPECT_EQ(memo(form), QStringList({kChecking, kFound}) + pair(QStringLiteral("caredesk"), true));
    EXPECT_TRUE(fileBytes(path(QStringLiteral("caredesk"))) == image);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("caredesk"))).lastModified(), written);
    EXPECT_TRUE(form.isVisible());
}

// Newer rows that could not be offered are named with their reasons above the invitation.
TEST_F(UpdateWindow, SaysWhyANewerRowIsNotOffered) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    publish(0, QStringLiteral("99.0.0.0"), updatetest::fakeProgram(QStringLiteral("99.0.0.0")), QVariant());
    publishSigned(0, QStringLiteral("6.3.9.0"), updatetest::fakeProgram(QStringLiteral("6.3.9.0")));
    TForm1 form;
    ASSERT_TRUE(showAndCheck(form));
    EXPECT_EQ(row(form, 0), (QStringList{QStringLiteral("emr"), QStringLiteral("6.3.4.0"), QStringLiteral("6.3.9.0")}));
    EXPECT_EQ(memo(form), (QStringList{kChecking, QStringLiteral("未提供emr 99.0.0.0（发布的程序没有签名）"), kFound}));
}

// The only newer row refused: the window stays, names the row and why, greys 确定, and the
// log says it as well.
TEST_F(UpdateWindow, TheOnlyNewerRowRefusedIsSaidWithItsReasonOnScreenAndInTheLog) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QString newer = QStringLiteral("6.3.5.0");
    const QByteArray image = updatetest::fakeProgram(newer);
    QByteArray tampered = sign(0, newer, image);
    tampered[3] = char(tampered[3] ^ 0x20);
    const struct {
        const char* name;
        QByteArray image;
        QVariant signature;
        QString why;
    } cases[] = {
        {"unsigned", image, QVariant(), QStringLiteral("发布的程序没有签名")},
        {"a signature changed by a byte", image, tampered, QStringLiteral("签名验证未通过")},
        {"signed for another program", image, sign(1, newer, image),
         QStringLiteral("签名不属于该程序：签名属于caredesk 6.3.5.0")},
        {"another image than the signed one", updatetest::fakeProgram(newer, "someone else's"), sign(0, newer, image),
         QStringLiteral("程序文件与签名不符")},
    };
    const QByteArray installed = install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        QFile::remove(folder + QStringLiteral("/LOG.DATE"));
        publish(0, newer, c.image, c.signature);
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return memo(form).size() >= 3 || !form.isVisible(); }, 5000));
        ASSERT_TRUE(form.isVisible()) << "a refusal is said, not passed over in silence";
        const QString line = QStringLiteral("未提供emr 6.3.5.0（") + c.why + QStringLiteral("）");
        EXPECT_EQ(memo(form), (QStringList{kChecking, line, QStringLiteral("没有可以安装的更新，请告知系统管理员。")}));
        EXPECT_EQ(form.AdvListView1->topLevelItemCount(), 0);
        EXPECT_FALSE(form.Button1->isEnabled());
        EXPECT_TRUE(form.Button2->isEnabled());
        const QString log = QString::fromUtf8(fileBytes(folder + QStringLiteral("/LOG.DATE")));
        EXPECT_TRUE(log.contains(QStringLiteral("Update: ") + line)) << qPrintable(log);
        EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == installed);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(UpdateWindow, NothingCheckedAsksToChooseAndWritesNothing) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QByteArray emr = install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    const QByteArray archive = install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    publishSigned(0, QStringLiteral("6.3.5.0"), updatetest::fakeProgram(QStringLiteral("6.3.5.0")));
    publishSigned(3, QStringLiteral("5.0.1.0"), updatetest::fakeProgram(QStringLiteral("5.0.1.0")));

    TForm1 form;
    ASSERT_TRUE(showAndCheck(form));
    ASSERT_EQ(form.AdvListView1->topLevelItemCount(), 2);
    EXPECT_EQ(row(form, 0).value(0), QStringLiteral("emr"));
    EXPECT_EQ(row(form, 1).value(0), QStringLiteral("archivedesk"));
    // The space bar unchecks the current row, as in any check list.
    form.AdvListView1->setFocus();
    for (int i = 0; i < 2; ++i) {
        form.AdvListView1->setCurrentItem(form.AdvListView1->topLevelItem(i));
        QTest::keyClick(form.AdvListView1, Qt::Key_Space);
        EXPECT_EQ(form.AdvListView1->topLevelItem(i)->checkState(0), Qt::Unchecked) << i;
    }
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请选择更新内容"));
    ASSERT_EQ(boxes.shown()[0].buttons.size(), 1);
    EXPECT_EQ(memo(form), (QStringList{kChecking, kFound}));
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == emr);
    EXPECT_TRUE(fileBytes(path(QStringLiteral("archivedesk"))) == archive);
}

TEST_F(UpdateWindow, CancelOnARunningProgramFailsItAndGoesOnWithTheNext) {
    EMR_NEED_PG(pg);
    (void)pg;
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/update_running_program"),
                            path(QStringLiteral("emr"))));
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    const QByteArray emrImage = updatetest::fakeProgram(QStringLiteral("6.3.5.0"));
    const QByteArray archiveImage = updatetest::fakeProgram(QStringLiteral("5.0.1.0"));
    publishSigned(0, QStringLiteral("6.3.5.0"), emrImage);
    publishSigned(3, QStringLiteral("5.0.1.0"), archiveImage);
    const QByteArray runningBytes = fileBytes(path(QStringLiteral("emr")));
    QProcess running;
    running.start(path(QStringLiteral("emr")), {});
    ASSERT_TRUE(running.waitForStarted());

    TForm1 form;
    ASSERT_TRUE(showAndCheck(form));
    ASSERT_EQ(form.AdvListView1->topLevelItemCount(), 2);
    EXPECT_EQ(row(form, 0), (QStringList{QStringLiteral("emr"), QStringLiteral("1.0.0.0"), QStringLiteral("6.3.5.0")}));
    boxes.setAnswerer([](ui::BoxRequest&) { return int(ui::Cancel); });
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    running.kill();
    running.waitForFinished();

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].kind, ui::BoxKind::RetryCancel);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请关闭emr后重试!"));
    EXPECT_EQ(memo(form), QStringList({kChecking, kFound}) + pair(QStringLiteral("emr"), false, QStringLiteral("程序仍在运行")) +
                              pair(QStringLiteral("archivedesk"), true));
    EXPECT_EQ(row(form, 0).value(1), QStringLiteral("1.0.0.0")) << "the running program stays";
    EXPECT_EQ(row(form, 1).value(1), QStringLiteral("5.0.1.0")) << "the installed version";
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == runningBytes);
    EXPECT_TRUE(fileBytes(path(QStringLiteral("archivedesk"))) == archiveImage);
}

TEST_F(UpdateWindow, ClosesAboutASecondAfterStartWhenNothingCanBeFound) {
    const struct {
        const char* name;
        bool unreachable;
        bool program;
    } cases[] = {
        {"an unreachable database", true, true},
        {"no program beside the updater", !havePg, false},
        {"nothing newer", !havePg, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unreachable) useUnreachableServer();
        QFile::remove(path(QStringLiteral("emr")));
        if (c.program) install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
        TForm1 form;
        QElapsedTimer clock;
        clock.start();
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(memo(form), QStringList{kChecking});
    }
}

TEST_F(UpdateWindow, CancelClosesTheWindowBeforeTheCheck) {
    TForm1 form;
    form.show();
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(UpdateWindow, EscapeClosesTheWindowBeforeAndAfterTheCheck) {
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(form.tmr1->isActive()) << "closed before the check";
    }
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    publishSigned(0, QStringLiteral("6.3.5.0"), updatetest::fakeProgram(QStringLiteral("6.3.5.0")));
    TForm1 form;
    ASSERT_TRUE(showAndCheck(form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.AdvListView1->setFocus();
    QTest::keyClick(form.AdvListView1, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

}  // namespace
