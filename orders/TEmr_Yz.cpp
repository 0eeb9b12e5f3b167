/*
 * Prepares what the order sheet of one stay needs and translates between stored codes and shown
 * names. The constructors fill the kind lists from two constant tables, read the patient header
 * from the system database and, in the public form, read four small dictionaries from the HIS.
 * Conversions and look-ups build their SQL from a checked table name and its code and name
 * columns. A failed query and one without a match come back alike, as an empty text, an empty
 * list, false or -1.
 */
#include "orders/TEmr_Yz.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/db/SqlLike.h"

#include <utility>

namespace {

using KindRow = std::pair<const char*, const char*>;   // code, kind text

// In drop-down order.
const KindRow kLongTerm[] = {
    {"1", "1:护理项目"},     {"2", "2:饮食类型"},   {"3", "3:病情状况"},       {"4", "L:一般治疗项目"},
    {"6", "F:输液液体"},     {"5", "G:输液添加药"}, {"7", "I:肌肉注射药"},     {"T", "T:静脉注射药"},
    {"X", "X:皮下注射药"},   {"8", "K:口服药"},     {"W", "W:雾化用药"},       {"9", "9:专科治疗"},
    {"A", "J:外用药及其它药"}, {"Z", "Z:草药头"},   {"Y", "Y:草药药品项"},     {"E", "E:医嘱套餐项目"},
    {"C", "H:相关收费项目"}, {"B", "Q:其他"},
};

// In drop-down order. The list's last entry, "E:医嘱套餐录入", is not the kind text of E
// (OrderKinds stores it as E all the same).
const KindRow kTemporary[] = {
    {"1", "1:化验"},       {"2", "2:特殊检查"},   {"8", "R:特殊治疗"},   {"6", "L:一般治疗"},
    {"9", "9:专科治疗"},   {"4", "F:输液液体"},   {"3", "G:输液添加药"}, {"A", "I:肌肉注射药"},
    {"T", "T:静脉注射药"}, {"X", "X:皮下注射药"}, {"N", "N:皮试用药"},   {"5", "K:口服药"},
    {"W", "W:雾化用药"},   {"7", "Q:其他"},       {"C", "C:皮试"},       {"D", "D:出院带药"},
    {"B", "J:外用药及其它药"}, {"Z", "Z:草药头"}, {"Y", "Y:草药药品项"}, {"H", "H:相关收费项目"},
    {"E", "E:医嘱套餐项目"},
};

// Table names cannot be bound as query values, so they are put into the SQL text, and only names
// on this list get that far. A new dictionary must be listed here, or its conversions give empty
// texts.
const char* const kKnownTables[] = {"MZ_XDCFYP", "KB",  "CYCFMBH", "HLMC",       "YSMC",       "ZLMC",
                                    "ZKZLMC",    "YPDW", "YF",     "YJDX",       "CQYZ_YZPDH", "LSYZ_YZPDH",
                                    "SFXMBZB",   "CQYZ_YF"};

}  // namespace

TEmr_Yz::TEmr_Yz(const QString& inpatientNo, int admissionCount) : TEmr_Yz(inpatientNo, admissionCount, HeaderOnly{}) {
    // A null CYBZ compared with 'B' gives unknown, not true, so without coalesce the levels with
    // no CYBZ would drop out of the list.
    NursingLevels = ReadNames(QStringLiteral("select MC from HLMC where coalesce(CYBZ, '') <> 'B' order by BH"));
    Diets = ReadNames(QStringLiteral("select MC from YSMC order by BH"));
    Usages = ReadNames(QStringLiteral("select MC from YF order by BH"));
    Remarks = ReadNames(QStringLiteral("select MC from CQYZ_YF order by BH"));
}

TEmr_Yz::TEmr_Yz(const QString& inpatientNo, int admissionCount, HeaderOnly)
    : InpatientNo(inpatientNo), AdmissionCount(admissionCount) {
    FillKindLists();
    ReadHeader();
    HerbalUsages = {QStringLiteral("水煎服"), QStringLiteral("内服"), QStringLiteral("外敷"),
                    QStringLiteral("擦洗"),   QStringLiteral("熏蒸"), QStringLiteral("其它")};
    SkinTestDrugs = {QStringLiteral("青霉素"),       QStringLiteral("链霉素"),    QStringLiteral("普鲁卡因"),
                     QStringLiteral("破伤风抗毒素"), QStringLiteral("细胞色素C"), QStringLiteral("碘")};
}

TEmr_Yz::~TEmr_Yz() = default;

void TEmr_Yz::FillKindLists() {
    LongTermKinds.clear();
    TemporaryKinds.clear();
    for (const KindRow& k : kLongTerm) LongTermKinds << QString::fromUtf8(k.second);
    for (const KindRow& k : kTemporary) TemporaryKinds << QString::fromUtf8(k.second);
    // Overwrites the last entry, so E must stay the last row of kTemporary. KindText searches the
    // table, not this list, and gives an empty code for the replaced text.
    TemporaryKinds.last() = QStringLiteral("E:医嘱套餐录入");
}

// Starts from a blank record and fills it as far as the connections allow. When the stay has no
// row, the number and department are still set, but admissionCount stays 0.
void TEmr_Yz::ReadHeader() {
    Sickinfo = TSickinfo();
    Sickinfo.inpatientNo = InpatientNo;
    if (!DMod) return;
    Sickinfo.department = DMod->person.ksmc;
    if (!DMod->db) return;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and RuYuanCount = ?"),
                        true, {InpatientNo, AdmissionCount}) <= 0)
        return;
    Sickinfo.name = q.field(QStringLiteral("PeopleName")).toString();
    Sickinfo.sex = q.field(QStringLiteral("Sex")).toString();
    Sickinfo.admissionCount = q.field(QStringLiteral("RuYuanCount")).toInt();
    Sickinfo.ward = q.field(QStringLiteral("BingQu")).toString();
    Sickinfo.age = q.field(QStringLiteral("NianLing_Sui")).toString();
}

QStringList TEmr_Yz::ReadNames(const QString& sql) {
    QStringList names;
    db::Query q;
    if (!DMod || DMod->QueryHis(q, sql, true) <= 0) return names;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) names << q.field(0).toString();
    return names;
}

// Codes differ between the sheets, and the letter before the colon is not the code: 8 is K:口服药 on
// the long-term sheet but R:特殊治疗 on the temporary one, where K:口服药 is stored as 5. Passing the
// wrong sheet can give a wrong kind instead of an empty text.
QString TEmr_Yz::KindText(bool longTerm, bool toText, const QString& value) {
    const auto find = [&](const auto& table) {
        for (const KindRow& k : table) {
            const QString code = QString::fromUtf8(k.first), text = QString::fromUtf8(k.second);
            if (toText && code == value) return text;
            if (!toText && text == value) return code;
        }
        return QString();
    };
    return longTerm ? find(kLongTerm) : find(kTemporary);
}

bool TEmr_Yz::KnownTable(const QString& table) {
    for (const char* t : kKnownTables)
        if (table == QLatin1String(t)) return true;
    return false;
}

QString TEmr_Yz::CodeColumn(const QString& table) {
    return table == QLatin1String("MZ_XDCFYP") ? QStringLiteral("YPBH") : QStringLiteral("BH");
}

QString TEmr_Yz::NameColumn(const QString& table) {
    if (table == QLatin1String("MZ_XDCFYP")) return QStringLiteral("SPMC");
    if (table == QLatin1String("KB")) return QStringLiteral("KSMC");
    if (table == QLatin1String("CYCFMBH")) return QStringLiteral("CFMC");
    return QStringLiteral("MC");
}

QString TEmr_Yz::NameOfCode(const QString& table, const QString& code) {
    if (!KnownTable(table) || !DMod) return {};
    db::Query q;
    if (DMod->QueryHis(q,
                       QStringLiteral("select %1 from %2 where %3 = ?").arg(NameColumn(table), table, CodeColumn(table)),
                       true, {code}) <= 0)
        return {};
    return q.field(0).toString();
}

// A name held by several rows gives just one code, with no sign of the others; LookUpItem is the
// one that reports several.
QString TEmr_Yz::CodeOfName(const QString& table, const QString& name) {
    if (!KnownTable(table) || !DMod) return {};
    db::Query q;
    if (DMod->QueryHis(q,
                       QStringLiteral("select %1 from %2 where %3 = ?").arg(CodeColumn(table), table, NameColumn(table)),
                       true, {name}) <= 0)
        return {};
    return q.field(0).toString();
}

// Tries an exact match on name or PYJM first, and the start of PYJM only if that finds nothing.
// With PYJM values AB and ABC, the text AB matches one row exactly and becomes its code, while A
// matches both by prefix and gives 2.
int TEmr_Yz::LookUpItem(const QString& table, QString& text, const QString& kind) {
    if (!KnownTable(table) || !DMod) return -1;
    // The look-up reads departments by MC like every other table.
    const QString name = table == QLatin1String("KB") ? QStringLiteral("MC") : NameColumn(table);
    const QString kindFilter = kind.isEmpty() ? QString() : QStringLiteral(" and LX = ?");
    // 0 means go on to the next query; a failed query lands there too.
    const auto answer = [&](db::Query& q, int n) {
        if (n == 1) {
            text = q.field(CodeColumn(table)).toString();
            return 1;
        }
        return n > 1 ? 2 : 0;
    };
    db::Query q;
    QVariantList values{text, text};
    if (!kind.isEmpty()) values << kind;
    int n = DMod->QueryHis(q, QStringLiteral("select * from %1 where (%2 = ? or PYJM = ?)%3").arg(table, name, kindFilter),
                           true, values);
    if (const int r = answer(q, n)) return r;
    values = {db::SqlLike::StartingWith(text)};
    if (!kind.isEmpty()) values << kind;
    n = DMod->QueryHis(q, QStringLiteral("select * from %1 where PYJM like ?%2%3").arg(table, db::SqlLike::kEscape, kindFilter),
                       true, values);
    if (const int r = answer(q, n)) return r;
    return -1;
}

// The order tables are not in kKnownTables, so their names are tested here. A failed query also
// gives false, so false does not prove that the row is absent.
bool TEmr_Yz::OrderExists(const QString& table, int hh) {
    if ((table != QLatin1String("CQYZD") && table != QLatin1String("LSYZD")) || !DMod) return false;
    db::Query q;
    return DMod->QueryHis(q, QStringLiteral("select HH from %1 where HH = ? and ZYH = ? and LOGNO = ?").arg(table), true,
                          {hh, InpatientNo, AdmissionCount}) > 0;
}
