/*
 * Holds the data and rights of one user, read from the database by card number. Load empties the
 * object first and then fills it from the user table or the view, depending on the source chosen
 * at construction; the power flags come from a second query that is the same for both.
 */
#include "core/CPerson.h"

#include "core/TDMod.h"
#include "core/TDataBase.h"

CPerson::CPerson(Source source) : source_(source) {}

TDataBase* CPerson::database() const {
    // A database set explicitly wins; otherwise the global data module is asked at each call, so
    // one created later is still found. The result may be null.
    if (db_) return db_;
    return DMod ? DMod->db.get() : nullptr;
}

bool CPerson::CheckPassword(const QString& gzkh, const QString& password) const {
    TDataBase* db = database();
    return db && db->CheckPassword(gzkh, password);
}

void CPerson::Clear() {
    GZKH.clear();
    XM.clear();
    KBBH.clear();
    ksmc.clear();
    webusername.clear();
    viewkb.clear();
    power_show = power_edt = power_del = false;
}

bool CPerson::Load(const QString& gzkh) {
    TDataBase* db = database();
    // Clearing comes before the test for a database, so a failed load leaves no name or right of
    // the previous user behind.
    Clear();
    if (!db) return false;
    db::Query q;
    bool found = false;
    if (source_ == Source::UserTable) {
        found = db->Query(q,
                          QStringLiteral("select EMR_YHB.*, emr_kb.ksmc from EMR_YHB left join emr_kb"
                                         " on EMR_YHB.KBBH = emr_kb.bh where EMR_YHB.GZKH = ?"),
                          true, {gzkh}) > 0;
        if (found) {
            GZKH = gzkh;
            XM = q.field(QStringLiteral("XM")).toString();
            KBBH = q.field(QStringLiteral("KBBH")).toString().trimmed();
            ksmc = q.field(QStringLiteral("ksmc")).toString();
            webusername = q.field(QStringLiteral("webusername")).toString();
            SetViewDepartments(q.field(QStringLiteral("viewkb")).toString());
        }
    } else {
        found = db->Query(q, QStringLiteral("select * from VIEW_EMR_YHB where 工作卡号 = ?"), true, {gzkh}) > 0;
        if (found) {
            GZKH = gzkh;
            XM = q.field(QStringLiteral("姓名")).toString();
            KBBH = q.field(QStringLiteral("科室编号")).toString().trimmed();
            ksmc = q.field(QStringLiteral("科室名称")).toString();
        }
    }
    // Runs whatever the first query gave. Without a matching group the three flags stay false from
    // Clear, and the result still tells only whether the user was found.
    db::Query power;
    if (db->Query(power,
                  QStringLiteral("select * from Emr_Powergroup where groupid ="
                                 " (select powergroupid from EMR_YHB where GZKH = ? limit 1)"),
                  true, {gzkh}) > 0) {
        power_show = power.field(QStringLiteral("power_show")).toBool();
        power_edt = power.field(QStringLiteral("power_edt")).toBool();
        power_del = power.field(QStringLiteral("power_del")).toBool();
    }
    return found;
}

void CPerson::SetViewDepartments(const QString& text) {
    viewkb.clear();
    if (text.isEmpty()) return;
    viewkb = text.split(QLatin1Char(','));
    // The list is written with a comma after every entry; what follows the last comma
    // is a department only when something is there.
    if (viewkb.last().isEmpty()) viewkb.removeLast();
}
