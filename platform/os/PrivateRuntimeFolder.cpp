/*
 * Tries the session's runtime folder first and a folder in the user's cache second, and returns
 * either one only after isPrivateFolder has passed it.
 */
#include "platform/os/PrivateRuntimeFolder.h"

#include "platform/os/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace os {

QString privateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime)) return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) return {};
    // The name the sockets have always used there.
    const QString own = QDir(cache).filePath(QStringLiteral("ward-emr-sockets"));
    // Permissions are set only on a folder made here; one that already exists must pass the check
    // below as it is.
    if (!QFileInfo::exists(own) && QDir().mkpath(own))
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return isPrivateFolder(own) ? own : QString();
}

}  // namespace os
