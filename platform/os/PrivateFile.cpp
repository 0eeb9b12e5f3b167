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
    const auto fail = [&](const QString& why) {
        if (error) *error = path + QStringLiteral(": ") + why;
        return false;
    };
    // unlink takes a link itself away, never what it points to.
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The umask may have taken bits away, never added any; set exactly what was meant.
    ::fchmod(fd, mode);
    struct stat made {};
    ::fstat(fd, &made);
    ::close(fd);
    // Opened again by name, so the file keeps it; it must still be the one just made (and
    // appending, so nothing put there meanwhile is cut).
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return fail(file.errorString());
    struct stat opened {};
    if (::fstat(file.handle(), &opened) != 0 || opened.st_dev != made.st_dev || opened.st_ino != made.st_ino) {
        file.close();
        return fail(QStringLiteral("the file was replaced while it was made"));
    }
    return true;
}

bool createPrivateFile(const QString& path, const QString& source, QString* error) {
    QFile file;
    if (!openPrivateFile(file, path, source, error)) return false;
    file.close();
    return true;
}

bool makePrivateFolder(const QString& path, bool withParents) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) return true;
    if (!withParents) return ::mkdir(QFile::encodeName(absolute).constData(), S_IRWXU) == 0;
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

bool isPrivateFolder(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace os
