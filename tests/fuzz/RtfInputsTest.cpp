// The inputs the RTF fuzz harness keeps (seeds and every input that once broke the reader)
// hold the harness's property in every run of the suite.

#include "tests/fixtures/TestEnv.h"
#include "tests/fuzz/RtfFuzzCheck.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(RtfInputs, EverySavedInputReadsAndComesBackThroughOurRtf) {
    const QDir dir(fixtures::sourceDir() + "/tests/fuzz/RtfInputs");
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 5) << qPrintable(dir.path());
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(name);
        EXPECT_EQ(rtffuzz::check(f.readAll()).toStdString(), "") << qPrintable(name);
    }
}
