/*
 * Guards a schema upgrade in two layers: Acquire and Release bracket the whole run, and BeginStep
 * with CommitStep or RollbackStep brackets one change inside it. The flags held_ and inStep_
 * record what is open, so a repeated call returns without touching the database. On SQLite the
 * outer layer is empty, and the file's write lock, taken by each step, does the work. Failures
 * leave their text in error_.
 */
#include "core/UpgradeLock.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// The key of the upgrade's advisory lock, the same in every program of the suite.
constexpr qint64 kAdvisoryKey = 6300160001;

bool isSqlite(const db::Connection& c) { return c.engine() == db::Engine::Sqlite; }

}  // namespace

UpgradeLock::UpgradeLock(db::Connection& connection) : c_(connection) {}

// An open step is undone first, while the run's lock is still held, so another program cannot
// start in between. The connection must outlive this object, because c_ is a reference.
UpgradeLock::~UpgradeLock() {
    if (inStep_) RollbackStep();
    Release();
}

bool UpgradeLock::exec(const QString& sql) {
    db::Query q(&c_);
    q.setSql(sql);
    if (q.exec()) return true;
    error_ = q.lastError();
    return false;
}

// On SQLite this succeeds without setting held_, so the later Release does nothing there.
bool UpgradeLock::Acquire() {
    if (held_ || isSqlite(c_)) return true;
    db::Query q(&c_);
    q.setSql(QStringLiteral("select pg_advisory_lock(?)"));
    q.setValues({kAdvisoryKey});
    if (!q.open()) {
        error_ = q.lastError();
        return false;
    }
    held_ = true;
    return true;
}

void UpgradeLock::Release() {
    if (!held_) return;
    db::Query q(&c_);
    q.setSql(QStringLiteral("select pg_advisory_unlock(?)"));
    q.setValues({kAdvisoryKey});
    q.open();
    held_ = false;
}

bool UpgradeLock::BeginStep() {
    if (inStep_) return true;
    if (!isSqlite(c_)) {
        if (!c_.begin()) {
            error_ = c_.lastError();
            return false;
        }
        inStep_ = true;
        return true;
    }
    // The driver waits a few seconds on a busy file; keep asking while another program
    // works through its steps.
    QElapsedTimer waited;
    waited.start();
    while (!exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        // An error text with "locked" in it is tried again; another error ends the wait at once.
        // The limit is 600 * 1000 = 600000 ms and is tested after a failed attempt, so the
        // driver's own wait can run past it.
        if (!error_.contains(QLatin1String("locked"), Qt::CaseInsensitive) || waited.elapsed() > kWaitSeconds * 1000)
            return false;
        // Keeps a window of the calling program responding between two attempts.
        QCoreApplication::processEvents();
    }
    inStep_ = true;
    return true;
}

bool UpgradeLock::CommitStep() {
    if (!inStep_) return true;
    // Cleared before the commit is tried: the step counts as over even when the commit fails, and
    // the destructor does not roll it back again.
    inStep_ = false;
    if (!isSqlite(c_)) {
        if (c_.commit()) return true;
        error_ = c_.lastError();
        return false;
    }
    if (exec(QStringLiteral("COMMIT"))) return true;
    // SQLite can leave the transaction open after a failed COMMIT; without this the next BEGIN
    // IMMEDIATE would be refused as nested.
    exec(QStringLiteral("ROLLBACK"));
    return false;
}

void UpgradeLock::RollbackStep() {
    if (!inStep_) return;
    inStep_ = false;
    if (!isSqlite(c_)) {
        c_.rollback();
        return;
    }
    exec(QStringLiteral("ROLLBACK"));
}
