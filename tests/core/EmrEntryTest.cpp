/*
 * Runs the built emr program as a separate process and judges it by its exit code and output. The
 * program, its database and its settings are first gathered in one scratch folder, which must be
 * complete before the process starts.
 */
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The doctor workstation, copied into a folder of its own beside a local demo database,
// starts, connects and reaches the login.
TEST(EmrEntry, StartsOnTheLocalDatabaseAndReachesTheLogin) {
    const QString folder = fixtures::scratchDir();
    // QFile::copy carries the permissions over, so the copy can still be executed.
    ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/emr"), folder + QStringLiteral("/emr")));
    ASSERT_TRUE(QFile::copy(fixtures::schemaSqliteDb(true).file, folder + QStringLiteral("/emr.mdb")));
    QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SQL_LINK]\r\nConKind=2\r\n");
    ini.close();

    QProcess emr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program build its windows on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    emr.setProcessEnvironment(env);
    // A different scratch folder, so the start succeeds only if the files are found from the
    // program's own place and not from the working directory.
    emr.setWorkingDirectory(fixtures::scratchDir());   // not the program folder
    emr.start(folder + QStringLiteral("/emr"), {QStringLiteral("--check-start")});
    ASSERT_TRUE(emr.waitForFinished(30000)) << "emr did not end";
    const QString out = QString::fromUtf8(emr.readAllStandardOutput());
    EXPECT_EQ(emr.exitCode(), 0) << qPrintable(QString::fromUtf8(emr.readAllStandardError()));
    // The ConKind printed must be the 2 written to the settings above, which shows that this file
    // was read.
    EXPECT_TRUE(out.contains(QStringLiteral("login stand-in reached (ConKind 2"))) << qPrintable(out);
}

}  // namespace
