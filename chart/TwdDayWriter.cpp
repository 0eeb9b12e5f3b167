#include "chart/TwdDayWriter.h"

#include "chart/TwdCalendar.h"
#include "core/KeyTransaction.h"
#include "core/StayArchive.h"
#include "core/TDMod.h"
#include "platform/db/AdvisoryLock.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <QHash>

#include <algorithm>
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

bool TwdDayWriter::lockStay(const QString& zyh) {
    return db::AdvisoryLock::Take(c_, db::AdvisoryLock::ChartDays, zyh, &error_);
}

bool TwdDayWriter::insertSlots(const QString& id, const Day& day) {
    // Several slots a statement: each statement is a round trip inside the transaction.
    constexpr qsizetype perStatement = 25;
    const QString columns = QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event, eventtime") +
                            (day.cooling ? QStringLiteral(", wljw) values ") : QStringLiteral(") values "));
    const QString row = day.cooling ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                    : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (qsizetype from = 0; from < day.times.size(); from += perStatement) {
        QStringList rows;
        QVariantList v;
        for (qsizetype i = from; i < qMin(from + perStatement, day.times.size()); ++i) {
            const Ttwdatesub& s = day.times[i];
            v << id << s.htime << s.kb << s.yb << s.gb << s.mb << s.hx << s.xl << s.event
              << (s.eventtime.isValid() ? QVariant(s.eventtime) : QVariant(QMetaType::fromType<QDateTime>()));
            if (day.cooling) v << s.wljw;
            rows << row;
        }
        if (!run(columns + rows.join(QStringLiteral(", ")), v)) return false;
    }
    return true;
}

namespace {

bool hasOperation(const QList<Ttwdatesub>& times) {
    return std::any_of(times.begin(), times.end(),
                       [](const Ttwdatesub& s) { return s.event == QStringLiteral("手术"); });
}

// What a count of days after the operation typed on a day does when the chart's operations
// move it from was to now: it stays, follows (it was the proposal) or is named to the user.
enum class TypedCount { Stays, Follows, Disagrees };
TypedCount typedCountOf(const QString& was, const QString& now, const QString& typed) {
    if (was == now || typed.isEmpty() || typed == now) return TypedCount::Stays;
    return typed == was ? TypedCount::Follows : TypedCount::Disagrees;
}

// The value of a column of the day row, found as the engines find it (any case); -1 for none.
qsizetype columnOf(const QStringList& columns, const QString& name) {
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

bool TwdDayWriter::Save(const Day& day, const QString& edited, const QStringList& gone) {
    id_.clear();
    error_.clear();
    refused_ = false;
    disagreeing_.clear();
    if (day.date > QDate::currentDate()) return refuse(FutureText(day.date));
    // The stay's lock first: the other desks' saves of other stays go on meanwhile. The
    // table's key lock only at the end, for a new day's key.
    KeyTransaction transaction(c_, kDays);
    if (!c_.inTransaction() && !transaction.BeginWriting()) {
        error_ = transaction.Error();
        return false;
    }
    if (!lockStay(day.zyh)) return false;
    // The stay of the day as stored, for a corrected one; the form's for a new one.
    Stay stay{day.zyh, day.ruyuancount};
    bool found = false;
    if (!edited.isEmpty() && !stayOf(edited, stay, found)) return false;
    if (!found) stay = {day.zyh, day.ruyuancount};
    if (stay.zyh != day.zyh && !lockStay(stay.zyh)) return false;
    // Read under the stay's row lock: an archiving at another desk either came first and is
    // seen, or waits for this save.
    if (!open(stay)) return false;
    TwdCalendar before;
    before.Load(c_, stay.zyh, countOf(stay.ruyuancount));

    for (const QString& id : gone)
        if (id != edited && (!run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {id}) ||
                             !run(QStringLiteral("delete from Emr_TwdDate where idNo = ?"), {id})))
            return false;

    if (found) {
        // Corrected where it stands: its key, its stay and its place among the keys stay.
        QStringList sets;
        for (const QString& column : day.columns) sets << column + QStringLiteral(" = ?");
        QVariantList values = day.values;
        values << edited;
        if (!run(QStringLiteral("update Emr_TwdDate set ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" where idNo = ?"),
                 values) ||
            !run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {edited}) || !insertSlots(edited, day))
            return false;
        TwdCalendar after;
        after.Load(c_, stay.zyh, countOf(stay.ruyuancount));
        if (!followOperations(stay, before, after) || !commit(transaction)) return false;
        id_ = edited;
        return true;
    }

    // A new day: the stay's other days follow it before it is written, it with them.
    TwdCalendar after;
    after.Load(c_, stay.zyh, countOf(stay.ruyuancount));
    const std::optional<int> count = countOf(day.ruyuancount);
    const TwdCalendar::Day added =
        after.AddDay(QString(), count ? QString::number(*count) : QString(), day.date, hasOperation(day.times));
    QStringList columns{QStringLiteral("Zyh")};
    QVariantList values{day.zyh};
    if (count) {
        columns << QStringLiteral("ruyuancount");
        values << *count;
    }
    columns << day.columns;
    values << day.values;
    if (!followOperations(stay, before, after)) return false;
    const QString was = countText(before.DaysAfterOperation(added.stay, day.date));
    const QString now = countText(after.DaysAfterOperation(added.stay, day.date));
    const qsizetype typedAt = columnOf(columns, QStringLiteral("edt_SSTS"));
    const QString typed = typedAt < 0 ? QString() : values[typedAt].toString().trimmed();
    switch (typedCountOf(was, now, typed)) {
    case TypedCount::Stays: break;
    case TypedCount::Follows:
        for (const char* name : {"edt_SSTS", "ssts"}) {
            const qsizetype at = columnOf(columns, QLatin1String(name));
            if (at >= 0) {
                values[at] = now;
            } else {
                columns << QLatin1String(name);
                values << now;
            }
        }
        break;
    case TypedCount::Disagrees: {
        // In date order with the stored days, after those of its own date.
        const QString date = day.date.toString(QStringLiteral("yyyy-MM-dd"));
        const auto later = std::find_if(disagreeing_.begin(), disagreeing_.end(),
                                        [&date](const QString& d) { return d.left(10) > date; });
        disagreeing_.insert(later, disagreement(day.date, typed, now));
        break;
    }
    }

    // Under the key lock no writer of ours takes the same key; one that does not lock (an
    // older program) may still have, and then the next key is tried. From here to the
    // commit the other desks' new days wait: the day and its slots, two statements.
    if (!transaction.LockKeys()) {
        error_ = transaction.Error();
        return false;
    }
    const QString insertDay = QStringLiteral("insert into Emr_TwdDate (idNo, ") + columns.join(QStringLiteral(", ")) +
                              QStringLiteral(") values (") + marks(columns.size() + 1) + QStringLiteral(")");
    values.prepend(QString());
    for (int attempt = 1;; ++attempt) {
        values[0] = NextId();
        if (values[0].toString().isEmpty()) return false;
        if (run(insertDay, values)) break;
        if (attempt >= 5 || !taken(values[0].toString())) return false;
    }
    const QString id = values[0].toString();
    if (!insertSlots(id, day) || !commit(transaction)) return false;
    id_ = id;
    error_.clear();   // a key tried before and found taken is no failure
    return true;
}

bool TwdDayWriter::commit(KeyTransaction& transaction) {
    if (!transaction.Open() || transaction.Commit()) return true;
    error_ = transaction.Error();
    return false;
}

bool TwdDayWriter::Delete(const QString& id) {
    error_.clear();
    refused_ = false;
    disagreeing_.clear();
    // No key is taken: the stay's lock alone.
    KeyTransaction transaction(c_, kDays);
    if (!c_.inTransaction() && !transaction.BeginWriting()) {
        error_ = transaction.Error();
        return false;
    }
    Stay stay;
    bool found = false;
    if (!stayOf(id, stay, found)) return false;
    if (!found) return true;   // another desk took it away first
    if (!lockStay(stay.zyh)) return false;
    // Read again under the lock: a desk that held it may have moved or removed the day.
    if (!stayOf(id, stay, found)) return false;
    if (!found) return true;
    if (!open(stay)) return false;
    TwdCalendar before;
    before.Load(c_, stay.zyh, countOf(stay.ruyuancount));
    if (!run(QStringLiteral("delete from Erm_TwdSub where twdno = ?"), {id}) ||
        !run(QStringLiteral("delete from Emr_TwdDate where idNo = ?"), {id}))
        return false;
    TwdCalendar after;
    after.Load(c_, stay.zyh, countOf(stay.ruyuancount));
    return followOperations(stay, before, after) && commit(transaction);
}

QString TwdDayWriter::disagreement(const QDate& date, const QString& typed, const QString& now) {
    return QStringLiteral("%1（填写%2，按手术日期应为%3）")
        .arg(date.toString(QStringLiteral("yyyy-MM-dd")), typed, now.isEmpty() ? QStringLiteral("空") : now);
}

bool TwdDayWriter::followOperations(const Stay& stay, const TwdCalendar& before, const TwdCalendar& after) {
    QHash<QString, const TwdCalendar::Day*> days;
    for (const TwdCalendar::Day& d : after.Days())
        if (!d.idNo.isEmpty()) days.insert(d.idNo, &d);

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
        // An empty count is counted where it is drawn.
        const QString typed = stored.DaysAfterOperation().trimmed();
        switch (typedCountOf(was, now, typed)) {
        case TypedCount::Stays: break;
        case TypedCount::Follows: corrections.append({d->idNo, now}); break;
        case TypedCount::Disagrees: disagreeing_ << disagreement(d->date, typed, now); break;
        }
    }
    for (const Correction& c : corrections)
        if (!run(QStringLiteral("update Emr_TwdDate set edt_SSTS = ?, ssts = ? where idNo = ?"), {c.days, c.days, c.id}))
            return false;
    return true;
}
