/*
 * Runs the manual and automatic backups against a real SQLite database in a program folder, and
 * checks the copies, the stored settings, the progress bar and the message boxes. The fixture
 * builds the database before each test and opens the data module on it; its hook records the
 * boxes. Manual tests fill in Tfm_Backup and press btn2, then poll, because the copy ends after
 * the click returns. Automatic tests write a schedule into Emr_Backup and call AutoBackup::Run.
 * One test uses Backup directly to watch how files in the target folder are replaced and cleaned
 * up.
 */
#include "core/AutoBackup.h"
#include "core/Backup.h"
#include "core/ConfigManage.h"
#include "core/Tfm_Backup.h"
#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/fixtures/Typing.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

// Stands in for the login form, which receives the progress when no backup dialog is open.
class Tfm_login : public QWidget {
    Q_OBJECT
};

namespace {

using upgradetest::count;
using upgradetest::text;

// Counts the progress messages a window receives and the last lParam.
class ProgressSpy : public QObject {
public:
    // Only ever counted up here; a test that uses one spy for several backups has to set it back
    // to zero itself.
    int messages = 0;
    qintptr lastParam = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == ui::WindowMessage::eventType() &&
            static_cast<ui::WindowMessage*>(e)->message() == WM_EMR_BACKUPPROGRESS) {
            ++messages;
            lastParam = static_cast<ui::WindowMessage*>(e)->lParam();
        }
        // Returning false lets the message go on to the window, so the dialog still moves its bar
        // while the spy counts.
        return false;
    }
};

// Members are destroyed in reverse order, so dmod goes first and the hook last; a box raised while
// the data module closes would still meet the hook.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = upgradetest::programFolder(false);
        params.file = folder + QStringLiteral("/emr.mdb");
        // Only this first connection may create the file. The flag is cleared below, so a later
        // open with a wrong path doesn't make an empty database that looks like a valid one.
        params.createIfMissing = true;
        {
            // Lives in its own block so that the connection is closed before the data module opens
            // the same file.
            db::Connection c;
            ASSERT_TRUE(c.open(params));
            ASSERT_TRUE(upgradetest::run(c, {
                QStringLiteral("create table Emr_Backup (id integer primary key autoincrement, backupdbpath varchar(255),"
                               " manualbackupdbpath varchar(255), isautobackup integer, autobackuptimes integer,"
                               " autobackupbegintime datetime)"),
                QStringLiteral("insert into Emr_Backup (backupdbpath, manualbackupdbpath, isautobackup, autobackuptimes)"
                               " values ('autobak', 'dbbak', 1, 7)"),
                QStringLiteral("create table EMR_RZ (id integer primary key autoincrement, RZRL text)"),
                // Enough pages that the copy takes many steps.
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000)"
                               " insert into EMR_RZ (RZRL) select printf('%0200d', i) from n"),
            }));
        }
        params.createIfMissing = false;
        // Opened last, since the tables and the settings row have to exist by then.
        dmod = upgradetest::dataModule(params, 2, QStringLiteral("6.3.4.0"));
    }

    // The data module's own connection, so the tests read the settings through the same connection
    // the module holds.
    db::Connection& c() { return dmod->db->MainConnection; }

    // Compares the whole text, so a box that merely begins with the wanted words doesn't count.
    // The boxes are kept until hook.clear(), which means an earlier backup's box can satisfy a
    // later wait.
    bool boxShown(const QString& text) {
        for (const auto& b : hook.shown())
            if (b.text == text) return true;
        return false;
    }

    ui::MessageBoxHook hook;
    QString folder;
    db::ConnectionParams params;
    std::unique_ptr<TDMod> dmod;
};

TEST_F(BackupTest, ManualBackupOfAFileBeingWrittenIsConsistent) {
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The writer opens its own connection, as a second program would, and commits 20 rows at a
    // time. That group size is what the check for half transactions relies on.
    std::thread writer([&] {
        db::Connection w;
        if (!w.open(params)) return;
        while (!stop) {
            // A begin that fails, for example because the file is locked at that moment, is simply
            // tried again until the test says stop.
            if (!w.begin()) continue;
            db::Query q(&w);
            q.setSql(QStringLiteral("insert into EMR_RZ (RZRL) values (?)"));
            bool ok = true;
            for (int i = 0; i < 20 && ok; ++i) {
                q.setValues({QString(300, QLatin1Char('x'))});
                ok = q.exec();
            }
            // Only committed rows are counted; a failed insert or commit rolls the whole group
            // back, so the table grows in steps of 20.
            if (ok && w.commit()) written += 20; else w.rollback();
            // The pause leaves gaps between transactions in which the copy can get at the file.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    Tfm_Backup dialog(nullptr, *dmod);
    ProgressSpy spy;
    dialog.installEventFilter(&spy);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("备份与还原"));
    dialog.Edit_path->setText(QDir::toNativeSeparators(folder + QStringLiteral("/手动")));
    dialog.Edit_name->setText(QStringLiteral("今天"));
    // The counter moves by 20, so this waits for at least 120 rows, six commits, and makes sure
    // the writer is really at work before the copy starts.
    QTRY_VERIFY_WITH_TIMEOUT(written > 100, 10000);
    QTest::mouseClick(dialog.btn2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(boxShown(QStringLiteral("操作成功")) || boxShown(QStringLiteral("操作失败")), 60000);
    stop = true;
    // Joined before the tables are compared, so that the source no longer changes between one
    // query and the next.
    writer.join();
    EXPECT_TRUE(boxShown(QStringLiteral("操作成功")));

    EXPECT_GT(spy.messages, 1);
    // The message's lParam carries the total, which the dialog takes over as the bar's maximum.
    EXPECT_EQ(dialog.ProgressBar1->maximum(), spy.lastParam);
    EXPECT_GT(dialog.ProgressBar1->value(), 0);

    const QString file = folder + QStringLiteral("/手动/今天.mdb");
    ASSERT_TRUE(QFile::exists(file));
    // The copy grows under the part name and gets its final name at the end, so no part file may
    // remain after a success.
    EXPECT_FALSE(QFile::exists(Backup::PartFile(file)));
    db::Connection copy;
    db::ConnectionParams cp;
    cp.file = file;
    ASSERT_TRUE(copy.open(cp));
    EXPECT_EQ(text(copy, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    // A consistent copy: every row up to its last one, as the source has them.
    const int rows = count(copy, QStringLiteral("select count(*) from EMR_RZ"));
    const int last = count(copy, QStringLiteral("select max(id) from EMR_RZ"));
    EXPECT_GE(rows, 20000);
    // The source may have gained rows since the copy, so only those up to the copy's last id are
    // compared. A gap or a lost row in the copy would make the counts differ.
    EXPECT_EQ(rows, count(c(), QStringLiteral("select count(*) from EMR_RZ where id <= ?"), {last}));
    // 20000 rows at the start and 20 per commit make each consistent state a multiple of 20; a
    // remainder would mean part of a transaction was copied.
    EXPECT_EQ(rows % 20, 0) << "no half of a transaction";
    // Row 20000 was filled with its own number padded to 200 digits, so its content can be rebuilt
    // here and compared.
    EXPECT_EQ(text(copy, QStringLiteral("select RZRL from EMR_RZ where id = 20000")), QStringLiteral("%1").arg(20000, 200, 10, QLatin1Char('0')));

    // The folder is saved after the success box, so the setting is polled instead of read once.
    QTRY_COMPARE_WITH_TIMEOUT(text(c(), QStringLiteral("select manualbackupdbpath from Emr_Backup")),
                              QDir::toNativeSeparators(folder + QStringLiteral("/手动")), 5000);
    EXPECT_EQ(count(c(), QStringLiteral("select isautobackup from Emr_Backup")), 1);
}

// A manual backup leaves the automatic one as it was set, made or not; a failed one also
// leaves the folders, and says where and why (a folder of the system that makes no files
// is not said to be missing).
TEST_F(BackupTest, AManualBackupLeavesTheAutomaticOneAsItWasSet) {
    // Joins the four settings into one text, so a single comparison shows a change in whichever of
    // them moved.
    const QString schedule = QStringLiteral("select manualbackupdbpath || '|' || backupdbpath || '|' || isautobackup"
                                            " || '|' || autobackuptimes from Emr_Backup");
    ASSERT_EQ(text(c(), schedule), QStringLiteral("dbbak|autobak|1|7"));
    const QString bak = folder + QStringLiteral("/bak");
    ASSERT_TRUE(QDir().mkpath(bak + QStringLiteral("/占用.mdb")));   // a folder where the file should go
    {
        // 自动备份, every day, as a user sets it.
        Tfm_Backup dialog(nullptr, *dmod);
        dialog.show();
        // Clicks near the left edge, on the radio's round mark. A radio button reacts only on its
        // mark and label, and the middle of a wide one can lie beside both.
        const auto pick = [](QAbstractButton* radio) {
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        };
        pick(dialog.rg1Items->button(1));
        pick(dialog.rg2Items->button(2));
        dialog.autobackuptype->selectAll();
        // With unit 2, days, typing 1 stores a period of one day.
        QTest::keyClicks(dialog.autobackuptype, QStringLiteral("1"));
        QTest::mouseClick(dialog.btn2, Qt::LeftButton);
        ASSERT_TRUE(boxShown(QStringLiteral("自动备份设置成功！")));
        // Saving turns the relative "autobak" into a full path under the program folder and leaves
        // the manual folder alone.
        ASSERT_EQ(text(c(), schedule), QStringLiteral("dbbak|%1/autobak|1|1").arg(folder));
    }
    // The tail each case must still find: automatic folder, switch and period exactly as saved
    // above. Only the manual folder before it may change, and only when a copy is made.
    const QString automatic = QStringLiteral("|%1/autobak|1|1").arg(folder);
    const struct {
        const char* name;
        QString folder, backupName;
        QString result;
        QString after;
    } cases[] = {
        // The failure names the folder and why.
        {"the copy fails", bak, QStringLiteral("占用"),
         QStringLiteral("操作失败：未能把数据库备份到文件夹“%1”。\n原因：已有同名的文件夹占用了备份文件名")
             .arg(QDir::toNativeSeparators(bak)),
         QStringLiteral("dbbak") + automatic},
        {"a folder that makes no files", QStringLiteral("/proc"), QStringLiteral("进程"),
         QStringLiteral("操作失败：未能把数据库备份到文件夹“/proc”。\n原因：该文件夹不能写入"),
         QStringLiteral("dbbak") + automatic},
        {"the copy is made", bak, QStringLiteral("第一次"), QStringLiteral("操作成功"), bak + automatic},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts without boxes, or the previous result would satisfy the wait below.
        hook.clear();
        Tfm_Backup dialog(nullptr, *dmod);
        dialog.show();
        // The dialog opens on the manual page although the automatic backup is switched on, so
        // btn2 starts a copy here and doesn't save the schedule.
        ASSERT_EQ(dialog.rg1Items->checkedId(), 0) << "手动备份";
        dialog.Edit_path->selectAll();
        fixtures::typeText(dialog.Edit_path, k.folder);
        dialog.Edit_name->selectAll();
        fixtures::typeText(dialog.Edit_name, k.backupName);
        QTest::mouseClick(dialog.btn2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(boxShown(k.result), 30000);
        // The settings follow the copy's end; give its report time to arrive.
        QTRY_COMPARE_WITH_TIMEOUT(text(c(), schedule), k.after, 5000);
        // In the failure cases the settings already match before the click, so the poll above
        // returns at once. This wait gives a second, unwanted box the time to show up in the list.
        QTest::qWait(100);
        QStringList texts;
        for (const auto& b : hook.shown()) texts << b.text;
        EXPECT_EQ(texts, QStringList{k.result});
        // Titled as the suite's boxes are, not after the program.
        EXPECT_EQ(hook.shown().first().caption,
                  k.result.startsWith(QStringLiteral("操作成功")) ? QStringLiteral("提示：") : QStringLiteral("错误："));
    }
    EXPECT_TRUE(QFile::exists(bak + QStringLiteral("/第一次.mdb")));
}

// 备份 pressed again while its copy runs starts no second copy into the same file: one
// backup, one "操作成功", no failure.
TEST_F(BackupTest, PressingBackupAgainWhileItCopiesMakesOneBackup) {
    const QString bak = folder + QStringLiteral("/bak");
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    dialog.Edit_path->selectAll();
    fixtures::typeText(dialog.Edit_path, bak);
    dialog.Edit_name->selectAll();
    fixtures::typeText(dialog.Edit_name, QStringLiteral("两次"));
    // The copy runs on after the first click returns, so the other clicks and the space key arrive
    // while it may still be at work.
    for (int i = 0; i < 5; ++i) QTest::mouseClick(dialog.btn2, Qt::LeftButton);
    QTest::keyClick(dialog.btn2, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(boxShown(QStringLiteral("操作成功")), 30000);
    // btn2 becomes usable again once the backup is over; the short wait after it would catch a
    // second run's late box.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.btn2->isEnabled(), 5000);
    QTest::qWait(300);
    QStringList texts;
    for (const auto& b : hook.shown()) texts << b.text;
    EXPECT_EQ(texts, QStringList{QStringLiteral("操作成功")});
    EXPECT_TRUE(QFile::exists(bak + QStringLiteral("/两次.mdb")));
    EXPECT_FALSE(QFile::exists(bak + QStringLiteral("/两次.mdb.backup.part")));
}

// The bar says what became of the copy: full under "操作成功", empty under a failure, also
// when the failure came after every page was copied or after a backup made before.
TEST_F(BackupTest, AFailedBackupDoesNotLeaveTheBarFull) {
    const QString bak = folder + QStringLiteral("/bak");
    ASSERT_TRUE(QDir().mkpath(bak + QStringLiteral("/占用.mdb")));   // a folder where the file should go
    const QString locked = folder + QStringLiteral("/只读");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Takes away the right to write, so no part file can be created in this folder. The mode is
    // set back after the loop so that the folder can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const struct {
        const char* name;
        QString folder, backupName;
        QString result;     // the box's last line
        bool asSuperUser;   // the super-user writes into a read-only folder
    } cases[] = {
        {"made", bak, QStringLiteral("第一次"), QStringLiteral("操作成功"), true},
        {"the name is taken by a folder, found after the whole copy", bak, QStringLiteral("占用"),
         QStringLiteral("原因：已有同名的文件夹占用了备份文件名"), true},
        {"made again", bak, QStringLiteral("第二次"), QStringLiteral("操作成功"), true},
        {"a folder that cannot be written", locked, QStringLiteral("不能写"),
         QStringLiteral("原因：没有写入该文件夹的权限"), false},
    };
    // One dialog serves all cases, so a bar left full by a success is what the next failure has to
    // empty.
    Tfm_Backup dialog(nullptr, *dmod);
    ProgressSpy spy;
    dialog.installEventFilter(&spy);
    dialog.show();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Permission bits don't stop the super-user, so the copy would succeed and the case would
        // prove nothing.
        if (!k.asSuperUser && ::geteuid() == 0) continue;
        hook.clear();
        spy.messages = 0;
        // Minus one is outside the bar's range, so a box that never reached the answerer can't
        // pass for an empty or a full bar.
        int valueAtBox = -1, maximumAtBox = -1;
        // Reads the bar at the moment the box is asked for, which is what a user sees beneath it;
        // after the answer the dialog may change it again. It writes into this case's two locals,
        // so each case sets its own.
        hook.setAnswerer([&](ui::BoxRequest&) {
            valueAtBox = dialog.ProgressBar1->value();
            maximumAtBox = dialog.ProgressBar1->maximum();
            return int(ui::Ok);
        });
        dialog.Edit_path->setText(QDir::toNativeSeparators(k.folder));
        dialog.Edit_name->setText(k.backupName);
        QTest::mouseClick(dialog.btn2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!hook.shown().isEmpty(), 30000);
        const QString result = hook.shown().first().text;
        // A failure text has the folder on its first line and the reason on its last. "操作成功" is a
        // single line, so the same split returns it whole.
        EXPECT_EQ(result.split(QLatin1Char('\n')).last(), k.result);
        const bool made = k.result == QStringLiteral("操作成功");
        if (made) {
            EXPECT_GT(spy.messages, 1);
            EXPECT_GT(maximumAtBox, 0);
            EXPECT_EQ(valueAtBox, maximumAtBox) << "a backup made fills the bar";
        } else {
            EXPECT_EQ(valueAtBox, dialog.ProgressBar1->minimum()) << "of " << maximumAtBox << ", under the failure box";
        }
        // Also once the copy has ended and what follows it ran.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.LastBackup(), 5000);
        if (!made) {
            EXPECT_EQ(dialog.ProgressBar1->value(), dialog.ProgressBar1->minimum());
            EXPECT_NE(dialog.ProgressBar1->text(), QStringLiteral("100%"));
        }
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_TRUE(QFile::exists(bak + QStringLiteral("/第二次.mdb")));
    // Not even a part file may stay in the folder that refused the copy.
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files).isEmpty());
}

TEST_F(BackupTest, RefusedOrOddInputChangesNothingOutsideTheFolder) {
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    // The manual folder and the automatic switch in one text, compared again after the refused
    // name.
    const QString before = text(c(), QStringLiteral("select manualbackupdbpath || isautobackup from Emr_Backup"));

    dialog.Edit_path->setText(folder + QStringLiteral("/bak"));
    // A name of blanks is treated as empty and refused before a copy starts.
    dialog.Edit_name->setText(QStringLiteral("  "));
    QTest::mouseClick(dialog.btn2, Qt::LeftButton);
    ASSERT_EQ(hook.shown().size(), 1);
    EXPECT_EQ(hook.shown()[0].caption, QStringLiteral("错误："));
    EXPECT_EQ(hook.shown()[0].text, QStringLiteral("备份数据库名称不能为空！"));
    EXPECT_EQ(text(c(), QStringLiteral("select manualbackupdbpath || isautobackup from Emr_Backup")), before);

    hook.clear();
    // Only the last folder of the path is created: "/bak" alone is made when needed, but here its
    // parent is missing too, and the backup is refused.
    dialog.Edit_path->setText(folder + QStringLiteral("/missing/bak"));
    dialog.Edit_name->setText(QStringLiteral("x"));
    QTest::mouseClick(dialog.btn2, Qt::LeftButton);
    ASSERT_EQ(hook.shown().size(), 1);
    EXPECT_EQ(hook.shown()[0].text, QStringLiteral("创建备份目录失败！"));

    hook.clear();
    dialog.Edit_path->setText(folder + QStringLiteral("/bak"));
    dialog.Edit_name->setText(QStringLiteral("../../逃出/去"));
    QTest::mouseClick(dialog.btn2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(boxShown(QStringLiteral("操作成功")), 30000);
    // The leading "../../" is dropped and the inner slash becomes a dash, so the name can't lead
    // out of the chosen folder.
    EXPECT_EQ(QDir(folder + QStringLiteral("/bak")).entryList(QDir::Files), QStringList{QStringLiteral("逃出-去.mdb")});
    EXPECT_FALSE(QDir(folder).exists(QStringLiteral("逃出")));
}

// A backup over one of the same name replaces it in one rename: the old copy is there
// whole until the new one is. What killed backups left behind (their part file and its
// journal) is removed by the next backup of the folder; a part file another backup writes
// now stays, and so do other programs' ".part" files (the updater's in the program folder)
// and another user's.
TEST_F(BackupTest, ReplacingABackupNeverLeavesNoneAndStalePartsGo) {
    const QString dir = folder + QStringLiteral("/dbbak");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString dest = dir + QStringLiteral("/同名.mdb");
    ASSERT_TRUE(QFile::copy(params.file, dest));
    // The third name is a journal without its part file; it has to go as well, though no part file
    // leads to it.
    const QStringList stale = {QStringLiteral("2024-01-01.mdb.backup.part"),
                               QStringLiteral("2024-01-01.mdb.backup.part-journal"),
                               QStringLiteral("orphan.mdb.backup.part-journal")};
    // None of these ends in ".mdb.backup.part", so they don't look like a backup's leftovers, even
    // where ".mdb" is in the name.
    QStringList others = {QStringLiteral("emr.part"), QStringLiteral("update.mdb.part"),
                          QStringLiteral("emr.Ab12Cd.part")};
    // Only the super-user can give a file to another owner, so this case exists only when the
    // tests run as one.
    if (::geteuid() == 0) others << QStringLiteral("别人的.mdb.backup.part");
    for (const QString& name : stale + others) {
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("killed half way");
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(dir + QStringLiteral("/别人的.mdb.backup.part")).constData(), 65534, 65534), 0);
    }
    // Another backup copying into its part file right now holds it locked.
    db::ConnectionParams busyParams;
    busyParams.file = Backup::PartFile(dir + QStringLiteral("/busy.mdb"));
    busyParams.createIfMissing = true;
    db::Connection busy;
    ASSERT_TRUE(busy.open(busyParams));
    // Creating a table makes the part file a real database with content before it is locked.
    ASSERT_TRUE(upgradetest::run(busy, {QStringLiteral("create table t (x integer)")}));
    db::Query exclusive(&busy);
    // Held until the ROLLBACK at the end of the test, so the file stays locked for the whole time
    // the cleanup may look at it.
    exclusive.setSql(QStringLiteral("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(exclusive.exec());

    std::atomic<bool> done{false}, missing{false};
    // Looks for the old file without a pause while the copy runs. The flag is set once and never
    // cleared, so even a short gap that one look hits is kept.
    std::thread watcher([&] {
        while (!done)
            if (!QFileInfo::exists(dest)) missing = true;
    });
    // Constructing the object already starts the copy; after that the test only waits for
    // isFinished.
    Backup copy(false, params.file, dest);
    QTRY_VERIFY_WITH_TIMEOUT(copy.isFinished(), 60000);
    done = true;
    // The watcher has to be finished before its flag is judged.
    watcher.join();
    EXPECT_TRUE(copy.Succeeded()) << qPrintable(copy.Error());
    EXPECT_FALSE(missing) << "the backup of that name was gone for a moment";
    QStringList left = others;
    left << QStringLiteral("busy.mdb.backup.part") << QStringLiteral("同名.mdb");
    left.sort();
    // Both lists are sorted before they are compared, since the directory listing and the expected
    // names come in different orders.
    QStringList found = QDir(dir).entryList(QDir::Files);
    found.sort();
    EXPECT_EQ(found, left);
    db::Connection back;
    db::ConnectionParams bp;
    bp.file = dest;
    ASSERT_TRUE(back.open(bp));
    EXPECT_EQ(text(back, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(count(back, QStringLiteral("select count(*) from EMR_RZ")), 20000);
    db::Query end(&busy);
    end.setSql(QStringLiteral("ROLLBACK"));
    end.exec();
}

TEST_F(BackupTest, AutomaticBackupSettings) {
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    EXPECT_EQ(dialog.Edit_path->text(), QDir::toNativeSeparators(folder + QStringLiteral("/dbbak")));
    // Only the first ten characters, the date, are compared. The rest is taken from the field
    // itself, as the clock may have moved on since the dialog filled it in; the fixed time below
    // checks the full form.
    EXPECT_EQ(dialog.Edit_name->text(), Tfm_Backup::DefaultName(QDateTime::currentDateTime()).left(10) +
                                            dialog.Edit_name->text().mid(10));
    EXPECT_EQ(Tfm_Backup::DefaultName(QDateTime(QDate(2012, 8, 15), QTime(14, 30, 5))), QStringLiteral("2012-08-15_14-30-05"));
    EXPECT_FALSE(dialog.autobackuptype->isEnabled());

    const auto pick = [](QAbstractButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); };
    pick(dialog.rg1Items->button(1));
    // On the automatic page the same button saves the schedule instead of starting a copy, and the
    // path field switches to the automatic folder.
    EXPECT_EQ(dialog.btn2->text(), QStringLiteral("保存"));
    EXPECT_FALSE(dialog.Edit_name->isEnabled());
    EXPECT_TRUE(dialog.autobackuptype->isEnabled());
    EXPECT_EQ(dialog.Edit_path->text(), QDir::toNativeSeparators(folder + QStringLiteral("/autobak")));

    dialog.autobackuptype->clear();
    QTest::mouseClick(dialog.btn2, Qt::LeftButton);
    ASSERT_EQ(hook.shown().size(), 1);
    EXPECT_EQ(hook.shown()[0].text, QStringLiteral("请填写自动备份周期，默认单位为周！"));
    // The refused save leaves the period set up by the fixture, 7 days.
    EXPECT_EQ(count(c(), QStringLiteral("select autobackuptimes from Emr_Backup")), 7);

    hook.clear();
    pick(dialog.rg2Items->button(0));   // 月
    // The field takes digits only, so the x is dropped. Two months are stored as 2 × 30 = 60 days.
    QTest::keyClicks(dialog.autobackuptype, QStringLiteral("2x"));
    EXPECT_EQ(dialog.autobackuptype->text(), QStringLiteral("2"));
    QTest::mouseClick(dialog.btn2, Qt::LeftButton);
    ASSERT_EQ(hook.shown().size(), 1);
    EXPECT_EQ(hook.shown()[0].text, QStringLiteral("自动备份设置成功！"));
    EXPECT_EQ(count(c(), QStringLiteral("select autobackuptimes from Emr_Backup")), 60);
    EXPECT_EQ(count(c(), QStringLiteral("select isautobackup from Emr_Backup")), 1);
    // Saving also sets the start of the period to now, so the first automatic backup is counted
    // from today.
    EXPECT_EQ(db::DbValue::parseDateTime(text(c(), QStringLiteral("select autobackupbegintime from Emr_Backup"))).date(),
              QDate::currentDate());

    // Opened again, the page shows what was saved.
    Tfm_Backup again(nullptr, *dmod, 1);
    EXPECT_EQ(again.rg2Items->checkedId(), 0);
    EXPECT_EQ(again.autobackuptype->text(), QStringLiteral("2"));
}

TEST_F(BackupTest, TheAutomaticPageShowsTheSavedPeriodInItsLargestUnit) {
    const struct {
        int days;
        int unit;   // 0 月, 1 周, 2 天
        const char* shown;
    } cases[] = {{60, 0, "2"}, {30, 0, "1"}, {14, 1, "2"}, {7, 1, "1"}, {0, 1, "0"}, {5, 2, "5"}, {45, 2, "45"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.days);
        ASSERT_TRUE(upgradetest::run(c(), {QStringLiteral("update Emr_Backup set autobackuptimes = %1").arg(k.days)}));
        Tfm_Backup dialog(nullptr, *dmod);
        EXPECT_EQ(dialog.autobackuptype->text(), QStringLiteral("0")) << "the manual page first";
        const auto pick = [](QAbstractButton* radio) {
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        };
        dialog.show();
        pick(dialog.rg1Items->button(1));
        EXPECT_EQ(dialog.rg2Items->checkedId(), k.unit);
        EXPECT_EQ(dialog.autobackuptype->text(), QLatin1String(k.shown));
        // Saved unchanged, the period stays what it was.
        QTest::mouseClick(dialog.btn2, Qt::LeftButton);
        // Number times unit must give the stored days again, 2 × 7 = 14 for instance, so opening
        // and saving the page can't shift the schedule.
        EXPECT_EQ(count(c(), QStringLiteral("select autobackuptimes from Emr_Backup")), k.days);
    }
}

TEST_F(BackupTest, AutomaticBackupAtExitOnlyWhenItsPeriodHasPassed) {
    const struct {
        int on, period, daysAgo;
        bool runs;
    } cases[] = {{1, 2, 1, false}, {1, 2, 3, true}, {1, 0, 0, true}, {0, 0, 10, false}};
    // The automatic copy is named after the day, so all cases share one file; it is removed before
    // each, or an earlier copy would look like a new one.
    const QString file = folder + QStringLiteral("/autobak/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".mdb");
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.on << " " << k.period << " " << k.daysAgo);
        QFile::remove(file);
        // The extra minute puts the start clearly in the past, so a period of 0 days has passed.
        // It also keeps an untouched start more than 30 seconds old for the check at the end of
        // the loop.
        const QDateTime begin = QDateTime::currentDateTime().addDays(-k.daysAgo).addSecs(-60);
        ASSERT_TRUE(upgradetest::run(c(), {QStringLiteral("update Emr_Backup set isautobackup = %1, autobackuptimes = %2,"
                                                          " autobackupbegintime = '%3'")
                                               .arg(k.on)
                                               .arg(k.period)
                                               .arg(begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}));
        int waiting = 0;
        // The callback adds 1 for on and 10 for off, so 11 means the waiting state was switched on
        // once and off once, and 0 that it was never touched.
        EXPECT_EQ(AutoBackup::Run(*dmod->db, 2, [&](bool on) { waiting += on ? 1 : 10; }), k.runs);
        EXPECT_EQ(QFile::exists(file), k.runs);
        EXPECT_EQ(waiting, k.runs ? 11 : 0);
        const QDateTime stored =
            db::DbValue::parseDateTime(text(c(), QStringLiteral("select autobackupbegintime from Emr_Backup")));
        // The start time moves to now only when a backup ran; otherwise it is still at least a
        // minute old and the comparison is false.
        EXPECT_EQ(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 30, k.runs);
    }
    EXPECT_FALSE(AutoBackup::Run(*dmod->db, 1)) << "the server is not copied";
}

TEST_F(BackupTest, ProgressGoesToTheLoginFormWithoutTheDialog) {
    // No Tfm_Backup exists in this test, so the progress messages have to reach this window.
    // Q_OBJECT gives it the class name Tfm_login at run time.
    Tfm_login login;
    ProgressSpy spy;
    login.installEventFilter(&spy);
    login.show();
    // Without a start time the backup counts as due, whatever the period is.
    ASSERT_TRUE(upgradetest::run(c(), {QStringLiteral("update Emr_Backup set autobackupbegintime = null")}));
    EXPECT_TRUE(AutoBackup::Run(*dmod->db, 2));
    EXPECT_GT(spy.messages, 1);
    EXPECT_TRUE(boxShown(QStringLiteral("操作成功")));
}

TEST_F(BackupTest, FailedAutomaticBackupDoesNotCount) {
    // A plain file where a folder is needed: "blocker/sub" can't be created below it, even by the
    // super-user.
    QFile blocker(folder + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(upgradetest::run(c(), {QStringLiteral("update Emr_Backup set backupdbpath = 'blocker/sub', isautobackup = 1,"
                                                      " autobackuptimes = 1, autobackupbegintime = '2020-01-01 00:00:00'")}));
    EXPECT_FALSE(AutoBackup::Run(*dmod->db, 2));
    // The box names the folder and why, under the suite's caption.
    const QString expected = QStringLiteral("操作失败：未能把数据库备份到文件夹“%1”。\n原因：文件夹不存在")
                                 .arg(QDir::toNativeSeparators(folder + QStringLiteral("/blocker/sub")));
    // value(0) returns an empty entry when no box was shown, so the test reports a failure instead
    // of reading past the list.
    EXPECT_TRUE(boxShown(expected)) << qPrintable(hook.shown().value(0).text);
    EXPECT_EQ(hook.shown().value(0).caption, QStringLiteral("错误："));
    // The old start time stays, so the backup is still due and the next exit tries it again.
    EXPECT_EQ(text(c(), QStringLiteral("select autobackupbegintime from Emr_Backup")), QStringLiteral("2020-01-01 00:00:00"));
}

}  // namespace

#include "BackupTest.moc"
