#include "platform/os/ProgramFonts.h"

#include <QFile>
#include <QFileInfo>

namespace os {

QString programFontsFile(const QString& folder) {
    // No application object yet to ask for its folder.
    const QString dir = folder.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() : folder;
    return dir + QStringLiteral("/data/fonts.conf");
}

bool useProgramFonts(const QString& folder) {
    const QString file = programFontsFile(folder);
    if (!QFileInfo::exists(file)) return false;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(QFileInfo(file).absoluteFilePath()));
    return true;
}

}  // namespace os
