/*
 * Builds the chart calendar of a patient number in memory: which stay each charted day belongs to,
 * the seven-day pages of each stay and its operation dates. Both Load overloads go through load,
 * which empties the lists, reads admissions first because stayOf assigns days by them, then reads
 * days, derives the weeks from their span and finally collects operations. The page and operation
 * queries afterwards work on these lists without touching the database. AddDay puts a further day
 * into them but leaves the weeks as loaded.
 */
#include "chart/TwdCalendar.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <algorithm>

// The whole trimmed text has to match one of the formats, so a date followed by a time gives an
// invalid date, and load then skips that day.
QDate TwdCalendar::ReadDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

// A stored count that is a known admission is kept, and so is any count when no admissions are
// loaded.
QString TwdCalendar::stayOf(const QString& stored, const QDate& date) const {
    if (admissions_.contains(stored) || admissions_.isEmpty()) return stored;
    // A day written without its stay belongs to the stay it falls in.
    QString best;
    // The latest admission on or before the day wins: with stay 1 from 10 January and stay 2 from
    // 5 March, 1 February goes to 1 and 5 March to 2.
    QDate bestDate;
    for (auto it = admissions_.begin(); it != admissions_.end(); ++it)
        if (it.value().isValid() && it.value() <= date && (!bestDate.isValid() || it.value() > bestDate)) {
            best = it.key();
            bestDate = it.value();
        }
    if (!best.isEmpty()) return best;
    // The day precedes every dated admission, so it goes to the earliest one; the comparison puts
    // admissions without a date last. The map cannot be empty here, so the iterator is valid.
    return std::min_element(admissions_.begin(), admissions_.end(),
                            [](const QDate& a, const QDate& b) { return a.isValid() && (!b.isValid() || a < b); })
        .key();
}

void TwdCalendar::Load(const QString& zyh, std::optional<int> ruyuancount, const QString& operatorName) {
    load(nullptr, zyh, ruyuancount, operatorName);
}

void TwdCalendar::Load(db::Connection& connection, const QString& zyh, std::optional<int> ruyuancount) {
    load(&connection, zyh, ruyuancount, {});
}

bool TwdCalendar::read(db::Query& q, const QString& sql, const QVariantList& values) const {
    if (connection_) {
        q.setConnection(connection_);
        q.setSql(sql);
        q.setValues(values);
        return q.open();
    }
    bool ok = false;
    DMod->db->Query(q, sql, true, values, &ok);
    return ok;
}

void TwdCalendar::load(db::Connection* connection, const QString& zyh, std::optional<int> ruyuancount,
                       const QString& operatorName) {
    admissions_.clear();
    days_.clear();
    weeks_.clear();
    operations_.clear();
    connection_ = connection;
    // The lists are already cleared, so without a database the calendar is empty rather than left
    // from the previous load.
    if (!connection && (!DMod || !DMod->db)) return;
    QString stay = QStringLiteral(" zyh = ?");
    QVariantList values{zyh};
    if (ruyuancount) {
        stay += QStringLiteral(" and ruyuancount = ?");
        values << *ruyuancount;
    }

    db::Query a;
    QVariantList admissionValues{zyh};
    if (ruyuancount) admissionValues << *ruyuancount;
    read(a,
         QStringLiteral("select RuYuanCount, RuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = ?") +
             (ruyuancount ? QStringLiteral(" and RuYuanCount = ?") : QString()),
         admissionValues);
    for (bool more = a.first(); more && !a.eof(); more = a.next())
        admissions_.insert(a.field(QStringLiteral("RuYuanCount")).toString().trimmed(),
                           a.field(QStringLiteral("RuYuanDate")).toDateTime().date());
    // The requested stay stays known without an admission date; its weeks then begin at its first
    // charted day.
    if (ruyuancount && admissions_.isEmpty()) admissions_.insert(QString::number(*ruyuancount), QDate());

    db::Query q;
    QVariantList dayValues = values;
    if (!operatorName.isEmpty()) dayValues << operatorName;
    read(q,
         QStringLiteral("select idNo, date, ruyuancount from Emr_TwdDate where") + stay +
             (operatorName.isEmpty() ? QString() : QStringLiteral(" and operator = ?")),
         dayValues);
    QMap<QString, int> index;   // day by key
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QDate date = ReadDate(q.field(QStringLiteral("date")).toString());
        if (!date.isValid()) continue;   // no place on any week
        const QString stored = ruyuancount ? QString::number(*ruyuancount)
                                           : q.field(QStringLiteral("ruyuancount")).toString().trimmed();
        // The size before the append is the position the day is about to take.
        index.insert(q.field(QStringLiteral("idNo")).toString(), int(days_.size()));
        days_.append({q.field(QStringLiteral("idNo")).toString(), stayOf(stored, date), date});
    }

    // Each stay's weeks, the stays in the order they began.
    QMap<QString, std::pair<QDate, QDate>> spans;   // first and last chart day by stay
    for (const Day& d : days_) {
        auto it = spans.find(d.stay);
        if (it == spans.end())
            spans.insert(d.stay, {d.date, d.date});
        else
            *it = {std::min(it->first, d.date), std::max(it->second, d.date)};
    }
    QList<Week> starts;
    for (auto it = spans.begin(); it != spans.end(); ++it) {
        const QDate admission = admissions_.value(it.key());
        // Page one starts on the admission day, unless that is unknown or later than the first
        // charted day, which would otherwise fall before the first page.
        const QDate first = admission.isValid() && admission <= it->first ? admission : it->first;
        starts.append({it.key(), first, admission});
    }
    std::stable_sort(starts.begin(), starts.end(), [](const Week& a, const Week& b) { return a.first < b.first; });
    for (const Week& s : starts) {
        // Last day included: from 1 March to 7 March the span is 6 and gives one week, to 8 March
        // it is 7 and gives two.
        const qint64 span = s.first.daysTo(spans.value(s.stay).second);
        for (qint64 w = 0; w <= span / 7; ++w) weeks_.append({s.stay, s.first.addDays(7 * w), s.admission});
    }

    // The operations: days with the event "手术" in one of their slots.
    if (!operatorName.isEmpty()) return;
    // A load for one operator has returned by now, so its operation lists stay empty.
    db::Query o;
    QVariantList operationValues = values;
    operationValues << QStringLiteral("手术");
    read(o,
         QStringLiteral("select idNo from Emr_TwdDate d where") + stay +
             QStringLiteral(" and exists (select 1 from Erm_TwdSub s where s.twdno = d.idNo and s.event = ?)"),
         operationValues);
    for (bool more = o.first(); more && !o.eof(); more = o.next()) {
        // Days skipped above for an unreadable date are not in the index and give -1.
        const int i = index.value(o.field(QStringLiteral("idNo")).toString(), -1);
        if (i >= 0) operations_[days_[i].stay].append(days_[i].date);
    }
    // AddDay's upper_bound and the backward search in DaysAfterOperation both need ascending
    // dates.
    for (QList<QDate>& dates : operations_) std::sort(dates.begin(), dates.end());
}

TwdCalendar::Day TwdCalendar::AddDay(const QString& idNo, const QString& storedCount, const QDate& date,
                                     bool operation) {
    const Day day{idNo, stayOf(storedCount.trimmed(), date), date};
    if (!date.isValid()) return day;   // no place on any week, as when loaded
    days_.append(day);
    if (operation) {
        QList<QDate>& dates = operations_[day.stay];
        dates.insert(std::upper_bound(dates.begin(), dates.end(), date), date);
    }
    return day;
}

// Pages count from 1; outside the range the week has an invalid first date, which DaysOf tests
// for.
TwdCalendar::Week TwdCalendar::WeekAt(int page) const {
    if (page < 1 || page > weeks_.size()) return {};
    return weeks_[page - 1];
}

QList<std::pair<int, QString>> TwdCalendar::DaysOf(int page) const {
    const Week week = WeekAt(page);
    QMap<int, QString> byColumn;
    if (!week.first.isValid()) return {};
    for (const Day& d : days_) {
        const qint64 column = week.first.daysTo(d.date);
        // Columns 0 to 6 are days from the week's first date. The stay is compared too, since
        // weeks of different stays can cover the same dates.
        if (d.stay != week.stay || column < 0 || column > 6) continue;
        QString& id = byColumn[int(column)];
        // When several days share a date, the idNo that is greater as text is shown.
        if (id.isEmpty() || d.idNo > id) id = d.idNo;
    }
    QList<std::pair<int, QString>> out;
    for (auto it = byColumn.begin(); it != byColumn.end(); ++it) out.append({it.key(), it.value()});
    return out;
}

// With operations on 3 and 10 March, 9 March gives 6 and 12 March gives 2. A date before the first
// operation gives 0, as does a stay with none.
int TwdCalendar::DaysAfterOperation(const QString& stay, const QDate& date) const {
    const QList<QDate> dates = operations_.value(stay);
    // An operation on the day itself starts the count again there: its day is 0, as the
    // admission day is for the day of the stay.
    for (auto it = dates.rbegin(); it != dates.rend(); ++it)
        if (*it <= date) return int(it->daysTo(date));
    return 0;
}
