/*
 * Reads what the order sheet works on: the dictionaries for its choices, the searchable item
 * tables and the orders of one stay. The constructor fills the choice lists; Load then fills
 * Orders, on which Find and Copy work without touching the database. Search turns a kind's text
 * into a table through SearchTable, and Codes reads that table at its first use and keeps it in
 * codes_. KindText translates between kind codes and texts for both the constructor and the
 * search.
 */
#include "records/TEmr_Yz.h"

#include "core/Pyjm.h"
#include "core/TDMod.h"
#include "orders/OrderKinds.h"
#include "platform/db/DbQuery.h"

#include <utility>

namespace records {

namespace {

// The two kinds whose texts this sheet writes its own way.
const std::pair<const char*, const char*> kOwnTexts[] = {{"9", "9:专科治疗目"}, {"Y", "Y:草药药品项目"}};

}  // namespace

TEmr_Yz::TEmr_Yz(const QString& inpatientNo, int admissionCount)
    : ::TEmr_Yz(inpatientNo, admissionCount, HeaderOnly{}) {
    // Each inherited text goes to its code and back to this sheet's text. The inner step must be
    // the base class's KindText: this class's own answers an empty text for the doctor's wording
    // of codes 9 and Y, and those two kinds would become blank.
    for (QString& text : LongTermKinds) text = KindText(true, true, ::TEmr_Yz::KindText(true, false, text));
    TemporaryKinds.clear();
    NursingLevels = ReadNames(QStringLiteral("select MC from HLMC order by BH"));
    Diets = ReadNames(QStringLiteral("select MC from YSMC order by BH"));
    Usages = ReadNames(QStringLiteral("select MC from YF order by BH"));
    Remarks = ReadNames(QStringLiteral("select MC from CQYZ_YF order by BH"));
    Conditions = {QStringLiteral("病重"), QStringLiteral("危急"), QStringLiteral("一般")};
}

QStringList TEmr_Yz::ReadNames(const QString& sql) {
    QStringList names;
    db::Query q;
    // A failed query and an empty table both give an empty list, so a choice list without entries
    // is no sign of which happened.
    if (!DMod || !DMod->db || DMod->db->Query(q, sql, true) <= 0) return names;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) names << q.field(0).toString();
    return names;
}

QString TEmr_Yz::KindText(bool longTerm, bool toText, const QString& value) {
    if (!longTerm) return {};
    // The sheet's own two texts go before the base class in both directions: "9" gives "9:专科治疗目",
    // and that text gives "9" again. Every other value is left to the base class.
    for (const auto& [code, text] : kOwnTexts) {
        if (toText && value == QLatin1String(code)) return QString::fromUtf8(text);
        if (!toText && value == QString::fromUtf8(text)) return QString::fromLatin1(code);
    }
    const QString other = ::TEmr_Yz::KindText(true, toText, value);
    // The doctor's texts of those two kinds are not this sheet's.
    for (const auto& [code, text] : kOwnTexts)
        if (!toText && other == QLatin1String(code)) return {};
    return other;
}

QString TEmr_Yz::SearchTable(const QString& kind) {
    // Kinds come in as their texts, so the code is looked up first; a text unknown to this sheet
    // matches no table and Search then finds nothing.
    const QString code = KindText(true, false, kind);
    if (code == QLatin1String("1")) return QStringLiteral("HLMC");
    if (code == QLatin1String("4")) return QStringLiteral("ZLMC");
    if (code == QLatin1String("2")) return QStringLiteral("YSMC");
    if (code == QLatin1String("Y") || OrderKinds::IsDrugCode(true, code)) return QStringLiteral("YP");
    return {};
}

QString TEmr_Yz::WubiInitials(const QString& name) const {
    QString initials;
    // Takes the first letter of each character's Wubi code, so a name of four characters gives at
    // most four letters. DMod must exist; Codes checks that before it calls this.
    for (const QChar c : name) initials += DMod->GetWubiCode(QString(c)).left(1);
    return initials;
}

// The reference points into codes_. Use it up before asking for another table, because adding an
// entry to the hash can move the lists it holds.
const QList<TEmr_Yz::Coded>& TEmr_Yz::Codes(const QString& table) {
    const auto cached = codes_.constFind(table);
    if (cached != codes_.constEnd()) return *cached;
    QList<Coded>& rows = codes_[table];
    db::Query q;
    // A table name cannot be a bound value, so it is put into the SQL text; it comes from the
    // fixed names of SearchTable, not from what the user typed.
    if (!DMod || !DMod->db || DMod->db->Query(q, QStringLiteral("select * from %1 order by BH").arg(table), true) <= 0)
        return rows;
    // YSMC is searched by name and needs no codes; YP gets a pinyin code only; the other tables
    // get both. Codes that are not needed stay empty.
    const bool byName = table == QLatin1String("YSMC");
    const bool wubi = table != QLatin1String("YP") && !byName;
    const Pyjm pinyin(DMod->db.get());
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        Coded c;
        c.item = {q.field(QStringLiteral("BH")).toString(), q.field(QStringLiteral("MC")).toString()};
        if (!byName) {
            c.pinyin = q.field(QStringLiteral("PYJM")).toString().trimmed();
            // A code is worked out here only when the row stores none, so a stored code wins even
            // if it differs from the name's initials.
            if (c.pinyin.isEmpty()) c.pinyin = pinyin.PyjmOfText(c.item.name);
        }
        if (wubi) {
            c.wubi = q.field(QStringLiteral("WBJM")).toString().trimmed();
            if (c.wubi.isEmpty()) c.wubi = WubiInitials(c.item.name);
        }
        rows << c;
    }
    return rows;
}

QList<TEmr_Yz::Match> TEmr_Yz::Search(const QString& kind, const QString& code) {
    const QString table = SearchTable(kind);
    const QString typed = code.trimmed();
    QList<Match> found;
    // An empty search text would be the beginning of every code and list the whole table, so it
    // finds nothing instead.
    if (table.isEmpty() || typed.isEmpty()) return found;
    const bool byName = table == QLatin1String("YSMC");
    for (const Coded& c : Codes(table)) {
        const bool hit = byName ? c.item.name.contains(typed, Qt::CaseInsensitive)
                                : c.pinyin.startsWith(typed, Qt::CaseInsensitive) ||
                                      (!c.wubi.isEmpty() && c.wubi.startsWith(typed, Qt::CaseInsensitive));
        if (hit) found << c.item;
    }
    return found;
}

// Two queries read the whole stay, one for the orders and one for all their items, instead of one
// query per order. DMod and its database must exist. When either query fails, Orders is left
// empty.
bool TEmr_Yz::Load(QString* error) {
    Orders.clear();
    db::Query q(&DMod->db->MainConnection);
    q.setSql(QStringLiteral("select * from CQYZD where ZYH = ? and LOGNO = ? order by idNo"));
    q.setValues({InpatientNo, AdmissionCount});
    if (!q.open()) {
        if (error) *error = q.lastError();
        return false;
    }
    QHash<QString, int> index;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        // Remembers each order's position before it is appended, so the first order gets 0. The
        // positions hold because Orders only grows at its end during the load.
        index.insert(q.field(QStringLiteral("idNo")).toString(), int(Orders.size()));
        Orders << TCzDate::FromRow(q);
    }
    q.setSql(QStringLiteral("select s.* from CQYZDSub s where s.CQYZDNO in"
                            " (select idNo from CQYZD where ZYH = ? and LOGNO = ?) order by s.CQYZDNO, s.row_id"));
    q.setValues({InpatientNo, AdmissionCount});
    if (!q.open()) {
        // Orders without their items would look complete and could be saved that way, so a failed
        // second query drops them as well.
        Orders.clear();
        if (error) *error = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const int i = index.value(q.field(QStringLiteral("CQYZDNO")).toString(), -1);
        // An order can be added between the two queries; its items have no place in the list and
        // are passed over.
        if (i < 0) continue;
        TCzDate::Item item;
        item.Name = q.field(QStringLiteral("Name")).toString();
        item.yf = q.field(QStringLiteral("yf")).toString();
        item.yl = q.field(QStringLiteral("yl")).toString();
        item.ds = q.field(QStringLiteral("ds")).toString();
        item.pd = q.field(QStringLiteral("pd")).toString();
        item.bz = q.field(QStringLiteral("bz")).toString();
        item.zb = q.field(QStringLiteral("zb")).toInt() != 0;
        item.kztime = q.field(QStringLiteral("kztime")).toDateTime();
        Orders[i].Items << item;
    }
    return true;
}

// The pointer leads into Orders and is good only until that list is loaded again or changed. An
// unknown number gives null.
const TCzDate* TEmr_Yz::Find(const QString& idNo) const {
    for (const TCzDate& order : Orders)
        if (order.idNo == idNo) return &order;
    return nullptr;
}

int TEmr_Yz::Copy(const QStringList& ids) {
    // The earlier copies go even when no number matches. The new ones stand in the order of
    // Orders, not in that of ids, and keep their old numbers until Paste gives each a new one.
    Copied.clear();
    for (const TCzDate& order : Orders)
        if (ids.contains(order.idNo)) Copied << order;
    return int(Copied.size());
}

}  // namespace records
