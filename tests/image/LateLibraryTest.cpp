// Libraries few pictures need are opened when the first such picture is read: a fresh
// process holds none of them, reads its metafiles and JPEG-2000 pictures all the same, and a
// library that cannot be opened is found missing with its name and the reason.
#include "platform/image/Jpeg2000.h"
#include "platform/image/LateLibrary.h"
#include "platform/image/Metafile.h"
#include "tests/editor/MetafileFixtures.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <link.h>

namespace {

// The file names of the libraries this process has loaded.
QStringList loaded() {
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            static_cast<QStringList*>(out)->append(QString::fromLocal8Bit(info->dlpi_name).section(QLatin1Char('/'), -1));
            return 0;
        },
        &names);
    return names;
}

bool holds(const QStringList& names, const char* prefix) {
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(QLatin1String(prefix)); });
}

const char* const lateOnes[] = {"libwmf-0.2.so", "libwmflite-0.2.so", "libemf2svg.so", "libuemf.so", "libopenjp2.so", "libQt6Svg.so"};

TEST(LateLibrary, OpensOnceOrSaysWhatIsMissing) {
    double (*cosine)(double) = nullptr;
    const struct {
        const char* file;
        const char* entry;
        const char* why;   // empty when it opens
    } cases[] = {
        {"libm.so.6", "cos", ""},
        {"libemr-no-such-library.so.0", "cos", "libemr-no-such-library.so.0 cannot be loaded"},
        {"libm.so.6", "emr_no_such_entry", "libm.so.6 lacks emr_no_such_entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.entry);
        cosine = nullptr;
        image::LateLibrary library(c.file);
        for (int time = 0; time < 2; ++time) {   // the second time answers as the first
            QString why;
            const bool opened = library.open({image::LateLibrary::entry(c.entry, cosine)}, &why);
            EXPECT_EQ(opened, !*c.why);
            if (*c.why) EXPECT_TRUE(why.startsWith(QLatin1String(c.why))) << why.toStdString();
            else EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        }
        if (!*c.why) {
            ASSERT_NE(cosine, nullptr);
            EXPECT_EQ(cosine(0.0), 1.0);
        }
    }
}

// Runs in a process of its own (the test below starts it): nothing of the pictures' libraries
// is loaded until a picture needs it, and then each picture reads as it always did.
TEST(LateLibrary, InAFreshProcess) {
    if (qEnvironmentVariableIsEmpty("EMR_LATE_LIBRARY_CHILD")) GTEST_SKIP() << "run by PicturesOpenTheirLibrariesWhenFirstRead";
    const QStringList before = loaded();
    for (const char* name : lateOnes) EXPECT_FALSE(holds(before, name)) << name << " loaded at start";

    const QImage wmf = image::Metafile::render(metafiles::wmf(120, 60, QColor(201, 13, 77)), image::Metafile::Wmf);
    ASSERT_EQ(wmf.size(), QSize(120, 60));
    EXPECT_EQ(wmf.pixelColor(60, 30), QColor(201, 13, 77));
    const QImage emf = image::Metafile::render(metafiles::emf(90, 70, QColor(30, 60, 200)), image::Metafile::Emf);
    ASSERT_EQ(emf.size(), QSize(90, 70));
    EXPECT_EQ(emf.pixelColor(45, 35), QColor(30, 60, 200));
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray jp2;
    QString why;
    ASSERT_TRUE(image::Jpeg2000::encode(picture, false, jp2, &why)) << why.toStdString();
    EXPECT_EQ(image::Jpeg2000::decode(jp2, &why).convertToFormat(QImage::Format_RGB32), picture) << why.toStdString();

    const QStringList after = loaded();
    for (const char* name : {"libwmf-0.2.so", "libemf2svg.so", "libopenjp2.so", "libQt6Svg.so"})
        EXPECT_TRUE(holds(after, name)) << name << " not loaded by its picture";
}

TEST(LateLibrary, PicturesOpenTheirLibrariesWhenFirstRead) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EMR_LATE_LIBRARY_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LateLibrary.InAFreshProcess")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

}  // namespace
