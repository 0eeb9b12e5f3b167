#include "platform/os/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

bool ownerOnly(QFileDevice& file) { return file.setPermissions(kOwnerOnly); }

bool openPrivateFile(QFile& file, const QString& path, const QString& source, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    mode_t mode = S_IRUSR | S_IWUSR;
    if (!source.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(source).constData(), &st) == 0) mode &= st.st_mode;
    }
    // unlink takes a link itself away, never what it points to.
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (error) *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The umask may have taken bits away, never added any; set exactly what was meant.
    ::fchmod(fd, mode);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool createPrivateFile(const QString& path, const QString& source, QString* error) {
    QFile file;
    if (!openPrivateFile(file, path, source, error)) return false;
    file.close();
    return true;
}

bool makePrivateFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) return true;
    // The missing folders from the top down, so each made one is closed before the next.
    QStringList missing;
    for (QString p = absolute; !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (QFileInfo(p).path() == p) break;
    }
    for (const QString& p : missing) {
        if (::mkdir(QFile::encodeName(p).constData(), S_IRWXU) != 0 && errno != EEXIST) return false;
    }
    return QFileInfo(absolute).isDir();
}

}  // namespace os
