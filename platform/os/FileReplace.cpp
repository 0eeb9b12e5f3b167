/*
 * Writes the new content to a temporary file beside the target, syncs it, copies owner and mode
 * from the old file and renames it into place. The order matters: the data must be on disk before
 * the rename makes it visible under the real name. Until the rename succeeds, each early return
 * lets the QTemporaryFile destructor remove the unfinished file.
 */
#include "platform/os/FileReplace.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

qint64& failAfter() {
    static qint64 bytes = -1;
    return bytes;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The rename is only lasting once the folder's entry is on disk too.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

void failFileWritesAfterForTesting(qint64 bytes) { failAfter() = bytes; }

bool replaceFileWhole(const QString& path, const QByteArray& content, QString* error) {
    const QFileInfo target(path);
    // The target must exist already, because its owner and mode are copied to the new file further
    // down.
    struct stat old {};
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) != 0)
        return fail(error, systemError());
    QTemporaryFile part(target.absolutePath() + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!part.open()) return fail(error, part.errorString());

    constexpr qint64 kChunk = 1 << 20;
    for (qint64 at = 0; at < content.size(); at += kChunk) {
        const qint64 size = qMin(kChunk, content.size() - at);
        // With a limit of 1.5 MiB and 3 MiB of content, the first 1 MiB chunk is written whole;
        // the second would reach 2 MiB, so only its first half is written before the failure.
        if (failAfter() >= 0 && at + size > failAfter()) {
            part.write(content.constData() + at, failAfter() - at);
            return fail(error, QStringLiteral("injected write failure"));
        }
        if (part.write(content.constData() + at, size) != size) return fail(error, part.errorString());
    }
    if (!part.flush()) return fail(error, part.errorString());
    if (::fsync(part.handle()) != 0) return fail(error, systemError());
    // The owner first, since a change of owner clears the set-id bits that the mode restores.
    // Only the super-user may give a file away; anyone else's new file stays their own.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(part.handle(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return fail(error, systemError());
    if (::fchmod(part.handle(), old.st_mode & 07777) != 0) return fail(error, systemError());
    const QByteArray from = QFile::encodeName(part.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0) return fail(error, systemError());
    // The temporary name went away with the rename, so the destructor has nothing left to remove.
    part.setAutoRemove(false);
    syncFolder(target.absolutePath());
    return true;
}

}  // namespace os
