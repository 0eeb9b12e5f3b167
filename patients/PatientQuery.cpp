/*
 * Builds and runs the list's two queries: the stays that match the filter, and the stays granted
 * to the user, which ignore the filter. The options decide which columns, conditions and orders
 * take part, and the dialect decides how texts and dates are compared. Run() reads both results
 * into cards through the same column lookup and appends the granted stays not yet shown. The
 * filter's cards come first and are counted in found, a layout PatientListRows relies on to
 * separate them again.
 */
#include "patients/PatientQuery.h"

#include "patients/NameOrder.h"
#include "platform/db/SqlLike.h"

#include <algorithm>

namespace {

QString pattern(const QString& text) { return db::SqlLike::Containing(text.trimmed()); }

}  // namespace

PatientQuery::PatientQuery(const BrListOptions& options, bool sqliteDialect)
    : options_(options), sqlite_(sqliteDialect) {}

// SQLite's like ignores the case of Latin letters; ilike keeps PostgreSQL the same.
QString PatientQuery::contains(const QString& column) const {
    // The column name is put into the SQL directly, so it must come from the code, as in
    // MainStatement; the user's text is bound to the placeholder. The escape clause belongs to the
    // pattern built by SqlLike and must stay with it.
    return QStringLiteral(" and %1 %2 ?").arg(column, sqlite_ ? QStringLiteral("like") : QStringLiteral("ilike")) +
           db::SqlLike::kEscape;
}

// Dates are compared by their day, so that a bound takes in the whole of its day.
QString PatientQuery::datePart(const QString& column) const {
    // A stay admitted at "2024-05-31 18:20" is cut to "2024-05-31" and meets an upper bound of
    // that day; the longer text would compare as greater. Year-first dates sort as text in date
    // order.
    return sqlite_ ? QStringLiteral("substr(%1, 1, 10)").arg(column)
                   : QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column);
}

QString PatientQuery::orderClause(const PatientFilter& f) const {
    // With the order choice enabled, orderMode and state have no influence, and an empty choice
    // leaves the order to the database.
    if (options_.orderChoice) {
        if (f.orderChoice == QStringLiteral("按姓名排序")) return QStringLiteral(" order by PeopleName");
        if (f.orderChoice == QStringLiteral("按床位排序")) return QStringLiteral(" order by ChuangHao");
        if (f.orderChoice == QStringLiteral("按住院号排序")) return QStringLiteral(" order by ZhuYuanNo");
        return {};
    }
    if (f.orderMode == 1) return QStringLiteral(" order by PeopleName");
    if (f.state == QStringLiteral("在院")) return QStringLiteral(" order by RuYuanDate");
    if (f.state == QStringLiteral("出院")) return QStringLiteral(" order by ChuYuanDate");
    return {};
}

// Placeholders are bound by position, so each condition must append its SQL and its values in the
// same order. A new condition has to keep the two together.
TDataBase::Statement PatientQuery::MainStatement(const PatientFilter& f) const {
    TDataBase::Statement s;
    QStringList columns{QStringLiteral("ZhuYuanNo")};
    if (options_.readAdmissionCount) columns << QStringLiteral("RuYuanCount");
    // The diagnosis is read together with the age columns; card() reads all of them under the same
    // option.
    if (options_.readAge)
        columns << QStringLiteral("NianLing_Sui") << QStringLiteral("ZHAGE") << QStringLiteral("NianLing_Yue")
                << QStringLiteral("NianLing_Tian") << QStringLiteral("RuYuanZhenDuan");
    columns << QStringLiteral("PeopleName") << QStringLiteral("Sex") << QStringLiteral("PeopleEmrState")
            << QStringLiteral("chuanghao") << QStringLiteral("GuiDang") << QStringLiteral("BingAnHao")
            << QStringLiteral("ZhuZhiYiShengName") << QStringLiteral("ZhuZhiYiShengUid");
    // The condition that is always true lets each later part begin with " and", whether or not
    // another came before it.
    s.sql = QStringLiteral("select %1%2 from EMR_DOC_EMR_INFO where 1 = 1")
                .arg(options_.distinctRows ? QStringLiteral("distinct ") : QString(), columns.join(QStringLiteral(", ")));

    auto like = [&](const QString& text, const QString& column) {
        // A blank box adds no condition, so stays with a null column are not lost to it.
        if (text.trimmed().isEmpty()) return;
        s.sql += contains(column);
        s.values << pattern(text);
    };
    auto date = [&](const QString& text, const QString& column, const char* op) {
        if (text.isEmpty()) return;
        s.sql += QStringLiteral(" and %1 %2 ?").arg(datePart(column), QLatin1String(op));
        s.values << text;
    };

    if (options_.departmentScope && f.departmentId.trimmed() != PatientFilter::all()) {
        // The parentheses keep the "or" from escaping the other conditions, since "and" binds
        // tighter. With two further departments the text becomes "(TagReciveUnitID = ? or
        // TagReciveUnitID in (?, ?))" with three values.
        s.sql += QStringLiteral(" and (TagReciveUnitID = ?");
        s.values << f.departmentId.trimmed();
        if (!f.viewDepartments.isEmpty()) {
            s.sql += QStringLiteral(" or TagReciveUnitID in (%1)")
                         .arg(QStringList(f.viewDepartments.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
            for (const QString& d : f.viewDepartments) s.values << d;
        }
        s.sql += QLatin1Char(')');
    }

    const QString state = f.state.trimmed();
    // Archived is a flag of its own and not a value of PeopleEmrState, so this choice finds
    // archived stays whatever their state.
    if (state == QStringLiteral("归档"))
        s.sql += QStringLiteral(" and GuiDang <> 0");
    else if (!state.isEmpty() && state != PatientFilter::all()) {
        s.sql += QStringLiteral(" and PeopleEmrState = ?");
        s.values << state;
    }

    like(f.caseNo, QStringLiteral("BingAnHao"));
    like(f.zyh, QStringLiteral("ZhuYuanNo"));
    like(f.name, QStringLiteral("PeopleName"));
    like(f.bed, QStringLiteral("ChuangHao"));
    like(f.diagnosis, QStringLiteral("RuYuanZhenDuan"));
    like(f.ward, QStringLiteral("BingQu"));
    date(f.admissionFrom, QStringLiteral("RuYuanDate"), ">=");
    date(f.admissionTo, QStringLiteral("RuYuanDate"), "<=");
    date(f.dischargeFrom, QStringLiteral("ChuYuanDate"), ">=");
    date(f.dischargeTo, QStringLiteral("ChuYuanDate"), "<=");
    if (!f.doctorGzkh.isEmpty() && f.doctorGzkh != PatientFilter::all()) {
        s.sql += QStringLiteral(" and ZhuZhiYiShengUid = ?");
        s.values << f.doctorGzkh;
    }
    s.sql += orderClause(f);
    return s;
}

// The join uses admission number and count, so a grant covers one admission and not the patient's
// others. The selected names match those of the main statement, which lets columnsOf serve both.
TDataBase::Statement PatientQuery::GrantStatement(const QString& gzkh) const {
    // A granted stay's card is a card like any other: its age and diagnosis too.
    return {QStringLiteral("select i.ZhuYuanNo, i.RuYuanCount, i.PeopleName, i.Sex, i.PeopleEmrState, i.chuanghao, "
                           "i.GuiDang, i.BingAnHao, i.ZhuZhiYiShengName, i.ZhuZhiYiShengUid, i.NianLing_Sui, i.ZHAGE, "
                           "i.NianLing_Yue, i.NianLing_Tian, i.RuYuanZhenDuan "
                           "from EMR_SQBRB g join EMR_DOC_EMR_INFO i on i.ZhuYuanNo = g.ZYH and i.RuYuanCount = g.ruyuancount "
                           "where g.ZhuZhiYiShengUid = ? order by g.row_id"),
            {gzkh}};
}

// A stored age text wins. Otherwise 3 years and 2 months give "3岁", 0 years with 2 months and 5
// days give "2月5天", and all zeros give an empty text.
QString PatientQuery::AgeText(const QString& zhage, int years, int months, int days) {
    if (!zhage.isEmpty()) return zhage;
    if (years != 0) return QString::number(years) + QStringLiteral("岁");
    QString text;
    if (months != 0) text += QString::number(months) + QStringLiteral("月");
    if (days != 0) text += QString::number(days) + QStringLiteral("天");
    return text;
}

PatientQuery::Columns PatientQuery::columnsOf(const db::Query& q) {
    const auto at = [&](const char* name) { return q.fieldIndex(QLatin1String(name)); };
    // The values are assigned by position, so their order must follow the members of Columns.
    return {at("chuanghao"),    at("PeopleName"),   at("ZhuYuanNo"),    at("RuYuanCount"),   at("PeopleEmrState"),
            at("BingAnHao"),    at("ZHAGE"),        at("NianLing_Sui"), at("NianLing_Yue"),  at("NianLing_Tian"),
            at("RuYuanZhenDuan"), at("Sex"),        at("GuiDang"),      at("ZhuZhiYiShengName"), at("ZhuZhiYiShengUid")};
}

// By column number: a list of thousands of stays would otherwise look every name up per row.
TRoomDate PatientQuery::card(const db::Query& q, const Columns& k, bool withAge, AgeTexts& ages) {
    TRoomDate c;
    const auto text = [&](int column) { return q.field(column).toString(); };
    c.chuanghao = text(k.bed);
    c.PeopleName = text(k.name);
    c.ZhuYuanNo = text(k.zyh);
    // The main statement leaves this column out when the option is off; the count then stays
    // empty.
    if (k.count >= 0) c.RuYuanCount = text(k.count);
    c.PeopleEmrState = text(k.state);
    c.BingAnHao = text(k.caseNo);
    if (withAge) {
        c.age = text(k.zhage);
        if (c.age.isEmpty()) {
            const int years = q.field(k.years).toInt(), months = q.field(k.months).toInt(), days = q.field(k.days).toInt();
            // Months fill the upper 32 bits and days the lower. The unsigned cast keeps a negative
            // day count from overwriting the months. Stays of equal age then share one text
            // instead of building it per row.
            const QPair<qint64, qint64> key(years, qint64(months) << 32 | quint32(days));
            auto it = ages.constFind(key);
            if (it == ages.constEnd()) it = ages.insert(key, AgeText({}, years, months, days));
            c.age = *it;
        }
        c.RuYuanZhenDuan = text(k.diagnosis);
    }
    c.Sex = text(k.sex);
    c.GuiDang = q.field(k.archived).toBool();
    c.ZhuZhiYiShengName = text(k.doctorName);
    c.ZhuZhiYiShengUid = text(k.doctorUid);
    return c;
}

PatientQuery::Result PatientQuery::Run(TDataBase& db, const PatientFilter& filter, const QString& userGzkh) const {
    Result r;
    db::Query q;
    // The ok flag tells about this query alone; a failure of the grant query below leaves it
    // unchanged.
    r.found = db.Query(q, MainStatement(filter), true, &r.ok);
    r.cards.reserve(size_t(r.found));
    const Columns columns = columnsOf(q);
    AgeTexts ages;
    for (bool more = r.ok && q.first(); more; more = q.next()) r.cards.push_back(card(q, columns, options_.readAge, ages));
    // Replaces the database's name order. It must run before AddGranted, otherwise granted stays
    // would mix with the found ones and the first cards would no longer be the filter's.
    if (options_.orderChoice && filter.orderChoice == QStringLiteral("按姓名排序")) NameOrder::sort(r.cards, db);
    if (!options_.grants) return r;

    db::Query g;
    bool ok = false;
    db.Query(g, GrantStatement(userGzkh), true, &ok);
    const Columns grantColumns = columnsOf(g);
    // When the grant query fails, no granted stays are added and the filter's cards are still
    // returned.
    for (bool more = ok && g.first(); more; more = g.next())
        r.granted.push_back(card(g, grantColumns, options_.readAge, ages));
    AddGranted(r);
    return r;
}

// Leaves the granted list complete, including stays already shown, so that a later narrowing can
// append them again.
void PatientQuery::AddGranted(Result& r) {
    for (const TRoomDate& c : r.granted) {
        // A granted stay that the filters found already shows once.
        const bool shown = std::any_of(r.cards.begin(), r.cards.end(), [&](const TRoomDate& x) { return x.sameStay(c); });
        // The search covers cards added in this loop too, so a stay granted twice appears once.
        if (!shown) r.cards.push_back(c);
    }
}
