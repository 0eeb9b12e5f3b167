// The single-copy lock lives where another user of the machine cannot make its file first:
// the private runtime folder, else the user's own cache folder, never the shared temporary
// folder under a name anyone can work out.
#include "platform/os/CopyDataServer.h"
#include "platform/os/SingleInstanceLock.h"
#include "tests/fixtures/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class SingleInstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_ = qgetenv("XDG_RUNTIME_DIR");
        cache_ = qgetenv("XDG_CACHE_HOME");
    }
    void TearDown() override {
        restore("XDG_RUNTIME_DIR", runtime_);
        restore("XDG_CACHE_HOME", cache_);
    }
    static void restore(const char* name, const QByteArray& value) {
        if (value.isEmpty()) qunsetenv(name);
        else qputenv(name, value);
    }
    static QString folder(const QString& name, QFileDevice::Permissions mode) {
        const QString path = fixtures::scratchDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path));
        QFile::setPermissions(path, mode);
        return path;
    }
    // Where the lock of that name went before: the shared temporary folder.
    static QString sharedName(const QString& name) {
        return QDir::tempPath() + QStringLiteral("/emr-lock-") +
               QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    }

    QByteArray runtime_, cache_;
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions open = own | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
};

TEST_F(SingleInstanceLockTest, TheLockIsInThePrivateRuntimeFolderAndHeldOnce) {
    const QString runtime = folder(QStringLiteral("runtime"), own);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    os::SingleInstanceLock first(QStringLiteral("emr"));
    ASSERT_TRUE(first.isAvailable());
    EXPECT_EQ(QFileInfo(first.path()).absolutePath(), runtime);
    ASSERT_TRUE(first.tryLock());
    os::SingleInstanceLock second(QStringLiteral("emr"));
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
    EXPECT_EQ(QFileInfo(second.path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                         QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// The attack: with no private runtime folder, another user makes the lock file in the
// shared temporary folder first and holds it, and no copy of the program would ever start.
TEST_F(SingleInstanceLockTest, ALockFilePlantedInTheSharedFolderStopsNothing) {
    const QString name = QStringLiteral("emr-planted-%1").arg(getpid());
    const QString planted = sharedName(name);
    const int fd = ::open(QFile::encodeName(planted).constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // A runtime folder others may enter is no private one; the user's cache folder serves.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder(QStringLiteral("open-runtime"), open)));
    const QString cache = folder(QStringLiteral("cache"), own);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    os::SingleInstanceLock lock(name);
    ASSERT_TRUE(lock.isAvailable());
    EXPECT_TRUE(lock.path().startsWith(cache + QLatin1Char('/'))) << qPrintable(lock.path());
    EXPECT_TRUE(lock.tryLock());
    // The sockets use the same folder.
    EXPECT_EQ(QFileInfo(lock.path()).absolutePath(), os::CopyDataServer::SocketFolder());
    ::close(fd);
    QFile::remove(planted);
}

TEST_F(SingleInstanceLockTest, WithoutAPrivateFolderThereIsNoLockAndNothingIsMade) {
    const QString name = QStringLiteral("emr-nowhere-%1").arg(getpid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder(QStringLiteral("open-runtime"), open)));
    QFile blocker(fixtures::scratchDir() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName()));
    os::SingleInstanceLock lock(name);
    EXPECT_FALSE(lock.isAvailable());
    EXPECT_FALSE(lock.tryLock());
    EXPECT_FALSE(QFileInfo::exists(sharedName(name)));
}

}  // namespace
