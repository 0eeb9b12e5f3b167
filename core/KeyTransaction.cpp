#include "core/KeyTransaction.h"

#include "core/TDataBase.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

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
    if (c_.engine() != db::Engine::Postgres) return true;
    db::Query q(&c_);
    // 4101: the class of the key locks among the suite's advisory locks (4004 holds stays).
    q.setSql(QStringLiteral(
        "select count(*) as n from (select pg_advisory_xact_lock(4101, hashtext(lower(?)))) as key_lock"));
    q.setValues({table_});
    if (q.open()) return true;
    error_ = q.lastError();
    return false;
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
