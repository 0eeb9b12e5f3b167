#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The workstation with its look library and updater beside a local demo database comes
// up to the login form and ends cleanly when the form closes.
TEST(DoctorProgram, StartsToTheLoginFormOnTheLocalDemoDatabase) {
    const QString folder = fixtures::scratchDir();
    for (const char* file : {"emr", "libSkinbay.so", "Selfpatch"})
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QLatin1Char('/') + QLatin1String(file),
                                folder + QLatin1Char('/') + QLatin1String(file)))
            << file;
    ASSERT_TRUE(QFile::copy(fixtures::schemaSqliteDb(true).file, folder + QStringLiteral("/emr.mdb")));
    QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SQL_LINK]\r\nConKind=2\r\n");
    ini.close();

    QProcess emr;
    emr.setProcessEnvironment(offscreen());
    emr.setWorkingDirectory(fixtures::scratchDir());
    emr.start(folder + QStringLiteral("/emr"), {QStringLiteral("--check-start")});
    ASSERT_TRUE(emr.waitForFinished(30000)) << "emr did not end";
    const QString out = QString::fromUtf8(emr.readAllStandardOutput());
    EXPECT_EQ(emr.exitCode(), 0) << qPrintable(QString::fromUtf8(emr.readAllStandardError()));
    EXPECT_TRUE(out.contains(QStringLiteral("login form reached (ConKind 2"))) << qPrintable(out);
}

TEST(DoctorProgram, SelfpatchAnswersAtOnce) {
    struct Case {
        QStringList arguments;
        int exitCode;
    } cases[] = {{{QStringLiteral("0")}, 0}, {{}, 2}, {{QStringLiteral("1")}, 2}};
    for (const Case& c : cases) {
        QProcess p;
        p.start(fixtures::binDir() + QStringLiteral("/Selfpatch"), c.arguments);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), c.exitCode) << qPrintable(c.arguments.join(' '));
    }
}

}  // namespace
