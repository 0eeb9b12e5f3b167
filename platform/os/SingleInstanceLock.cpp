#include "platform/os/SingleInstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os {

namespace {
QString lockFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}
}  // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name) {
    // The name may hold any characters; the file name must not.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    path_ = lockFolder() + QStringLiteral("/emr-lock-") + QString::fromLatin1(digest);
}

SingleInstanceLock::~SingleInstanceLock() { unlock(); }

bool SingleInstanceLock::tryLock() {
    if (fd_ >= 0) return true;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void SingleInstanceLock::unlock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool SingleInstanceLock::isLocked() const { return fd_ >= 0; }

QString SingleInstanceLock::path() const { return path_; }

}  // namespace os
