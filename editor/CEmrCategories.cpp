// The business activities' rows as the administration workstation edits them.
#include "editor/CEmr.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

// No database, a failed query and an unknown code all end the same way: a default TYwhdMain and no
// message. The left join keeps a category whose department is not in EMR_KB; it loads without a
// department name.
TYwhdMain CEmr::LoadCategory(const QString& code) {
    TYwhdMain m;
    db::Query q;
    if (!DMod || !DMod->db ||
        DMod->db->Query(q,
                        QStringLiteral("select ywhdflbh,ywhdfl,Enable,kszy,ksbh,sort ,ksmc from Emr_ywhd"
                                       " left join EMR_KB on Emr_ywhd.ksbh = EMR_KB.bh where ywhdflbh = ?"),
                        true, {code}) <= 0)
        return m;
    m.ywhdflbh = q.field(QStringLiteral("ywhdflbh")).toString();
    m.ywhdfl = q.field(QStringLiteral("ywhdfl")).toString();
    // Any number but 0 counts as set, and SaveCategory writes 1 for it, so a stored 2 becomes 1
    // after loading and saving.
    m.Enable = q.field(QStringLiteral("Enable")).toInt() != 0;
    m.kszy = q.field(QStringLiteral("kszy")).toInt() != 0;
    m.ksbh = q.field(QStringLiteral("ksbh")).toString();
    m.ksmc = q.field(QStringLiteral("ksmc")).toString();
    m.sort = q.field(QStringLiteral("sort")).toInt();
    return m;
}

// Looked up by `bh`, the value item nodes carry in the code tree, not by the `id` of the other
// trees.
TYwhdSub CEmr::LoadCategoryItem(const QString& code) {
    TYwhdSub s;
    db::Query q;
    if (!DMod || !DMod->db ||
        DMod->db->Query(q, QStringLiteral("select bh, mc, Enable, sort from Emr_ywhdmx where bh = ?"), true, {code}) <= 0)
        return s;
    s.bh = q.field(QStringLiteral("bh")).toString();
    s.mc = q.field(QStringLiteral("mc")).toString();
    s.Enable = q.field(QStringLiteral("Enable")).toInt() != 0;
    s.sort = q.field(QStringLiteral("sort")).toInt();
    return s;
}

// Codes and names are the database's own: only the switches, the department and the order
// are written, by the row's code.
bool CEmr::SaveCategory(const TYwhdMain& m) {
    // All four columns are overwritten, so pass a fully loaded category. `ksmc` is left out
    // because it comes from the joined department table.
    db::Query q;
    bool ok = false;
    if (DMod && DMod->db)
        DMod->db->Query(q, QStringLiteral("update Emr_ywhd set Enable = ?, kszy = ?, ksbh = ?, sort = ? where ywhdflbh = ?"),
                        false, {m.Enable ? 1 : 0, m.kszy ? 1 : 0, m.ksbh, m.sort, m.ywhdflbh}, &ok);
    return ok;
}

bool CEmr::SaveCategoryItem(const TYwhdSub& s) {
    db::Query q;
    // Starts false, so a missing database is reported as not saved.
    bool ok = false;
    if (DMod && DMod->db)
        DMod->db->Query(q, QStringLiteral("update Emr_ywhdmx set Enable = ?, sort = ? where bh = ?"), false,
                        {s.Enable ? 1 : 0, s.sort, s.bh}, &ok);
    return ok;
}
