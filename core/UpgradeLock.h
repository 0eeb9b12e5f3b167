#pragma once
// Keeps two workstations from upgrading one database at the same moment. Each step of the
// upgrade runs in a transaction of its own: on SQLite a BEGIN IMMEDIATE one, which holds
// the file's write lock from its start, so the applied-step test, the change and its record
// cannot interleave with another program's; on PostgreSQL the whole run also holds an
// advisory lock of the session.

#include <QString>

namespace db {
class Connection;
}

class UpgradeLock {
public:
    explicit UpgradeLock(db::Connection& connection);
    ~UpgradeLock();
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;

    // Waits for the run's lock (PostgreSQL); false with error() when it cannot be had.
    bool Acquire();
    void Release();

    // The transaction of one step; BeginStep waits while another program holds the lock.
    bool BeginStep();
    bool CommitStep();
    void RollbackStep();
    bool InStep() const { return inStep_; }

    QString error() const { return error_; }

    // How long BeginStep waits on a busy SQLite file before it gives up.
    static constexpr int kWaitSeconds = 600;

private:
    bool exec(const QString& sql);

    db::Connection& c_;
    bool held_ = false;
    bool inStep_ = false;
    QString error_;
};
