/*
 * Builds paths beside the running program from one folder, which a static override can replace.
 */
#include "platform/os/ProgramInfo.h"

#include <QCoreApplication>
#include <QDir>

namespace os {

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
}  // namespace

QString programFolder() {
    QString folder = overrideFolder();
    if (folder.isEmpty()) {
        // Before the application object exists the working directory stands in, so the answer may
        // change once it does.
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                              : QDir::currentPath();
    }
    // programFile joins by plain concatenation and relies on this slash.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void setProgramFolderForTesting(const QString& folder) { overrideFolder() = folder; }

QString programFile(const QString& name) { return programFolder() + name; }

QString programVersion() { return QStringLiteral(EMR_VERSION_TEXT); }

}  // namespace os
