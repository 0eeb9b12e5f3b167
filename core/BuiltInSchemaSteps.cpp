/*
 * Brings an older local database up to the expected tables, columns, views and rows by walking one
 * ordered array of lambdas in Run. Each lambda answers an Outcome, which step turns into a commit,
 * a counted rollback or the end of the run. The helpers for tables, columns, views and code lists
 * look at what is there, send their SQL through exec and report progress. Order matters, because
 * later entries alter or read what earlier ones made. The unnamed namespace holds only SQL text,
 * its builders and fixed rows, and does not touch the database.
 */
#include "core/BuiltInSchemaSteps.h"

#include "core/ConfigManage.h"
#include "core/ConfigSecret.h"
#include "core/TDataBase.h"
#include "core/UpgradeLock.h"
#include "core/VersionText.h"
#include "platform/os/PasswordHash.h"

#include <QCoreApplication>

namespace {

// A whole column definition that already carries the primary key, so a table using it must not
// declare another one. SQLite numbers such a column itself only when the type is spelled exactly
// "integer".
const QString kCounter = QStringLiteral("integer primary key autoincrement");

// Gives the type text, for example text(50) is "varchar(50)". SQLite does not enforce the length,
// so it cuts or refuses nothing.
QString text(int n) { return QStringLiteral("varchar(%1)").arg(n); }

// The users with the column names the forms and reports show.
const char* const kViewEmrYhb =
    "create view VIEW_EMR_YHB as "
    "select EMR_YHB.GZKH as 工作卡号, EMR_YHB.xm as 姓名, EMR_YHB.XB as 性别, EMR_YHB.CSNY as 出生年月, "
    "EMR_KB.KSMC as 科室名称, EMR_YHB.KBBH as 科室编号, EMR_ZW.mc as 职位, EMR_ZC.mc as 职称, "
    "EMR_YHB.LXDH as 联系电话, EMR_YHB.zz as 住址, EMR_KB.bqmc as 病区名称, EMR_YHB.mm as 密码, "
    "EMR_YHB.YHLB as 用户类别, case when EMR_YHB.zt <> 0 then '启用' else '禁用' end as 状态, "
    "Emr_Powergroup.groupname as 权限组 "
    "from EMR_YHB left join EMR_KB on EMR_YHB.KBBH = EMR_KB.bh "
    "left join EMR_ZW on EMR_YHB.ZwBH = EMR_ZW.bh "
    "left join EMR_ZC on EMR_YHB.zcbh = EMR_ZC.bh "
    "left join Emr_Powergroup on Emr_Powergroup.groupid = EMR_YHB.powergroupid";

// One reading of the old chart tables a row.
const char* const kViewTwdb =
    "create view VIEW_TWDB as "
    "select EMR_TWDB.ZYH, EMR_TWDB.ZYCS, EMR_TWDB_DT.JLRQSJ, EMR_TWDB_DT.RQ, EMR_TWDB_DT.SJ, "
    "EMR_TWDB.XM, EMR_TWDB.XB, EMR_TWDB.CSRQ, EMR_TWDLXB.MC as CLMC, EMR_TWDB_DT.CLSZ, "
    "EMR_TWDLXB_1.MC as QTMC, EMR_TWDB_DT.QTSM, EMR_TWDB_DT.BQMC, EMR_TWDB_DT.CW "
    "from EMR_TWDB inner join EMR_TWDB_DT on EMR_TWDB.ZYH = EMR_TWDB_DT.ZYH "
    "left join EMR_TWDLXB on EMR_TWDB_DT.CLBH = EMR_TWDLXB.BH "
    "left join EMR_TWDLXB as EMR_TWDLXB_1 on EMR_TWDB_DT.QTQK = EMR_TWDLXB_1.BH";

// One fixed row for EMR_TWDLXB; the members go into the columns BH, MC and LX. The name is UTF-8
// and must be converted with fromUtf8 before it is bound.
struct MeasureKind {
    int bh;
    const char* mc;
    int lx;
};

// The numbers are keys: VIEW_TWDB looks up both CLBH and QTQK of a chart row here. Renumbering an
// entry would give existing rows another name, and a repeated number would break the primary key
// and undo the whole table.
const MeasureKind kMeasureKinds[] = {
    {1, "口表", 0},     {2, "腋表", 0},     {3, "肛表", 1},     {4, "脉搏", 1},     {5, "心率", 1},
    {6, "呼吸", 0},     {7, "血压", 0},     {8, "总入液量", 1}, {9, "排出大便", 1}, {10, "排出尿量", 1},
    {11, "排出其他", 0}, {12, "体重", 0},   {13, "皮试", 0},    {14, "其他", 0},    {15, "手术", 0},
    {16, "分娩", 0},    {17, "转科", 0},    {18, "死亡", 0},
};

// Builds the create statement for the wide chart table. The columns are collected in a list and
// joined at the end, so the separators stay right however many are added.
QString twdMainColumns() {
    QStringList cols{QStringLiteral("HHH ") + kCounter, QStringLiteral("BQMC varchar(20)"),
                     QStringLiteral("CW varchar(20)"), QStringLiteral("RQ datetime")};
    // Six prefixes times six numbers give 36 columns, from "KB1 real" to "HX6 real". With the 4
    // before and the 19 after them the table has 59.
    for (const char* group : {"KB", "YB", "GB", "MB", "XL", "HX"})
        for (int i = 1; i <= 6; ++i) cols << QStringLiteral("%1%2 real").arg(QLatin1String(group)).arg(i);
    cols << QStringLiteral("XY1 varchar(7)") << QStringLiteral("XY2 varchar(7)") << QStringLiteral("ZRYL real")
         << QStringLiteral("PCDB varchar(10)") << QStringLiteral("PCNL real") << QStringLiteral("PCQT real")
         << QStringLiteral("TZ real") << QStringLiteral("PS varchar(20)") << QStringLiteral("QT varchar(20)")
         << QStringLiteral("SSRQ datetime") << QStringLiteral("ZKRQ datetime") << QStringLiteral("ZKLR varchar(50)")
         << QStringLiteral("ZCRQ datetime") << QStringLiteral("ZCLR varchar(50)") << QStringLiteral("FMRQ datetime")
         << QStringLiteral("FMLR varchar(50)") << QStringLiteral("SWRQ datetime") << QStringLiteral("SWLR varchar(50)")
         << QStringLiteral("CYRQ datetime");
    return QStringLiteral("create table Emr_TWDMAIN (%1)").arg(cols.join(QStringLiteral(", ")));
}

// Columns of 50 characters, with a few of another type, and the key the schema gives.
QString textTable(const QString& table, const QStringList& columns, const QString& key,
                  const QHash<QString, QString>& types = {}) {
    // With an empty key the table gets a numbered row_id in front. Otherwise the key must match an
    // entry of columns exactly, case included, or the table ends up with neither a row_id nor a
    // primary key.
    QStringList defs;
    if (key.isEmpty()) defs << QStringLiteral("row_id ") + kCounter;
    for (const QString& c : columns) {
        // A column missing from types falls back to varchar(50). For Erm_TwdSub, "twdno" becomes
        // "twdno varchar(50)" while "eventtime", listed in the map, becomes "eventtime datetime".
        QString def = c + QLatin1Char(' ') + types.value(c, text(50));
        if (c == key) def += QStringLiteral(" not null primary key");
        defs << def;
    }
    return QStringLiteral("create table %1 (%2)").arg(table, defs.join(QStringLiteral(", ")));
}

}  // namespace

// The database and the lock are held by reference and must outlive this object. The stored version
// is copied, so the version tests in Run keep judging by the value given here, even after a step
// has written to the table ver.
BuiltInSchemaSteps::BuiltInSchemaSteps(TDataBase& db, UpgradeLock& lock, const QString& storedVersion,
                                       Reporter reporter)
    : db_(db), lock_(lock), stored_(storedVersion), reporter_(std::move(reporter)) {}

// Yields clear text, which the caller must hash before storing. A missing setting, one that cannot
// be revealed and one that reveals to nothing all lead to the same default, so the result is never
// empty.
QString BuiltInSchemaSteps::DefaultSuperPassword() {
    const QString stored =
        ConfigManage::IniFile()->ReadString(QStringLiteral("Option"), QStringLiteral("SuperPassWord"), QString());
    if (stored.isEmpty()) return QStringLiteral("4731");
    bool ok = false;
    const QString clear = ConfigSecret::Reveal(stored, &ok);
    return ok && !clear.isEmpty() ? clear : QStringLiteral("4731");
}

// A bare relative name. It is written to the database as it stands, once for backupdbpath and once
// for manualbackupdbpath.
QString BuiltInSchemaSteps::DefaultBackupFolder() { return QStringLiteral("dbbak"); }

// The last column but one has a default of 0, so a row may be inserted without naming it. Only id
// is unique; a second row with the same id is refused.
QString BuiltInSchemaSteps::UpdateSqlDdl() {
    return QStringLiteral("create table UpdateSql (id varchar(50) not null primary key, 表名 varchar(255), "
                          "建表 text, 类型 integer, 存在自增 integer not null default 0, ver varchar(50))");
}

// Calling an empty std::function throws, so the test lets a caller leave this callback out. The
// text is sent while the step is still open and is not taken back if the step is undone later.
void BuiltInSchemaSteps::status(const QString& text) {
    if (reporter_.status) reporter_.status(text);
}

// Moves the bar only for work really done: steps that find nothing to do do not call it, so a
// complete file may leave the bar short of its end.
void BuiltInSchemaSteps::advance() {
    if (reporter_.advance) reporter_.advance();
}

// Success is read from the ok flag and not from the returned count, since a statement that touches
// no row is still a success. Values are bound to the question marks; table and column names cannot
// be bound and are put into the text by the callers.
bool BuiltInSchemaSteps::exec(const QString& sql, const QVariantList& values) {
    db::Query q;
    bool ok = false;
    db_.Query(q, sql, false, values, &ok);
    return ok;
}

bool BuiltInSchemaSteps::hasTable(const QString& table) { return db_.TableExists(table); }

bool BuiltInSchemaSteps::hasColumn(const QString& table, const QString& column) {
    return hasTable(table) && db_.FieldExists(table, column);
}

// Runs one entry of the list and answers whether the list may go on. Only Fatal gives false; a
// lock not obtained, a Failed body and a refused commit each add one to failed_ and let the next
// entry run.
bool BuiltInSchemaSteps::step(const std::function<Outcome()>& body) {
    // Lets the window repaint and handle input between steps. It comes before BeginStep, so no
    // step transaction of this object is open while events are handled.
    QCoreApplication::processEvents();
    // Without the step lock the body must not run, as its statements would have no transaction to
    // undo them. There is nothing to roll back here either.
    if (!lock_.BeginStep()) {
        ++failed_;
        return true;
    }
    const Outcome outcome = body();
    // The commit belongs to the condition: when it is refused, control falls through to the
    // rollback and the step counts as failed although its body said Done.
    if (outcome == Outcome::Done && lock_.CommitStep()) return true;
    lock_.RollbackStep();
    // A fatal step is rolled back like a failed one but is not counted in failed_; the caller
    // learns of it from the false result of Run.
    if (outcome == Outcome::Fatal) return false;
    ++failed_;
    return true;
}

// Only the presence of the table is tested, so a table that exists with other columns is left as
// it is. An empty status text suppresses the message but still moves the bar.
BuiltInSchemaSteps::Outcome BuiltInSchemaSteps::createTable(const QString& table, const QString& ddl,
                                                          const QString& statusText) {
    if (hasTable(table)) return Outcome::Done;
    if (!exec(ddl)) return Outcome::Failed;
    if (!statusText.isEmpty()) status(statusText);
    advance();
    return Outcome::Done;
}

// Has no test of its own and replaces the view each time, so the callers decide by the stored
// version. Drop and create share the step transaction: if the create is refused, the rollback
// brings the old view back.
BuiltInSchemaSteps::Outcome BuiltInSchemaSteps::replaceView(const QString& view, const QString& ddl,
                                                          const QString& statusText) {
    // A view that is not there is simply made, without a box about the drop.
    if (!exec(QStringLiteral("drop view if exists ") + view) || !exec(ddl)) return Outcome::Failed;
    status(statusText);
    return Outcome::Done;
}

BuiltInSchemaSteps::Outcome BuiltInSchemaSteps::addColumn(const QString& table, const QString& column,
                                                        const QString& type) {
    return addColumn(table, column, type, QStringLiteral("正在修改表 %1....").arg(table));
}

// For example EMR_YHB, webusername and varchar(50) give "alter table EMR_YHB add column
// webusername varchar(50)". Existing rows hold null in the new column, because no default is
// given.
BuiltInSchemaSteps::Outcome BuiltInSchemaSteps::addColumn(const QString& table, const QString& column,
                                                        const QString& type, const QString& statusText) {
    // A table the file lacks altogether cannot take the column; its own step makes it.
    if (!hasTable(table) || db_.FieldExists(table, column)) return Outcome::Done;
    if (!exec(QStringLiteral("alter table %1 add column %2 %3").arg(table, column, type))) return Outcome::Failed;
    if (!statusText.isEmpty()) status(statusText);
    advance();
    return Outcome::Done;
}

// Creates the table in the database being upgraded and copies the rows of the table of the same
// name from the secondary source. Both parts run in one step, so the table is never committed half
// filled.
BuiltInSchemaSteps::Outcome BuiltInSchemaSteps::codeList(const QString& table, const QString& key,
                                                       const QString& nameColumn) {
    if (hasTable(table)) return Outcome::Done;
    // The key comes with its type, as "BM integer", and the create statement needs both. The part
    // before the first space, "BM", is what the insert and the field lookup use.
    const QString keyColumn = key.section(QLatin1Char(' '), 0, 0);
    if (!exec(QStringLiteral("create table %1 (%2 not null primary key, %3 varchar(50))").arg(table, key, nameColumn)))
        return Outcome::Failed;
    status(QStringLiteral("正在创建表") + table);
    advance();
    db::Query source;
    bool ok = false;
    db_.QuerySecondary(source, QStringLiteral(" select * from ") + table + QLatin1Char(' '), true, {}, &ok);
    // Without its rows the list stays missing, so the next upgrade makes it again.
    if (!ok) return Outcome::Failed;
    status(QStringLiteral("正在导入表") + table);
    advance();
    const QString insert = QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(table, keyColumn, nameColumn);
    // An empty source skips the loop and the step still succeeds. The list then exists without
    // rows and is not filled later, because the next run finds the table.
    for (bool more = source.first(); more; more = source.next()) {
        // A source lacking either column cannot be copied, so the whole run ends and the new table
        // is rolled back. The test sits inside the loop and therefore does not apply to an empty
        // source.
        if (!source.hasField(keyColumn) || !source.hasField(nameColumn)) return Outcome::Fatal;
        // Both values are bound as text; the integer column of Cardpeek turns numeric text back
        // into a number. A repeated key is refused and ends the run as well.
        if (!exec(insert, {source.field(keyColumn).toString(), source.field(nameColumn).toString()}))
            return Outcome::Fatal;
    }
    return Outcome::Done;
}

// Walks the list once from top to bottom. Steps committed before a fatal one stay in the file, and
// their guards pass over them at the next run. New entries must come after those whose tables or
// columns they use.
bool BuiltInSchemaSteps::Run() {
    using O = Outcome;
    // Used by steps whose effect a table or column test cannot show, such as a changed view or a
    // corrected row. They run again at each upgrade for as long as the stored version stays under
    // their limit.
    const auto below = [this](const char* version) { return VersionText::Below(stored_, QLatin1String(version)); };
    const QString modify = QStringLiteral("正在修改表 %1....");
    const QString yesNo = QStringLiteral("integer");

    // The lambdas capture the locals above by reference, which holds because they are called only
    // before Run returns. Each must answer through its Outcome and leave commit and rollback to
    // step.
    const std::function<O()> steps[] = {
        // 1
        [&] {
            // The table and its first row belong together. If the insert is refused the table goes
            // too, so a later run does not find an empty ver and take it for finished.
            if (hasTable(QStringLiteral("ver"))) return O::Done;
            if (!exec(QStringLiteral("create table ver (id %1, ver varchar(50))").arg(kCounter))) return O::Failed;
            if (!exec(QStringLiteral("insert into ver (ver) values (?)"), {QStringLiteral("1")})) return O::Fatal;
            status(QStringLiteral("正在创建表 ver...."));
            advance();
            return O::Done;
        },
        // 2, 3
        [&] { return addColumn(QStringLiteral("EMR_DOC_EMR_INFO"), QStringLiteral("GuiDang"), yesNo); },
        [&] {
            // Same guard as addColumn, but without a status text or a move of the bar.
            if (!hasTable(QStringLiteral("Emr_BlGSNew")) ||
                db_.FieldExists(QStringLiteral("Emr_BlGSNew"), QStringLiteral("SpecialistName")))
                return O::Done;
            return exec(QStringLiteral("alter table Emr_BlGSNew add column SpecialistName varchar(50)")) ? O::Done
                                                                                                          : O::Failed;
        },
        // 4, 5: code lists filled from the update file
        [&] { return codeList(QStringLiteral("Cardpeek"), QStringLiteral("BM integer"), QStringLiteral("DQ")); },
        [&] { return codeList(QStringLiteral("EMR_ZY"), QStringLiteral("BH varchar(50)"), QStringLiteral("MC")); },
        // 7, 8
        [&] { return createTable(QStringLiteral("EMR_CustPageSet"),
                                 QStringLiteral("create table EMR_CustPageSet (id %1, kind varchar(50), W integer, "
                                                "H integer)").arg(kCounter),
                                 QString()); },
        [&] { return createTable(QStringLiteral("EMR_Trace"),
                                 textTable(QStringLiteral("EMR_Trace"),
                                           {QStringLiteral("gdui"), QStringLiteral("docname"), QStringLiteral("docno"),
                                            QStringLiteral("brzyh"), QStringLiteral("brname"), QStringLiteral("brbianno"),
                                            QStringLiteral("operatertime"), QStringLiteral("blNo")},
                                           QStringLiteral("gdui")),
                                 modify.arg(QStringLiteral("EMR_Trace"))); },
        // 9 to 11
        [&] { return addColumn(QStringLiteral("Emr_BlGSNew"), QStringLiteral("showPageNo"), yesNo); },
        [&] { return addColumn(QStringLiteral("Emr_BlGSNew"), QStringLiteral("CustPageNo"), text(50)); },
        [&] { return addColumn(QStringLiteral("EMR_BGBLB"), QStringLiteral("showPageNo"), yesNo); },
        // 12 to 14
        [&] { return createTable(QStringLiteral("Emr_Powergroup"),
                                 QStringLiteral("create table Emr_Powergroup (groupid %1, groupname varchar(50), "
                                                "power_show integer, power_edt integer, power_del integer)")
                                     .arg(kCounter),
                                 QStringLiteral("正在创建表 Emr_Powergroup....")); },
        [&] { return createTable(QStringLiteral("Emr_SuperPassWord"),
                                 QStringLiteral("create table Emr_SuperPassWord (id %1, password varchar(255))")
                                     .arg(kCounter),
                                 QStringLiteral("正在创建表 [Emr_SuperPassWord] ....")); },
        [&] { return addColumn(QStringLiteral("EMR_YHB"), QStringLiteral("powergroupid"), QStringLiteral("integer")); },
        // 15
        [&] { return below("4.4.6") ? replaceView(QStringLiteral("VIEW_EMR_YHB"), QString::fromUtf8(kViewEmrYhb),
                                                  QStringLiteral("正在更新视图VIEW_EMR_YHB..."))
                                    : O::Done; },
        // 16: the super password row, written once and only as its hash
        [&] {
            // The table comes from an earlier step that may have failed. In that case there is
            // nowhere to put the row, and the step passes without counting a second failure.
            if (!below("4.4.8") || !hasTable(QStringLiteral("Emr_SuperPassWord"))) return O::Done;
            db::Query q;
            bool ok = false;
            // The ok flag tells a refused select from a table without rows. Only a proven empty
            // table may get the row; any existing row, whatever it holds, is kept.
            const int rows = db_.Query(q, QStringLiteral("select id from Emr_SuperPassWord"), true, {}, &ok);
            if (!ok) return O::Failed;
            if (rows > 0) return O::Done;
            // An empty hash means hashing failed. Storing it would leave a useless row that the
            // row test above would then protect from being replaced, so the run ends instead.
            const QString hash = os::hashPassword(DefaultSuperPassword());
            if (hash.isEmpty() || !exec(QStringLiteral("insert into Emr_SuperPassWord (password) values (?)"), {hash}))
                return O::Fatal;
            status(QStringLiteral("正在修改表 [Emr_SuperPassWord] ...."));
            advance();
            return O::Done;
        },
        // 17
        [&] {
            // The presence of the table also stands for its default row. That is why a refused
            // insert must undo the create: otherwise the next run would skip the row.
            if (hasTable(QStringLiteral("Emr_Backup"))) return O::Done;
            if (!exec(QStringLiteral("create table Emr_Backup (id %1, backupdbpath varchar(255))").arg(kCounter)))
                return O::Failed;
            status(QStringLiteral("正在创建表 [Emr_Backup] ...."));
            if (!exec(QStringLiteral("insert into Emr_Backup (backupdbpath) values (?)"), {DefaultBackupFolder()}))
                return O::Fatal;
            status(QStringLiteral("正在修改表 [Emr_Backup] ...."));
            advance();
            return O::Done;
        },
        // 18, 19
        [&] { return addColumn(QStringLiteral("EMR_BGBLB"), QStringLiteral("iszip"), yesNo); },
        [&] { return addColumn(QStringLiteral("Emr_BlGSNew"), QStringLiteral("iszip"), yesNo); },
        // 20
        [&] {
            // Also applies to a table made by the step for Emr_Backup just before, which is
            // created without this column.
            if (!hasTable(QStringLiteral("Emr_Backup")) ||
                db_.FieldExists(QStringLiteral("Emr_Backup"), QStringLiteral("manualbackupdbpath")))
                return O::Done;
            if (!exec(QStringLiteral("alter table Emr_Backup add column manualbackupdbpath varchar(255)")))
                return O::Failed;
            status(modify.arg(QStringLiteral("Emr_Backup")));
            // Has no where clause, because every existing row has null in the column just added.
            // If the update is refused the column is undone as well, so the column test stays a
            // true sign that the values were set.
            if (!exec(QStringLiteral("update Emr_Backup set manualbackupdbpath = ?"), {DefaultBackupFolder()}))
                return O::Failed;
            status(QStringLiteral("正在修改表 [Emr_Backup] ...."));
            advance();
            return O::Done;
        },
        // 21
        [&] { return addColumn(QStringLiteral("EMR_YHB"), QStringLiteral("webusername"), text(50)); },
        // 22 to 25: the old chart tables
        [&] { return createTable(QStringLiteral("EMR_TWDB"),
                                 QStringLiteral("create table EMR_TWDB (row_id %1, ZYH varchar(20), ZYCS integer, "
                                                "XM varchar(50), XB varchar(8), CSRQ datetime, RYRQ datetime)")
                                     .arg(kCounter),
                                 QStringLiteral("正在创建表 [EMR_TWDB] ....")); },
        [&] { return createTable(QStringLiteral("EMR_TWDB_DT"),
                                 QStringLiteral("create table EMR_TWDB_DT (ZYH varchar(20), ZYCS integer, BH %1, "
                                                "RQ datetime, SJ varchar(8), CLBH integer, CLSZ varchar(50), "
                                                "QTQK integer, QTSM varchar(50), JLRQSJ varchar(50), CJR varchar(20), "
                                                "CJRQ datetime, XGR varchar(20), XGRQ datetime, BQMC varchar(50), "
                                                "CW varchar(50), BZ varchar(255))")
                                     .arg(kCounter),
                                 QStringLiteral("正在创建表 [EMR_TWDB_DT] ....")); },
        [&] {
            // The table and its 18 rows stand or fall together. A refused insert undoes both but,
            // unlike in codeList, the run goes on. SX and XX are not set and stay null.
            if (hasTable(QStringLiteral("EMR_TWDLXB"))) return O::Done;
            if (!exec(QStringLiteral("create table EMR_TWDLXB (BH integer not null primary key, MC varchar(50), "
                                     "SX integer, XX integer, LX integer)")))
                return O::Failed;
            status(QStringLiteral("正在创建表 [EMR_TWDLXB] ...."));
            for (const MeasureKind& k : kMeasureKinds)
                if (!exec(QStringLiteral("insert into EMR_TWDLXB (BH, MC, LX) values (?, ?, ?)"),
                          {k.bh, QString::fromUtf8(k.mc), k.lx}))
                    return O::Failed;
            advance();
            return O::Done;
        },
        [&] { return createTable(QStringLiteral("Emr_TWDMAIN"), twdMainColumns(),
                                 QStringLiteral("正在创建表 [Emr_TWDMAIN] ....")); },
        // 26 to 28
        [&] { return below("4.5.3") ? replaceView(QStringLiteral("VIEW_TWDB"), QString::fromUtf8(kViewTwdb),
                                                  QStringLiteral("正在创建视图VIEW_TWDB..."))
                                    : O::Done; },
        [&] {
            // An update that matches no row is no error, so a list without the code "02" passes as
            // done.
            if (!below("4.5.4") || !hasTable(QStringLiteral("EMR_ZC"))) return O::Done;
            return exec(QStringLiteral("update EMR_ZC set MC = ? where BH = ?"),
                        {QStringLiteral("住院主治医师"), QStringLiteral("02")})
                       ? O::Done
                       : O::Failed;
        },
        [&] {
            if (!below("4.5.5")) return O::Done;
            // One map serves both tables below: inputdatetime occurs only in the first and
            // eventtime only in the second. The column "date" is not in it and so stays
            // varchar(50).
            const QHash<QString, QString> dated{{QStringLiteral("inputdatetime"), QStringLiteral("datetime")},
                                                {QStringLiteral("eventtime"), QStringLiteral("datetime")}};
            // Each table has its own test, so a file that has one of them gets only the other. If
            // the second create is refused, the first is undone with it.
            if (!hasTable(QStringLiteral("Emr_TwdDate")) &&
                !exec(textTable(QStringLiteral("Emr_TwdDate"),
                                {QStringLiteral("idNo"), QStringLiteral("Zyh"), QStringLiteral("mb"), QStringLiteral("xy1"),
                                 QStringLiteral("xy2"), QStringLiteral("zryl"), QStringLiteral("pc_db"),
                                 QStringLiteral("pc_nl"), QStringLiteral("pc_qt"), QStringLiteral("tz"),
                                 QStringLiteral("ps"), QStringLiteral("qt"), QStringLiteral("date"),
                                 QStringLiteral("inputdatetime"), QStringLiteral("operator"), QStringLiteral("ssts")},
                                QStringLiteral("idNo"), dated)))
                return O::Failed;
            if (!hasTable(QStringLiteral("Erm_TwdSub")) &&
                !exec(textTable(QStringLiteral("Erm_TwdSub"),
                                {QStringLiteral("twdno"), QStringLiteral("htime"), QStringLiteral("kb"),
                                 QStringLiteral("yb"), QStringLiteral("gb"), QStringLiteral("mb"), QStringLiteral("hx"),
                                 QStringLiteral("xl"), QStringLiteral("event"), QStringLiteral("eventtime")},
                                QString(), dated)))
                return O::Failed;
            return O::Done;
        },
        // 29
        [&] {
            // An existing table is accepted whatever its columns are. A column added to this text
            // later reaches only new tables; older files would need an addColumn step too.
            if (hasTable(QStringLiteral("EMR_SUBMB"))) return O::Done;
            return exec(QStringLiteral(
                       "create table EMR_SUBMB (SUBMBBH varchar(50) not null primary key, Kind integer, "
                       "SUBMBMC varchar(50), Zhxgr varchar(50), zhxgrq datetime, BZ varchar(200), SUBMB blob, "
                       "XML blob, iszip integer, Doc varchar(50), DocEnable integer, ksNo varchar(50), "
                       "ksName varchar(50), ywyNo varchar(50), ywy varchar(50), Py varchar(50), sexfiter integer, "
                       "yhNO varchar(50), yhName varchar(50))"))
                       ? O::Done
                       : O::Failed;
        },
        // 30 to 33
        [&] { return addColumn(QStringLiteral("EMR_DOC_EMR_INFO"), QStringLiteral("PhotoType"), text(50)); },
        [&] { return addColumn(QStringLiteral("EMR_YHB"), QStringLiteral("MMquestion"), text(50)); },
        [&] { return addColumn(QStringLiteral("EMR_YHB"), QStringLiteral("MManswer"), text(50)); },
        [&] { return addColumn(QStringLiteral("Emr_BlGSNew"), QStringLiteral("usecount"), QStringLiteral("integer"),
                               QString()); },
        // 34: the columns the updater reads, one at a time as SQLite adds them
        [&] {
            // The column product stands for all four. This holds because they are added in one
            // transaction: a refusal at the third takes the first two away again, and the next run
            // starts from the beginning.
            if (!hasTable(QStringLiteral("ver")) || db_.FieldExists(QStringLiteral("ver"), QStringLiteral("product")))
                return O::Done;
            for (const char* def : {"product integer", "productexe blob", "updateDate datetime", "oldver varchar(50)"})
                if (!exec(QStringLiteral("alter table ver add column ") + QLatin1String(def))) return O::Failed;
            return O::Done;
        },
        // 35
        [&] {
            if (hasTable(QStringLiteral("UpdateSql"))) return O::Done;
            return exec(UpdateSqlDdl()) ? O::Done : O::Failed;
        },
    };
    // A false answer means a fatal step, and the remaining entries are not tried. Failed steps do
    // not show in the result; callers must also ask FailedSteps.
    for (const auto& body : steps)
        if (!step(body)) return false;
    return true;
}
