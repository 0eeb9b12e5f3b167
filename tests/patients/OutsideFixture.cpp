/*
 * Makes fresh outside databases for a test and writes the rows through which the programs find
 * them. makeOutsideDb settles the engine and the parameters; makeJkInterface and makeHis build on
 * it, creating tables through outsideExec and writing settings to our database through ownExec.
 * outsideExec opens a connection of its own for each call, so nothing but the OutsideDb parameters
 * has to be kept between calls. Failures are recorded in the running test, and the two builders
 * report them as false at their end.
 */
#include "tests/patients/OutsideFixture.h"

#include "core/ConfigManage.h"
#include "core/TIniFile.h"
#include "patients/StayList.h"
#include "platform/db/DbQuery.h"
#include "tests/patients/PatientFixture.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace pattest {

// Reads top-level items only, and list must not be null. A list without items gives an empty
// result.
QStringList listedStays(const StayList* list) {
    QStringList k;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = list->topLevelItem(i);
        k << key(it->text(StayList::ZhuYuanNo), it->text(StayList::Count));
    }
    return k;
}

// Host "db1" with port 5432 gives "db1,5432".
QString OutsideDb::server() const {
    return params.engine == db::Engine::Postgres ? params.host + QLatin1Char(',') + QString::number(params.port)
                                                  : QString();
}

QString OutsideDb::database() const {
    return params.engine == db::Engine::Postgres ? params.database : params.file;
}

// Both forms name the same Provider; the engine is told by Driver. The four values go into one arg
// call, which replaces all markers in a single pass, so a "%1" inside a password stays as it is.
QString OutsideDb::connectString() const {
    if (params.engine == db::Engine::Sqlite)
        return QStringLiteral("Provider=SQLOLEDB.1;Driver=QSQLITE;Data Source=") + params.file + QLatin1Char(';');
    return QStringLiteral("Provider=SQLOLEDB.1;Driver=QPSQL;Persist Security Info=False;User ID=%1;Password=%2;"
                          "Initial Catalog=%3;Data Source=%4")
        .arg(params.user, params.password, params.database, server());
}

// OutsideDriver is a single setting, so all outside databases of a test must share one engine.
// EXPECT with a return is used because the fatal ASSERT macros need a void function.
bool makeOutsideDb(bool pg, OutsideDb* out) {
    ConfigManage::IniFile()->WriteString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"),
                                         pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    if (pg) {
        const auto p = fixtures::emptyPgDb();
        EXPECT_TRUE(p.has_value());
        if (!p) return false;
        out->params = *p;
    } else {
        out->params = fixtures::emptySqliteDb();
        // A new name for each call keeps the two databases of makeJkInterface in separate files.
        out->params.file = fixtures::scratchDir() + QStringLiteral("/outside-") +
                           QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".db");
    }
    // The create flag is set on a copy, so out->params goes to later users without this change.
    db::ConnectionParams p = out->params;
    p.createIfMissing = true;
    db::Connection c;
    EXPECT_TRUE(c.open(p)) << qPrintable(c.lastError());
    return c.isOpen();
}

// The same values are bound to every statement, so a call with values should pass one statement or
// several with the same placeholders. The first failure ends the function, with earlier statements
// already run, but the caller goes on.
void outsideExec(const OutsideDb& d, const QStringList& statements, const QVariantList& values) {
    db::Connection c;
    ASSERT_TRUE(c.open(d.params)) << qPrintable(c.lastError());
    for (const QString& sql : statements) {
        db::Query q(&c);
        q.setSql(sql);
        q.setValues(values);
        ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    }
}

namespace {

// Works on the caller's open connection, so the row belongs to whatever transaction is active
// there.
void ownExec(db::Connection& c, const QString& sql, const QVariantList& values = {}) {
    db::Query q(&c);
    q.setSql(sql);
    q.setValues(values);
    ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
}

const char* kPatients =
    "create table zy_brxx (zyh varchar(20), cs integer, xm varchar(40), xb varchar(10), ch varchar(30), "
    "zt varchar(10), ryrq timestamp, cyrq timestamp, ks varchar(20), ysgh varchar(40), nl integer)";

}  // namespace

// The rows hang together by their keys: JK_LX has BH '7', which selects the JK_DZ rows with JKBH
// '7', and JKLX 'HIS', which leads to the source's connection text in JK_CON. The JK_DZ row for
// '8' is a decoy: a reader that ignores JKBH could take 'wrong' as the column of ZHUYUANNO.
bool makeJkInterface(db::Connection& ours, bool pg, JkInterface* out) {
    if (!makeOutsideDb(pg, &out->iface) || !makeOutsideDb(pg, &out->source)) return false;
    outsideExec(out->iface, {QStringLiteral("create table JK_DZ (JKBH varchar(20), ZDMC varchar(40), DZZD varchar(40))"),
                             QLatin1String(kPatients)});
    // The map in the order the import writes it; SEX is shown but not imported.
    outsideExec(out->iface,
                {QStringLiteral("insert into JK_DZ values ('7', 'ZHUYUANNO', 'zyh'), ('7', 'RUYUANCOUNT', 'cs'), "
                                "('7', 'PEOPLENAME', 'xm'), ('7', 'TAGRECIVEUNITID', 'ks'), ('7', 'RUYUANDATE', 'ryrq'), "
                                "('7', 'CHUANGHAO', 'ch'), ('7', 'PEOPLEEMRSTATE', 'zt'), ('7', 'CHUYUANDATE', 'cyrq'), "
                                "('7', 'ZHUZHIYISHENGUID', 'ysgh'), ('7', 'NIANLING_SUI', 'nl'), ('7', 'SEX', ''), "
                                "('8', 'ZHUYUANNO', 'wrong')")});
    outsideExec(out->source, {QLatin1String(kPatients)});
    // The aliases are the ZDMC names of the map. Being unquoted, they come back in lower case from
    // PostgreSQL and as written from SQLite.
    const QString sql = QStringLiteral(
        "select zyh as ZHUYUANNO, cs as RUYUANCOUNT, xm as PEOPLENAME, xb as SEX, ch as CHUANGHAO, zt as PEOPLEEMRSTATE, "
        "ryrq as RUYUANDATE, cyrq as CHUYUANDATE, ks as TAGRECIVEUNITID, ysgh as ZHUZHIYISHENGUID, nl as NIANLING_SUI "
        "from zy_brxx");
    ownExec(ours, QStringLiteral("insert into JK_LX (LX, JKLX, BH, SQL, SQL_WHERE) values ('BRXX', 'HIS', '7', ?, ?)"),
            {sql, QStringLiteral("where zyh is not null")});
    ownExec(ours, QStringLiteral("insert into JK_CON (JKLX, DBLX, connectstring) values ('HIS', 'Oracle', ?)"),
            {out->source.connectString()});
    // user is a reserved word in PostgreSQL and has to be quoted as a column name.
    ownExec(ours,
            QStringLiteral("insert into EMR_InterfaceConfig (BH, InterfaceName, Server, DataBase, \"user\", PassWord, ZT) "
                           "values ('03', 'JK', ?, ?, ?, ?, 0)"),
            {out->iface.server(), out->iface.database(), out->iface.params.user, out->iface.params.password});
    // The ASSERTs in the helpers return only from the helpers, so their failures are picked up
    // here. An earlier failure in the same test gives false too.
    return !::testing::Test::HasFailure();
}

void addSourcePatient(const OutsideDb& source, const QVariantList& row) {
    outsideExec(source,
                {QStringLiteral("insert into zy_brxx (zyh, cs, xm, xb, ch, zt, ryrq, cyrq, ks, ysgh, nl) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")},
                row);
}

// Every call replaces *out and adds eleven mapping rows to our database; a second call in one test
// needs Emr_HisInterfaceSet emptied first.
bool makeHis(db::Connection& ours, bool pg, OutsideDb* out) {
    if (!makeOutsideDb(pg, out)) return false;
    outsideExec(*out, {QStringLiteral("create table his_brxx (zyh varchar(20), cs integer, xm varchar(40), xb varchar(10), "
                                      "ks varchar(20), ys varchar(40), ch varchar(60), zt varchar(10), cyrq timestamp, "
                                      "ryrq timestamp)")});
    const char* map[][2] = {{"ZhuYuanNo", "zyh"}, {"RuYuanCount", "cs"}, {"PeopleName", "xm"},
                            {"Sex", "xb"}, {"TagReciveUnitID", "ks"}, {"ZhuZhiYiShengUid", "ys"},
                            {"ChuangHao", "ch"}, {"PeopleEmrState", "zt"}, {"ChuYuanDate", "cyrq"},
                            {"RuYuanDate", "ryrq"}, {"MinZu", ""}};
    // An empty second name, as for MinZu, leaves both yourtable and yourfiled empty: the column is
    // listed but has no HIS source.
    for (const auto& m : map)
        ownExec(ours,
                QStringLiteral("insert into Emr_HisInterfaceSet (emrtable, filedname, yourtable, yourfiled) "
                               "values ('EMR_DOC_EMR_INFO', ?, ?, ?)"),
                {QLatin1String(m[0]), *m[1] ? QStringLiteral("his_brxx") : QString(), QLatin1String(m[1])});
    return !::testing::Test::HasFailure();
}

// The order differs from addSourcePatient: the discharge date comes before the admission date
// here, and the bed after the doctor. Swapped dates would be stored without an error.
void addHisStay(const OutsideDb& his, const QVariantList& row) {
    outsideExec(his,
                {QStringLiteral("insert into his_brxx (zyh, cs, xm, xb, ks, ys, ch, zt, cyrq, ryrq) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")},
                row);
}

}  // namespace pattest
