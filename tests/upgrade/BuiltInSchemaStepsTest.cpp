/*
 * Runs the built-in schema steps on an old SQLite database and reads back the tables, columns,
 * views and rows they leave. A test starts with a data module on that database; runSteps opens
 * update.mdb as the second connection, makes the upgrade lock and hands over the stored version,
 * which decides whether the guarded steps run. The results are then read through the main
 * connection. Running the steps again must change neither shape nor row counts, and a refused step
 * must leave nothing half made.
 */
#include "core/BuiltInSchemaSteps.h"
#include "core/ConfigManage.h"
#include "core/UpgradeLock.h"
#include "platform/db/DbQuery.h"
#include "platform/os/PasswordHash.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using upgradetest::count;
using upgradetest::text;

class BuiltInSteps : public ::testing::Test {
protected:
    void SetUp() override {
        folder = upgradetest::programFolder(true);
        dmod = upgradetest::dataModule(upgradetest::oldSqliteDb(folder + QStringLiteral("/emr.mdb")), 2,
                                       QStringLiteral("6.3.4.0"));
    }

    // Runs the list as the upgrade window does; answers the refused steps, or -1 when it ended.
    int runSteps(const QString& stored) {
        // The second connection may still be open from an earlier call in the same test; it is
        // closed so that this run opens the update.mdb lying in the folder now.
        TDataBase& db = *dmod->db;
        db.SecondConnection.close();
        db::ConnectionParams source;
        source.file = folder + QStringLiteral("/update.mdb");
        // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing and this one
        // answers a number.
        EXPECT_TRUE(db.SecondConnection.open(source));
        // Declared before the steps, so it is destroyed after them and stands for the whole run.
        UpgradeLock lock(db.MainConnection);
        BuiltInSchemaSteps steps(db, lock, stored, {});
        // The two kinds of failure stay apart: 0 is a run that finished with no step refused, 1 a
        // run that went on past one refused step, -1 a run that stopped.
        return steps.Run() ? steps.FailedSteps() : -1;
    }

    // Looks the connection up anew at every call, so it follows dmod when a test puts another
    // module in its place.
    db::Connection& c() { return dmod->db->MainConnection; }

    // Comparing two of these maps catches a table that appeared or vanished as well as a changed
    // count, since the table names are the keys. It compares counts, not contents.
    QMap<QString, int> rowCounts() {
        QMap<QString, int> out;
        for (const QString& t : c().tables()) out.insert(t, count(c(), QStringLiteral("select count(*) from ") + t));
        return out;
    }

    // Declared before dmod and so destroyed after it: the hook is still there while the module
    // goes down.
    ui::MessageBoxHook hook;
    QString folder;
    std::unique_ptr<TDMod> dmod;
};

// A null stored version counts as older than the guards: the views, the super password and the
// renamed title, which later versions skip, are expected here too.
TEST_F(BuiltInSteps, NewFileGainsEveryTableColumnAndView) {
    ASSERT_EQ(runSteps(QString()), 0);
    EXPECT_TRUE(hook.shown().isEmpty()) << "first box: " << qPrintable(hook.shown().value(0).text);

    const QMap<QString, QStringList> s = upgradetest::shape(c());
    // Keys are lower-case table names, with "view " in front for views. The column lists are
    // compared in order, so a column added at another place fails as well as a missing one.
    const QMap<QString, QStringList> expected{
        {QStringLiteral("ver"), {QStringLiteral("id"), QStringLiteral("ver"), QStringLiteral("product"),
                                 QStringLiteral("productexe"), QStringLiteral("updatedate"), QStringLiteral("oldver")}},
        {QStringLiteral("cardpeek"), {QStringLiteral("bm"), QStringLiteral("dq")}},
        {QStringLiteral("emr_zy"), {QStringLiteral("bh"), QStringLiteral("mc")}},
        {QStringLiteral("emr_custpageset"), {QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("w"), QStringLiteral("h")}},
        {QStringLiteral("emr_powergroup"), {QStringLiteral("groupid"), QStringLiteral("groupname"), QStringLiteral("power_show"),
                                            QStringLiteral("power_edt"), QStringLiteral("power_del")}},
        {QStringLiteral("emr_superpassword"), {QStringLiteral("id"), QStringLiteral("password")}},
        {QStringLiteral("emr_backup"), {QStringLiteral("id"), QStringLiteral("backupdbpath"), QStringLiteral("manualbackupdbpath")}},
        {QStringLiteral("emr_twdlxb"), {QStringLiteral("bh"), QStringLiteral("mc"), QStringLiteral("sx"), QStringLiteral("xx"), QStringLiteral("lx")}},
        {QStringLiteral("updatesql"), {QStringLiteral("id"), QStringLiteral("表名"), QStringLiteral("建表"), QStringLiteral("类型"),
                                       QStringLiteral("存在自增"), QStringLiteral("ver")}},
    };
    // value() answers an empty list for a missing table, so that shows as a failed comparison
    // naming the table.
    for (auto it = expected.begin(); it != expected.end(); ++it) EXPECT_EQ(s.value(it.key()), it.value()) << qPrintable(it.key());
    for (const char* t : {"emr_trace", "emr_twdb", "emr_twdb_dt", "emr_twdmain", "emr_twddate", "erm_twdsub", "emr_submb"})
        EXPECT_TRUE(s.contains(QLatin1String(t))) << t;
    // Here the number of columns alone is held, 59 for this table; the names are not compared.
    EXPECT_EQ(s.value(QStringLiteral("emr_twdmain")).size(), 4 + 36 + 19);
    EXPECT_EQ(s.value(QStringLiteral("emr_submb")).size(), 19);
    EXPECT_EQ(s.value(QStringLiteral("emr_twdb_dt")).size(), 17);
    const struct {
        const char* table;
        const char* column;
    } added[] = {{"emr_doc_emr_info", "guidang"}, {"emr_doc_emr_info", "phototype"}, {"emr_blgsnew", "specialistname"},
                 {"emr_blgsnew", "showpageno"},   {"emr_blgsnew", "custpageno"},      {"emr_blgsnew", "iszip"},
                 {"emr_blgsnew", "usecount"},     {"emr_bgblb", "showpageno"},        {"emr_bgblb", "iszip"},
                 {"emr_yhb", "powergroupid"},     {"emr_yhb", "webusername"},         {"emr_yhb", "mmquestion"},
                 {"emr_yhb", "mmanswer"}};
    // These tables have older columns beside the new ones, so presence is checked instead of the
    // full list.
    for (const auto& a : added)
        EXPECT_TRUE(s.value(QLatin1String(a.table)).contains(QLatin1String(a.column))) << a.table << "." << a.column;
    EXPECT_TRUE(s.contains(QStringLiteral("view view_emr_yhb")));
    EXPECT_TRUE(s.contains(QStringLiteral("view view_twdb")));

    // The rows the steps bring.
    EXPECT_EQ(text(c(), QStringLiteral("select ver from ver")), QStringLiteral("1"));
    // Cardpeek and EMR_ZY are filled from update.mdb; RefusedStepIsUndoneAndRunsAgain shows it by
    // putting another file in its place.
    EXPECT_EQ(count(c(), QStringLiteral("select count(*) from Cardpeek")), 34);
    EXPECT_EQ(text(c(), QStringLiteral("select DQ from Cardpeek where BM = 110000")), QStringLiteral("北京市"));
    EXPECT_EQ(count(c(), QStringLiteral("select count(*) from EMR_ZY")), 13);
    EXPECT_EQ(count(c(), QStringLiteral("select count(*) from EMR_TWDLXB")), 18);
    EXPECT_EQ(text(c(), QStringLiteral("select MC from EMR_TWDLXB where BH = 18")), QStringLiteral("死亡"));
    // In SQL a null on either side makes the whole joined text null, so one comparison covers both
    // columns.
    EXPECT_EQ(text(c(), QStringLiteral("select backupdbpath || '|' || manualbackupdbpath from Emr_Backup")),
              QStringLiteral("dbbak|dbbak"));
    EXPECT_EQ(text(c(), QStringLiteral("select MC from EMR_ZC where BH = '02'")), QStringLiteral("住院主治医师"));
    // What is stored is a hash, so it has to be checked with verifyPassword; the last expectation
    // rules out that the digits stand readable inside it.
    const QString hash = text(c(), QStringLiteral("select password from Emr_SuperPassWord"));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("4731"), hash));
    EXPECT_FALSE(hash.contains(QLatin1String("4731")));
    // The views answer.
    EXPECT_EQ(text(c(), QStringLiteral("select 状态 from VIEW_EMR_YHB where 工作卡号 = '1001'")), QStringLiteral("启用"));
    // Zero rows is still a real answer: SQLite resolves the tables and columns of a view when it
    // is queried, not when it is created, so the query is what tries the definition.
    EXPECT_EQ(count(c(), QStringLiteral("select count(*) from VIEW_TWDB")), 0);
}

TEST_F(BuiltInSteps, SecondRunChangesNothing) {
    ASSERT_EQ(runSteps(QString()), 0);
    const auto shapeBefore = upgradetest::shape(c());
    const auto rowsBefore = rowCounts();
    // From here on the hook holds boxes of the repeated runs alone.
    hook.clear();
    for (const QString& stored : {QString(), QStringLiteral("4.4.0"), QStringLiteral("6.3.4.0")}) {
        ASSERT_EQ(runSteps(stored), 0) << qPrintable(stored);
        EXPECT_EQ(upgradetest::shape(c()), shapeBefore) << qPrintable(stored);
        EXPECT_EQ(rowCounts(), rowsBefore) << qPrintable(stored);
    }
    EXPECT_TRUE(hook.shown().isEmpty());
}

TEST_F(BuiltInSteps, StoredVersionChoosesTheGuardedSteps) {
    // Versions compare number by number: 4.10.0 comes after 4.5.4 and has no guarded step left,
    // while as text it would sort before 4.4.5 and bring them all back. Going down the rows, a
    // step once switched off stays off.
    const struct {
        const char* stored;
        bool usersView, superPassword, titleRenamed, chartDays, chartView;
    } cases[] = {
        {"4.4.5", true, true, true, true, true},      {"4.4.7", false, true, true, true, true},
        {"4.5.0", false, false, true, true, true},    {"4.5.4", false, false, false, true, false},
        {"4.10.0", false, false, false, false, false}, {"6.3.4.0", false, false, false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        // A fresh old database for each version, because what the steps made for the row before
        // would still be there and hide a step that was skipped.
        dmod = upgradetest::dataModule(upgradetest::oldSqliteDb(), 2, QStringLiteral("6.3.4.0"));
        ASSERT_EQ(runSteps(QString::fromUtf8(k.stored)), 0);
        const auto s = upgradetest::shape(c());
        EXPECT_EQ(s.contains(QStringLiteral("view view_emr_yhb")), k.usersView);
        EXPECT_EQ(count(c(), QStringLiteral("select count(*) from Emr_SuperPassWord")), k.superPassword ? 1 : 0);
        EXPECT_EQ(text(c(), QStringLiteral("select MC from EMR_ZC where BH = '02'")) == QStringLiteral("住院主治医师"),
                  k.titleRenamed);
        EXPECT_EQ(s.contains(QStringLiteral("emr_twddate")) && s.contains(QStringLiteral("erm_twdsub")), k.chartDays);
        EXPECT_EQ(s.contains(QStringLiteral("view view_twdb")), k.chartView);
    }
}

TEST_F(BuiltInSteps, SuperPasswordIsASetting) {
    QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Option]\r\nSuperPassWord=9527\r\n");
    ini.close();
    // After the file is written and closed, so that the settings read from now on include the new
    // value.
    ConfigManage::ResetForTesting();
    // 4.4.0 lies below the bound of the password step, which is still due at 4.4.7 and no longer
    // at 4.5.0.
    ASSERT_EQ(runSteps(QStringLiteral("4.4.0")), 0);
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("9527"), text(c(), QStringLiteral("select password from Emr_SuperPassWord"))));
}

TEST_F(BuiltInSteps, RefusedStepIsUndoneAndRunsAgain) {
    // An update file without the occupations: their list cannot be filled.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/update.mdb")));
    // This file can fill Cardpeek, with one row, but has no source for EMR_ZY, so exactly one step
    // is refused.
    ASSERT_TRUE(upgradetest::writeUpdateMdb(folder, {}, {QStringLiteral("create table Cardpeek (BM integer, DQ varchar(50))"),
                                                        QStringLiteral("insert into Cardpeek values (110000, '北京市')")}));
    EXPECT_EQ(runSteps(QString()), 1);
    EXPECT_FALSE(dmod->db->TableExists(QStringLiteral("EMR_ZY"))) << "a half-made list stays behind";
    EXPECT_TRUE(dmod->db->TableExists(QStringLiteral("UpdateSql"))) << "the other steps went on";

    // QFile::copy does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/update.mdb")));
    ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/update.mdb"), folder + QStringLiteral("/update.mdb")));
    EXPECT_EQ(runSteps(QString()), 0);
    EXPECT_EQ(count(c(), QStringLiteral("select count(*) from EMR_ZY")), 13);
    // The first run already made Cardpeek from the one-row file. The complete file would bring 34
    // rows, so a count of 1 shows that the second run left the table alone.
    EXPECT_EQ(count(c(), QStringLiteral("select count(*) from Cardpeek")), 1) << "a made list is not filled again";
}

}  // namespace
