/*
 * Runs the upgrade window as a login would and looks at what it leaves behind in the database, on
 * the screen and in message boxes. Every test gets a fresh program folder with the built
 * update.mdb, prepares a database in the state it needs, and apart from the layout test, which
 * drives the window directly, goes through check(). That method notes the window's caption and
 * status from a timer while the upgrade runs; an empty caption afterwards means that no window was
 * seen. The message boxes are read from the hook.
 */
#include "core/BuiltInSchemaSteps.h"
#include "core/ConfigManage.h"
#include "core/Tfm_Ver.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using upgradetest::count;
using upgradetest::text;

class UpgradeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder = upgradetest::programFolder(true);
    }

    // The login's check; notes the caption of the window when one is shown.
    bool check(TDMod& dmod, Tfm_Ver::Options o) {
        // A failed upgrade has to come back as false here, since ending the program would end the
        // whole test run.
        o.endProgramOnFailure = false;
        // Emptied before each call, because a test may check twice and the second look must not
        // find the first one's caption.
        shownCaption.clear();
        shownLabel.clear();
        // Armed before the call, since the look has to happen while UpgradeIfNeeded is still
        // running and its window is the active modal widget.
        QTimer::singleShot(100, &context, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                shownCaption = w->windowTitle();
                if (auto* label = w->findChild<QLabel*>(QStringLiteral("Label1"))) shownLabel = label->text();
            }
        });
        const bool ok = Tfm_Ver::UpgradeIfNeeded(nullptr, dmod, o);
        // Delivers a timer that came due during a call without an event loop; by then no modal
        // window stands and the texts stay empty.
        QApplication::processEvents();
        return ok;
    }

    ui::MessageBoxHook hook;
    QString folder, shownCaption, shownLabel;
    QObject context;   // a pending look at the screen ends with the test
};

// However long a step's name, the status stands whole and the bar below it inside the
// window: the window grows with the wrapped text and keeps its width.
TEST_F(UpgradeWindow, ALongStatusWrapsAndTheWindowGrowsToHoldIt) {
    // The window needs a data module to be built, but no step runs on this one because the timer
    // is stopped before the event loop gets a turn.
    auto dmod = upgradetest::dataModule(upgradetest::oldSqliteDb(folder + QStringLiteral("/emr.mdb")), 2,
                                        QStringLiteral("6.3.4.0"));
    Tfm_Ver window(nullptr, QStringLiteral("6.3.3.0"), *dmod, Tfm_Ver::Options::ForProduct(0));
    window.Timer1->stop();   // the run itself is not wanted here
    window.show();
    QApplication::processEvents();
    const QString table = QStringLiteral("EMR_DOC_EMR_INFO、EMR_BGBLB、Emr_TwdDate 和 Erm_TwdSub");
    // The order matters: the texts grow from one line to many, and the short one at the end shows
    // that the same limits hold after the window has been large.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"one line", QStringLiteral("正在修改表 EMR_BGBLB....")},
        {"two lines", QStringLiteral("正在修改表 %1：增加住院次数、入院日期等列....").arg(table)},
        {"many lines", QStringLiteral("正在执行第12步：为表 %1 增加住院次数、入院日期和物理降温等列，并为每张表补齐索引，"
                                      "再把旧的体温单数据逐日复制到新表中，请稍候....")
                           .arg(table)
                           .repeated(2)},
        {"short again", QStringLiteral("正在修改表 ver....")},
    };
    int tallest = 0;
    for (const auto& c : cases) {
        window.Label1->setText(c.text);
        // The new text changes the layout only when the pending events are handled, so the sizes
        // are measured after this.
        QApplication::processEvents();
        const QRect inside = window.rect();
        EXPECT_EQ(window.width(), 420) << c.name;
        // heightForWidth is the height the wrapped text needs at the label's present width; a
        // smaller label would cut off the last lines.
        EXPECT_GE(window.Label1->height(), window.Label1->heightForWidth(window.Label1->width())) << c.name;
        EXPECT_TRUE(inside.contains(window.Label1->geometry())) << c.name;
        EXPECT_TRUE(inside.contains(window.ProgressBar1->geometry())) << c.name;
        EXPECT_GE(window.ProgressBar1->height(), window.ProgressBar1->minimumSizeHint().height()) << c.name;
        // The largest height of all cases is kept because the last text is short again, so the
        // window's final height would not show that it ever grew.
        tallest = qMax(tallest, window.height());
    }
    EXPECT_GT(tallest, 90) << "the long texts made it grow";
}

TEST_F(UpgradeWindow, OldLocalFileReachesTheProgramVersion) {
    auto dmod = upgradetest::dataModule(upgradetest::oldSqliteDb(folder + QStringLiteral("/emr.mdb")), 2,
                                        QStringLiteral("6.3.4.0"));
    db::Connection& c = dmod->db->MainConnection;
    ASSERT_TRUE(check(*dmod, Tfm_Ver::Options::ForProduct(0)));
    EXPECT_EQ(shownCaption, QStringLiteral("版本升级"));
    // The window says what it is doing from the start, also during the steps of "update.mdb".
    EXPECT_FALSE(shownLabel.isEmpty());
    EXPECT_TRUE(hook.shown().isEmpty()) << qPrintable(hook.shown().value(0).text);

    db::Connection source;
    db::ConnectionParams sp;
    sp.file = folder + QStringLiteral("/update.mdb");
    ASSERT_TRUE(source.open(sp));
    // Each step of the update file has to leave one row in UpdateSql, so the two counts agree; a
    // step skipped or noted twice would part them.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from UpdateSql")),
              count(source, QStringLiteral("select count(*) from UpdateTable")));
    EXPECT_EQ(text(c, QStringLiteral("select ver from ver where product = 0")), QStringLiteral("6.3.4.0"));
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from ver")), 2) << "the first row \"1\" and the program's";
    // The names below are in lower case because shape() answers them so, whatever the case in the
    // database.
    const auto shape = upgradetest::shape(c);
    for (const char* col : {"isautobackup", "autobackuptimes", "autobackupbegintime"})
        EXPECT_TRUE(shape.value(QStringLiteral("emr_backup")).contains(QLatin1String(col))) << col;
    for (const char* col : {"ruyuancount", "edt_ryl", "edt_zyts"})
        EXPECT_TRUE(shape.value(QStringLiteral("emr_twddate")).contains(QLatin1String(col))) << col;
    EXPECT_TRUE(shape.value(QStringLiteral("erm_twdsub")).contains(QStringLiteral("wljw")));

    // The next login finds the version and opens nothing.
    ASSERT_TRUE(check(*dmod, Tfm_Ver::Options::ForProduct(0)));
    EXPECT_TRUE(shownCaption.isEmpty());
    EXPECT_EQ(text(c, QStringLiteral("select oldver from ver where product = 0")), QString());
}

TEST_F(UpgradeWindow, EarlierFormOnTheServerMakesUpdateSqlAndItsOwnRow) {
    EMR_NEED_PG(pg);
    (void)pg;
    auto params = fixtures::schemaPgDb();
    ASSERT_TRUE(params);
    auto dmod = upgradetest::dataModule(*params, 1, QStringLiteral("5.9.3"), 1);
    db::Connection& c = dmod->db->MainConnection;
    // Takes the server back to the earlier form: no UpdateSql and no row for product 1. Product 0
    // stands at 6.0.0, later than this program's 5.9.3, so a check that read the wrong row would
    // compare 5.9.3 with 6.0.0 instead of finding no version.
    ASSERT_TRUE(upgradetest::run(c, {QStringLiteral("drop table UpdateSql"), QStringLiteral("delete from ver where product = 1"),
                                     QStringLiteral("update ver set ver = '6.0.0' where product = 0")}));
    Tfm_Ver::Options o = Tfm_Ver::Options::ForProduct(1);
    // Some file of a thousand bytes and more stands for the signed program.
    o.programFile = folder + QStringLiteral("/caredesk");
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/update.mdb"), o.programFile));
    // Written after the copy, since the statement is made from the bytes of the file, and with the
    // same version as the data module's.
    ASSERT_TRUE(upgradetest::writeReleaseStatement(o.programFile, QStringLiteral("5.9.3")));
    ASSERT_TRUE(check(*dmod, o));
    EXPECT_EQ(shownCaption, QStringLiteral("版本升级"));
    EXPECT_TRUE(hook.shown().isEmpty()) << qPrintable(hook.shown().value(0).text);
    EXPECT_TRUE(dmod->db->TableExists(QStringLiteral("UpdateSql")));
    EXPECT_GT(count(c, QStringLiteral("select count(*) from UpdateSql")), 10);
    EXPECT_EQ(text(c, QStringLiteral("select ver from ver where product = 1")), QStringLiteral("5.9.3"));
    // The other product's row must stay as it was set above.
    EXPECT_EQ(text(c, QStringLiteral("select ver from ver where product = 0")), QStringLiteral("6.0.0"));
    // The row has to hold the program file itself and not just its version; the copied file is
    // larger than this bound.
    EXPECT_GT(count(c, QStringLiteral("select length(productexe) from ver where product = 1")), 1000);
}

TEST_F(UpgradeWindow, AFailedVersionRecordEndsTheRun) {
    // An administration workstation on a file whose table ver refuses the row (the schema
    // comparison makes every table the file lacks, ver among them).
    db::ConnectionParams p = fixtures::emptySqliteDb();
    p.createIfMissing = true;
    auto dmod = upgradetest::dataModule(p, 2, QStringLiteral("5.9.0"), 2);
    // The table is made beforehand so that the trigger can stand on it; raise(abort) makes every
    // insert into ver fail, while reading it still works.
    ASSERT_TRUE(upgradetest::run(dmod->db->MainConnection,
                                 {QStringLiteral("create table ver (id integer primary key autoincrement, ver varchar(50))"),
                                  QStringLiteral("create trigger ver_refused before insert on ver begin "
                                                 "select raise(abort, 'refused'); end")}));
    // Replaces the built update file by one without steps, so that no step can be the cause of the
    // failure.
    ASSERT_TRUE(upgradetest::writeUpdateMdb(folder, {}));
    EXPECT_FALSE(check(*dmod, Tfm_Ver::Options::ForProduct(2)));
    // Stops the test here when no box was shown, because last() must not be called on an empty
    // list.
    ASSERT_FALSE(hook.shown().isEmpty());
    EXPECT_EQ(hook.shown().last().caption, QStringLiteral("错误："));
    EXPECT_EQ(hook.shown().last().text, QStringLiteral("升级失败,程序即将退出！"));
}

TEST_F(UpgradeWindow, MissingUpdateFileRunsNothing) {
    auto dmod = upgradetest::dataModule(upgradetest::oldSqliteDb(folder + QStringLiteral("/emr.mdb")), 2,
                                        QStringLiteral("6.3.4.0"));
    // SetUp has put the file there, so it is taken away again before the check.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/update.mdb")));
    const auto before = upgradetest::shape(dmod->db->MainConnection);
    // A missing update file counts as no failure: the check answers true and the login may go on
    // after the one message.
    EXPECT_TRUE(check(*dmod, Tfm_Ver::Options::ForProduct(0)));
    ASSERT_EQ(hook.shown().size(), 1);
    EXPECT_TRUE(hook.shown()[0].text.contains(QStringLiteral("update.mdb")));
    // Compares tables, columns and views, not the rows in them.
    EXPECT_EQ(upgradetest::shape(dmod->db->MainConnection), before);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/update.mdb"))) << "no empty file is left for the next try";
}

}  // namespace
