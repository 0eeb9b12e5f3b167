#include "platform/os/PrivateRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace os {

namespace {

// A folder of this user's that nobody else may enter or have swapped for a link.
bool privateFolder(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
#else
    return QFileInfo(path).isDir();
#endif
}

}  // namespace

QString privateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (privateFolder(runtime)) return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) return {};
    // The name the sockets have always used there.
    const QString own = QDir(cache).filePath(QStringLiteral("ward-emr-sockets"));
    if (!QFileInfo::exists(own) && QDir().mkpath(own))
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return privateFolder(own) ? own : QString();
}

}  // namespace os
