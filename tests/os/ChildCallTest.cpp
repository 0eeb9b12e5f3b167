// Work done in a copy of the process: its answer comes back; one that runs on is killed at
// its time, one that takes memory past its limit fails, one that answers too much is cut
// off; this process goes on unharmed. A copy ends with its caller, and at its processor time
// when the caller no longer watches it.
#include "platform/os/ChildCall.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(ChildCall, AnswersComeBackAndRunawaysAreStopped) {
    os::ChildLimits limits;
    limits.timeMs = 3000;
    limits.memoryBytes = qint64(64) << 20;
    limits.maxAnswerBytes = 1 << 20;
    QByteArray answer;
    EXPECT_EQ(os::callInChild([] { return QByteArray(300000, 'x'); }, limits, &answer), os::ChildResult::Done);
    EXPECT_EQ(answer, QByteArray(300000, 'x'));

    QElapsedTimer clock;
    clock.start();
    limits.timeMs = 200;
    EXPECT_EQ(os::callInChild(
                  [] {
                      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
                      return QByteArray();
                  },
                  limits, &answer),
              os::ChildResult::TooSlow);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(answer.isEmpty());

    // Gigabytes asked for, as a header once made a reader ask: the copy gets none, and one
    // that throws for it fails.
    limits.timeMs = 5000;
    EXPECT_EQ(os::callInChild(
                  [] {
                      void* p = std::malloc(size_t(3) << 30);
                      if (p) std::memset(p, 1, size_t(3) << 30);
                      return QByteArray(p ? "took it" : "refused");
                  },
                  limits, &answer),
              os::ChildResult::Done);
    EXPECT_EQ(answer, QByteArray("refused"));
    EXPECT_EQ(os::callInChild([] { return QByteArray(qsizetype(3) << 30, 'z'); }, limits, &answer),
              os::ChildResult::Failed);
    EXPECT_EQ(os::callInChild([] { return QByteArray(2 << 20, 'y'); }, limits, &answer), os::ChildResult::TooLarge);
    EXPECT_EQ(os::callInChild(
                  []() -> QByteArray {
                      std::abort();
                  },
                  limits, &answer),
              os::ChildResult::Failed);
    // And this process is as it was.
    EXPECT_EQ(os::callInChild([] { return QByteArray("again"); }, limits, &answer), os::ChildResult::Done);
    EXPECT_EQ(answer, QByteArray("again"));
}

// Whether the process runs (a zombie no longer does).
bool running(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end > 0 && line.size() > end + 2 && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

// A caller (a process of the test's own) starts a copy that spins for ever and tells its pid;
// then the caller is killed or stopped, and the copy must end by itself.
pid_t spinningCopy(pid_t* caller, int timeMs) {
    int pids[2];
    if (::pipe(pids) != 0) return -1;
    *caller = ::fork();
    if (*caller == 0) {
        ::close(pids[0]);
        os::ChildLimits limits;
        limits.timeMs = timeMs;
        limits.waitMs = 600000;
        QByteArray answer;
        os::callInChild(
            [&] {
                const pid_t self = ::getpid();
                (void)!::write(pids[1], &self, sizeof self);
                for (volatile unsigned long i = 0;; i = i + 1) {
                }
                return QByteArray();
            },
            limits, &answer);
        ::_exit(0);
    }
    ::close(pids[1]);
    pid_t copy = -1;
    if (::read(pids[0], &copy, sizeof copy) != sizeof copy) copy = -1;
    ::close(pids[0]);
    return copy;
}

bool endsWithin(pid_t pid, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (running(pid) && clock.elapsed() < ms) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !running(pid);
}

TEST(ChildCall, ACopyEndsWithItsCaller) {
    pid_t caller = -1;
    const pid_t copy = spinningCopy(&caller, 600000);
    ASSERT_GT(copy, 0);
    ASSERT_TRUE(running(copy));
    ::kill(caller, SIGKILL);
    ::waitpid(caller, nullptr, 0);
    EXPECT_TRUE(endsWithin(copy, 10000));
    if (running(copy)) ::kill(copy, SIGKILL);
}

TEST(ChildCall, ACopyNobodyWatchesEndsAtItsProcessorTime) {
    pid_t caller = -1;
    const pid_t copy = spinningCopy(&caller, 1000);
    ASSERT_GT(copy, 0);
    // The caller still lives but watches no more: the kernel stops the copy past two seconds
    // of its own processor time (a busy machine gives it those more slowly).
    ::kill(caller, SIGSTOP);
    EXPECT_TRUE(endsWithin(copy, 60000));
    if (running(copy)) ::kill(copy, SIGKILL);
    ::kill(caller, SIGKILL);
    ::waitpid(caller, nullptr, 0);
}

}  // namespace
