#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// archivedesk beside a local demo database comes up to its login form and ends cleanly.
TEST(RecordsOfficeProgram, StartsToTheLoginFormOnTheLocalDemoDatabase) {
    const QString folder = fixtures::scratchDir();
    for (const char* file : {"archivedesk", "libSkinbay.so"})
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QLatin1Char('/') + QLatin1String(file),
                                folder + QLatin1Char('/') + QLatin1String(file)))
            << file;
    ASSERT_TRUE(QFile::copy(fixtures::schemaSqliteDb(true).file, folder + QStringLiteral("/emr.mdb")));
    QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SQL_LINK]\r\nConKind=2\r\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess archivedesk;
    archivedesk.setProcessEnvironment(env);
    archivedesk.start(folder + QStringLiteral("/archivedesk"), {QStringLiteral("--check-start")});
    ASSERT_TRUE(archivedesk.waitForFinished(30000)) << "archivedesk did not end";
    const QString out = QString::fromUtf8(archivedesk.readAllStandardOutput());
    EXPECT_EQ(archivedesk.exitCode(), 0) << qPrintable(QString::fromUtf8(archivedesk.readAllStandardError()));
    EXPECT_TRUE(out.contains(QStringLiteral("login form reached (ConKind 2, version 5.0.0)"))) << qPrintable(out);
}

}  // namespace
