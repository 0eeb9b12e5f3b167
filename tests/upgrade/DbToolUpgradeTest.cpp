// `emr-dbtool upgrade` on a database of an earlier release, both engines: the dry run lists
// what it would add and changes nothing, the upgrade adds it and keeps every row, and a
// database of newer programs is refused.
#include "core/SchemaCatchUp.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/ReleaseDb.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Starts the real emr-dbtool as a child process on a database of an earlier release, while the
// test's own connection looks at the same database before and after.
class DbToolUpgrade : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (pg()) {
            EMR_NEED_PG(server);
            password = server.password;
        }
        const auto made = fixtures::releaseDb(GetParam(), QStringLiteral("fa1e484"));
        ASSERT_TRUE(made);
        params = *made;
        if (!pg()) {
            // The tool takes the folder of "emr.mdb".
            folder = fixtures::scratchDir();
            ASSERT_TRUE(QFile::copy(params.file, folder + QStringLiteral("/emr.mdb")));
            // params must name the copy the tool will work on; otherwise c would watch the
            // untouched original.
            params.file = folder + QStringLiteral("/emr.mdb");
        }
        ASSERT_TRUE(c.open(params)) << qPrintable(c.lastError());
    }
    bool pg() const { return GetParam() == db::Engine::Postgres; }

    struct Output {
        // Stays -1 when the tool did not start or finish, so neither an expected 0 nor an expected
        // 1 is met by accident.
        int exitCode = -1;
        QString out, err;
    };
    // Puts the command in front and the connection behind the caller's arguments: {"--check"} on
    // SQLite becomes upgrade --check --sqlite and the folder.
    Output tool(QStringList arguments) {
        arguments.prepend(QStringLiteral("upgrade"));
        if (pg())
            arguments << QStringLiteral("--pg") << QStringLiteral("--host") << params.host << QStringLiteral("--port")
                      << QString::number(params.port) << QStringLiteral("--database") << params.database
                      << QStringLiteral("--user") << params.user;
        else
            arguments << QStringLiteral("--sqlite") << folder;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // By the environment and not as an argument, since arguments show in the process list.
        env.insert(QStringLiteral("EMR_DB_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(fixtures::binDir() + QStringLiteral("/emr-dbtool"), arguments);
        Output o;
        // After two minutes the test gives up; the destructor of QProcess then kills a tool that
        // is still running.
        if (!p.waitForFinished(120000)) return o;
        o.exitCode = p.exitCode();
        o.out = QString::fromUtf8(p.readAllStandardOutput());
        o.err = QString::fromUtf8(p.readAllStandardError());
        return o;
    }

    db::ConnectionParams params;
    db::Connection c;
    QString folder, password;
};

TEST_P(DbToolUpgrade, TheDryRunNamesWhatTheUpgradeThenAdds) {
    if (HasFatalFailure() || IsSkipped()) return;
    const auto shapeBefore = upgradetest::shape(c);
    const auto columnsBefore = upgradetest::shape(c);
    const auto rowsBefore = fixtures::everyRow(c);

    const Output check = tool({QStringLiteral("--check")});
    ASSERT_EQ(check.exitCode, 0) << qPrintable(check.err);
    const QStringList lines = check.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A missing table, column and index, one kind after the other. contains() on a list compares
    // whole lines, so a longer line with the same beginning would not do.
    for (const char* expected : {"would add 表 Emr_ZhiKongFenShuMx", "would add 表 Emr_ZhiKongFenShu 的字段 PFR",
                                 "would add 表 EMR_PrintHistory 的字段 PeopleName", "would add 表 EMR_RZ 的索引 YJFL"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(check.out);
    EXPECT_EQ(upgradetest::shape(c), shapeBefore) << "a dry run changes nothing";

    const Output run = tool({});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err + run.out);
    EXPECT_TRUE(run.out.contains(QStringLiteral("数据库升级：已添加表 Emr_ZhiKongFenShuMx\n")));
    // The blank in front matters: "10 refused" contains "0 refused" but not " 0 refused".
    EXPECT_TRUE(run.out.contains(QStringLiteral(" 0 refused")));
    EXPECT_FALSE(SchemaCatchUp::Lacks(c));
    // Read through the tables and columns of before, because the added columns would make every
    // widened row differ from its old self.
    EXPECT_EQ(fixtures::everyRow(c, columnsBefore), rowsBefore);

    const Output again = tool({QStringLiteral("--check")});
    EXPECT_EQ(again.exitCode, 0);
    // Only the end is compared, as the line begins with text of the tool's own.
    EXPECT_TRUE(again.out.endsWith(QStringLiteral(" lacks nothing of the schema\n"))) << qPrintable(again.out);
}

TEST_P(DbToolUpgrade, ADatabaseOfNewerProgramsIsRefused) {
    if (HasFatalFailure() || IsSkipped()) return;
    const QStringList parts = os::programVersion().split(QLatin1Char('.'));
    const QString newer = QStringList{parts[0], QString::number(parts[1].toInt() + 1), QStringLiteral("0"),
                                      QStringLiteral("0")}.join(QLatin1Char('.'));
    ASSERT_TRUE(upgradetest::run(c, {QStringLiteral("update ver set ver = '%1' where product = 0").arg(newer)}));
    const auto before = upgradetest::shape(c);
    // The dry run has to refuse as well: exit code 1, the reason on the error stream, and nothing
    // on the output that could pass for a list of changes.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("--check")}}) {
        const Output o = tool(arguments);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.contains(QStringLiteral("was upgraded by programs of version ") + newer)) << qPrintable(o.err);
        EXPECT_TRUE(o.out.isEmpty()) << qPrintable(o.out);
    }
    EXPECT_EQ(upgradetest::shape(c), before);
}

// The suffix is spelled out so that the test names tell the engine instead of an index.
INSTANTIATE_TEST_SUITE_P(Engines, DbToolUpgrade, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres),
                         [](const auto& info) { return info.param == db::Engine::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
