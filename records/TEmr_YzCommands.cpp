// The commands of the records office's orders engine that write: each in one transaction
// of the main connection that also holds the lock new numbers are taken under, committed
// only when every statement worked.

#include "records/TEmr_Yz.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QTime>

namespace records {

namespace {

// Both the lock of each KeyTransaction and the numbering in Insert go by this name; they must stay
// the same table for the lock to cover the new numbers.
const QString kTable = QStringLiteral("CQYZD");

// An invalid time is bound as an empty value, so an order that is not stopped has no stop time in
// the table.
QVariant timeValue(const QDateTime& time) { return time.isValid() ? QVariant(time) : QVariant(); }

QDateTime now() {
    QDateTime t = QDateTime::currentDateTime();
    // Drops the milliseconds, so times are stored in whole seconds.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// One statement inside the open transaction; `affected` answers the rows it changed.
bool run(const QString& sql, const QVariantList& values, QString* error, int* affected = nullptr) {
    // The statement must run on MainConnection, where the caller's KeyTransaction was begun; on
    // another connection it would be outside that transaction and would not be undone with it.
    db::Query q(&DMod->db->MainConnection);
    q.setSql(sql);
    q.setValues(values);
    if (!q.exec()) {
        if (error) *error = q.lastError();
        return false;
    }
    // Written only on success, so callers set their counter to 0 beforehand and look at it only
    // after run has answered true.
    if (affected) *affected = q.rowsAffected();
    return true;
}

bool begin(KeyTransaction& t, QString* error) {
    if (t.Begin()) return true;
    if (error) *error = t.Error();
    return false;
}

// Ends a command: the transaction's commit decides.
TEmr_Yz::Result commit(KeyTransaction& t, QString* error) {
    if (t.Commit()) return TEmr_Yz::Result::Done;
    if (error) *error = t.Error();
    return TEmr_Yz::Result::Failed;
}

}  // namespace

bool TEmr_Yz::InsertItems(const TCzDate& order, QString* error) {
    // The order must have its number already, since each item row refers to it. An item without
    // its own time takes the order's start; this matters for pasted items, which do not pass
    // through Save. An order without items writes nothing and succeeds.
    for (const TCzDate::Item& item : order.Items) {
        if (!run(QStringLiteral("insert into CQYZDSub (CQYZDNO, Name, yf, yl, ds, pd, bz, zb, kztime)"
                                " values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {order.idNo, item.Name, item.yf, item.yl, item.ds, item.pd, item.bz, item.zb ? 1 : 0,
                  timeValue(item.kztime.isValid() ? item.kztime : order.KSSJ)},
                 error))
            return false;
    }
    return true;
}

bool TEmr_Yz::Insert(TCzDate& order, QString* error) {
    // Call this only inside a begun KeyTransaction on the same table: without the lock two
    // workstations could draw the same number.
    order.idNo = DMod->NextSerialNo(kTable, QStringLiteral("idNo"), 4, true);
    // The stay is always this engine's, whatever the order held before, so a pasted copy belongs
    // to the stay it is pasted into.
    order.ZYH = InpatientNo;
    order.LOGNO = QString::number(AdmissionCount);
    // The order's row goes in first and its items only if that worked; either failure makes the
    // caller return before the commit.
    return run(QStringLiteral("insert into CQYZD (idNo, ZYH, LOGNO, YZXM, YZRL, KSSJ, KSYS, TZSJ, TZYS, Zt)"
                              " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {order.idNo, InpatientNo, AdmissionCount, order.YZXM, order.YZRL, timeValue(order.KSSJ), order.KSYS,
                timeValue(order.TZSJ), order.TZYS, order.ZT},
               error) &&
           InsertItems(order, error);
}

TEmr_Yz::Result TEmr_Yz::Save(TCzDate& order, QString* error) {
    KeyTransaction t(DMod->db->MainConnection, kTable);
    if (!begin(t, error)) return Result::Failed;
    // Works on a copy, so that a refused or failed save leaves the caller's order without a number
    // or state that was never stored. Orders is not changed either; a new Load shows the saved
    // order.
    TCzDate stored = order;
    // The list text is rebuilt from the items at each save, and any text the caller put there is
    // replaced.
    stored.YZRL = TCzDate::TextOf(stored.Items);
    for (TCzDate::Item& item : stored.Items)
        if (!item.kztime.isValid()) item.kztime = stored.KSSJ;
    if (stored.idNo.isEmpty()) {
        stored.ZT = Unprocessed();
        if (!Insert(stored, error)) return Result::Failed;
    } else {
        int changed = 0;
        // The state is tested in the update itself, so no other workstation can change it between
        // a check and the write. The orderer, the state and the stop fields are left as stored.
        if (!run(QStringLiteral("update CQYZD set YZXM = ?, YZRL = ?, KSSJ = ? where idNo = ? and ZYH = ? and LOGNO = ?"
                                " and Zt = ?"),
                 {stored.YZXM, stored.YZRL, timeValue(stored.KSSJ), stored.idNo, InpatientNo, AdmissionCount,
                  Unprocessed()},
                 error, &changed))
            return Result::Failed;
        // No row changed means the order is gone, belongs to another stay or is no longer 未处理. The
        // items have not been touched at this point.
        if (changed == 0) return Result::Refused;
        // The items are replaced as a whole, so added, changed and removed ones need no
        // comparison.
        if (!run(QStringLiteral("delete from CQYZDSub where CQYZDNO = ?"), {stored.idNo}, error) ||
            !InsertItems(stored, error))
            return Result::Failed;
    }
    const Result r = commit(t, error);
    if (r == Result::Done) order = stored;
    return r;
}

TEmr_Yz::Result TEmr_Yz::Delete(const QStringList& ids, QString* error) {
    KeyTransaction t(DMod->db->MainConnection, kTable);
    if (!begin(t, error)) return Result::Failed;
    for (const QString& id : ids) {
        // The items go first: their condition looks up the order's row to check the stay, and
        // would find nothing once that row was deleted. A number from another stay deletes nothing
        // and is no error.
        if (!run(QStringLiteral("delete from CQYZDSub where CQYZDNO in"
                                " (select idNo from CQYZD where idNo = ? and ZYH = ? and LOGNO = ?)"),
                 {id, InpatientNo, AdmissionCount}, error) ||
            !run(QStringLiteral("delete from CQYZD where idNo = ? and ZYH = ? and LOGNO = ?"),
                 {id, InpatientNo, AdmissionCount}, error))
            return Result::Failed;
    }
    return commit(t, error);
}

TEmr_Yz::Result TEmr_Yz::Stop(const QStringList& ids, QString* error) {
    KeyTransaction t(DMod->db->MainConnection, kTable);
    if (!begin(t, error)) return Result::Failed;
    // Taken once, so all orders stopped together carry the same time.
    const QDateTime time = now();
    for (const QString& id : ids) {
        int changed = 0;
        if (!run(QStringLiteral("update CQYZD set Zt = ?, TZSJ = ?, TZYS = ? where idNo = ? and ZYH = ? and LOGNO = ?"
                                " and Zt = ?"),
                 {Stopped(), time, DMod->person.XM, id, InpatientNo, AdmissionCount, Unprocessed()}, error, &changed))
            return Result::Failed;
        // One refusal undoes the whole command: if the third of three orders is no longer 未处理, the
        // first two are not committed either. A number listed twice is refused too, as its first
        // update has already changed the state.
        if (changed == 0) return Result::Refused;
    }
    return commit(t, error);
}

TEmr_Yz::Result TEmr_Yz::Paste(QString* error) {
    KeyTransaction t(DMod->db->MainConnection, kTable);
    if (!begin(t, error)) return Result::Failed;
    // Each copy is taken by value because Insert writes the new number into it; Copied stays as it
    // was and can be pasted again. With nothing copied the command commits without a change and
    // answers Done.
    for (TCzDate copy : Copied) {
        copy.ZT = Unprocessed();
        // A copied order may have been stopped; as a new one it must not carry the old stop time
        // and name. Its start time and orderer are kept.
        copy.TZSJ = QDateTime();
        copy.TZYS.clear();
        if (!Insert(copy, error)) return Result::Failed;
    }
    return commit(t, error);
}

TEmr_Yz::Result TEmr_Yz::Reorganise(QString* error) {
    KeyTransaction t(DMod->db->MainConnection, kTable);
    if (!begin(t, error)) return Result::Failed;
    // A stay without unprocessed orders is not refused: zero changed rows is fine here and the
    // marker is still written.
    if (!run(QStringLiteral("update CQYZD set Zt = ? where ZYH = ? and LOGNO = ? and Zt = ?"),
             {Voided(), InpatientNo, AdmissionCount, Unprocessed()}, error))
        return Result::Failed;
    TCzDate marker;
    // The marker has no items to build a text from, so its text is set directly. Its state is not
    // 未处理, so a later Reorganise does not void it.
    marker.YZRL = Reorganised();
    marker.ZT = Reorganised();
    marker.KSSJ = now();
    marker.KSYS = DMod->person.XM;
    if (!Insert(marker, error)) return Result::Failed;
    return commit(t, error);
}

}  // namespace records
