// Restoring the local file from a backup: the file checked before anything changes, the
// current database kept as a copy, the replacement whole or not at all; the dialog's
// restore page on the local file and its advice on the networked one.

#include "core/Backup.h"
#include "core/DatabaseRestore.h"
#include "core/Tfm_Backup.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using upgradetest::count;
using upgradetest::text;

const QString kVersion = QStringLiteral("6.3.4.0");

class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = upgradetest::programFolder(false);
        live = folder + QStringLiteral("/emr.mdb");
        const db::ConnectionParams schema = fixtures::schemaSqliteDb(true);
        ASSERT_TRUE(QFile::copy(schema.file, live));
        QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
        params.file = live;
        ASSERT_TRUE(mark(live, QStringLiteral("现在"), kVersion));
        boxes = std::make_unique<ui::MessageBoxHook>();
    }
    void TearDown() override {
        DatabaseRestore::Cancel();
        boxes.reset();
        dmod.reset();
    }

    // The stored version of the doctor's program and a marker stay whose name tells the
    // databases apart.
    static bool mark(const QString& file, const QString& name, const QString& version) {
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
        const QString file = folder + QStringLiteral("/dbbak/") + name + QStringLiteral(".mdb");
        QDir().mkpath(folder + QStringLiteral("/dbbak"));
        QString error;
        EXPECT_TRUE(Backup::CopyNow(live, file, &error)) << qPrintable(error);
        EXPECT_TRUE(mark(file, name, version));
        db::Connection c;
        db::ConnectionParams p;
        p.file = file;
        EXPECT_TRUE(c.open(p) && upgradetest::run(c, {QStringLiteral(
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 8000)"
                                     " insert into EMR_RZ (RZRL) select printf('%0400d', i) from n")}));
        return file;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString file = folder + QLatin1Char('/') + name;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    QString copyCut(const QString& from, const QString& name, qint64 keep, qint64 spoilAt = -1) {
        QFile f(from);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        if (spoilAt >= 0)
            for (qint64 i = spoilAt; i < spoilAt + 8192 && i < bytes.size(); ++i) bytes[i] = char(0x5A);
        return write(name, keep >= 0 ? bytes.left(keep) : bytes);
    }
    QStringList keptCopies() const {
        return QDir(folder).entryList({QStringLiteral("emr-还原前-*.mdb")}, QDir::Files);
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
    const QString other = folder + QStringLiteral("/other.db");
    {
        db::Connection c;
        db::ConnectionParams p;
        p.file = other;
        p.createIfMissing = true;
        ASSERT_TRUE(c.open(p) && upgradetest::run(c, {QStringLiteral("create table ver (id integer, ver text)"),
                                                       QStringLiteral("create table notes (id integer, note text)")}));
    }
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
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
}

TEST_F(RestoreTest, ARestoreReplacesTheDatabaseWholeAndKeepsTheOneBefore) {
    const QString file = backup(QStringLiteral("昨天"));
    const QString kept = DatabaseRestore::KeptCopyName(live);
    QString error;
    int steps = 0;
    ASSERT_TRUE(DatabaseRestore::Replace(live, file, kept, &error, [&](int, int) { return ++steps > 0; }))
        << qPrintable(error);
    EXPECT_GT(steps, 2) << "copied in several steps";
    EXPECT_EQ(marker(live), QStringLiteral("昨天"));
    EXPECT_EQ(marker(kept), QStringLiteral("现在"));
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(live).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    db::Connection c;
    ASSERT_TRUE(c.open(params));
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from EMR_RZ")), 8000);
}

TEST_F(RestoreTest, AFailureOrACrashHalfwayLeavesTheCurrentDatabaseAsItWasAndKept) {
    const QString file = backup(QStringLiteral("昨天"));
    // Stopped after the first step.
    QString error;
    const QString kept = folder + QStringLiteral("/kept-1.mdb");
    EXPECT_FALSE(DatabaseRestore::Replace(live, file, kept, &error, [](int remaining, int) { return remaining == 0; }));
    EXPECT_EQ(error, QStringLiteral("还原中途停止"));
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
    EXPECT_EQ(marker(kept), QStringLiteral("现在"));

    // The program killed in the middle of the copy: the engine's journal gives the
    // database back whole at its next opening.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QString e;
        DatabaseRestore::Replace(live, file, folder + QStringLiteral("/kept-2.mdb"), &e, [](int remaining, int total) {
            if (remaining < total) _exit(7);
            return true;
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7) << "killed halfway";
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("-journal"))) << "the copy had begun";
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
    db::Connection c;
    ASSERT_TRUE(c.open(params));
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from EMR_RZ")), 0);

    // Without the copy of the current one nothing is replaced.
    QDir().mkpath(folder + QStringLiteral("/taken.mdb"));
    EXPECT_FALSE(DatabaseRestore::Replace(live, file, folder + QStringLiteral("/taken.mdb"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("未能保存当前数据库的副本"))) << qPrintable(error);
    EXPECT_EQ(marker(live), QStringLiteral("现在"));
}

// The page on the local file: a refused file changes nothing and schedules nothing; a good
// one is asked about, scheduled, and replaced once the program has closed.
TEST_F(RestoreTest, TheRestorePageChecksSchedulesAndTheEndOfTheProgramReplaces) {
    dmod = upgradetest::dataModule(params, 2, kVersion);
    const QString good = backup(QStringLiteral("昨天"));
    const QString bad = write(QStringLiteral("bad.mdb"), "text");
    QStringList asked;
    boxes->setAnswerer([&asked](ui::BoxRequest& r) {
        asked << r.text;
        return r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok);
    });
    Tfm_Backup dialog(nullptr, *dmod);
    dialog.show();
    ASSERT_TRUE(dialog.pages->widget(1)->isEnabled());
    ASSERT_TRUE(dialog.suiButton2->isEnabled());

    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("您是否真的要还原数据库!"), QStringLiteral("请先选择备份数据库文件！")}));

    asked.clear();
    dialog.Edit1->setText(bad);
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], QStringLiteral("“%1”不是数据库文件，不能用来还原。").arg(bad));
    EXPECT_FALSE(DatabaseRestore::Scheduled());
    EXPECT_TRUE(dialog.isVisible());

    asked.clear();
    dialog.Edit1->setText(good);
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("还原时程序将关闭"))) << qPrintable(asked[1]);
    EXPECT_TRUE(DatabaseRestore::Scheduled());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(marker(live), QStringLiteral("现在")) << "nothing replaced while the program runs";

    // The program ends: its connection closes, then the restore.
    dmod.reset();
    asked.clear();
    EXPECT_TRUE(DatabaseRestore::RunScheduled());
    EXPECT_EQ(marker(live), QStringLiteral("昨天"));
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(marker(folder + QLatin1Char('/') + keptCopies().first()), QStringLiteral("现在"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("请重新启动程序。"))) << qPrintable(asked[0]);
    EXPECT_FALSE(DatabaseRestore::Scheduled());
    EXPECT_FALSE(DatabaseRestore::RunScheduled()) << "once";
}

TEST_F(RestoreTest, AMainWindowThatStaysOpenCancelsTheRestore) {
    DatabaseRestore::Schedule(backup(QStringLiteral("昨天")), 0, kVersion);
    struct Keeping : QDialog {
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    } keeping;
    keeping.show();
    EXPECT_FALSE(DatabaseRestore::CloseForRestore(&keeping));
    EXPECT_FALSE(DatabaseRestore::Scheduled());
    EXPECT_EQ(boxes->shown().value(0).text, QStringLiteral("程序没有关闭，数据库未还原。"));

    DatabaseRestore::Schedule(backup(QStringLiteral("前天")), 0, kVersion);
    QDialog closing;
    closing.show();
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
        return l ? l->text() : QString();
    };
    EXPECT_EQ(advice(0), Tfm_Backup::NetworkedBackupAdvice());
    EXPECT_EQ(advice(1), Tfm_Backup::NetworkedRestoreAdvice());
    EXPECT_TRUE(Tfm_Backup::NetworkedRestoreAdvice().contains(QStringLiteral("pg_restore")));
    for (QWidget* w : {static_cast<QWidget*>(dialog.suiButton1), static_cast<QWidget*>(dialog.suiButton2),
                       static_cast<QWidget*>(dialog.Edit1), static_cast<QWidget*>(dialog.btn2)})
        EXPECT_FALSE(w->isEnabled());
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    EXPECT_FALSE(DatabaseRestore::Scheduled());
}

}  // namespace
