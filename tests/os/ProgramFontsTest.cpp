// The programs lay out with their own font set only: every font file they can reach comes
// from a package scripts/deps installs, whatever else this machine holds, and the families
// documents name land on the fonts meant for them.

#include "platform/os/ProgramFonts.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

// What fontconfig, under the programs' configuration, offers: one line per face.
QStringList fontList(const char* format) {
    QProcess fc;
    fc.start(QStringLiteral("fc-list"), {QStringLiteral("--format"), QString::fromLatin1(format)});
    if (!fc.waitForFinished(30000)) return {};
    return QString::fromUtf8(fc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QSet<QString> depsPackages() {
    QFile deps(fixtures::sourceDir() + QStringLiteral("/scripts/deps"));
    QSet<QString> out;
    if (!deps.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : deps.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#'))) out << name;
    }
    return out;
}

// The package that installed each file, without its architecture.
QHash<QString, QString> owners(const QStringList& files) {
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + files);
    QHash<QString, QString> out;
    if (!dpkg.waitForFinished(30000)) return out;
    // "package[:arch]: /path"
    for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral(": /"));
        if (at > 0) out.insert(line.mid(at + 2), line.left(at).section(QLatin1Char(':'), 0, 0));
    }
    return out;
}

}  // namespace

TEST(ProgramFonts, TheProgramsUseTheirOwnFontFile) {
    const QString file = os::programFontsFile(fixtures::binDir());
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // Through a private copy of the file's bytes.
    QFile installed(file), used(qEnvironmentVariable("FONTCONFIG_FILE"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly) && used.open(QIODevice::ReadOnly)) << used.fileName().toStdString();
    EXPECT_EQ(used.readAll(), installed.readAll());
}

// Fontconfig runs on the programs' file alone, made its configuration before the application
// object: none of the system's configuration files, not even its templates, was read.
TEST(ProgramFonts, FontconfigReadsOnlyTheProgramsFile) {
    const QByteArray used = QFile::encodeName(QFileInfo(qEnvironmentVariable("FONTCONFIG_FILE")).canonicalFilePath());
    ASSERT_FALSE(used.isEmpty());
    FcConfig* config = FcConfigGetCurrent();
    FcConfigFileInfoIter it;
    FcConfigFileInfoIterInit(config, &it);
    QList<QByteArray> read;
    do {
        FcChar8 *name = nullptr, *description = nullptr;
        FcBool enabled = FcFalse;
        if (!FcConfigFileInfoIterGet(config, &it, &name, &description, &enabled)) break;
        read << QFile::encodeName(QFileInfo(QFile::decodeName(reinterpret_cast<const char*>(name))).canonicalFilePath());
        FcStrFree(name);
        FcStrFree(description);
    } while (FcConfigFileInfoIterNext(config, &it));
    EXPECT_EQ(read, QList<QByteArray>{used});
}

TEST(ProgramFonts, EveryFontFileComesFromAPackageOfScriptsDeps) {
    const QStringList files = fontList("%{file}\n");
    ASSERT_FALSE(files.isEmpty());
    const QSet<QString> deps = depsPackages();
    ASSERT_FALSE(deps.isEmpty());
    const QHash<QString, QString> packages = owners(QSet<QString>(files.begin(), files.end()).values());
    for (const QString& f : files) {
        const QString package = packages.value(f);
        EXPECT_TRUE(deps.contains(package)) << f.toStdString() << " is of '" << package.toStdString() << "'";
    }
}

TEST(ProgramFonts, QtSeesNoOtherFamily) {
    QSet<QString> offered;
    for (const QString& line : fontList("%{family}\n"))
        for (const QString& name : line.split(QLatin1Char(','))) offered << name;
    // Qt's own names for the generic families stand beside them.
    offered << QStringLiteral("Serif") << QStringLiteral("Sans Serif") << QStringLiteral("Monospace");
    for (const QString& family : QFontDatabase::families())
        EXPECT_TRUE(offered.contains(family)) << family.toStdString();
}

TEST(ProgramFonts, DocumentFamiliesLandOnTheirFonts) {
    const struct {
        const char* family;
        const char* font;
    } cases[] = {
        {"宋体", "Noto Serif CJK SC"},  {"新宋体", "Noto Serif CJK SC"}, {"SimSun", "Noto Serif CJK SC"},
        {"仿宋", "Noto Serif CJK SC"},  {"楷体", "Noto Serif CJK SC"},   {"黑体", "Noto Sans CJK SC"},
        {"SimHei", "Noto Sans CJK SC"}, {"微软雅黑", "Noto Sans CJK SC"},
        {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},      {"Tahoma", "Liberation Sans"},
        {"Symbol", "Standard Symbols PS"},       {"Wingdings", "DejaVu Sans"},
        // A family nobody installed: the sans face, as on Windows.
        {"Calibri", "Noto Sans CJK SC"},
    };
    for (const auto& c : cases) {
        for (bool bold : {false, true}) {
            QFont f(QString::fromUtf8(c.family));
            f.setBold(bold);
            EXPECT_EQ(QFontInfo(f).family().toStdString(), c.font) << c.family << (bold ? " bold" : "");
        }
    }
}

// Chinese in a Latin face, as a file without an East Asian font of its own sets it, falls
// back on the CJK face of that face's kind, as other word processors fall back.
TEST(ProgramFonts, ChineseInALatinFaceFallsBackOnTheFaceOfItsKind) {
    const struct {
        const char* family;
        const char* chinese;
    } cases[] = {
        {"Times New Roman", "Noto Serif CJK SC"},
        {"Arial", "Noto Sans CJK SC"},
        {"Courier New", "Noto Sans Mono CJK SC"},
    };
    for (const auto& c : cases) {
        QTextLayout layout(QStringLiteral("病程记录"), QFont(QString::fromUtf8(c.family)));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << c.family;
        EXPECT_EQ(runs.first().rawFont().familyName().toStdString(), c.chinese) << c.family;
    }
}
