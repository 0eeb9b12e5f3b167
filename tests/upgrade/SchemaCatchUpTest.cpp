// The schema comparison of the upgrade on both engines: a run cut short between two steps
// resumes at the next start, pieces it cannot add and columns of another type are named
// while the rest is added, and a database of a newer version is left as it is.
#include "core/SchemaCatchUp.h"
#include "core/Tfm_Ver.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBoxHook.h"
#include "schema/SchemaCatalog.h"
#include "schema/SchemaComparison.h"
#include "tests/fixtures/ReleaseDb.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Each test runs once per engine. A test opens a fixture database through module(), runs the
// login's check with start(), then judges the result by three separate means: lacking() compares
// the database with the catalog afresh, hook holds the message boxes, and log() reads what was
// written to the program folder.
class SchemaCatchUpTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (pg()) {
            EMR_NEED_PG(server);
            (void)server;
        }
        folder = upgradetest::programFolder(false);
    }
    bool pg() const { return GetParam() == db::Engine::Postgres; }

    std::unique_ptr<TDMod> module(const db::ConnectionParams& p) {
        return upgradetest::dataModule(p, pg() ? 1 : 2, os::programVersion());
    }
    // The login's check; notes whether the window was shown.
    bool start(TDMod& dmod, std::function<bool(int)> beforeStep = {}) {
        // With endProgramOnFailure off a failed check comes back as false, and the test can go on
        // to look at the half-upgraded database.
        Tfm_Ver::Options o = Tfm_Ver::Options::ForProduct(0);
        o.endProgramOnFailure = false;
        windowShown = false;
        // Called before each step; a false answer ends the run with that step not done. The window
        // can only be seen from in here, while it is open, so windowShown stays false when no step
        // is due.
        o.beforeSchemaStep = [this, beforeStep](int step) {
            windowShown = QApplication::activeModalWidget() != nullptr;
            return !beforeStep || beforeStep(step);
        };
        return Tfm_Ver::UpgradeIfNeeded(nullptr, dmod, o);
    }
    // Loads the catalog and compares anew on every call, so the list shows the database as it is
    // now and owes nothing to what the upgrade reported.
    QList<schema::SchemaAddition> lacking(db::Connection& c) {
        schema::SchemaCatalog catalog;
        EXPECT_TRUE(catalog.load());
        schema::SchemaComparison comparison(c, catalog);
        EXPECT_TRUE(comparison.compare()) << qPrintable(comparison.error());
        return comparison.additions();
    }
    static QStringList texts(const QList<schema::SchemaAddition>& list) {
        QStringList out;
        for (const auto& a : list) out << a.text();
        return out;
    }
    // Gives an empty string when the log cannot be opened, so a missing log fails the contains()
    // checks.
    QString log() {
        QFile f(folder + QStringLiteral("/LOG.DATE"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ui::MessageBoxHook hook;
    QString folder;
    bool windowShown = false;
};

TEST_P(SchemaCatchUpTest, AKilledUpgradeResumesAtTheNextStart) {
    const auto params = fixtures::releaseDb(GetParam(), QStringLiteral("3059e7d"));
    ASSERT_TRUE(params);
    auto dmod = module(*params);
    db::Connection& c = dmod->db->MainConnection;
    const QMap<QString, QStringList> columnsBefore = upgradetest::shape(c);
    const QMap<QString, QStringList> rowsBefore = fixtures::everyRow(c);
    const QStringList missing = texts(lacking(c));
    // At least five pieces must be missing, so that a run stopped after three still leaves some
    // for the second start.
    ASSERT_GT(missing.size(), 4);

    // The program dies after its third step.
    EXPECT_FALSE(start(*dmod, [](int step) { return step < 3; }));
    EXPECT_TRUE(windowShown);
    // Steps count from 0: the callback lets 0, 1 and 2 through and refuses 3, so exactly the first
    // three entries are gone. This also holds the upgrade to the order in which the comparison
    // lists them.
    EXPECT_EQ(texts(lacking(c)), missing.mid(3)) << "the steps done stay done, the rest is still missing";

    hook.clear();
    EXPECT_TRUE(start(*dmod));
    EXPECT_TRUE(hook.shown().isEmpty()) << qPrintable(hook.shown().value(0).text);
    EXPECT_TRUE(lacking(c).isEmpty());
    // The first three pieces were logged by the run cut short and the others by the second, so the
    // log has to keep its lines from one start to the next.
    for (const QString& piece : missing) EXPECT_TRUE(log().contains(QStringLiteral("数据库升级：已添加") + piece)) << qPrintable(piece);
    // Reads with the tables and columns noted before the upgrade, since the added ones would
    // otherwise count as a difference.
    EXPECT_EQ(fixtures::everyRow(c, columnsBefore), rowsBefore);

    // A database that has everything opens no window.
    EXPECT_FALSE(SchemaCatchUp::Lacks(c));
    windowShown = false;
    // The callback refuses every step, so a true result means that no step was asked for at all.
    EXPECT_TRUE(start(*dmod, [](int) { return false; }));
    EXPECT_FALSE(windowShown);
}

TEST_P(SchemaCatchUpTest, WhatCannotBeAddedAndOtherTypesAreNamedAndTheRestIsAdded) {
    // The SQLite fixture is wrapped in an optional to give both branches the same type.
    const auto params = pg() ? fixtures::schemaPgDb() : std::optional(fixtures::schemaSqliteDb());
    ASSERT_TRUE(params);
    auto dmod = module(*params);
    db::Connection& c = dmod->db->MainConnection;
    // A table of the index's name keeps the index out; a column narrower and one of another
    // kind stay as they are; the view and the column are simply missing.
    ASSERT_TRUE(upgradetest::run(c, {QStringLiteral("drop index EMR_RZ_CZR"),
                                     QStringLiteral("create table EMR_RZ_CZR (x integer)"),
                                     QStringLiteral("drop table Emr_Computer"),
                                     QStringLiteral("create table Emr_Computer (row_id integer primary key, IP varchar(5), "
                                                    "MESSAGEPORT varchar(10))"),
                                     QStringLiteral("insert into Emr_Computer (row_id, IP, MESSAGEPORT) values (1, 'ward1', '7x')"),
                                     QStringLiteral("drop view VIEW_EMR_YHB")}));
    const QStringList missing = texts(lacking(c));
    ASSERT_TRUE(missing.contains(QStringLiteral("表 EMR_RZ 的索引 CZR"))) << qPrintable(missing.join(", "));
    ASSERT_TRUE(missing.contains(QStringLiteral("视图 VIEW_EMR_YHB")));

    EXPECT_TRUE(start(*dmod)) << "the programs go on";
    EXPECT_TRUE(windowShown);
    // One box for the index that failed; the two differing column types are looked for only in the
    // log.
    ASSERT_EQ(hook.shown().size(), 1);
    EXPECT_EQ(hook.shown()[0].caption, QStringLiteral("提示："));
    EXPECT_TRUE(hook.shown()[0].text.contains(QStringLiteral("未能添加表 EMR_RZ 的索引 CZR："))) << qPrintable(hook.shown()[0].text);
    // Columns of another type are not additions, so IP and MESSAGEPORT do not turn up here.
    EXPECT_EQ(texts(lacking(c)), QStringList{QStringLiteral("表 EMR_RZ 的索引 CZR")});
    // Postgres folds unquoted names to lower case, hence the comparison without regard to case.
    EXPECT_TRUE(c.views().contains(QStringLiteral("VIEW_EMR_YHB"), Qt::CaseInsensitive));
    const QString written = log();
    EXPECT_TRUE(written.contains(QStringLiteral("数据库升级：未能添加表 EMR_RZ 的索引 CZR：")));
    // The name of the type found is left out of the check because the engines may spell it
    // differently; only its length, 5 against the required 50, is fixed.
    EXPECT_TRUE(written.contains(QStringLiteral("数据库升级：表 Emr_Computer 的字段 IP 类型为 ")) &&
                written.contains(QStringLiteral("(5)，本程序要求 varchar(50)")))
        << qPrintable(written);
    EXPECT_TRUE(written.contains(QStringLiteral("数据库升级：表 Emr_Computer 的字段 MESSAGEPORT 类型为 ")) &&
                written.contains(QStringLiteral("(10)，本程序要求 integer")));
    // Nothing is narrowed or dropped: the table keeps its columns and its row.
    EXPECT_EQ(upgradetest::text(c, QStringLiteral("select IP || MESSAGEPORT from Emr_Computer where row_id = 1")),
              QStringLiteral("ward17x"));
}

TEST_P(SchemaCatchUpTest, ADatabaseOfANewerVersionIsLeftAsItIs) {
    const auto params = fixtures::releaseDb(GetParam(), QStringLiteral("a6636b2"));
    ASSERT_TRUE(params);
    auto dmod = module(*params);
    db::Connection& c = dmod->db->MainConnection;
    const QStringList parts = os::programVersion().split(QLatin1Char('.'));
    const QString newer = QStringList{parts[0], parts[1], QString::number(parts[2].toInt() + 1), QStringLiteral("0")}.join('.');
    ASSERT_TRUE(upgradetest::run(c, {QStringLiteral("update ver set ver = '%1' where product = 0").arg(newer)}));
    // Taken after the version row is changed, so that any later difference comes from start().
    const auto before = upgradetest::shape(c);
    EXPECT_TRUE(start(*dmod));
    EXPECT_FALSE(windowShown);
    EXPECT_TRUE(hook.shown().isEmpty());
    EXPECT_EQ(upgradetest::shape(c), before);
}

// The generator ends the test names in Sqlite or Postgres, where gtest would otherwise put 0 or 1.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaCatchUpTest, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres),
                         [](const auto& info) { return info.param == db::Engine::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
