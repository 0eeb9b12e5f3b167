// Work done in a copy of the process: its answer comes back; one that runs on is killed at
// its time, one that takes memory past its limit fails, one that answers too much is cut
// off; this process goes on unharmed.
#include "platform/os/ChildCall.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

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

}  // namespace
