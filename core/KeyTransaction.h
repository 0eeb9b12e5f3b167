#pragma once
// Taking "the largest key plus one" of a table safely: a transaction of the connection
// that holds a lock on the table's keys from its start, so a second workstation taking a
// key of the same table waits until this one's row is committed. On SQLite the lock is
// the file's write lock (BEGIN IMMEDIATE); on PostgreSQL an advisory lock of the
// transaction, named after the table.
//
//   KeyTransaction t(DMod->db->MainConnection, "EMR_PrintHistory");
//   if (!t.Begin()) { show t.Error(); return; }
//   … read the largest key, insert the row …
//   if (!t.Commit()) show t.Error();
//
// A transaction with much to do before it takes a key opens with BeginWriting and takes the
// key lock with LockKeys right before it reads the largest key, so the other workstations
// wait only for the end of this one's last steps.

#include <QString>

namespace db {
class Connection;
}

class KeyTransaction {
public:
    KeyTransaction(db::Connection& connection, const QString& table);
    ~KeyTransaction();  // rolls back what was not committed
    KeyTransaction(const KeyTransaction&) = delete;
    KeyTransaction& operator=(const KeyTransaction&) = delete;

    // Waits for another workstation's transaction on the table (as long as a record save
    // does); false with Error(), which begins "数据库忙，未能保存，请稍后再试。" as a record
    // save's does.
    bool Begin();
    // The transaction without the key lock yet (on SQLite the file's write lock all the same).
    bool BeginWriting();
    // The key lock inside the transaction open on the connection (this one's or a caller's);
    // nothing more on SQLite, whose write lock the transaction holds. False with Error().
    bool LockKeys();
    bool Commit();
    void Rollback();
    bool Open() const { return open_; }
    QString Error() const { return error_; }

private:
    db::Connection& c_;
    QString table_;
    bool open_ = false;
    QString error_;
};
