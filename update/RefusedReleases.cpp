/*
 * Keeps the refused rows of each program in memory and in a small text file. The constructor reads
 * the file once, and Remember changes the lists and writes the whole file anew from them. Within a
 * product the order of the lines is the order of age, which decides what is dropped first.
 */
#include "update/RefusedReleases.h"

#include "platform/os/ProgramInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxFileBytes = 1 << 20;

// The file's text when it is a plain file of its own; a link is not followed.
QByteArray readPlainFile(const QString& path) {
    // O_NONBLOCK keeps the open from waiting when a named pipe stands at the path; the check of
    // the file type comes after it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    QByteArray text;
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer is about the very file that is
    // read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes) {
        QFile f;
        // A QFile opened on a descriptor does not close it, hence the close below.
        if (f.open(fd, QIODevice::ReadOnly)) text = f.read(kMaxFileBytes);
    }
    ::close(fd);
    return text;
}

// A new owner-only file renamed over the path; whatever stands there other than a plain
// file (a link above all) is left alone.
bool writePlainFile(const QString& path, const QByteArray& text) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    // Made in the same folder as the target, because rename works only within one file system. The
    // folder must exist already.
    QTemporaryFile part(path + QStringLiteral(".XXXXXX.part"));   // made new, mode 0600
    // The content is forced to disk before the rename, so that a crash does not leave the final
    // name on a half-written file.
    if (!part.open() || part.write(text) != text.size() || !part.flush() || ::fsync(part.handle()) != 0) return false;
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0) return false;
    // Switched off only now: after a failure above, the part file is still removed on return.
    part.setAutoRemove(false);
    return true;
}

}  // namespace

RefusedReleases::RefusedReleases() {
    for (const QByteArray& line : readPlainFile(File()).split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        const int product = parts.value(0).toInt(&ok);
        // "3 ab12" gives product 3 and fingerprint ab12; a line with another number of parts or
        // without a number in front is passed over, and a repeated one counts once.
        if (ok && parts.size() == 2 && !parts[1].isEmpty() && !refused_.value(product).contains(parts[1]))
            refused_[product].append(parts[1]);
    }
}

QString RefusedReleases::File() { return os::programFile(QStringLiteral("data/update.refused")); }

QByteArray RefusedReleases::Fingerprint(qint64 id, const QString& version, const QByteArray& imageMd5Hex,
                                        const QByteArray& signature, const QByteArray& releaseKey) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each part with its length, so that no two rows run together alike.
    for (const QByteArray& part : {QByteArray::number(id), version.trimmed().toUtf8(), imageMd5Hex.toLower(), signature,
                                   releaseKey}) {
        // Id 7 and version 5.0 go in as "1:7" and "3:5.0". Without the lengths, id 1 with version
        // 23 and id 12 with version 3 would both read "123".
        hash.addData(QByteArray::number(part.size()) + ':');
        hash.addData(part);
    }
    return hash.result().toHex();
}

bool RefusedReleases::Remember(int product, const QByteArray& fingerprint) {
    QList<QByteArray>& kept = refused_[product];
    // A fingerprint refused again moves to the new end of the list; with 16 kept, a further one
    // pushes out the oldest.
    kept.removeAll(fingerprint);
    kept.append(fingerprint);
    while (kept.size() > kKeptPerProgram) kept.removeFirst();
    QList<int> products = refused_.keys();
    // A QHash has no fixed order, so sorting gives the same file for the same refusals.
    std::sort(products.begin(), products.end());
    QByteArray text;
    for (int p : products)
        for (const QByteArray& f : refused_.value(p)) text += QByteArray::number(p) + ' ' + f + '\n';
    return writePlainFile(File(), text);
}
