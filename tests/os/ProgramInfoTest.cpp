/*
 * Checks small operating-system helpers: the version text, the program folder, identifiers and
 * password hashes. The program folder is state shared by the whole process, so a test that
 * redirects it has to put it back. The password tests make a hash and pass it to the checks for
 * form, match and age, in the current form and the old one, then hash a whole list at once.
 */
#include "platform/os/Guid.h"
#include "platform/os/ProgramInfo.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

TEST(ProgramInfo, VersionHasFourNumbers) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(os::programVersion()).hasMatch())
        << os::programVersion().toStdString();
}

TEST(ProgramInfo, FolderEndsWithSeparatorAndCanBeRedirected) {
    EXPECT_TRUE(os::programFolder().endsWith(QLatin1Char('/')));
    // The folder is given without a closing slash; programFile is expected to put one between
    // folder and name.
    os::setProgramFolderForTesting(QStringLiteral("/tmp/x"));
    EXPECT_EQ(os::programFile(QStringLiteral("emr.mdb")), QStringLiteral("/tmp/x/emr.mdb"));
    // Ends the redirection, which would otherwise reach the tests that run later in this process.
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

TEST(PasswordHash, NewHashesAreArgon2idAndTheOldFormIsVerifiedButAsksToBeReplaced) {
    const QString argon = os::hashPassword(QStringLiteral("口令123"));
    EXPECT_TRUE(argon.startsWith(QLatin1String("$argon2id$v=19$"))) << qPrintable(argon);
    EXPECT_FALSE(os::needsRehash(argon));
    // hashPassword gives the new form, so the old one has to be made directly to show that stored
    // values in it still verify.
    const QString old = os::pbkdf2PasswordHash(QStringLiteral("口令123"), 1000);
    EXPECT_TRUE(os::isPasswordHash(old));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("口令123"), old));
    EXPECT_FALSE(os::verifyPassword(QStringLiteral("口令12"), old));
    EXPECT_TRUE(os::needsRehash(old));
    // Damaged or foreign texts are no hash.
    for (const QString& bad : {argon.left(argon.size() - 3), QStringLiteral("$argon2i$v=19$m=65536,t=2,p=1$x$y"),
                               QStringLiteral("pbkdf2-sha256$0$AA==$AA==")})
        EXPECT_FALSE(os::verifyPassword(QStringLiteral("口令123"), bad)) << qPrintable(bad);
}

TEST(PasswordHash, ManyPasswordsAreHashedOnEveryCoreWithProgress) {
    QStringList passwords;
    for (int i = 0; i < 12; ++i) passwords << QStringLiteral("pw%1").arg(i);
    // An empty password must give an empty entry at the same index, not a hash of nothing.
    passwords[5].clear();
    QList<int> reports;
    // The list is appended to without a lock, so the callback must not run on two threads at once.
    const QStringList hashes = os::hashPasswords(passwords, [&](int done) { reports << done; });
    ASSERT_EQ(hashes.size(), passwords.size());
    for (int i = 0; i < passwords.size(); ++i) {
        if (passwords[i].isEmpty())
            EXPECT_TRUE(hashes[i].isEmpty());
        else
            EXPECT_TRUE(os::verifyPassword(passwords[i], hashes[i])) << i;
    }
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), int(passwords.size()));
    // Counts may repeat or skip but not go back, and the last is the full 12.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_TRUE(os::hashPasswords({}).isEmpty());
}
