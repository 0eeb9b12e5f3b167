/*
 * Answers a tightened filter from the rows of the last query. The store call keeps the filter,
 * user, dialect and rows; narrowed() first checks that the new filter is covered by the old one,
 * then tests the rows against the added texts and appends the granted stays again. When it gives
 * nothing, the caller has to query.
 */
#include "patients/PatientListRows.h"

#include "platform/db/SqlLike.h"

#include <algorithm>

PatientListRows::PatientListRows(bool diagnosisRead) : diagnosis_(diagnosisRead) {}

void PatientListRows::store(const PatientFilter& filter, const QString& userGzkh, bool sqliteDialect,
                            const PatientQuery::Result& result) {
    filter_ = filter;
    gzkh_ = userGzkh;
    sqlite_ = sqliteDialect;
    // Cards past the found count are granted stays appended by AddGranted. They are left out
    // because the filters do not apply to them; they are kept in full in granted_.
    found_.assign(result.cards.begin(), result.cards.begin() + result.found);
    granted_ = result.granted;
}

void PatientListRows::clear() {
    filter_.reset();
    found_.clear();
    granted_.clear();
}

std::vector<PatientListRows::Text> PatientListRows::texts() const {
    std::vector<Text> t{{&PatientFilter::bed, &TRoomDate::chuanghao},
                        {&PatientFilter::zyh, &TRoomDate::ZhuYuanNo},
                        {&PatientFilter::name, &TRoomDate::PeopleName},
                        {&PatientFilter::caseNo, &TRoomDate::BingAnHao}};
    // Without the diagnosis in the rows, a changed diagnosis text counts as any other difference
    // and narrows() refuses it.
    if (diagnosis_) t.push_back({&PatientFilter::diagnosis, &TRoomDate::RuYuanZhenDuan});
    return t;
}

bool PatientListRows::narrows(const PatientFilter& f) const {
    // Everything but the texts the rows hold must be as it was.
    PatientFilter same = f;
    for (const Text& t : texts()) same.*t.filter = *filter_.*t.filter;
    if (!(same == *filter_)) return false;
    // Each text is the one read, or new where none was; the database compares it otherwise.
    for (const Text& t : texts()) {
        const QString now = (f.*t.filter).trimmed(), before = (*filter_.*t.filter).trimmed();
        if (now == before) continue;
        // From empty to "123" can be applied to the rows; from "12" to "123" is refused, as is
        // removing a text.
        if (!before.isEmpty() || !db::SqlLike::canMatch(now)) return false;
    }
    return true;
}

std::optional<PatientQuery::Result> PatientListRows::narrowed(const PatientFilter& f, const QString& userGzkh) const {
    // The stored filter must be tested first, since narrows() dereferences it. The user matters
    // because the granted rows were read for one user.
    if (!filter_ || userGzkh != gzkh_ || !narrows(f)) return std::nullopt;
    const db::Engine engine = sqlite_ ? db::Engine::Sqlite : db::Engine::Postgres;
    std::vector<std::pair<QString, QString TRoomDate::*>> added;
    for (const Text& t : texts()) {
        const QString text = (f.*t.filter).trimmed();
        if (!text.isEmpty() && (*filter_.*t.filter).trimmed().isEmpty())
            added.emplace_back(db::SqlLike::Containing(text), t.card);  // as the query binds it
    }
    PatientQuery::Result r;
    r.ok = true;
    for (const TRoomDate& c : found_)
        if (std::all_of(added.begin(), added.end(),
                        [&](const auto& a) { return db::SqlLike::matches(c.*a.second, a.first, engine); }))
            r.cards.push_back(c);
    // Counted before the granted stays are appended, as in PatientQuery::Run. A granted stay that
    // the new text removed from the found rows comes back through AddGranted.
    r.found = int(r.cards.size());
    r.granted = granted_;
    PatientQuery::AddGranted(r);
    return r;
}
