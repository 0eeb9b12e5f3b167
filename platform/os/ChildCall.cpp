#include "platform/os/ChildCall.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <ctime>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace os {

namespace {

// The private writable memory this process holds now (VmData), in bytes; 0 when unknown.
qint64 dataNow() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, qsizetype(n));
    ::close(fd);
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith("VmData:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 20)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// The processor time the copy has taken, in ms; -1 when it cannot be read.
qint64 cpuMs(pid_t child) {
    clockid_t clock;
    timespec t{};
    if (::clock_getcpuclockid(child, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return -1;
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

ChildResult callInChild(const std::function<QByteArray()>& work, const ChildLimits& limits, QByteArray* answer) {
    answer->clear();
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return ChildResult::Failed;
    // Read before the copy is made: the copy does nothing but the work.
    const qint64 data = dataNow();
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return ChildResult::Failed;
    }
    if (child == 0) {
        ::close(pipe[0]);
        // Killed when the caller goes (also if it went before this line), and by the kernel
        // past its processor time should the caller no longer be watching.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        const rlim_t seconds = rlim_t(std::max(1, limits.timeMs / 1000 + 1));
        const rlimit cpu{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (data > 0 && limits.memoryBytes > 0) {
            const rlim_t cap = rlim_t(data + limits.memoryBytes);
            const rlimit memory{cap, cap};
            ::setrlimit(RLIMIT_DATA, &memory);
        }
        // No core file of a copy that ran out.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Whatever happens, the copy ends here: it must never go back into the caller's code.
        bool written = false;
        try {
            const QByteArray out = work();
            written = writeAll(pipe[1], out.constData(), out.size());
        } catch (...) {
        }
        // Nothing of this process's own (its handlers, its buffers) runs on the way out.
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    QElapsedTimer clock;
    clock.start();
    ChildResult result = ChildResult::Done;
    QByteArray got;
    char buffer[65536];
    const qint64 waitMs = limits.waitMs > 0 ? limits.waitMs : qint64(limits.timeMs) * 3;
    for (;;) {
        const qint64 used = cpuMs(child);
        const qint64 left = std::min(waitMs - clock.elapsed(), limits.timeMs - (used < 0 ? clock.elapsed() : used));
        if (left <= 0) {
            result = ChildResult::TooSlow;
            break;
        }
        // Looked at again every few ms: the copy's processor time passes slower than the clock.
        pollfd wait{pipe[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(std::min<qint64>(left, 25)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;   // the clocks decide at the top
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // the copy closed its end: done or gone
        if (got.size() + n > limits.maxAnswerBytes) {
            result = ChildResult::TooLarge;
            break;
        }
        got.append(buffer, qsizetype(n));
    }
    ::close(pipe[0]);
    if (result != ChildResult::Done) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (result != ChildResult::Done) return result;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ChildResult::Failed;
    *answer = got;
    return ChildResult::Done;
}

}  // namespace os
