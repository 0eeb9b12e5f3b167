#include "chart/TwdDayWriter.h"

#include "chart/TwdCalendar.h"
#include "core/KeyTransaction.h"
#include "core/StayArchive.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QHash>
#include <optional>

namespace {

const QString kDays = QStringLiteral("Emr_TwdDate");

QString marks(qsizetype n) { return QStringLiteral("?") + QStringLiteral(", ?").repeated(int(n) - 1); }

QString countText(int days) { return days > 0 ? QString::number(days) : QString(); }

std::optional<int> countOf(const QVariant& ruyuancount) {
    bool ok = false;
    const int n = ruyuancount.toInt(&ok);
    if (!ruyuancount.isValid() || ruyuancount.isNull() || !ok) return std::nullopt;
    return n;
}

}  // namespace

TwdDayWriter::TwdDayWriter(db::Connection& connection) : c_(connection) {}

QString TwdDayWriter::ArchivedText() { return QStringLiteral("当前患者已经归档，体温单不能再录入、修改或删除！"); }

QString TwdDayWriter::FutureText(const QDate& date) {
    return QStringLiteral("测量日期%1在今天以后，不能录入还没有到的日子的数据！").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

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

bool TwdDayWriter::stayOf(const QString& id, Stay& stay, bool& found) {
    db::Query q(&c_);
    q.setSql(QStringLiteral("select Zyh, ruyuancount from Emr_TwdDate where idNo = ?"));
    q.setValues({id});
    if (!q.open()) {
        error_ = q.lastError();
        return false;
    }
    found = !q.isEmpty();
    if (found) {
        q.first();
        stay.zyh = q.field(QStringLiteral("Zyh")).toString();
        const db::Field count = q.field(QStringLiteral("ruyuancount"));
        stay.ruyuancount = count.isNull() ? QVariant() : QVariant(count.toInt());
    }
    return true;
}

bool TwdDayWriter::refuse(const QString& message) {
    error_ = message;
    refused_ = true;
    return false;
}

bool TwdDayWriter::open(const Stay& stay) {
    QString error;
    switch (StayArchive::Read(c_, stay.zyh, stay.ruyuancount, &error)) {
    case StayArchive::State::Open: return true;
    case StayArchive::State::Archived: return refuse(ArchivedText());
    case StayArchive::State::Unreadable: break;
    }
    error_ = error;
    return false;
}

bool TwdDayWriter::insertSlots(const QString& id, const Day& day) {
    const QString insertSlot = day.cooling
                                   ? QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event,"
                                                    " eventtime, wljw) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   : QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event,"
                                                    " eventtime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Ttwdatesub& s : day.times) {
        QVariantList v{id, s.htime, s.kb, s.yb, s.gb, s.mb, s.hx, s.xl, s.event,
                       s.eventtime.isValid() ? QVariant(s.eventtime) : QVariant(QMetaType::fromType<QDateTime>())};
        if (day.cooling) v << s.wljw;
        if (!run(insertSlot, v)) return false;
    }
    return true;
}

bool TwdDayWriter::Save(const Day& day, const QString& edited, const QStringList& gone) {
    id_.clear();
    error_.clear();
    refused_ = false;
    disagreeing_.clear();
    if (day.date > QDate::currentDate()) return refuse(FutureText(day.date));
    KeyTransaction transaction(c_, kDays);
    if (!c_.inTransaction() && !transaction.Begin()) {
        error_ = transaction.Error();
        return false;
    }
    // The stay of the day as stored, for a corrected one; the form's for a new one.
    Stay stay{day.zyh, day.ruyuancount};
    bool found = false;
    if (!edited.isEmpty() && !stayOf(edited, stay, found)) return false;
    if (!found) stay = {day.zyh, day.ruyuancount};
    if (!open(stay)) return false;
    TwdCalendar before;
    before.Load(c_, stay.zyh, countOf(stay.ruyuancount));

    for (const QString& id : gone)
        if (id != edited && (!run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {id}) ||
                             !run(QStringLiteral("delete from Emr_TwdDate where idNo = ?"), {id})))
            return false;

    QString id;
    if (found) {
        // Corrected where it stands: its key, its stay and its place among the keys stay.
        QStringList sets;
        for (const QString& column : day.columns) sets << column + QStringLiteral(" = ?");
        QVariantList values = day.values;
        values << edited;
        if (!run(QStringLiteral("update Emr_TwdDate set ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" where idNo = ?"),
                 values) ||
            !run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {edited}))
            return false;
        id = edited;
    } else {
        QStringList columns{QStringLiteral("Zyh")};
        QVariantList values{day.zyh};
        if (countOf(day.ruyuancount)) {
            columns << QStringLiteral("ruyuancount");
            values << *countOf(day.ruyuancount);
        }
        columns << day.columns;
        values << day.values;
        // Under the lock no writer of ours takes the same key; one that does not lock (an
        // older program) may still have, and then the next key is tried.
        const QString insertDay = QStringLiteral("insert into Emr_TwdDate (idNo, ") + columns.join(QStringLiteral(", ")) +
                                  QStringLiteral(") values (") + marks(columns.size() + 1) + QStringLiteral(")");
        values.prepend(QString());
        for (int attempt = 1;; ++attempt) {
            values[0] = NextId();
            if (values[0].toString().isEmpty()) return false;
            if (run(insertDay, values)) break;
            if (attempt >= 5 || !taken(values[0].toString())) return false;
        }
        id = values[0].toString();
    }
    if (!insertSlots(id, day) || !followOperations(stay, before)) return false;
    if (transaction.Open() && !transaction.Commit()) {
        error_ = transaction.Error();
        return false;
    }
    id_ = id;
    error_.clear();   // a key tried before and found taken is no failure
    return true;
}

bool TwdDayWriter::Delete(const QString& id) {
    error_.clear();
    refused_ = false;
    disagreeing_.clear();
    KeyTransaction transaction(c_, kDays);
    if (!c_.inTransaction() && !transaction.Begin()) {
        error_ = transaction.Error();
        return false;
    }
    Stay stay;
    bool found = false;
    if (!stayOf(id, stay, found)) return false;
    if (!found) return true;   // another desk took it away first
    if (!open(stay)) return false;
    TwdCalendar before;
    before.Load(c_, stay.zyh, countOf(stay.ruyuancount));
    if (!run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {id}) ||
        !run(QStringLiteral("delete from Emr_TwdDate where idNo = ?"), {id}) || !followOperations(stay, before))
        return false;
    if (transaction.Open() && !transaction.Commit()) {
        error_ = transaction.Error();
        return false;
    }
    return true;
}

bool TwdDayWriter::followOperations(const Stay& stay, const TwdCalendar& before) {
    TwdCalendar after;
    after.Load(c_, stay.zyh, countOf(stay.ruyuancount));
    QHash<QString, const TwdCalendar::Day*> days;
    for (const TwdCalendar::Day& d : after.Days()) days.insert(d.idNo, &d);

    db::Query q(&c_);
    const std::optional<int> count = countOf(stay.ruyuancount);
    q.setSql(QStringLiteral("select idNo, date, edt_SSTS, ssts from Emr_TwdDate where zyh = ?") +
             (count ? QStringLiteral(" and ruyuancount = ?") : QString()) + QStringLiteral(" order by date, idNo"));
    q.setValues(count ? QVariantList{stay.zyh, *count} : QVariantList{stay.zyh});
    if (!q.open()) {
        error_ = q.lastError();
        return false;
    }
    struct Correction {
        QString id, days;
    };
    QList<Correction> corrections;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const TwdCalendar::Day* d = days.value(q.field(QStringLiteral("idNo")).toString());
        if (!d) continue;
        const QString was = countText(before.DaysAfterOperation(d->stay, d->date));
        const QString now = countText(after.DaysAfterOperation(d->stay, d->date));
        if (was == now) continue;
        TTwdDate stored;
        stored.edt_SSTS = q.field(QStringLiteral("edt_SSTS")).toString();
        stored.ssts = q.field(QStringLiteral("ssts")).toString();
        const QString typed = stored.DaysAfterOperation().trimmed();
        if (typed.isEmpty()) continue;   // counted where it is drawn
        if (typed == was)
            corrections.append({d->idNo, now});
        else if (typed != now)
            disagreeing_ << QStringLiteral("%1（填写%2，按手术日期应为%3）")
                                .arg(d->date.toString(QStringLiteral("yyyy-MM-dd")), typed,
                                     now.isEmpty() ? QStringLiteral("空") : now);
    }
    for (const Correction& c : corrections)
        if (!run(QStringLiteral("update Emr_TwdDate set edt_SSTS = ?, ssts = ? where idNo = ?"), {c.days, c.days, c.id}))
            return false;
    return true;
}
