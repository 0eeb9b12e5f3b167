/*
 * Finds out from the charging database whether a stay is discharged, by following a chain of
 * configuration rows. The program's own database leads to the interface database, whose rows give
 * the select, the column names and the charging connection. The final statement is built from
 * these and run there. Any step that fails ends the check with NotPossible, so a caller can tell
 * "not discharged" from "could not ask".
 */
#include "patients/ChargingCheck.h"

#include "core/OutsideConnection.h"
#include "core/TDMod.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBox.h"

namespace {

void say(const QString& text) { ui::MessageBox::platform(QStringLiteral("提示"), text, ui::BoxIcon::Critical); }

// A statement on an outside database; its error is shown and ends the check.
bool run(db::Connection& c, db::Query& q, const QString& sql, const QVariantList& values) {
    // The same query object moves from one database to another, so connection, SQL and values are
    // all set anew before it opens.
    q.setConnection(&c);
    q.setSql(sql);
    q.setValues(values);
    if (q.open()) return true;
    say(q.lastError());
    return false;
}

QString text(const db::Query& q, const char* field) {
    // An empty result gives an empty text, so a missing configuration row shows up later as a
    // value that does not match or connect.
    return q.isEmpty() ? QString() : q.field(QLatin1String(field)).toString().trimmed();
}

}  // namespace

int ChargingCheck::Run(const QString& zhuYuanNo, const QString& ruYuanCount, QDateTime* dischargedAt) {
    db::Query config;
    if (DMod->db->Query(config, QStringLiteral("select * from EMR_InterfaceConfig where InterfaceName = ?"), true,
                        {QStringLiteral("JK")}) <= 0)
        return NotPossible;
    db::Connection iface;
    QString error;
    // The password is read without text(), which would trim spaces that may belong to it.
    if (!OutsideConnection::Open(iface, text(config, "Server"), text(config, "DataBase"), text(config, "User"),
                                 config.field(QStringLiteral("PassWord")).toString(), &error)) {
        say(error);
        return NotPossible;
    }
    db::Query q;
    if (!run(iface, q,
             QStringLiteral("select * from JK_LX left join JK_CON on JK_LX.JKLX = JK_CON.JKLX where JK_LX.LX = ?"),
             {QStringLiteral("BRXX")}))
        return NotPossible;
    // The query is used again below, so everything needed from this row is copied out first.
    // SQL_WHERE must already hold a condition, because more are joined to it with "and".
    const QString select = q.isEmpty() ? QString() : q.field(QStringLiteral("SQL")).toString();
    const QString where = q.isEmpty() ? QString() : q.field(QStringLiteral("SQL_WHERE")).toString();
    const QString bh = text(q, "BH");
    const QString kind = text(q, "JKLX");
    if (!run(iface, q, QStringLiteral("select * from JK_CON where JKLX = ?"), {kind})) return NotPossible;
    if (text(q, "DBLX") != QLatin1String("SQL Server")) {
        ui::MessageBox::platform(QStringLiteral("提示"), QStringLiteral("SQL 以外的数据库连接没有设置"));
        return NotPossible;
    }
    db::Connection charging;
    if (!OutsideConnection::Open(charging, text(q, "SERVER"), text(q, "DATANAME"), text(q, "USID"),
                                 q.field(QStringLiteral("PASS")).toString(), &error)) {
        say(error);
        return NotPossible;
    }
    QString columns[3];
    const char* mapped[3] = {"PEOPLEEMRSTATE", "ZHUYUANNO", "RUYUANCOUNT"};
    // The order of the mapped names fixes the placeholders of the last statement: state, admission
    // number, admission count. A select "select * from T" with "where 1=1" and columns A, B, C
    // becomes "select * from T where 1=1 and A = ? and B = ? and C = ?".
    for (int i = 0; i < 3; ++i) {
        if (!run(iface, q, QStringLiteral("select DZZD from JK_DZ where JKBH = ? and ZDMC = ?"),
                 {bh, QLatin1String(mapped[i])}))
            return NotPossible;
        columns[i] = text(q, "DZZD");
    }
    // The hospital's select and its columns run as configured; the stay's values are bound.
    const QString sql = select + QLatin1Char(' ') + where + QStringLiteral(" and ") + columns[0] +
                        QStringLiteral(" = ? and ") + columns[1] + QStringLiteral(" = ? and ") + columns[2] +
                        QStringLiteral(" = ?");
    if (!run(charging, q, sql, {QStringLiteral("出院"), zhuYuanNo, ruYuanCount.toInt()})) return NotPossible;
    if (q.isEmpty()) return NotDischarged;
    // The time is written just for a discharged stay; in the other cases the caller's variable
    // keeps its value.
    if (dischargedAt) *dischargedAt = q.field(QStringLiteral("CHUYUANDATE")).toDateTime();
    return Discharged;
}
