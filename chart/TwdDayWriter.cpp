#include "chart/TwdDayWriter.h"

#include "core/KeyTransaction.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

namespace {

const QString kDays = QStringLiteral("Emr_TwdDate");

QString marks(qsizetype n) { return QStringLiteral("?") + QStringLiteral(", ?").repeated(int(n) - 1); }

}  // namespace

TwdDayWriter::TwdDayWriter(db::Connection& connection) : c_(connection) {}

QString TwdDayWriter::NextId() {
    return TDMod::NextSerialNoOn(c_, kDays, QStringLiteral("idNo"), 5, true, &error_);
}

bool TwdDayWriter::run(const QString& sql, const QVariantList& values) {
    db::Query q(&c_);
    q.setSql(sql);
    q.setValues(values);
    if (q.exec()) return true;
    error_ = q.lastError();
    return false;
}

bool TwdDayWriter::taken(const QString& id) {
    db::Query q(&c_);
    q.setSql(QStringLiteral("select idNo from Emr_TwdDate where idNo = ?"));
    q.setValues({id});
    return q.open() && !q.isEmpty();
}

bool TwdDayWriter::Write(const QStringList& gone, const QStringList& columns, const QVariantList& values,
                         const QList<Ttwdatesub>& times, bool cooling) {
    id_.clear();
    error_.clear();
    KeyTransaction transaction(c_, kDays);
    if (!c_.inTransaction() && !transaction.Begin()) {
        error_ = transaction.Error();
        return false;
    }
    for (const QString& id : gone)
        if (!run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {id}) ||
            !run(QStringLiteral("delete from Emr_TwdDate where idNo = ?"), {id}))
            return false;

    // Under the lock no writer of ours takes the same key; one that does not lock (an
    // older program) may still have, and then the next key is tried.
    const QString insertDay = QStringLiteral("insert into Emr_TwdDate (idNo, ") + columns.join(QStringLiteral(", ")) +
                              QStringLiteral(") values (") + marks(columns.size() + 1) + QStringLiteral(")");
    QVariantList day = values;
    day.prepend(QString());
    for (int attempt = 1;; ++attempt) {
        day[0] = NextId();
        if (day[0].toString().isEmpty()) return false;
        if (run(insertDay, day)) break;
        if (attempt >= 5 || !taken(day[0].toString())) return false;
    }
    const QString id = day[0].toString();

    const QString insertSlot = cooling ? QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event,"
                                                        " eventtime, wljw) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                       : QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event,"
                                                        " eventtime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Ttwdatesub& s : times) {
        QVariantList v{id, s.htime, s.kb, s.yb, s.gb, s.mb, s.hx, s.xl, s.event,
                       s.eventtime.isValid() ? QVariant(s.eventtime) : QVariant(QMetaType::fromType<QDateTime>())};
        if (cooling) v << s.wljw;
        if (!run(insertSlot, v)) return false;
    }
    if (transaction.Open() && !transaction.Commit()) {
        error_ = transaction.Error();
        return false;
    }
    id_ = id;
    return true;
}
