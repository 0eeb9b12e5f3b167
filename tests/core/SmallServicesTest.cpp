/*
 * Checks small parts of the core against real files, widgets and processes: the log file, the skin
 * library, the message boxes, the Enter key and the lock that keeps a program to one copy. The
 * tests share process-wide state such as the program folder and the skin object. Those that use it
 * therefore set the folder first, and the skin tests reset the object when done.
 */
#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "core/TLog.h"
#include "core/TUISet.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/SingleInstanceLock.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TLogFile, CreatedWhenMissingAndKeptWhenThere) {
    const QString folder = coretest::programFolderWithIni(QString());
    const QString path = folder + QStringLiteral("/LOG.DATE");
    {
        // Opening alone must create the file and write nothing, hence the size of 0 below; the
        // scope ends the log before the file is examined.
        TLog log;
        EXPECT_TRUE(log.IsOpen());
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
    {
        TLog log;
        log.Write(QStringLiteral("第一行"));
    }
    {
        // A second log object must append to the first one's line; each Write also ends its text
        // with a newline.
        TLog log;
        log.Write(QStringLiteral("second"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("第一行\nsecond\n"));
}

TEST(TLogFile, UnwritableFolderLeavesTheLogClosed) {
    coretest::programFolderWithIni(QString());
    // A path whose parent does not exist fails even for root, which mere missing permissions would
    // not ensure.
    os::setProgramFolderForTesting(QStringLiteral("/nonexistent/emr"));
    ui::MessageBoxHook boxes;
    TLog log;
    EXPECT_FALSE(log.IsOpen());
    // Writing to a closed log must do nothing and raise no box.
    log.Write(QStringLiteral("nothing"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(TUISetLibrary, MissingLibraryIsReportedOnceAndNothingIsCalled) {
    coretest::programFolderWithIni(QString());
    ui::MessageBoxHook boxes;
    TUISet* set = TUISet::Instance();
    EXPECT_EQ(TUISet::Instance(), set);
    EXPECT_FALSE(set->IsLoaded());
    EXPECT_TRUE(set->QuitRequested());
    QWidget form;
    // With no library loaded this call must leave the form's style as it was.
    set->SetLoginUI(nullptr, nullptr, &form);
    EXPECT_TRUE(form.styleSheet().isEmpty());
    // Still one box after the repeated Instance() and the SetLoginUI call, so the failure is not
    // reported at each use.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].kind, ui::BoxKind::Platform);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("未能找到Skinbay.dll，程序即将退出"));
    TUISet::ResetForTesting();
}

TEST(TUISetLibrary, DressesTheLoginFormAndTheMainWindow) {
    coretest::programFolderWithIni(QString());
    // Replaces the scratch folder just set, so the library is looked for beside the built
    // programs.
    os::setProgramFolderForTesting(fixtures::binDir());
    ui::MessageBoxHook boxes;
    // Chosen before the first Instance(), so the object starts with the nurse's style.
    TUISet::SetStyleNumber(TUISet::Nurse);
    TUISet* set = TUISet::Instance();
    ASSERT_TRUE(set->IsLoaded()) << qPrintable(fixtures::binDir());
    EXPECT_EQ(set->StyleNumber(), TUISet::Nurse);
    QWidget background, panel, form, mainWindow, pane;
    set->SetLoginUI(&background, &panel, &form);
    set->SetMainUI(&mainWindow, &pane);
    EXPECT_FALSE(form.styleSheet().isEmpty());
    EXPECT_FALSE(panel.styleSheet().isEmpty());
    EXPECT_FALSE(mainWindow.styleSheet().isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The style number is static and would outlast this test, so the doctor's is put back before
    // the object is dropped.
    TUISet::SetStyleNumber(TUISet::Doctor);
    TUISet::ResetForTesting();
}

TEST(CEmrErrorBoxes, CaptionsTextsAndAnswers) {
    // Stands in for the user: a yes/no box is answered by its text, with Cancel for 关闭 and Yes
    // otherwise, and any other box gets the result of its last button. That is why AskYesNoAll
    // gives All and AskYesNoCancel gives Cancel below.
    ui::MessageBoxHook boxes([](ui::BoxRequest& r) {
        if (r.kind == ui::BoxKind::YesNo) return r.text == QStringLiteral("关闭") ? int(ui::Cancel) : int(ui::Yes);
        return r.buttons.last().result;
    });
    CEmrError box;
    box.ShowError(QString(), QStringLiteral("无标题"));
    EXPECT_TRUE(box.Confirm(QStringLiteral("提示"), QStringLiteral("删除?")));
    EXPECT_FALSE(box.Confirm(QStringLiteral("提示"), QStringLiteral("关闭")));
    EXPECT_EQ(box.AskYesNoAll(QStringLiteral("提示"), QStringLiteral("替换?")), ui::All);
    EXPECT_EQ(box.AskYesNoCancel(QStringLiteral("提示"), QStringLiteral("保存?")), ui::Cancel);
    ASSERT_EQ(boxes.shown().size(), 5);
    EXPECT_EQ(boxes.shown()[0].kind, ui::BoxKind::Error);
    EXPECT_TRUE(boxes.shown()[0].caption.isEmpty());
    EXPECT_EQ(boxes.shown()[0].buttons.size(), 1);
    EXPECT_EQ(boxes.shown()[0].buttons[0].text, QStringLiteral("确定"));
    // Boxes are kept in order of showing, so index 3 is the AskYesNoAll call and its third button
    // is the one for all.
    EXPECT_EQ(boxes.shown()[3].buttons[2].text, QStringLiteral("全部"));
}

TEST(TDModKeys, EnterMovesToTheNextField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    // Without an active window neither field would report the focus.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    TDMod::EnterToTab(first, QLatin1Char('a'));
    // Lets queued key events arrive first, so a wrongly sent Tab would show here.
    QApplication::processEvents();
    EXPECT_TRUE(first->hasFocus());
    // Character 13 is the carriage return that the Enter key produces.
    TDMod::EnterToTab(first, QChar(13));
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
}

TEST(SingleCopyLock, ACrashedCopyLeavesNothingBehind) {
    // The process id keeps test runs going on at the same time from competing for one lock.
    const QString name = QStringLiteral("emr-crash-%1").arg(QCoreApplication::applicationPid());
    // The child reports through this pipe whether it has the lock, so the parent does not try
    // before that.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        os::SingleInstanceLock lock(name);
        const char c = lock.tryLock() ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        // Keeps the child alive for a second, the time in which the parent's attempt must fail.
        sleep(1);
        // _exit runs neither destructors nor exit handlers, so the lock object gets no chance to
        // unlock.
        _exit(3);   // ends without unlocking, as a crash would
    }
    char c = 0;
    // Blocks until the child has written its one byte.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    os::SingleInstanceLock mine(name);
    EXPECT_FALSE(mine.tryLock());   // the other copy runs
    int status = 0;
    // Waits for the child's real end, after which the same lock object must succeed.
    waitpid(child, &status, 0);
    EXPECT_TRUE(mine.tryLock());
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
