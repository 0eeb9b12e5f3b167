// The programs' heap takes its fresh memory in huge pages where the machine offers them: a
// block taken after the heap settings lies in an address range that asks for them.
#include "platform/os/ChildCall.h"
#include "platform/os/ProgramHeap.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The flags of the mapping that holds `address`, as the system lists them ("rd wr ... hg").
QByteArray flagsOfMapping(quintptr address) {
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    bool inside = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray range = line.left(line.indexOf(' '));
        const qsizetype dash = range.indexOf('-');
        bool from = false, to = false;
        const quintptr start = dash > 0 ? range.left(dash).toULongLong(&from, 16) : 0;
        const quintptr end = dash > 0 ? range.mid(dash + 1).toULongLong(&to, 16) : 0;
        if (from && to) inside = start <= address && address < end;
        else if (inside && line.startsWith("VmFlags:")) return line.mid(8).trimmed();
    }
    return {};
}

TEST(ProgramHeap, ABlockTakenLaterAsksForHugePages) {
    QFile thp(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!thp.open(QIODevice::ReadOnly) || thp.readAll().contains("[never]")) GTEST_SKIP() << "no huge pages here";
    // In a copy of this process: the settings are for a program's start.
    QByteArray flags;
    const auto result = os::callInChild(
        [] {
            os::useProgramHeap();
            void* volatile block = std::malloc(8 << 20);
            const QByteArray answer = flagsOfMapping(reinterpret_cast<quintptr>(block) + (4 << 20)) + ' ';
            std::free(block);
            return answer;
        },
        os::ChildLimits{}, &flags);
    ASSERT_EQ(result, os::ChildResult::Done);
    EXPECT_TRUE(flags.split(' ').contains("hg")) << flags.toStdString();
}

}  // namespace
