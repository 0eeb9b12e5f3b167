/*
 * Derives a folder for this installation inside the user's cache, makes it when missing and
 * returns the path of a name in it, without making the file itself.
 */
#include "platform/os/ScratchFile.h"

#include "platform/os/PrivateFile.h"
#include "platform/os/ProgramInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace os {

QString scratchFile(const QString& name) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) return {};
    // One folder per installation: two installations of one user keep apart.
    const QByteArray tag =
        QCryptographicHash::hash(programFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString base = QDir(cache).filePath(QStringLiteral("ward-emr"));
    const QString folder = base + QStringLiteral("/scratch-") + QString::fromLatin1(tag);
    // The results are not looked at here, because the checks below decide, for folders just made
    // and for older ones alike.
    makePrivateFolder(base);
    makePrivateFolder(folder, false);
    // The base counts too: whoever may write in it could exchange the folder inside.
    if (!isPrivateFolder(base) || !isPrivateFolder(folder)) return {};
    return folder + QLatin1Char('/') + name;
}

}  // namespace os
