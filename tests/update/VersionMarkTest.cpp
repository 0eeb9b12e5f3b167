/*
 * Checks the version text that TUpdateInterface::ExeFileVersion reads out of program files. The
 * first test runs it on the real binaries in the build folder and compares the result with the
 * version each login publishes. The other two write small ELF files through fakeElf and
 * writeProgram, read them back by path, and expect either four dotted numbers or an empty string.
 * Nothing is shared between the tests except those helpers.
 */
#include "core/TDMod.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/VersionMark.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/update/FakeProgram.h"
#include "update/TUpdateInterface.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using updatetest::FakeElf;

TEST(VersionMark, EachBuiltProgramCarriesTheVersionItsLoginPublishes) {
    const struct {
        const char* program;
        QString version;   // what the login writes into ver
    } programs[] = {
        {"emr", os::programVersion()},
        {"caredesk", TDMod::Options::Nurse().fixedVersionText},
        {"admindesk", TDMod::Options::Administration().fixedVersionText},
        {"archivedesk", TDMod::Options::RecordsOffice().fixedVersionText},
    };
    // Counts the programs really compared, so a build folder holding none of them fails at the end
    // instead of passing with no comparison made.
    int found = 0;
    for (const auto& p : programs) {
        const QString file = fixtures::binDir() + QLatin1Char('/') + QLatin1String(p.program);
        if (!QFileInfo::exists(file)) continue;   // a workstation not built yet
        ++found;
        QString expected = p.version;
        while (expected.count(QLatin1Char('.')) < 3) expected += QStringLiteral(".0");
        EXPECT_EQ(TUpdateInterface::ExeFileVersion(file), expected) << p.program;
    }
    EXPECT_GE(found, 1) << "emr is built before the tests";
    EXPECT_EQ(TUpdateInterface::ExeFileVersion(fixtures::binDir() + QStringLiteral("/Update")), os::programVersion());
}

TEST(VersionMark, ReadsTheMarkFromTheFileOnly) {
    const auto elf = [](QByteArray mark, bool wide = true, bool little = true) {
        FakeElf spec;
        spec.mark = mark;
        spec.wide = wide;
        spec.littleEndian = little;
        return updatetest::fakeElf(spec);
    };
    const QByteArray good = elf("6.3.4.0\0");
    // The explicit lengths keep the zero byte after the text, since a QByteArray built from a
    // plain C string stops before its first zero.
    const struct {
        const char* name;
        QByteArray bytes;   // null: no file at all
        QString expected;
    } cases[] = {
        {"64-bit, little-endian", good, QStringLiteral("6.3.4.0")},
        {"32-bit, big-endian", elf(QByteArray("5.9.3.0\0", 8), false, false), QStringLiteral("5.9.3.0")},
        {"32-bit, little-endian", elf(QByteArray("5.0.0.0\0", 8), false, true), QStringLiteral("5.0.0.0")},
        {"largest parts", elf(QByteArray("65535.0.65535.1\0", 16)), QStringLiteral("65535.0.65535.1")},
        {"leading zeros dropped", elf(QByteArray("06.03.004.0\0", 12)), QStringLiteral("6.3.4.0")},
        {"no terminating zero", elf("6.3.10.0"), QStringLiteral("6.3.10.0")},
        {"no mark section", elf(QByteArray()), QString()},
        {"three parts", elf(QByteArray("6.3.4\0", 6)), QString()},
        {"five parts", elf(QByteArray("6.3.4.0.1\0", 10)), QString()},
        {"a part above 16 bits", elf(QByteArray("6.3.4.65536\0", 12)), QString()},
        {"not numbers", elf(QByteArray("six.3.4.0\0", 10)), QString()},
        {"a script", QByteArray("#!/bin/sh\necho 6.3.4.0\n"), QString()},
        {"cut off before the section table", good.left(good.size() - 20), QString()},
        {"empty file", QByteArray(""), QString()},
        {"no file", QByteArray(), QString()},
    };
    const QString folder = fixtures::scratchDir();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + QStringLiteral("/p%1").arg(n++);
        // Null and empty differ here: QByteArray("") still writes a file of no bytes, while
        // QByteArray() leaves the path without a file.
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(updatetest::writeProgram(file, c.bytes));
        }
        EXPECT_EQ(TUpdateInterface::ExeFileVersion(file), c.expected);
    }
}

TEST(VersionMark, TheMarkTextItselfElsewhereInTheFileIsNoMark) {
    // Only the section counts, not a text that happens to look like one.
    FakeElf spec;
    // The array's length, 21, covers both texts with their zeros, 13 bytes and 8. They go into the
    // body, and no mark is set.
    spec.body = QByteArray(".emr_version\0" "6.3.4.0\0", 21);
    const QString file = fixtures::scratchDir() + QStringLiteral("/emr");
    ASSERT_TRUE(updatetest::writeProgram(file, updatetest::fakeElf(spec)));
    EXPECT_EQ(TUpdateInterface::ExeFileVersion(file), QString());
}

}  // namespace
