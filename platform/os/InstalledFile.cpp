/*
 * Opens a file once and judges it by its descriptor, so the checks and the later reading concern
 * the same file even if the path is changed in between. open() hands the checked descriptor to its
 * caller, while read() builds on it and lets QFile close it.
 */
#include "platform/os/InstalledFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

uint InstalledFile::installerUid() {
    struct stat st {};
    // When the program's own file cannot be examined, 0 leaves root as the one accepted owner.
    if (::stat("/proc/self/exe", &st) != 0) return 0;
    return st.st_uid;
}

int InstalledFile::open(const QString& path, QString* why) {
    const auto fail = [&](const QString& reason) {
        if (why) *why = QStringLiteral("%1：%2").arg(path, reason);
        return -1;
    };
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before the file
    // type can be checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errno == ELOOP ? QStringLiteral("是符号链接，不予使用") : QStringLiteral("无法打开"));
    struct stat st {};
    QString reason;
    if (::fstat(fd, &st) != 0)
        reason = QStringLiteral("无法读取文件属性");
    else if (!S_ISREG(st.st_mode))
        reason = QStringLiteral("不是普通文件，不予使用");
    else if (st.st_uid != 0 && st.st_uid != installerUid())
        reason = QStringLiteral("不属于安装程序的用户，不予使用");
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        reason = QStringLiteral("其他用户可以修改，不予使用");
    if (!reason.isEmpty()) {
        ::close(fd);
        return fail(reason);
    }
    // Reads block from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool InstalledFile::read(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why) {
    const int fd = open(path, why);
    if (fd < 0) return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why) *why = QStringLiteral("%1：无法读取").arg(path);
        return false;
    }
    // One byte beyond the limit is asked for to expose larger files: with maxBytes 100, a 500-byte
    // file yields 101 bytes and is refused, while one of exactly 100 passes.
    bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        if (why) *why = QStringLiteral("%1：文件过大").arg(path);
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace os
