#include "platform/os/Guid.h"
#include "platform/os/ProgramInfo.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(ProgramInfo, VersionHasFourNumbers) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(os::programVersion()).hasMatch())
        << os::programVersion().toStdString();
}

TEST(ProgramInfo, FolderEndsWithSeparatorAndCanBeRedirected) {
    EXPECT_TRUE(os::programFolder().endsWith(QLatin1Char('/')));
    os::setProgramFolderForTesting(QStringLiteral("/tmp/x"));
    EXPECT_EQ(os::programFile(QStringLiteral("emr.mdb")), QStringLiteral("/tmp/x/emr.mdb"));
    os::setProgramFolderForTesting(QString());
}

TEST(Guid, ThirtyTwoUpperHexAndUnique) {
    const QString a = os::newGuid(), b = os::newGuid();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

#include "platform/os/PasswordHash.h"

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndNeverAClearValue) {
    const QString h = os::hashPassword(QStringLiteral("口令123"));
    EXPECT_TRUE(os::isPasswordHash(h));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("口令123"), h));
    EXPECT_FALSE(os::verifyPassword(QStringLiteral("口令124"), h));
    EXPECT_NE(h, os::hashPassword(QStringLiteral("口令123")));  // salted
    // A clear password left in the column is not a hash and matches nothing.
    EXPECT_FALSE(os::verifyPassword(QStringLiteral("123"), QStringLiteral("123")));
    EXPECT_FALSE(os::verifyPassword(QString(), QString()));
}
