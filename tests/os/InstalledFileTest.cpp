// What the programs run or take as configuration from beside them is the installer's: a
// file another user planted, or one others may write, is refused, and what was checked is
// what is used (a font set through a private copy, a library through its opened file).

#include "platform/os/InstalledFile.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/os/ProgramFonts.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/ScratchFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(InstalledFile, OnlyTheInstallersFileNobodyElseMayWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.conf"));
    write(good, "<fontconfig/>", 0644);
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;   // empty: passes
    } cases[] = {
        {"installed", [&](const QString& p) { write(p, "x", 0644); }, ""},
        {"read-only", [&](const QString& p) { write(p, "x", 0444); }, ""},
        {"group may write", [&](const QString& p) { write(p, "x", 0664); }, "其他用户可以修改"},
        {"others may write", [&](const QString& p) { write(p, "x", 0646); }, "其他用户可以修改"},
        {"a link to the installer's file", [&](const QString& p) { ASSERT_TRUE(QFile::link(good, p)); }, "符号链接"},
        {"a folder", [&](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "不是普通文件"},
        {"missing", [](const QString&) {}, "无法打开"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("case%1").arg(++n));
        c.make(path);
        QString why;
        QByteArray bytes;
        const bool passed = os::InstalledFile::read(path, 1024, bytes, &why);
        EXPECT_EQ(passed, !*c.reason) << c.name << ": " << why.toStdString();
        if (*c.reason) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.name << ": " << why.toStdString();
            EXPECT_TRUE(why.contains(path)) << "the message names the file";
        } else {
            EXPECT_EQ(bytes, QByteArray("x")) << c.name;
        }
    }
    QByteArray bytes;
    EXPECT_FALSE(os::InstalledFile::read(good, 4, bytes)) << "past the limit";
}

// Another user's file, whatever its mode: only root can give a file away to test it.
TEST(InstalledFile, AnotherUsersFileIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    write(path, "<fontconfig/>", 0644);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QString why;
    QByteArray bytes;
    EXPECT_FALSE(os::InstalledFile::read(path, 1024, bytes, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("不属于安装程序的用户"))) << why.toStdString();
}

// A font set planted where others may write is not taken; the installer's is taken through
// a private copy of the very bytes checked.
TEST(ProgramFonts, APlantedFontSetIsNotTaken) {
    const QByteArray before = qgetenv("FONTCONFIG_FILE");
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
    const QString conf = dir.filePath(QStringLiteral("data/fonts.conf"));
    const QByteArray planted = "<fontconfig><dir>/tmp/mine</dir></fontconfig>\n";
    write(conf, planted, 0666);
    EXPECT_FALSE(os::useProgramFonts(dir.path()));
    EXPECT_EQ(qgetenv("FONTCONFIG_FILE"), before);

    const QByteArray installed = "<fontconfig><!-- installed --></fontconfig>\n";
    write(conf, installed, 0644);
    ASSERT_TRUE(os::useProgramFonts(dir.path()));
    const QString copy = QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE"));
    qputenv("FONTCONFIG_FILE", before);
    EXPECT_NE(QFileInfo(copy).canonicalFilePath(), QFileInfo(conf).canonicalFilePath());
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), installed);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the copy is the user's alone";
    EXPECT_EQ(st.st_uid, ::getuid());
}

// A private copy that cannot be written whole (the file size limit cuts it short) leaves no
// part of it behind, and the stale copy already there as it was: the programs go on with the
// machine's fonts.
TEST(ProgramFonts, ACopyThatCannotBeWrittenLeavesNothingHalfWritten) {
    const QByteArray fontsBefore = qgetenv("FONTCONFIG_FILE"), runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir programs, runtime;
    ASSERT_TRUE(programs.isValid() && runtime.isValid());
    ASSERT_TRUE(QDir().mkpath(programs.filePath(QStringLiteral("data"))));
    QByteArray conf = "<fontconfig>\n";
    for (int i = 0; i < 200; ++i) conf += "<!-- the installer's font set -->\n";
    conf += "</fontconfig>\n";
    write(programs.filePath(QStringLiteral("data/fonts.conf")), conf, 0644);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const bool first = os::useProgramFonts(programs.path());
    const QString copy = QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE"));
    qputenv("FONTCONFIG_FILE", fontsBefore);
    ASSERT_TRUE(first);
    ASSERT_EQ(QFileInfo(copy).path(), runtime.path());
    // An earlier copy cut short.
    const QByteArray stale = conf.left(40);
    write(copy, stale, 0600);

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    small.rlim_cur = 16;
    const auto sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool used = os::useProgramFonts(programs.path());
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, sigxfsz);
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    const QByteArray fontsAfter = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", fontsBefore);

    EXPECT_FALSE(used);
    EXPECT_EQ(fontsAfter, fontsBefore) << "the half-written copy is not named to fontconfig";
    const QStringList left =
        QDir(runtime.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{QFileInfo(copy).fileName()}) << left.join(QStringLiteral(", ")).toStdString();
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), stale);
}

// A library others may write is not run; the installer's loads and answers.
TEST(OutsideLibrary, ALibraryOthersMayWriteIsNotRun) {
    QTemporaryDir dir;
    QFile lib(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1"));
    if (!lib.exists()) GTEST_SKIP() << "no zlib to load";
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + QStringLiteral("libPlanted.so");
    ASSERT_TRUE(lib.copy(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const QString saved = os::programFolder();
    os::setProgramFolderForTesting(folder);
    {
        os::OutsideLibrary planted(QStringLiteral("Planted"));
        EXPECT_FALSE(planted.load());
        EXPECT_TRUE(planted.errorString().contains(QStringLiteral("其他用户可以修改"))) << planted.errorString().toStdString();
        EXPECT_EQ(planted.resolve("zlibVersion"), nullptr);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    {
        os::OutsideLibrary installed(QStringLiteral("Planted"));
        ASSERT_TRUE(installed.load()) << installed.errorString().toStdString();
        EXPECT_NE(installed.resolve("zlibVersion"), nullptr);
        EXPECT_EQ(installed.path(), path);
    }
    os::setProgramFolderForTesting(saved);
}

// Scratch files lie in a folder of the user's own that nobody else may enter, not in the
// program folder other desk users write.
TEST(ScratchFile, IsInAPrivateFolderOfTheUser) {
    const QString file = os::scratchFile(QStringLiteral("datagroup.xml"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.startsWith(os::programFolder()));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(file).path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(file.endsWith(QStringLiteral("/datagroup.xml")));
    // Another installation keeps its own.
    const QString saved = os::programFolder();
    os::setProgramFolderForTesting(QStringLiteral("/opt/other-install/"));
    EXPECT_NE(QFileInfo(os::scratchFile(QStringLiteral("datagroup.xml"))).path(), QFileInfo(file).path());
    os::setProgramFolderForTesting(saved);
}

}  // namespace
