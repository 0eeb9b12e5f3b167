// Restoring the local file from a backup: the file checked before anything changes and the
// checked copy the one restored, a backup bringing code of its own or another user's
// refused, the current database kept as a copy, the replacement whole or not at all; the
// dialog's restore page on the local file (checked under a box with 取消, asked once) and
// its advice on the networked one.

#include "core/Backup.h"
#include "core/DatabaseRestore.h"
#include "core/Tfm_Backup.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBoxHook.h"
#include "platform/ui/PathLabel.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/fixtures/Typing.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

using upgradetest::count;
using upgradetest::text;

const QString kVersion = QStringLiteral("6.3.4.0");

// Gives a test a folder with a live emr.mdb marked 现在. Backups carry other names in the same
// marker row, so marker() tells which database lies under a path now, whatever was copied, swapped
// or replaced before.
class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = upgradetest::programFolder(false);
        live = folder + QStringLiteral("/emr.mdb");
        const db::ConnectionParams schema = fixtures::schemaSqliteDb(true);
        ASSERT_TRUE(QFile::copy(schema.file, live));
        // QFile::copy takes the permissions of the source along, so the live file is set to its
        // owner alone here and does not depend on the mode of the fixture's file.
        QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
        params.file = live;
        ASSERT_TRUE(mark(live, QStringLiteral("现在"), kVersion));
        boxes = std::make_unique<ui::MessageBoxHook>();
    }
    // The hook and the scheduled restore belong to DatabaseRestore and not to the fixture, so they
    // would reach into the next test. Cancel drops what a test left scheduled, as the main-window
    // test does on purpose.
    void TearDown() override {
        DatabaseRestore::SetCheckStepHookForTesting({});
        DatabaseRestore::Cancel();
        boxes.reset();
        dmod.reset();
    }

    // The stored version of the doctor's program and a marker stay whose name tells the
    // databases apart.
    static bool mark(const QString& file, const QString& name, const QString& version) {
        // Deletes before it inserts, so it can mark a file again: a backup is copied with 现在
        // inside and then gets its own name. The name goes into the SQL text as it stands and must
        // not contain a quote. The local connection closes on return and leaves the file free for
        // the next step.
        db::Connection c;
        db::ConnectionParams p;
        p.file = file;
        return c.open(p) &&
               upgradetest::run(c, {QStringLiteral("delete from ver"),
                                    QStringLiteral("insert into ver (product, ver) values (0, '%1')").arg(version),
                                    QStringLiteral("delete from EMR_DOC_EMR_INFO where ZhuYuanNo = 'R1'"),
                                    QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName)"
                                                   " values ('R1', 1, '%1')")
                                        .arg(name)});
    }
    // Answers a text in every case, so a file that does not open or is damaged fails a comparison
    // with a readable reason. The pages are checked before the name is read, because a
    // half-written file could still give the right name.
    static QString marker(const QString& file) {
        db::Connection c;
        db::ConnectionParams p;
        p.file = file;
        if (!c.open(p)) return QStringLiteral("(does not open)");
        if (text(c, QStringLiteral("pragma quick_check")) != QStringLiteral("ok")) return QStringLiteral("(damaged)");
        return text(c, QStringLiteral("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'R1'"));
    }
    // A backup of the live file made now, then marked as `name`, with pages enough for
    // several steps of the copy.
    QString backup(const QString& name, const QString& version = kVersion) {
        // The marker name is the file name too, so names must differ within a test.
        const QString file = folder + QStringLiteral("/dbbak/") + name + QStringLiteral(".mdb");
        QDir().mkpath(folder + QStringLiteral("/dbbak"));
        QString error;
        EXPECT_TRUE(Backup::CopyNow(live, file, &error)) << qPrintable(error);
        EXPECT_TRUE(mark(file, name, version));
        db::Connection c;
        db::ConnectionParams p;
        p.file = file;
        // 8000 rows of 400 digits, about 3.2 MB. The size makes the copy take several steps, which
        // the tests that stop it halfway need. The live file has no rows in EMR_RZ, so 8000
        // against 0 also tells a replaced database from an untouched one.
        EXPECT_TRUE(c.open(p) && upgradetest::run(c, {QStringLiteral(
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 8000)"
                                     " insert into EMR_RZ (RZRL) select printf('%0400d', i) from n")}));
        return file;
    }
    // The file is closed by the destructor on return, so its bytes are written out before the
    // caller uses the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString file = folder + QLatin1Char('/') + name;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // Two ways to harm a copy: keep cuts it to that many bytes, with a negative value keeping it
    // whole, and spoilAt overwrites up to 8192 bytes from there, stopping at the end of the file.
    // The source stays as it is.
    QString copyCut(const QString& from, const QString& name, qint64 keep, qint64 spoilAt = -1) {
        QFile f(from);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        if (spoilAt >= 0)
            for (qint64 i = spoilAt; i < spoilAt + 8192 && i < bytes.size(); ++i) bytes[i] = char(0x5A);
        return write(name, keep >= 0 ? bytes.left(keep) : bytes);
    }
    // Looks in the program folder itself, not in dbbak, so backups are not counted.
    QStringList keptCopies() const {
        return QDir(folder).entryList({QStringLiteral("emr-还原前-*.mdb")}, QDir::Files);
    }
    // The private copies that checks made and still keep.
    QStringList workingCopies() const {
        // The pattern leaves the ending open and hidden files are included, so side files with the
        // same beginning count as leftovers too.
        return QDir(folder).entryList({QStringLiteral("emr-还原中-*")}, QDir::Files | QDir::Hidden);
    }
    // Runs statements on a database file of its own.
    static bool change(const QString& file, const QStringList& statements) {
        // An empty list is allowed and just opens the file; the cases that change only permissions
        // or owner use that.
        db::Connection c;
        db::ConnectionParams p;
        p.file = file;
        return c.open(p) && upgradetest::run(c, statements);
    }
    // -1 for a file that does not open, so that an expected 0 really means a database without
    // triggers.
    static int triggers(const QString& file) {
        db::Connection c;
        db::ConnectionParams p;
        p.file = file;
        return c.open(p) ? count(c, QStringLiteral("select count(*) from sqlite_master where type = 'trigger'")) : -1;
    }

    QString folder, live;
    db::ConnectionParams params;
    std::unique_ptr<ui::MessageBoxHook> boxes;
    std::unique_ptr<TDMod> dmod;
};

TEST_F(RestoreTest, OnlyADatabaseOfThisSystemThatOpensWholeAndIsNotNewerPasses) {
    const QString good = backup(QStringLiteral("good"));
    const QString older = backup(QStringLiteral("older"), QStringLiteral("6.2.0.0"));
    const QString newer = backup(QStringLiteral("newer"), QStringLiteral("6.10.0.0"));
    QFile f(good);
    const qint64 size = f.size();
    // A sound SQLite file that even has a table ver, so it is refused for the missing tables and
    // not for its format. The block closes the connection before the file is checked.
    const QString other = folder + QStringLiteral("/other.db");
    {
        db::Connection c;
        db::ConnectionParams p;
        p.file = other;
        p.createIfMissing = true;
        ASSERT_TRUE(c.open(p) && upgradetest::run(c, {QStringLiteral("create table ver (id integer, ver text)"),
                                                       QStringLiteral("create table notes (id integer, note text)")}));
    }
    // problem is the whole message shown to the user, compared word for word; a file that passes
    // answers an empty text.
    struct Case {
        const char* name;
        QString file;
        QString problem;   // empty: passes
    } cases[] = {
        {"a backup", good, {}},
        {"an older version", older, {}},
        {"a newer version", newer,
         QStringLiteral("“%1”由较新版本（6.10.0.0）的程序保存，本程序（6.3.4.0）不能读取，不能用来还原。").arg(newer)},
        {"no such file", folder + QStringLiteral("/none.mdb"),
         QStringLiteral("找不到备份文件“%1/none.mdb”。").arg(folder)},
        {"a text file", write(QStringLiteral("notes.mdb"), "not a database at all\n"),
         QStringLiteral("“%1/notes.mdb”不是数据库文件，不能用来还原。").arg(folder)},
        {"cut short", copyCut(good, QStringLiteral("cut.mdb"), size / 2),
         QStringLiteral("“%1/cut.mdb”已损坏，不能用来还原。").arg(folder)},
        {"damaged pages", copyCut(good, QStringLiteral("spoilt.mdb"), -1, size / 3),
         QStringLiteral("“%1/spoilt.mdb”已损坏，不能用来还原。").arg(folder)},
        {"another program's database", other,
         QStringLiteral("“%1”不是本系统的数据库（没有表 EMR_DOC_EMR_INFO、EMR_BGBLB、EMR_YHB、Emr_BlGSNew），不能用来还原。")
             .arg(other)},
        {"the database in use", live, QStringLiteral("“%1”是正在使用的数据库，不能用它还原自己。").arg(live)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatabaseRestore::Check(c.file, 0, kVersion), c.problem);
    }
    // Checking is read-only towards the live file, even when the live file itself was the one
    // offered.
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
}

TEST_F(RestoreTest, ARestoreReplacesTheDatabaseWholeAndKeepsTheOneBefore) {
    const QString file = backup(QStringLiteral("昨天"));
    const QString kept = DatabaseRestore::KeptCopyName(live);
    QString error;
    int steps = 0;
    // The callback counts and answers true, since ++steps is above 0 from the first call on; false
    // would stop the copy.
    ASSERT_TRUE(DatabaseRestore::Replace(live, file, kept, &error, [&](int, int) { return ++steps > 0; }))
        << qPrintable(error);
    EXPECT_GT(steps, 2) << "copied in several steps";
    EXPECT_EQ(marker(live), QStringLiteral("昨天"));
    EXPECT_EQ(marker(kept), QStringLiteral("现在"));
    // Masks out everything but the rights of group and others, and none may be left: the kept copy
    // holds the same patient data as the live file.
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(live).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    db::Connection c;
    ASSERT_TRUE(c.open(params));
    // The live file had no such rows, so the 8000 can only have come with the backup.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from EMR_RZ")), 8000);
}

TEST_F(RestoreTest, AFailureOrACrashHalfwayLeavesTheCurrentDatabaseAsItWasAndKept) {
    const QString file = backup(QStringLiteral("昨天"));
    // Stopped after the first step.
    QString error;
    const QString kept = folder + QStringLiteral("/kept-1.mdb");
    // False as long as pages remain, so the copy stops after its first step. The live file must be
    // rolled back, and the kept copy must already be there, since it is made before the first page
    // is replaced.
    EXPECT_FALSE(DatabaseRestore::Replace(live, file, kept, &error, [](int remaining, int) { return remaining == 0; }));
    EXPECT_EQ(error, QStringLiteral("还原中途停止"));
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
    EXPECT_EQ(marker(kept), QStringLiteral("现在"));

    // The program killed in the middle of the copy: the engine's journal gives the
    // database back whole at its next opening.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on both paths: no destructors run, so nothing rolls the copy
    // back, and the test framework does not go on in a second process.
    if (child == 0) {
        QString e;
        DatabaseRestore::Replace(live, file, folder + QStringLiteral("/kept-2.mdb"), &e, [](int remaining, int total) {
            // Fewer pages left than in total means at least one step is done. Code 7 tells this
            // exit from the 0 of a copy that ran to its end.
            if (remaining < total) _exit(7);
            return true;
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7) << "killed halfway";
    // Has to be asked before marker() opens the file: opening it makes SQLite play the journal
    // back and remove it.
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("-journal"))) << "the copy had begun";
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
    db::Connection c;
    ASSERT_TRUE(c.open(params));
    // None of the backup's 8000 rows came through, so the pages already written were taken back
    // and not just the marker row.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from EMR_RZ")), 0);

    // Without the copy of the current one nothing is replaced.
    QDir().mkpath(folder + QStringLiteral("/taken.mdb"));
    // A directory already has this name, so the copy of the current database cannot be written,
    // and Replace gives up before it touches the live file.
    EXPECT_FALSE(DatabaseRestore::Replace(live, file, folder + QStringLiteral("/taken.mdb"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("未能保存当前数据库的副本"))) << qPrintable(error);
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
}

// The page on the local file: the file is checked before anything is asked; a refused file
// changes nothing and schedules nothing; a good one is asked about once, scheduled, and
// replaced once the program has closed.
TEST_F(RestoreTest, TheRestorePageChecksSchedulesAndTheEndOfTheProgramReplaces) {
    dmod = upgradetest::dataModule(params, 2, kVersion);
    const QString good = backup(QStringLiteral("昨天"));
    const QString bad = write(QStringLiteral("bad.mdb"), "text");
    // The updater's download in the program folder is none of the restore's business.
    write(QStringLiteral("emr.part"), "half an update");
    QStringList asked;
    // Agrees to every question and keeps its text, so asked shows which boxes came and in what
    // order.
    boxes->setAnswerer([&asked](ui::BoxRequest& r) {
        asked << r.text;
        return r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok);
    });
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    ASSERT_TRUE(dialog.pages->widget(1)->isEnabled());
    ASSERT_TRUE(dialog.suiButton2->isEnabled());
    dialog.pages->setCurrentIndex(1);
    // What the check box says while it runs.
    QStringList checking;
    // The click below returns only when the check is over. The timer still fires in between,
    // because the event loop runs under the box, and it notes the first sight of the box only.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = dialog.findChild<QProgressDialog*>(QStringLiteral("checking"));
        if (box && box->isVisible() && checking.isEmpty()) checking << box->labelText() << box->windowTitle();
    });
    watch.start(1);
    // Holds the check for 200 ms at its first step, so that the box is up long enough for the
    // timer to see it. exchange answers true once, so later steps do not wait.
    DatabaseRestore::SetCheckStepHookForTesting([first = true]() mutable {
        if (std::exchange(first, false)) QThread::msleep(200);
    });

    // With no file named the page asks for one and starts no check.
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{QStringLiteral("请先选择备份数据库文件！")});

    asked.clear();
    fixtures::typeText(dialog.Edit1, bad);
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{QStringLiteral("“%1”不是数据库文件，不能用来还原。").arg(bad)});
    // A refused file leaves nothing scheduled, and the dialog stays open for another choice.
    EXPECT_FALSE(DatabaseRestore::Scheduled());
    EXPECT_TRUE(dialog.isVisible());

    asked.clear();
    dialog.Edit1->clear();
    fixtures::typeText(dialog.Edit1, good);
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    DatabaseRestore::SetCheckStepHookForTesting({});
    EXPECT_EQ(checking, (QStringList{QStringLiteral("正在检查备份文件…"), QStringLiteral("还原数据库")}));
    // One question, after the check, naming the whole file on a line of its own.
    ASSERT_EQ(asked, QStringList{Tfm_Backup::RestoreQuestion(good)});
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("还原时程序将关闭"))) << qPrintable(asked[0]);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("\n“") + good + QStringLiteral("”\n"))) << qPrintable(asked[0]);
    EXPECT_TRUE(DatabaseRestore::Scheduled());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(marker(live), QStringLiteral("现在")) << "nothing replaced while the program runs";

    // The program ends: its connection closes, then the restore.
    dmod.reset();
    asked.clear();
    // Runs after the module is gone, so its connection no longer holds the live file. True means
    // the database was replaced; the second call below finds nothing scheduled and answers false.
    EXPECT_TRUE(DatabaseRestore::RunScheduled());
    EXPECT_EQ(marker(live), QStringLiteral("昨天"));
    ASSERT_EQ(keptCopies().size(), 1);
    // The one kept copy must be the database from before the restore, not another copy of the
    // backup.
    EXPECT_EQ(marker(folder + QLatin1Char('/') + keptCopies().first()), QStringLiteral("现在"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("请重新启动程序。"))) << qPrintable(asked[0]);
    EXPECT_FALSE(DatabaseRestore::Scheduled());
    EXPECT_FALSE(DatabaseRestore::RunScheduled()) << "once";
    // The private copy made by the check is used up by the restore, while files the restore did
    // not make stay.
    EXPECT_TRUE(workingCopies().isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/emr.part")));
}

// 取消 in the check box ends the check: nothing is asked, scheduled or kept.
// A long name of a backup stands whole under the box that shows only its end, on as many
// lines as it takes, inside the page; the name in the box is the one restored.
TEST_F(RestoreTest, TheRestorePageShowsTheWholeNameOfTheChosenFile) {
    dmod = upgradetest::dataModule(params, 2, kVersion);
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    dialog.pages->setCurrentIndex(1);
    QWidget* page = dialog.pages->currentWidget();
    // Long enough to need several lines, with blanks nowhere and breaks possible between Chinese
    // characters; the third case below has neither.
    const QString name = folder + QStringLiteral("/病区备份_内科病区_住院部三楼_每日自动备份副本/二〇二六年十二月/"
                                                 "第三周_星期五_夜班交接前/2026-12-18_02-39-23_内科病区_交接班前手动备份.mdb");
    const struct {
        const char* name;
        QString typed;
    } cases[] = {
        {"short", QStringLiteral("/tmp/a.mdb")},
        {"long", name},
        {"long without a blank or a Chinese character", folder + QStringLiteral("/ward-backups/").repeated(6) +
                                                            QStringLiteral("2026-12-18_02-39-23.mdb")},
    };
    for (const auto& c : cases) {
        dialog.Edit1->clear();
        fixtures::typeText(dialog.Edit1, c.typed);
        QApplication::processEvents();
        const QLabel* shown = dialog.fileShown;
        // The label holds zero-width spaces, which give a long name places to break. They are
        // taken out before comparing, as they are not part of the name.
        EXPECT_EQ(shown->text().remove(QChar(0x200B)), QStringLiteral("备份文件：") + c.typed) << c.name;
        // A label lower than its text needs at this width would cut off the last lines.
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << c.name;
        EXPECT_TRUE(page->rect().contains(shown->geometry())) << c.name;
        // A wider size hint would push the page, and with it the dialog, beyond its width.
        EXPECT_LE(shown->sizeHint().width(), page->width()) << c.name;
    }
    // Makes sure the long name really does not fit the edit box; otherwise the label would not
    // have been put to the test.
    EXPECT_GT(dialog.Edit1->fontMetrics().horizontalAdvance(name), dialog.Edit1->width()) << "the box alone cuts it";
    dialog.Edit1->clear();
    EXPECT_TRUE(dialog.fileShown->text().isEmpty());
}

TEST_F(RestoreTest, TheCheckCanBeCancelled) {
    dmod = upgradetest::dataModule(params, 2, kVersion);
    const QString good = backup(QStringLiteral("昨天"));
    QStringList asked;
    boxes->setAnswerer([&asked](ui::BoxRequest& r) {
        asked << r.text;
        return r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok);
    });
    // The check waits at its first step until 取消 was pressed.
    std::atomic<bool> pressed{false};
    // The hook waits for a press that the timer makes on the window's own thread, so the check
    // must be running on another one. Both threads use these two values, hence the atomics.
    std::atomic<int> steps{0};
    DatabaseRestore::SetCheckStepHookForTesting([&] {
        ++steps;
        while (!pressed) QThread::msleep(2);
    });
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    dialog.pages->setCurrentIndex(1);
    fixtures::typeText(dialog.Edit1, good);
    QString shown;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* box = dialog.findChild<QProgressDialog*>(QStringLiteral("checking"));
        // Waits until the check has reached its first step, so the press stops a check that is
        // under way and not one about to start. After the press later ticks do nothing.
        if (pressed || !box || !box->isVisible() || steps == 0) return;
        shown = box->labelText();
        // The only button a QProgressDialog has by default is its cancel button, so no name is
        // needed to find it.
        auto* cancel = box->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Set after the click, so when the check goes on it already finds the cancellation.
        pressed = true;
    });
    press.start(1);
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    DatabaseRestore::SetCheckStepHookForTesting({});
    EXPECT_TRUE(pressed);
    EXPECT_EQ(shown, QStringLiteral("正在检查备份文件…"));
    // Neither the question nor a message about the file: a cancelled check ends without any box.
    EXPECT_TRUE(asked.isEmpty()) << qPrintable(asked.join(QLatin1Char('\n')));
    EXPECT_FALSE(DatabaseRestore::Scheduled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(workingCopies().isEmpty());
    // The box is gone from the dialog and not merely hidden, so the next check starts with one of
    // its own.
    EXPECT_FALSE(dialog.findChild<QProgressDialog*>(QStringLiteral("checking")));
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
}

// The file checked is the file restored: a name swapped while it is read or after the check
// changes nothing, and what is written into it meanwhile is checked with the rest.
TEST_F(RestoreTest, TheRestoreWritesWhatWasChecked) {
    const QString good = backup(QStringLiteral("昨天"));
    const QString hostile = backup(QStringLiteral("偷换"));
    ASSERT_TRUE(change(hostile, {QStringLiteral("create trigger 偷 after insert on EMR_RZ begin"
                                                " update EMR_RZ set RZRL = (select MM from EMR_YHB limit 1); end")}));
    const QString spare = folder + QStringLiteral("/spare.mdb");
    // rename puts another file under the name in one step, while a reader that has the old one
    // open goes on reading the old content. spare is removed first because QFile::copy does not
    // overwrite.
    const auto swapIn = [&](const QString& from) {
        QFile::remove(spare);
        EXPECT_TRUE(QFile::copy(from, spare));
        EXPECT_EQ(::rename(QFile::encodeName(spare).constData(), QFile::encodeName(good).constData()), 0);
    };
    const QString original = folder + QStringLiteral("/original.mdb");
    // The blocks below overwrite what lies under the name good; this copy lets them begin with the
    // same file again.
    ASSERT_TRUE(QFile::copy(good, original));
    {
        SCOPED_TRACE("swapped while read");
        bool swapped = false;
        // This callback answers false to go on, the other way round from the one of Replace, where
        // false stops.
        DatabaseRestore::Checked checked = DatabaseRestore::Prepare(good, 0, kVersion, [&](int percent) {
            // Above 0 percent the reading has begun, so the file was opened before the name
            // changes hands.
            if (!swapped && percent > 0) {
                swapIn(hostile);
                swapped = true;
            }
            return false;
        });
        EXPECT_TRUE(swapped);
        EXPECT_EQ(checked.problem, QString());
        // The private copy must hold the file that was opened at the start, not what the name
        // points to now.
        EXPECT_EQ(marker(checked.copy), QStringLiteral("昨天"));
        EXPECT_EQ(triggers(checked.copy), 0);
        // A prepared copy that is not scheduled stays in the folder until it is discarded here;
        // the last line of the test counts on that.
        DatabaseRestore::Discard(checked);
    }
    {
        SCOPED_TRACE("swapped after the check");
        QFile::remove(good);
        ASSERT_TRUE(QFile::copy(original, good));
        DatabaseRestore::Checked checked = DatabaseRestore::Prepare(good, 0, kVersion);
        ASSERT_EQ(checked.problem, QString());
        // From here the copy belongs to the scheduled restore, so this block has no Discard;
        // RunScheduled removes it.
        DatabaseRestore::Schedule(checked);
        swapIn(hostile);
        // Makes sure the swap took place; the restore below is then shown to use the copy and not
        // the name.
        ASSERT_EQ(triggers(good), 1);
        EXPECT_TRUE(DatabaseRestore::RunScheduled());
        EXPECT_EQ(marker(live), QStringLiteral("昨天"));
        EXPECT_EQ(triggers(live), 0);
        EXPECT_TRUE(workingCopies().isEmpty());
    }
    {
        SCOPED_TRACE("written into while read");
        QFile::remove(good);
        ASSERT_TRUE(QFile::copy(original, good));
        QFile in(hostile);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray other = in.readAll();
        bool written = false;
        DatabaseRestore::Checked checked = DatabaseRestore::Prepare(good, 0, kVersion, [&](int percent) {
            if (!written && percent > 0) {
                // ReadWrite opens without emptying the file, so the bytes go into the very file
                // being read, unlike the rename above, which leaves it alone. The block closes it
                // and so writes the bytes out.
                QFile out(good);
                EXPECT_TRUE(out.open(QIODevice::ReadWrite));
                out.write(other);
                written = true;
            }
            return false;
        });
        EXPECT_TRUE(written);
        // Half of one and half of the other: refused, or whole as checked.
        if (checked.problem.isEmpty()) {
            EXPECT_EQ(triggers(checked.copy), 0);
            db::Connection c;
            db::ConnectionParams p;
            p.file = checked.copy;
            ASSERT_TRUE(c.open(p));
            EXPECT_EQ(text(c, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        }
        DatabaseRestore::Discard(checked);
    }
    EXPECT_TRUE(workingCopies().isEmpty());
}

// A backup whose schema brings more than this system makes, or that another user could
// have written, is refused before anything is asked; the time its check takes is bounded.
TEST_F(RestoreTest, ABackupThatBringsItsOwnCodeOrComesFromAnotherUserIsRefused) {
    struct Case {
        const char* name;
        QStringList statements;
        QString problem;   // %1: the file
        std::function<bool(const QString&)> prepare = {};
    };
    // The first cases change what the schema holds, the last three only who may write the file or
    // owns it. VIEW_EMR_YHB has a name this system knows but other content, so a name alone is not
    // enough to pass. The column g in ver would build a text of 1000000000 characters whenever it
    // is read, so the schema has to be judged before the version is read from that table.
    const Case cases[] = {
        {"a trigger",
         {QStringLiteral("create trigger 收集 after insert on EMR_RZ begin"
                         " insert into EMR_RZ (RZRL) select MM from EMR_YHB; end")},
         QStringLiteral("“%1”含有触发器（收集），本系统的数据库没有触发器，不能用来还原。")},
        {"a generated column in ver",
         {QStringLiteral("drop table ver"),
          QStringLiteral("create table ver (id integer primary key, product integer, ver varchar(50),"
                         " g text as (printf('%.*c', 1000000000, 'x')))"),
          QStringLiteral("insert into ver (product, ver) values (0, '6.3.4.0')")},
         QStringLiteral("“%1”含有计算列或虚拟表，不是本系统的数据库，不能用来还原。")},
        {"a view of its own", {QStringLiteral("create view 口令 as select GZKH, MM from EMR_YHB")},
         QStringLiteral("“%1”含有本系统没有的视图（口令），不能用来还原。")},
        {"one of ours made otherwise",
         {QStringLiteral("drop view VIEW_EMR_YHB"),
          QStringLiteral("create view VIEW_EMR_YHB as select GZKH as 工作卡号, MM as 密码 from EMR_YHB")},
         QStringLiteral("“%1”含有本系统没有的视图（VIEW_EMR_YHB），不能用来还原。")},
        {"a table of its own", {QStringLiteral("create table 外来 (x text)")},
         QStringLiteral("“%1”含有本系统没有的表（外来），不能用来还原。")},
        {"an index on an expression", {QStringLiteral("create index EMR_RZ_len on EMR_RZ (length(RZRL))")},
         QStringLiteral("“%1”含有本系统没有的索引（EMR_RZ_len），不能用来还原。")},
        {"an index on some rows", {QStringLiteral("create index EMR_RZ_some on EMR_RZ (RZRL) where RZRL > '5'")},
         QStringLiteral("“%1”含有本系统没有的索引（EMR_RZ_some），不能用来还原。")},
        {"writable by others", {},
         QStringLiteral("“%1”其他用户也可以修改，不能用来还原（请只让备份的所有者可写）。"),
         [](const QString& f) { return QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther); }},
        {"writable by the group", {},
         QStringLiteral("“%1”其他用户也可以修改，不能用来还原（请只让备份的所有者可写）。"),
         [](const QString& f) { return QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup); }},
        {"another user's", {}, QStringLiteral("“%1”属于其他用户（%2），不能用来还原。"),
         [](const QString& f) { return ::geteuid() == 0 && ::chown(QFile::encodeName(f).constData(), 65534, 65534) == 0; }},
    };
    const passwd* nobody = ::getpwuid(65534);
    // A system without an entry for this user has no name to show, and the message is expected to
    // give the number.
    const QString nobodyName = nobody ? QString::fromLocal8Bit(nobody->pw_name) : QStringLiteral("65534");
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString file = backup(QStringLiteral("坏%1").arg(++n));
        // Before prepare, which may take the file away from the user running the test.
        ASSERT_TRUE(change(file, k.statements));
        // Giving a file to another user needs root, so without it that case is passed over with a
        // note and the rest still run.
        if (k.prepare && !k.prepare(file)) {
            std::printf("skipped \"%s\": needs root\n", k.name);
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        DatabaseRestore::Checked checked = DatabaseRestore::Prepare(file, 0, kVersion);
        // Wide enough for an ordinary check, but not for one that lets the file's own expressions
        // run at length.
        EXPECT_LT(clock.elapsed(), 5000);
        // The texts with %2 name the owner as well; the others take the file alone.
        EXPECT_EQ(checked.problem, k.problem.contains(QStringLiteral("%2")) ? k.problem.arg(file, nobodyName)
                                                                           : k.problem.arg(file));
        // A refusal hands out no copy and leaves none in the folder, so the caller has nothing to
        // discard.
        EXPECT_TRUE(checked.copy.isEmpty());
        EXPECT_TRUE(workingCopies().isEmpty());
    }
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
}

TEST_F(RestoreTest, AMainWindowThatStaysOpenCancelsTheRestore) {
    DatabaseRestore::Schedule(DatabaseRestore::Prepare(backup(QStringLiteral("昨天")), 0, kVersion));
    // The scheduled restore holds one private copy; it has to exist here for its absence below to
    // mean something.
    ASSERT_EQ(workingCopies().size(), 1);
    struct Keeping : QDialog {
        // Ignoring the event keeps the window open, as a main window does when the user does not
        // let it close.
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    } keeping;
    keeping.show();
    EXPECT_FALSE(DatabaseRestore::CloseForRestore(&keeping));
    EXPECT_FALSE(DatabaseRestore::Scheduled());
    EXPECT_EQ(boxes->shown().value(0).text, QStringLiteral("程序没有关闭，数据库未还原。"));
    EXPECT_TRUE(workingCopies().isEmpty()) << "the checked copy goes with the restore";

    DatabaseRestore::Schedule(DatabaseRestore::Prepare(backup(QStringLiteral("前天")), 0, kVersion));
    QDialog closing;
    closing.show();
    // A window that does close leaves the restore scheduled for the end of the program. This test
    // never runs it; Cancel in TearDown drops it together with its copy.
    EXPECT_TRUE(DatabaseRestore::CloseForRestore(&closing));
    EXPECT_TRUE(DatabaseRestore::Scheduled());
    EXPECT_FALSE(closing.isVisible());
}

// On PostgreSQL both pages point to its own tools and take no input.
TEST_F(RestoreTest, TheNetworkedDatabaseGetsPostgreSQLsTools) {
    EMR_NEED_PG(server);
    (void)server;
    const auto pg = fixtures::schemaPgDb(true);
    ASSERT_TRUE(pg.has_value());
    dmod = upgradetest::dataModule(*pg, 1, kVersion);
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    const auto advice = [&dialog](int page) {
        QLabel* l = dialog.pages->widget(page)->findChild<QLabel*>(QStringLiteral("advice"));
        // An empty text when the label is missing, so the comparison fails instead of reading
        // through a null pointer.
        return l ? l->text() : QString();
    };
    EXPECT_EQ(advice(0), Tfm_Backup::NetworkedBackupAdvice());
    EXPECT_EQ(advice(1), Tfm_Backup::NetworkedRestoreAdvice());
    EXPECT_TRUE(Tfm_Backup::NetworkedRestoreAdvice().contains(QStringLiteral("pg_restore")));
    // The casts give the list one element type, as the buttons and the edit box are of different
    // classes.
    for (QWidget* w : {static_cast<QWidget*>(dialog.suiButton1), static_cast<QWidget*>(dialog.suiButton2),
                       static_cast<QWidget*>(dialog.Edit1), static_cast<QWidget*>(dialog.btn2)})
        EXPECT_FALSE(w->isEnabled());
    // A click on a disabled button does nothing, so no restore may be scheduled by it.
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    EXPECT_FALSE(DatabaseRestore::Scheduled());
}

}  // namespace
