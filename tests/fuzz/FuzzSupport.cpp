#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void ensureApp() {
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Widgets: the body harness loads into a page view as the record page does.
    new QApplication(argc, argv);
}

QString scratchFolder() {
    static QTemporaryDir dir;
    static bool made = [] {
        // Document code reads its skeleton from the program folder.
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QFile::copy(QStringLiteral(EMR_SOURCE_DIR "/data/doc.xml"), dir.filePath(QStringLiteral("data/doc.xml")));
        return true;
    }();
    (void)made;
    return dir.path() + QLatin1Char('/');
}

void fail(const char* what) {
    std::fprintf(stderr, "broken property: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
