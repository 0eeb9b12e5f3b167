/*
 * Builds the SQL shared by PostgreSQL and SQLite and runs it through TDataBase's Query. Wording on
 * which the engines differ comes from the Spelling given at construction and from helpers such as
 * TextOf and NullAs. What a list contains depends on the workstation, the user and the stay; each
 * is taken from this object when set here and otherwise from DMod. The Open methods that take a
 * query leave their result on it, while the template methods return a Statement for the caller to
 * run. Values must stand in the order of their markers.
 */
#include "core/TDialectDataBase.h"

#include "core/CPerson.h"
#include "core/TDMod.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlLike.h"
#include "platform/os/PasswordHash.h"

namespace {

// The nursing categories; the nurse and records office lists keep to them.
const QString kNursingCategories = QStringLiteral(" ('EMR0601', 'EMR0602') ");

const QString kStandard = QStringLiteral("标准模板");
const QString kSpecialty = QStringLiteral("专科模板");
const QString kPersonal = QStringLiteral("个人模板");
const QString kDepartmentSet = QStringLiteral("本科模板套餐");

// An empty box is the empty text, never a null that matches nothing.
QString boxText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

QString likeValue(const QString& text) { return db::SqlLike::Containing(text.trimmed()); }

// A date bound of the patient search as the start of its day; a text that holds no date
// binds null, so the condition matches nothing.
QVariant dayStart(const QString& text, int addDays) {
    const QDate d = db::DbValue::parseDateTime(text.trimmed()).date();
    if (!d.isValid()) return QVariant(QMetaType::fromType<QDateTime>());
    // With addDays 1 this is the first moment after the day: a text for the 5th gives the 6th at
    // 00:00, meant for a comparison with "<".
    return QDateTime(d.addDays(addDays), QTime(0, 0));
}

}  // namespace

TDialectDataBase::TDialectDataBase(const Options& options, const Spelling& spelling)
    : TDataBase(options), spelling_(spelling) {}

// Writes a chain of tests in the engine's own form. The cases (a = 0, 'x') and (1 = 1, 'y') become
// "Switch(a = 0, 'x', 1 = 1, 'y')" or "case when a = 0 then 'x' when 1 = 1 then 'y' end". The
// first true test wins, so order matters. There is no else: a row that passes no test gets NULL.
// At least one case is needed for valid SQL.
QString TDialectDataBase::Choose(const QList<std::pair<QString, QString>>& cases) const {
    QStringList parts;
    for (const auto& [test, value] : cases)
        parts << (spelling_.switchFunction ? test + QStringLiteral(", ") + value
                                           : QStringLiteral("when %1 then %2").arg(test, value));
    return spelling_.switchFunction ? QStringLiteral("Switch(%1)").arg(parts.join(QStringLiteral(", ")))
                                    : QStringLiteral("case %1 end").arg(parts.join(QLatin1Char(' ')));
}

int TDialectDataBase::DocumentKind(const QString& caption) {
    if (caption == QStringLiteral("住院病历")) return MedicalRecords;
    if (caption == QStringLiteral("护理记录")) return NursingRecords;
    return -1;
}

// The name goes into SQL text as a column of EMR_YHB, which a marker cannot carry, so it is picked
// from fixed texts. Doctor leaves the switch and uses the final return.
QString TDialectDataBase::FlagColumn(Workstation workstation) {
    switch (workstation) {
    case Workstation::Nurse: return QStringLiteral("caredesk");
    case Workstation::RecordsOffice: return QStringLiteral("archivedesk");
    case Workstation::Administration: return QStringLiteral("SysManager");
    case Workstation::Doctor: break;
    }
    return QStringLiteral("DoctorWorkStation");
}

TDialectDataBase::Workstation TDialectDataBase::WorkstationOfProduct(int productNo) {
    switch (productNo) {
    case 1: return Workstation::Nurse;
    case 2: return Workstation::Administration;
    case 3: return Workstation::RecordsOffice;
    default: return Workstation::Doctor;
    }
}

// A separate flag is needed because every Workstation value, Doctor included, is a valid choice.
// From here on DMod's product number is no longer asked.
void TDialectDataBase::SetWorkstation(Workstation workstation) {
    workstation_ = workstation;
    workstationSet_ = true;
}

// Sets both halves together, so StayNo and StayCount cannot mix a stay given here with one from
// DMod. Empty texts count as set too.
void TDialectDataBase::SetCurrentStay(const QString& zyh, const QString& ruyuancount) {
    stayNo_ = zyh;
    stayCount_ = ruyuancount;
    staySet_ = true;
}

TDialectDataBase::Workstation TDialectDataBase::CurrentWorkstation() const {
    if (workstationSet_) return workstation_;
    return DMod ? WorkstationOfProduct(DMod->ProductNo) : Workstation::Doctor;
}

bool TDialectDataBase::nursingForm() const {
    const Workstation w = CurrentWorkstation();
    return w == Workstation::Nurse || w == Workstation::RecordsOffice;
}

namespace {
const CPerson* sessionPerson(const CPerson* set) {
    if (set) return set;
    return DMod ? &DMod->person : nullptr;
}
}  // namespace

QString TDialectDataBase::UserName() const {
    const CPerson* p = sessionPerson(person_);
    return p ? p->XM : QString();
}

QString TDialectDataBase::UserDepartment() const {
    const CPerson* p = sessionPerson(person_);
    return p ? p->KBBH : QString();
}

QString TDialectDataBase::UserDepartmentName() const {
    const CPerson* p = sessionPerson(person_);
    return p ? p->ksmc : QString();
}

QString TDialectDataBase::StayNo() const { return staySet_ ? stayNo_ : (DMod ? DMod->ZhuYuanNo : QString()); }
QString TDialectDataBase::StayCount() const { return staySet_ ? stayCount_ : (DMod ? DMod->RuYuanCount : QString()); }

// Binds the admission count as a number where it is one: " 2 " gives the integer 2. A text such as
// "2a", or an empty one, is passed on unchanged.
QVariant TDialectDataBase::CountValue(const QString& ruyuancount) {
    bool ok = false;
    const int n = ruyuancount.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(ruyuancount);
}

// Takes no lock by itself. addDefaultDocuments calls it after asking for a transaction and before
// the insert, where a lock has to be taken to cover both the look and the write.
void TDialectDataBase::LockStay(const QString&, const QString&) {}

// ---- users ------------------------------------------------------------------------

bool TDialectDataBase::CheckPassword(const QString& gzkh, const QString& password) {
    db::Query q;
    const QString flag = FlagColumn(CurrentWorkstation());
    // A refusal before the hash is tried takes the time of trying one all the same.
    if (Query(q, QStringLiteral("select MM, ZT, %1 as flag from EMR_YHB where GZKH = ?").arg(flag), true, {gzkh}) <= 0) {
        os::spendPasswordCheck(password);
        return false;
    }
    // A disabled user, or one the workstation does not admit, never passes.
    if (q.field(QStringLiteral("ZT")).toInt() == 0 || q.field(QStringLiteral("flag")).toInt() == 0) {
        os::spendPasswordCheck(password);
        return false;
    }
    const QVariant stored = q.value(QStringLiteral("MM"));
    if (!PasswordMatches(password, stored)) return false;
    // A hash of an older form is replaced by today's once the password proved right; the
    // login does not depend on it, and a password changed meanwhile is left alone.
    const QString old = stored.toString();
    // An empty stored value stands for the empty password and is no hash to renew.
    if (!old.isEmpty() && os::needsRehash(old)) {
        const QString fresh = os::hashPassword(password);
        // Runs on MainConnection directly instead of through Query, so a failed update shows no
        // box and LastFailed keeps the result of the select above.
        db::Query update(&MainConnection);
        update.setSql(QStringLiteral("update EMR_YHB set MM = ? where GZKH = ? and MM = ?"));
        update.setValues({fresh, gzkh, old});
        // An empty hash must not be stored: PasswordMatches would take the empty MM for an empty
        // password.
        if (!fresh.isEmpty()) update.exec();
    }
    return true;
}

// Not doctors alone: the flag column follows the current workstation, so each one lists the
// enabled users it admits.
void TDialectDataBase::OpenDoctorUsers(db::Query& query) {
    Query(query,
          QStringLiteral("select GZKH from EMR_YHB where ZT <> 0 and %1 <> 0").arg(FlagColumn(CurrentWorkstation())),
          true);
}

void TDialectDataBase::OpenUserDepartment(db::Query& query, const QString& gzkh) {
    Query(query, QStringLiteral("select 科室名称 from VIEW_EMR_YHB where 状态 = '启用' and 工作卡号 = ?"), true, {gzkh});
}

void TDialectDataBase::OpenUserName(db::Query& query, const QString& gzkh) {
    Query(query, QStringLiteral("select 姓名 from VIEW_EMR_YHB where 状态 = '启用' and 工作卡号 = ?"), true, {gzkh});
}

// ---- documents of a stay -----------------------------------------------------------

void TDialectDataBase::addDefaultDocuments(const QString& zyh, const QString& ruyuancount) {
    // Once per template, however often the department's set lists it, and only while the
    // stay has no record of the template's item. The lock makes a second workstation wait
    // for the first one's rows before it looks.
    const QString sql = QStringLiteral(
                            "insert into emr_bgblb (ywyno, blmc, gsbh, zyh, ruyuancount, blnr, zsk)"
                            " select T.ywhdno, T.gsmc, T.gsbh, ?, cast(? as integer), T.gsrl, T.xml"
                            " from Emr_BlGSNew T where T.BZ = '默认'"
                            " and exists (select 1 from Emr_KbMbSet S where S.mbno = %1 and S.kbno = ?)"
                            " and not exists (select 1 from emr_bgblb B where B.ywyno = T.ywhdno"
                            " and B.zyh = ? and B.ruyuancount = ?)")
                            .arg(TextOf(QStringLiteral("T.gsbh")));
    const QVariant count = CountValue(ruyuancount);
    // Lock, test and insert have to share one transaction. While it is open, RunOn starts none of
    // its own. If the caller already holds one, own is false and the caller ends it.
    const bool own = !MainConnection.inTransaction() && MainConnection.beginWriting();
    LockStay(zyh, ruyuancount);
    db::Query q;
    bool ok = false;
    // The values follow the markers through the text: zyh and count for the new row, the
    // department for S.kbno, then zyh and count again for the search of existing rows.
    Query(q, sql, false, {zyh, count, UserDepartment(), zyh, count}, &ok);
    if (own) {
        if (!(ok && MainConnection.commit())) MainConnection.rollback();
    }
}

// Builds the select for one document table. It has a marker for zyh and, with wholeStay, a second
// one for ruyuancount, so the caller's values must match that flag; without it the documents of
// every admission are listed. The inner joins leave out documents whose item or category is not
// found. ishljl becomes a constant column that tells the rows of the two tables apart in a union.
QString TDialectDataBase::documentRows(const QString& table, int ishljl, bool wholeStay) const {
    const QString id = TextOf(QStringLiteral("M.id"));
    return QStringLiteral("select %1 as ISHLJL, Y.sort, D.ywyno, Y.ywhdflbh, Y.ywhdfl, M.bh as subbh, M.mc as submc,"
                          " D.bh as blbh, D.blmc, M.id as ywhno"
                          " from %2 D inner join Emr_ywhdMx M on %3 = D.ywyno"
                          " inner join Emr_Ywhd Y on Y.ywhdflbh = %4"
                          " where D.zyh = ?%5")
        .arg(QString::number(ishljl), table, id, Prefix7(QStringLiteral("M.bh")),
             wholeStay ? QStringLiteral(" and D.ruyuancount = ?") : QString());
}

void TDialectDataBase::OpenPatientDocuments(db::Query& query, const QString& zyh, const QString& ruyuancount,
                                            int templateSetMode) {
    const QString medical = QStringLiteral("emr_bgblb");
    const QString nursing = QStringLiteral("EMR_NURSEHULI");
    const QVariant count = CountValue(ruyuancount);
    switch (CurrentWorkstation()) {
    case Workstation::Doctor:
        // Comes before the select, so that documents added now are already in the list.
        if (templateSetMode == 0) addDefaultDocuments(zyh, ruyuancount);
        // Each half of the union has its own two markers, hence the values twice. The order
        // applies to the whole union and puts the medical rows before the nursing ones.
        Query(query,
              documentRows(medical, 0, true) + QStringLiteral(" union all ") + documentRows(nursing, 1, true) +
                  QStringLiteral(" order by ISHLJL"),
              true, {zyh, count, zyh, count});
        return;
    case Workstation::Administration:
        Query(query, documentRows(medical, 0, false) + QStringLiteral(" order by Y.sort"), true, {zyh});
        return;
    case Workstation::Nurse:
    case Workstation::RecordsOffice: {
        // The records office lists every admission of the inpatient number.
        const bool stay = CurrentWorkstation() == Workstation::Nurse;
        QString table;
        if (templateSetMode == MedicalRecords) table = medical;
        else if (templateSetMode == NursingRecords) table = nursing;
        else {
            // An unknown set closes the query, so rows of an earlier stay do not remain in it.
            query.close();
            return;
        }
        const QVariantList values = stay ? QVariantList{zyh, count} : QVariantList{zyh};
        // The record number keeps records of one category in a fixed order on both engines.
        Query(query, documentRows(table, templateSetMode, stay) + QStringLiteral(" order by Y.sort, D.bh"), true,
              values);
        return;
    }
    }
}

void TDialectDataBase::OpenPatientByBarcode(db::Query& query, const QString& barcode) {
    Query(query, QStringLiteral("select * from EMR_DOC_EMR_INFO where Barcode = ?"), true, {barcode});
}

// The count comes back in the field bh of a single row, so the record count is 1 even when there
// are no documents. Only the nurse's count is held to one admission, which comes from StayCount
// and not from an argument.
void TDialectDataBase::CountDocuments(db::Query& query, const QString& itemId, const QString& zyh) {
    QString sql = QStringLiteral("select count(bh) as bh from emr_bgblb where ywyno = ? and zyh = ?");
    QVariantList values{itemId, zyh};
    if (CurrentWorkstation() == Workstation::Nurse) {
        sql += QStringLiteral(" and ruyuancount = ?");
        values << CountValue(StayCount());
    }
    Query(query, sql, true, values);
}

void TDialectDataBase::OpenItemCategory(db::Query& query, const QString& itemId) {
    Query(query,
          QStringLiteral("select Y.ywhdflbh, Y.ywhdfl, M.bh as subbh, M.mc as submc from Emr_ywhdMx M"
                         " inner join Emr_Ywhd Y on Y.ywhdflbh = %1 where %2 = ?")
              .arg(Prefix7(QStringLiteral("M.bh")), TextOf(QStringLiteral("M.id"))),
          true, {itemId.trimmed()});
}

// Turns the texts into conditions joined by "and". Each condition is added together with its
// value, which keeps markers and values in step; a new filter must do the same. The helpers skip a
// blank text. TagReciveUnitID is tested in every case, so the where clause is never empty.
void TDialectDataBase::SearchPatients(db::Query& query, const QStringList& filters) {
    const auto f = [&](int i) { return i < filters.size() ? filters[i] : QString(); };
    QStringList where;
    QVariantList values;
    const auto contains = [&](const QString& column, const QString& text) {
        if (text.trimmed().isEmpty()) return;
        where << column + QLatin1Char(' ') + spelling_.contains + QStringLiteral(" ?") + db::SqlLike::kEscape;
        values << likeValue(text);
    };
    // Both bounds take whole days: an upper bound keeps the stays of its own day.
    const auto from = [&](const QString& column, const QString& text) {
        if (text.trimmed().isEmpty()) return;
        where << column + QStringLiteral(" >= ?");
        values << dayStart(text, 0);
    };
    const auto to = [&](const QString& column, const QString& text) {
        if (text.trimmed().isEmpty()) return;
        where << column + QStringLiteral(" < ?");
        values << dayStart(text, 1);
    };
    contains(QStringLiteral("BingAnHao"), f(0));
    contains(QStringLiteral("ZhuYuanNo"), f(1));
    contains(QStringLiteral("PeopleName"), f(2));
    from(QStringLiteral("RuYuanDate"), f(3));
    contains(QStringLiteral("chuanghao"), f(4));
    to(QStringLiteral("RuYuanDate"), f(5));
    // Only 全部 lifts this condition; an empty text looks for patients whose state is the empty
    // text.
    if (f(6).trimmed() != QStringLiteral("全部")) {
        where << QStringLiteral("PeopleEmrState = ?");
        values << boxText(f(6).trimmed());
    }
    contains(QStringLiteral("BingAnHao"), f(7));
    where << QStringLiteral("TagReciveUnitID = ?");
    values << boxText(f(8));
    from(QStringLiteral("ChuYuanDate"), f(9));
    to(QStringLiteral("ChuYuanDate"), f(10));
    // A missing twelfth text reads as empty and not as 全部, so on the doctor workstation it looks
    // for stays with an empty ZhuZhiYiShengUid.
    if (CurrentWorkstation() == Workstation::Doctor && f(11) != QStringLiteral("全部")) {
        where << QStringLiteral("ZhuZhiYiShengUid = ?");
        values << boxText(f(11));
    }
    Query(query,
          QStringLiteral("select ZhuYuanNo, ruyuancount, PeopleName, Sex, PeopleEmrState, chuanghao, photo, GuiDang,"
                         " BingAnHao, ZhuZhiYiShengUid, ZhuZhiYiShengName from EMR_DOC_EMR_INFO where ") +
              where.join(QStringLiteral(" and ")) + QStringLiteral(" order by chuanghao, PeopleName"),
          true, values);
}

// ---- template lists ------------------------------------------------------------------

QString TDialectDataBase::templateColumns() const {
    // A flag or filter that was never set reads as off: "否" and "通用".
    const QString no = QStringLiteral("'否'"), yes = QStringLiteral("'是'");
    // Serves as the last test of a chain, in place of the else that Choose does not write.
    const QString always = QStringLiteral("1 = 1");
    const auto yesNo = [&](const QString& column) {
        return Choose({{NullAs(column, QStringLiteral("0")) + QStringLiteral(" = 0"), no}, {always, yes}});
    };
    // A SexFiter other than 0, 1 or 2 passes none of these tests and leaves the column NULL.
    const QString sex = Choose({{NullAs(QStringLiteral("T.SexFiter"), QStringLiteral("0")) + QStringLiteral(" = 0"),
                                 QStringLiteral("'通用'")},
                                {QStringLiteral("T.SexFiter = 1"), QStringLiteral("'男'")},
                                {QStringLiteral("T.SexFiter = 2"), QStringLiteral("'女'")}});
    // Ends right after the table and its alias T, so callers can append a join or a where clause;
    // their conditions rely on that alias.
    return QStringLiteral("select T.gsmc as 模板名称, %1 as 是否多份, %2 as 适应性别, %3 as 是否必须, T.BZ as 备注,"
                          " T.ywhdno, T.gsbh, T.KIND from Emr_BlGSNew T")
        .arg(yesNo(QStringLiteral("T.IsSingle")), sex, yesNo(QStringLiteral("T.MustFiter")));
}

// A subselect for use after "in": the ids, as text, of enabled items in enabled categories.
// categoryFilter lands inside the inner where clause, so it must be empty or start with " and ",
// and it may use the alias C. A category code is the item code without its last two characters:
// EMR060103 belongs to EMR0601.
QString TDialectDataBase::enabledItemsOf(const QString& categoryFilter) const {
    return QStringLiteral("select %1 from Emr_ywhdMx M where M.Enable <> 0 and %2 in"
                          " (select C.ywhdflbh from Emr_Ywhd C where C.Enable <> 0%3)")
        .arg(TextOf(QStringLiteral("M.id")), WithoutLast2(QStringLiteral("M.bh")), categoryFilter);
}

// Builds both the template lists and the template tree. Level 0 takes all enabled items, level 1
// the items of the category in value, level 2 the single item in value. The root caption, or for a
// tree the workstation and user, then narrows the templates. An unknown level or caption gives an
// empty Statement, which isEmpty() detects.
TDataBase::Statement TDialectDataBase::templateStatement(int level, const QString& rootCaption, const QString& value,
                                                         bool tree) {
    const Workstation ws = CurrentWorkstation();
    const bool departmentSet = !tree && rootCaption == kDepartmentSet;
    if (level < 0 || level > 2) return {};
    if (!tree && rootCaption != kStandard && rootCaption != kSpecialty && rootCaption != kPersonal &&
        !(departmentSet && ws == Workstation::Doctor))
        return {};
    Statement st;
    st.sql = templateColumns();
    QStringList where;
    if (departmentSet) {
        st.sql += QStringLiteral(" inner join Emr_KbMbSet S on S.mbno = %1").arg(TextOf(QStringLiteral("T.gsbh")));
        if (level > 0) {
            st.sql += QStringLiteral(" and S.kbno = ?");
            // This marker stands in the join, ahead of the where clause, so its value must be the
            // first in the list.
            st.values << UserDepartment();
        }
    }
    const QString nursingItems =
        enabledItemsOf(QStringLiteral(" and C.ywhdflbh in") + kNursingCategories);
    const QString kind = NullAs(QStringLiteral("T.KIND"), QStringLiteral("0"));
    const QString specialist = NullAs(QStringLiteral("T.SpecialistName"), QStringLiteral("''"));
    // The nurse's template lists start from the nursing categories.
    const bool nursingRoot = level == 0 && nursingForm() && (tree ? ws == Workstation::Nurse : rootCaption == kSpecialty);
    if (level == 0) {
        where << QStringLiteral("T.ywhdno in (%1)").arg(nursingRoot ? nursingItems : enabledItemsOf(QString()));
    } else if (level == 1) {
        where << QStringLiteral("T.ywhdno in (select %1 from Emr_ywhdMx M where %2 = ?)")
                     .arg(TextOf(QStringLiteral("M.id")), WithoutLast2(QStringLiteral("M.bh")));
        st.values << value;
    } else {
        where << QStringLiteral("T.ywhdno = ?");
        st.values << value;
    }
    if (tree) {
        // Templates of KIND 2 appear in the tree only for the user named in zhxgr; administration
        // sees them all.
        if (ws != Workstation::Administration) {
            where << QStringLiteral("((T.zhxgr = ? and T.KIND = 2) or T.KIND <> 2)");
            st.values << UserName();
        }
    } else if (rootCaption == kStandard) {
        where << kind + QStringLiteral(" = 0 and ") + specialist + QStringLiteral(" = ''");
    } else if (rootCaption == kPersonal) {
        where << kind + QStringLiteral(" = 2 and T.zhxgr = ?");
        st.values << UserName();
    } else if (rootCaption == kSpecialty) {
        // Administration matches the department name alone and does not ask for KIND 1. The
        // nursing root takes any named specialty, whichever department it belongs to.
        if (ws == Workstation::Administration) {
            where << specialist + QStringLiteral(" = ?");
            st.values << UserDepartmentName();
        } else if (nursingRoot) {
            where << specialist + QStringLiteral(" <> ''");
        } else {
            // A specialty template of the user's department, and never an unnamed one.
            where << kind + QStringLiteral(" = 1 and ") + specialist + QStringLiteral(" <> '' and T.SpecialistName = ?");
            st.values << UserDepartmentName();
        }
    }
    // The level has put at least one condition into the list by now. A department set adds no
    // other, since its join already chose the templates.
    st.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return st;
}

TDataBase::Statement TDialectDataBase::TemplateListSql(int level, const QString&, const QString& rootCaption,
                                                       const QString& value) {
    return templateStatement(level, rootCaption, value, false);
}

// Looks at neither Enable nor the owner, so the templates of a disabled item are returned too.
TDataBase::Statement TDialectDataBase::TemplatesOfItemSql(const QString& itemId) {
    return {templateColumns() + QStringLiteral(" where T.ywhdno = ?"), {itemId}};
}

TDataBase::Statement TDialectDataBase::OpenTemplateTree(int level, const QString& value) {
    return templateStatement(level, QString(), value, true);
}

// ---- categories and items ----------------------------------------------------------

void TDialectDataBase::openCategories(db::Query& query, const QString& kbbh, bool onlyEnabled, bool nursing) {
    // The nursing list ignores both kbbh and onlyEnabled: it holds enabled categories in any case.
    if (nursing) {
        Query(query,
              QStringLiteral("select ywhdflbh, ywhdfl from Emr_Ywhd where Enable <> 0 and ywhdflbh in") +
                  kNursingCategories + QStringLiteral("order by sort"),
              true);
        return;
    }
    if (!onlyEnabled) {
        Query(query, QStringLiteral("select ywhdflbh, ywhdfl from Emr_Ywhd order by sort"), true);
        return;
    }
    // A category with kszy 0 or null is open to all departments; with kszy 1 only the department
    // in ksbh gets it. For kbbh K01, a category kept for K02 is left out.
    Query(query,
          QStringLiteral("select ywhdflbh, ywhdfl from Emr_Ywhd where Enable <> 0"
                         " and (%1 = 0 or (kszy = 1 and ksbh = ?)) order by sort")
              .arg(NullAs(QStringLiteral("kszy"), QStringLiteral("0"))),
          true, {kbbh});
}

void TDialectDataBase::OpenCategories(db::Query& query, const QString& kbbh, bool onlyEnabled) {
    // The records office's full list is the doctor's; only its enabled list is the nurse's.
    openCategories(query, kbbh, onlyEnabled, CurrentWorkstation() == Workstation::Nurse);
}

// For the nursing form the list is always the enabled one; elsewhere onlyEnabled still decides.
// Unlike in OpenCategories, the records office counts as nursing here.
void TDialectDataBase::OpenEnabledCategories(db::Query& query, const QString& kbbh, bool onlyEnabled) {
    openCategories(query, kbbh, onlyEnabled, nursingForm());
}

void TDialectDataBase::openItems(db::Query& query, const QString& columns, const QString& categoryCode,
                                 bool onlyEnabled) {
    Query(query,
          QStringLiteral("select %1 from Emr_ywhdMx where %2 = ?%3 order by sort")
              .arg(columns, WithoutLast2(QStringLiteral("bh")),
                   onlyEnabled ? QStringLiteral(" and Enable <> 0") : QString()),
          true, {categoryCode});
}

// Gives bh as the key, where the two methods below give id, the value that templates (ywhdno) and
// documents (ywyno) refer to.
void TDialectDataBase::OpenCategoryItemCodes(db::Query& query, const QString& categoryCode, bool onlyEnabled) {
    openItems(query, QStringLiteral("bh, mc"), categoryCode, onlyEnabled);
}

void TDialectDataBase::OpenCategoryItems(db::Query& query, const QString& categoryCode, bool onlyEnabled) {
    openItems(query, QStringLiteral("id, mc"), categoryCode, onlyEnabled);
}

void TDialectDataBase::OpenEnabledCategoryItems(db::Query& query, const QString& categoryCode, bool onlyEnabled) {
    openItems(query, QStringLiteral("id, mc"), categoryCode, onlyEnabled);
}

// Covers the items of all enabled categories at once; the Enable tested here is the category's.
void TDialectDataBase::OpenEnabledItems(db::Query& query) {
    Query(query,
          QStringLiteral("select id, mc from Emr_ywhdMx where %1 in (select ywhdflbh from Emr_Ywhd where Enable <> 0%2)"
                         " order by id")
              .arg(WithoutLast2(QStringLiteral("bh")),
                   nursingForm() ? QStringLiteral(" and ywhdflbh in") + kNursingCategories : QString()),
          true);
}

// ---- page marks, departments, wards, time ------------------------------------------

void TDialectDataBase::OpenHeaderFooterMarks(db::Query& query, const QString& level, const QString& kind) {
    // The kind 页眉 is looked up as 0 and any other text as 1. JiBie 0 and 1 have names of their
    // own; everything else shows as 个人.
    QString sql = QStringLiteral("select DocCode as 编号, DocName as 名称, DocContent, %1 as 级别, CJR as 创建人,"
                                 " CJSJ as 创建时间 from EMR_PAGEHEADERFOOTERMARK where kind = %2")
                      .arg(Choose({{QStringLiteral("JiBie = 0"), QStringLiteral("'全院'")},
                                   {QStringLiteral("JiBie = 1"), QStringLiteral("'科室'")},
                                   {QStringLiteral("1 = 1"), QStringLiteral("'个人'")}}),
                           kind == QStringLiteral("页眉") ? QStringLiteral("0") : QStringLiteral("1"));
    // A level outside these three adds no condition, so marks of all levels are listed.
    if (level == QStringLiteral("全院")) sql += QStringLiteral(" and JiBie = 0");
    else if (level == QStringLiteral("科室")) sql += QStringLiteral(" and JiBie = 1");
    else if (level == QStringLiteral("个人")) sql += QStringLiteral(" and JiBie = 2");
    Query(query, sql, true);
}

// Leaves the caller's query on a new row with BH filled in; posting it is left to the caller. The
// same query first reads the highest number, then opens the table on a condition that is never
// true, so that no old rows are loaded. If the highest BH is 12, the new row gets "13".
void TDialectDataBase::appendNumbered(db::Query& query, const QString& table) {
    // BH is the key, so two programs that take the same number cannot both post it.
    const int next = NextNumber(
        query, QStringLiteral("select * from %1 order by %2 limit 1").arg(table, spelling_.numberOrder.arg(QStringLiteral("BH"))),
        QStringLiteral("BH"));
    bool ok = false;
    Query(query, QStringLiteral("select * from %1 where 1 <> 1").arg(table), true, {}, &ok);
    if (!ok || !query.append()) return;
    query.setValue(QStringLiteral("BH"), QString::number(next));
}

void TDialectDataBase::AppendDepartment(db::Query& query) { appendNumbered(query, QStringLiteral("EMR_KB")); }
void TDialectDataBase::AppendWard(db::Query& query) { appendNumbered(query, QStringLiteral("EMR_BQ")); }
void TDialectDataBase::AppendBed(db::Query& query) { appendNumbered(query, QStringLiteral("EMR_CWSET")); }

// The engine's statement has to name its column dt. When it fails or gives no row the answer is a
// null QDateTime, so callers need to test isValid() first.
QDateTime TDialectDataBase::GetServerTime() {
    db::Query q;
    if (Query(q, spelling_.serverTime, true) <= 0) return {};
    return q.field(QStringLiteral("dt")).toDateTime();
}
