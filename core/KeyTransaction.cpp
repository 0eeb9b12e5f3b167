#include "core/KeyTransaction.h"

#include "core/TDataBase.h"
#include "platform/db/AdvisoryLock.h"
#include "platform/db/DbConnection.h"

KeyTransaction::KeyTransaction(db::Connection& connection, const QString& table) : c_(connection), table_(table) {}

KeyTransaction::~KeyTransaction() { Rollback(); }

bool KeyTransaction::Begin() {
    if (open_) return true;
    if (!BeginWriting()) return false;
    if (LockKeys()) return true;
    Rollback();
    return false;
}

bool KeyTransaction::BeginWriting() {
    if (open_) return true;
    // Another workstation's write held the database longer than the wait of every save:
    // said as the record saves say it.
    if (!c_.beginWriting()) {
        error_ = TDataBase::CommitFailedText(c_.lastError());
        return false;
    }
    open_ = true;
    return true;
}

bool KeyTransaction::LockKeys() {
    // One lock a table, whichever case a caller writes its name in.
    return db::AdvisoryLock::Take(c_, db::AdvisoryLock::TableKeys, table_.toLower(), &error_);
}

bool KeyTransaction::Commit() {
    if (!open_) return false;
    open_ = false;
    if (c_.commit()) return true;
    error_ = TDataBase::CommitFailedText(c_.lastError());
    return false;
}

void KeyTransaction::Rollback() {
    if (!open_) return;
    open_ = false;
    c_.rollback();
}
