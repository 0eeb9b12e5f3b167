// The doctor workstation starts without the web engine and the GL stack: the news page's
// browser is a module of its own, loaded when the news window first opens. This test
// program links no web engine of its own.
#include "core/ConfigManage.h"
#include "doctor/Tfm_emrinfo.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/ProgramStart.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// What the web engine and the GL drivers are made of.
const QRegularExpression kBrowserParts(QStringLiteral("libEmrNews|libQt6WebEngine|libLLVM|libgallium|_dri\\.so|libGLX_mesa"));

QStringList mappedBrowserParts() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("<no maps>")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        if (line.contains('/') && kBrowserParts.match(path).hasMatch() && !found.contains(path)) found << path;
    }
    return found;
}

// Every library the program loads up to its login form, as the dynamic loader reports them.
TEST(DoctorStart, LoadsNoWebEngineNorGlUpToTheLoginForm) {
    const QString log = fixtures::scratchDir() + QStringLiteral("/loader");
    qputenv("LD_DEBUG", "files");
    qputenv("LD_DEBUG_OUTPUT", QFile::encodeName(log));
    const auto started = fixtures::startsToLoginForm(
        {QStringLiteral("emr"), QStringLiteral("libSkinbay.so"), QStringLiteral("Selfpatch"), QStringLiteral("libEmrNews.so")},
        QStringLiteral("login form reached (ConKind 2"));
    qunsetenv("LD_DEBUG");
    qunsetenv("LD_DEBUG_OUTPUT");
    EXPECT_TRUE(started);
    QString loaded;
    for (const QFileInfo& f : QDir(QFileInfo(log).path()).entryInfoList({QStringLiteral("loader.*")}, QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly)) loaded += QString::fromUtf8(file.readAll());
    }
    ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets"))) << "the loader said what it loaded";
    QStringList browser;
    for (const QString& line : loaded.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("file=")) && kBrowserParts.match(line).hasMatch()) browser << line.trimmed();
    EXPECT_TRUE(browser.isEmpty()) << qPrintable(browser.join(QLatin1Char('\n')));
}

// Within one process: nothing of the browser until the news window opens, its module then.
TEST(DoctorStart, TheNewsModuleIsMappedOnlyWhenTheNewsWindowOpens) {
    EXPECT_TRUE(mappedBrowserParts().isEmpty()) << qPrintable(mappedBrowserParts().join(QLatin1Char('\n')));
    const QString folder = fixtures::scratchDir();
    ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libEmrNews.so"), folder + QStringLiteral("/libEmrNews.so")));
    os::setProgramFolderForTesting(folder);
    ConfigManage::ResetForTesting();
    // The engine's own flag for the super-user the build machines run tests as.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    {
        Tfm_emrinfo news(nullptr);
        EXPECT_NE(news.CppWebBrowser, nullptr) << qPrintable(news.Notice ? news.Notice->text() : QString());
        const QStringList mapped = mappedBrowserParts();
        EXPECT_TRUE(mapped.filter(QStringLiteral("libEmrNews.so")).size() == 1) << qPrintable(mapped.join(QLatin1Char('\n')));
        EXPECT_FALSE(mapped.filter(QStringLiteral("libQt6WebEngineCore")).isEmpty()) << qPrintable(mapped.join(QLatin1Char('\n')));
    }
    os::setProgramFolderForTesting(QString());
    ConfigManage::ResetForTesting();
}

}  // namespace
