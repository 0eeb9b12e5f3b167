#include "platform/db/DbQuery.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/update/FakeProgram.h"
#include "tests/update/UpdateTestBase.h"
#include "update/TUpdate_Base.h"

#include <QDir>
#include <QFile>

namespace {

using CheckUpdates = updatetest::UpdateTestBase;

TEST_F(CheckUpdates, FindsTheMarkedProgramsBesideTheUpdaterInProductOrder) {
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    // Not one of the programs, a program without a mark, and a folder of a program's name.
    install(QStringLiteral("Update"), QStringLiteral("6.3.4.0"));
    ASSERT_TRUE(updatetest::writeProgram(path(QStringLiteral("caredesk")), "#!/bin/sh\n"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("admindesk")));

    TUpdate_Base updater;
    ASSERT_EQ(updater.Programs.size(), 2);
    EXPECT_EQ(updater.Programs[0]->Product, 0);
    EXPECT_EQ(updater.Programs[0]->Path, path(QStringLiteral("emr")));
    EXPECT_EQ(updater.Programs[0]->Version, QStringLiteral("6.3.4.0"));
    EXPECT_EQ(updater.Programs[1]->Product, 3);
    EXPECT_EQ(updater.Programs[1]->Path, path(QStringLiteral("archivedesk")));
    EXPECT_EQ(updater.Programs[1]->Version, QStringLiteral("5.0.0.0"));
    EXPECT_TRUE(updater.Programs[1]->NewVersion.isEmpty());
}

TEST_F(CheckUpdates, ListsExactlyTheNewerPublishedVersions) {
    EMR_NEED_PG(pg);
    (void)pg;
    struct Row {
        QVariant product;   // invalid: null
        QString version;
    };
    const struct {
        const char* name;
        QString installed;
        QList<Row> rows;
        QString expected;   // empty: not listed
        int chosenRow = 0;  // which of the rows the update is to write
    } cases[] = {
        {"equal", QStringLiteral("6.3.4.0"), {{0, QStringLiteral("6.3.4.0")}}, QString()},
        {"last part", QStringLiteral("6.3.4.0"), {{0, QStringLiteral("6.3.4.1")}}, QStringLiteral("6.3.4.1")},
        {"two digits after one", QStringLiteral("6.3.9.0"), {{0, QStringLiteral("6.3.10.0")}}, QStringLiteral("6.3.10.0")},
        {"ten after nine", QStringLiteral("9.0.0.0"), {{0, QStringLiteral("10.0.0.0")}}, QStringLiteral("10.0.0.0")},
        {"below the installed one", QStringLiteral("6.3.10.0"), {{0, QStringLiteral("6.3.9.0")}}, QString()},
        {"the greatest of several rows",
         QStringLiteral("6.3.4.0"),
         {{0, QStringLiteral("6.3.5.0")}, {0, QStringLiteral("6.3.10.0")}, {0, QStringLiteral("6.3.9.0")},
          {1, QStringLiteral("7.0.0.0")}},
         QStringLiteral("6.3.10.0"),
         1},
        {"of equal greatest rows the first",
         QStringLiteral("6.3.4.0"),
         {{0, QStringLiteral("6.3.3.0")}, {0, QStringLiteral("6.3.6.0")}, {0, QStringLiteral("6.3.6")}},
         QStringLiteral("6.3.6.0"),
         1},
        {"several rows, none newer", QStringLiteral("6.3.4.0"),
         {{0, QStringLiteral("6.3.4.0")}, {0, QStringLiteral("5.9.9.9")}}, QString()},
        {"the first row without product", QStringLiteral("6.3.4.0"), {{QVariant(), QStringLiteral("1")},
                                                                      {QVariant(), QStringLiteral("99.0.0.0")}}, QString()},
        {"another product's row", QStringLiteral("6.3.4.0"), {{3, QStringLiteral("7.0.0.0")}}, QString()},
        {"three published parts against four", QStringLiteral("5.9.3.0"), {{0, QStringLiteral("5.9.3")}}, QString()},
        {"no row at all", QStringLiteral("6.3.4.0"), {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        install(QStringLiteral("emr"), c.installed);
        QList<qint64> ids;
        for (const Row& r : c.rows) ids << publish(r.product, r.version, "image", QVariant());
        TUpdate_Base updater;
        EXPECT_EQ(updater.CheckUpdates(), !c.expected.isEmpty());
        EXPECT_TRUE(boxes.shown().isEmpty());
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(updater.Updates.isEmpty());
            continue;
        }
        ASSERT_EQ(updater.Updates.size(), 1);
        EXPECT_EQ(updater.Updates[0].Product, 0);
        EXPECT_EQ(updater.Updates[0].Version, c.installed);
        EXPECT_EQ(updater.Updates[0].NewVersion, c.expected);
        EXPECT_EQ(updater.Updates[0].VerId, ids[c.chosenRow]);
    }
}

TEST_F(CheckUpdates, KeepsProductOrderAndSkipsWhatIsNotNewer) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    install(QStringLiteral("caredesk"), QStringLiteral("5.9.3.0"));
    install(QStringLiteral("admindesk"), QStringLiteral("5.9.0.0"));
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    publish(3, QStringLiteral("5.0.1.0"), "a", QVariant());
    publish(1, QStringLiteral("5.9.3"), "c", QVariant());
    publish(0, QStringLiteral("6.4.0.0"), "e", QVariant());
    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_EQ(updater.Updates.size(), 2);
    EXPECT_EQ(updater.Updates[0].Product, 0);
    EXPECT_EQ(updater.Updates[1].Product, 3);
    EXPECT_EQ(updater.Updates[1].NewVersion, QStringLiteral("5.0.1.0"));
    EXPECT_EQ(updater.Programs.size(), 4) << "the programs stay as scanned";
    EXPECT_TRUE(updater.Programs[1]->NewVersion.isEmpty());
}

TEST_F(CheckUpdates, AFreshDatabaseOffersNothingForTheProgramsBuiltWithIt) {
    EMR_NEED_PG(pg);
    (void)pg;
    // The rows a new database has for the four programs, against the programs as built.
    const auto fresh = fixtures::schemaPgDb();
    ASSERT_TRUE(fresh);
    useDatabase(*fresh);
    install(QStringLiteral("emr"), TUpdateInterface::ExeFileVersion(fixtures::binDir() + QStringLiteral("/emr")));
    install(QStringLiteral("caredesk"), QStringLiteral("5.9.3.0"));
    install(QStringLiteral("admindesk"), QStringLiteral("5.9.0.0"));
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    TUpdate_Base updater;
    EXPECT_EQ(updater.Programs.size(), 4);
    EXPECT_FALSE(updater.CheckUpdates());
}

TEST_F(CheckUpdates, AnUnreachableServerFindsNothingAndSaysNothing) {
    useUnreachableServer();
    install(QStringLiteral("emr"), QStringLiteral("1.0.0.0"));
    TUpdate_Base updater;
    EXPECT_FALSE(updater.CheckUpdates());
    EXPECT_TRUE(updater.Updates.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
    db::Query q;
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("select 1"), true), -1);
}

TEST_F(CheckUpdates, RunQueryAnswersMinusOneOnAnyError) {
    EMR_NEED_PG(pg);
    (void)pg;
    TUpdate_Base updater;
    ASSERT_FALSE(updater.CheckUpdates());   // connects; nothing installed
    db::Query q;
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("select * from ver where product = ?"), true, {7}), 0);
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("select * from no_such_table"), true), -1);
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("update no_such_table set x = 1"), false), -1);
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("update ver set oldver = oldver where 1 = 0"), false), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

}  // namespace
