#include "platform/os/ProgramFonts.h"

#include "platform/os/InstalledFile.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/PrivateRuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace os {

QString programFontsFile(const QString& folder) {
    // No application object yet to ask for its folder.
    const QString dir = folder.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() : folder;
    return dir + QStringLiteral("/data/fonts.conf");
}

bool useProgramFonts(const QString& folder) {
    const QString file = programFontsFile(folder);
    if (!QFileInfo::exists(file)) return false;
    // Only the installer's file, and fontconfig reads the very bytes checked: a private copy.
    QByteArray conf;
    QString why;
    if (!InstalledFile::read(file, 1 << 20, conf, &why)) {
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        return false;
    }
    const QString runtime = privateRuntimeFolder();
    if (runtime.isEmpty()) return false;
    // Named by its content: programs running at once share one copy and never rewrite it.
    const QString copy = runtime + QStringLiteral("/ward-emr-fonts-") +
                         QString::fromLatin1(QCryptographicHash::hash(conf, QCryptographicHash::Sha1).toHex().left(16)) +
                         QStringLiteral(".conf");
    QFile held(copy);
    if (!(held.open(QIODevice::ReadOnly) && held.readAll() == conf)) {
        // Written beside it and renamed over it whole; a copy that cannot be written leaves
        // no part of itself behind.
        const QString part = copy + QStringLiteral(".") + QString::number(::getpid());
        QFile out;
        bool written = openPrivateFile(out, part) && out.write(conf) == conf.size() && out.flush();
        out.close();
        written = written && out.error() == QFileDevice::NoError;
        if (!written || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(copy).constData()) != 0) {
            QFile::remove(part);
            return false;
        }
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(copy));
    return true;
}

}  // namespace os
