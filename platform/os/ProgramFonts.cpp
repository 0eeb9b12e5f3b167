#include "platform/os/ProgramFonts.h"

#include "platform/os/InstalledFile.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/PrivateRuntimeFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

namespace os {

namespace {

// Fontconfig's own start reads the file FONTCONFIG_FILE names and then parses every template
// of its system folder (some fifty files, a third of a print job's font set-up) though none
// applies. Made here from the file alone, the configuration is the same; it is made only
// once and only before the application object, which is when fontconfig starts.
void takeConfiguration(const QString& file) {
    static bool taken = false;
    if (taken || QCoreApplication::instance()) return;
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    bool built = FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(QFile::encodeName(file).constData()), FcTrue);
    // Without a cache folder of its own fontconfig adds its defaults: that start is left to it.
    FcStrList* caches = built ? FcConfigGetCacheDirs(config) : nullptr;
    built = caches && FcStrListNext(caches);
    if (caches) FcStrListDone(caches);
    taken = built && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    // Once current it stays for the process's life (older fontconfig takes no reference).
    if (!taken) FcConfigDestroy(config);
}

}  // namespace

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
    takeConfiguration(copy);
    return true;
}

}  // namespace os
