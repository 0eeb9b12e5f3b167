#pragma once
// Whether a stay is archived, read inside the writing transaction of a save (a record's,
// a chart day's), so an archiving by another workstation is seen: on SQLite the writer
// holds the file, on PostgreSQL the stay's row is share-locked, so an archiving that
// committed first is read and one that comes later waits for the save.
//
//   if (!c.beginWriting()) …;
//   if (StayArchive::Read(c, zyh, count) != StayArchive::State::Open) { roll back, refuse }

#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

class StayArchive {
public:
    enum class State { Open, Archived, Unreadable };
    // The stay `zyh` / `ruyuancount`; an invalid count means every stay of the admission
    // number (the records office's, which archives them together): archived when one is.
    // A stay that is not there is open. `error` gets the engine's text when unreadable.
    static State Read(db::Connection& connection, const QString& zyh, const QVariant& ruyuancount,
                      QString* error = nullptr);
    // The same flag as last committed, taking no lock: for a watch outside any save, which
    // must neither mark the row nor wait for another desk's open transaction.
    static State Peek(db::Connection& connection, const QString& zyh, const QVariant& ruyuancount,
                      QString* error = nullptr);

private:
    static State read(db::Connection& connection, const QString& zyh, const QVariant& ruyuancount, QString* error,
                      bool forShare);
};
