#include "tests/fixtures/ProgramStart.h"

#include <gtest/gtest.h>

namespace {

// archivedesk beside a local demo database comes up to its login form and ends cleanly.
TEST(RecordsOfficeProgram, StartsToTheLoginFormOnTheLocalDemoDatabase) {
    EXPECT_TRUE(fixtures::startsToLoginForm({QStringLiteral("archivedesk"), QStringLiteral("libSkinbay.so")},
                                            QStringLiteral("login form reached (ConKind 2, version 5.0.0)")));
}

}  // namespace
