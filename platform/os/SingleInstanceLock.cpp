/*
 * Turns a name into a lock file path in the constructor and holds an flock on that file through an
 * open descriptor. The descriptor is the whole lock state: -1 means not held, and the other
 * methods go by it.
 */
#include "platform/os/SingleInstanceLock.h"

#include "platform/os/PrivateRuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os {

SingleInstanceLock::SingleInstanceLock(const QString& name) {
    // The name may hold any characters; the file name must not.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const QString folder = privateRuntimeFolder();
    if (!folder.isEmpty()) path_ = QDir(folder).filePath(QStringLiteral("emr-lock-") + QString::fromLatin1(digest));
}

bool SingleInstanceLock::isAvailable() const { return !path_.isEmpty(); }

SingleInstanceLock::~SingleInstanceLock() { unlock(); }

bool SingleInstanceLock::tryLock() {
    // A second open of the file would conflict with our own flock, so a repeated call has to end
    // here.
    if (fd_ >= 0) return true;
    if (path_.isEmpty()) return false;
    // Never through a link another user planted.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

// The file stays on disk: were it removed, one process could lock the old file and another a new
// one of the same name.
void SingleInstanceLock::unlock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool SingleInstanceLock::isLocked() const { return fd_ >= 0; }

QString SingleInstanceLock::path() const { return path_; }

}  // namespace os
