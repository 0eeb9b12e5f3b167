/*
 * Tells whether a stay is archived from the GuiDang marks of its rows. Read and Peek share one
 * query; Read alone asks for share locks on the rows, which on a server last until the transaction
 * ends.
 */
#include "core/StayArchive.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

StayArchive::State StayArchive::Read(db::Connection& connection, const QString& zyh, const QVariant& ruyuancount,
                                     QString* error) {
    return read(connection, zyh, ruyuancount, error, true);
}

StayArchive::State StayArchive::Peek(db::Connection& connection, const QString& zyh, const QVariant& ruyuancount,
                                     QString* error) {
    return read(connection, zyh, ruyuancount, error, false);
}

StayArchive::State StayArchive::read(db::Connection& connection, const QString& zyh, const QVariant& ruyuancount,
                                     QString* error, bool forShare) {
    // SQLite has no "for share" clause, so there Read and Peek run the same statement.
    const bool server = forShare && connection.engine() != db::Engine::Sqlite;
    // Without a valid count, the rows of all stays under the number are looked at.
    const bool oneStay = ruyuancount.isValid() && !ruyuancount.isNull();
    db::Query q(&connection);
    q.setSql(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO where ZhuYuanNo = ?") +
             (oneStay ? QStringLiteral(" and RuYuanCount = ?") : QString()) +
             (server ? QStringLiteral(" for share") : QString()));
    q.setValues(oneStay ? QVariantList{zyh, ruyuancount} : QVariantList{zyh});
    if (!q.open()) {
        if (error) *error = q.lastError();
        return State::Unreadable;
    }
    // One mark other than 0 is enough: 0, 0, 1 gives Archived. No rows at all gives Open.
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        if (q.field(0).toInt() != 0) return State::Archived;
    return State::Open;
}
