#pragma once
// Work on bytes from outside that a library of others' does, with no way to stop it from
// within (a picture decoder walking a hostile file): done in a copy of this process that is
// killed at its time limit and has no more memory than its limit, its answer read back only
// up to a cap. A copy that fails, crashes or runs out costs this process nothing.

#include <QByteArray>
#include <functional>

namespace os {

struct ChildLimits {
    int timeMs = 5000;
    qint64 memoryBytes = qint64(512) << 20;   // more than this process already holds
    qint64 maxAnswerBytes = qint64(64) << 20;
};

enum class ChildResult { Done, TooSlow, TooLarge, Failed };

// Runs `work` in the copy and gives its answer in *answer (Done only).
ChildResult callInChild(const std::function<QByteArray()>& work, const ChildLimits& limits, QByteArray* answer);

}  // namespace os
