/*
 * Turns one stored day into a TTwdDate with two queries. Read copies the day row column by column
 * as text, then calls Slots for the readings, which can also be fetched alone. Both use DMod's
 * connection and give up without one, with false or an empty list. A day without slots still reads
 * as true, its times empty.
 */
#include "chart/TwdDayReader.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <algorithm>

namespace {

QString columnText(const db::Query& q, const char* name) { return q.field(QString::fromLatin1(name)).toString(); }

}  // namespace

bool TwdDayReader::Read(const QString& idNo, TTwdDate& day) {
    if (!DMod || !DMod->db) return false;
    db::Query q;
    // No row and a failed query end alike here, and the caller's day keeps its old content, as it
    // is cleared only below.
    if (DMod->db->Query(q, QStringLiteral("select * from Emr_TwdDate where idNo = ?"), true, {idNo}) <= 0) return false;
    q.first();
    day = {};
    day.idNo = columnText(q, "idNo");
    day.zyh = columnText(q, "zyh");
    day.ruyuancount = columnText(q, "ruyuancount").trimmed();
    day.date = day.label = columnText(q, "date");
    day.xy1 = columnText(q, "xy1");
    day.xy2 = columnText(q, "xy2");
    day.edt_Ryl = columnText(q, "edt_Ryl");
    day.edt_YSL = columnText(q, "edt_YSL");
    day.edt_RLQT = columnText(q, "edt_RLQT");
    day.edt_CLLL = columnText(q, "edt_CLLL");
    day.edt_CLYLL = columnText(q, "edt_CLYLL");
    day.edt_CLQT = columnText(q, "edt_CLQT");
    day.edt_DB = columnText(q, "edt_DB");
    day.edt_TZ = columnText(q, "edt_TZ");
    day.edt_Hight = columnText(q, "edt_Hight");
    day.edt_QT = columnText(q, "edt_QT");
    day.edt_SSTS = columnText(q, "edt_SSTS");
    day.edt_zyts = columnText(q, "edt_zyts");
    day.zryl = columnText(q, "zryl");
    day.pc_db = columnText(q, "pc_db");
    day.pc_nl = columnText(q, "pc_nl");
    day.pc_qt = columnText(q, "pc_qt");
    day.tz = columnText(q, "tz");
    day.ps = columnText(q, "ps");
    day.qt = columnText(q, "qt");
    day.ssts = columnText(q, "ssts");
    day.times = Slots(idNo);
    return true;
}

QList<Ttwdatesub> TwdDayReader::Slots(const QString& idNo) {
    QList<Ttwdatesub> out;
    if (!DMod || !DMod->db) return out;
    db::Query s;
    DMod->db->Query(s, QStringLiteral("select * from Erm_TwdSub where twdno = ?"), true, {idNo});
    QList<std::pair<int, Ttwdatesub>> ordered;
    for (bool more = s.first(); more && !s.eof(); more = s.next()) {
        Ttwdatesub t;
        t.htime = columnText(s, "htime");
        bool isNumber = false;
        int hour = t.htime.trimmed().toInt(&isNumber);
        // Text that is no number, empty included, makes toInt return 0 and would otherwise be
        // sorted in as midnight.
        if (!isNumber) continue;
        // Changes only the sort key: stored hours "20", "0", "4" get 20, 24, 4 and come out as
        // "4", "20", "0", htime keeping its text.
        if (hour == 0) hour = 24;
        t.kb = columnText(s, "kb");
        t.yb = columnText(s, "yb");
        t.gb = columnText(s, "gb");
        t.mb = columnText(s, "mb");
        t.hx = columnText(s, "hx");
        t.xl = columnText(s, "xl");
        t.event = columnText(s, "event");
        t.wljw = columnText(s, "wljw");
        t.eventtime = s.field(QStringLiteral("eventtime")).toDateTime();
        ordered.append({hour, t});
    }
    // Slots of the same hour keep the order the query gave them, which the statement leaves to the
    // database.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& slot : ordered) out << slot.second;
    return out;
}
