#include "tests/fixtures/ProgramStart.h"
#include "tests/fixtures/TestEnv.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The workstation with its look library and updater beside a local demo database comes
// up to the login form and ends cleanly when the form closes.
TEST(DoctorProgram, StartsToTheLoginFormOnTheLocalDemoDatabase) {
    EXPECT_TRUE(fixtures::startsToLoginForm(
        {QStringLiteral("emr"), QStringLiteral("libSkinbay.so"), QStringLiteral("Selfpatch")},
        QStringLiteral("login form reached (ConKind 2")));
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
