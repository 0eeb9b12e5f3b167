#pragma once
// One running copy per user: an exclusive lock on a file in the user's private runtime
// folder (privateRuntimeFolder), where no other user can make the file first. The system
// drops the lock with the process, so a copy that crashed leaves nothing behind.

#include <QString>

namespace os {

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this object now holds the lock; false when another holder has it (or the
    // lock file cannot be made, or there is no private folder for it).
    bool tryLock();
    // Whether there is a private folder for the lock at all; without one no copy can hold it.
    bool isAvailable() const;
    void unlock();
    bool isLocked() const;
    QString path() const;

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace os
