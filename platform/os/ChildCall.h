#pragma once
// Work on bytes from outside that a library of others' does, with no way to stop it from
// within (a picture decoder walking a hostile file): done in a copy of this process that is
// killed at its time limit and has no more memory than its limit, its answer read back only
// up to a cap. A copy that fails, crashes or runs out costs this process nothing, and it
// ends with the thread that made it: a killed program leaves no copy running.

#include <QByteArray>
#include <functional>

namespace os {

struct ChildLimits {
    // The copy's own processor time, which a busy machine does not make longer; waiting for
    // it ends at `waitMs` however busy the machine is (0: three times timeMs).
    int timeMs = 5000;
    int waitMs = 0;
    qint64 memoryBytes = qint64(512) << 20;   // more than this process already holds
    qint64 maxAnswerBytes = qint64(64) << 20;
};

enum class ChildResult { Done, TooSlow, TooLarge, Failed };

// Runs `work` in the copy and gives its answer in *answer (Done only).
ChildResult callInChild(const std::function<QByteArray()>& work, const ChildLimits& limits, QByteArray* answer);

}  // namespace os
