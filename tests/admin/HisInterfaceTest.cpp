// The interface settings and the import from the HIS: a HIS of the test's engine (a second
// SQLite file or PostgreSQL database) reached through the SQL_LINK *_s settings.
#include "admin/TFm_HisInterfaceSet.h"
#include "admin/THisInterface.h"
#include "core/ConfigManage.h"
#include "core/ConfigSecret.h"
#include "platform/db/DbQuery.h"
#include "platform/os/PasswordHash.h"
#include "platform/ui/StringGrid.h"
#include "shell/LoginSettings.h"
#include "tests/admin/AdminTest.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

namespace {

// Runs the HIS import and its settings form against two databases: the test's own, reached through
// dmod, and a second one on the same engine that plays the HIS. SetUp builds that second database
// and writes its connection into the settings. A test then names the source columns with map,
// fills the HIS with onHis, starts the import directly or by the form's button, and reads back
// rows and message boxes. Both sides are compared as text, one string a row. The last test leaves
// the import aside and checks the LIS and PACS connection pages.
class AdminHisTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        if (pg()) {
            auto p = fixtures::emptyPgDb();
            ASSERT_TRUE(p.has_value());
            his = *p;
        } else {
            his = fixtures::emptySqliteDb();
            // The import opens a connection of its own from the settings, so the SQLite HIS has to
            // be a named file that both connections can reach.
            his.file = fixtures::scratchDir() + QStringLiteral("/his.db");
        }
        // Creating is allowed on this copy alone; his stays the plain description that pointAtHis
        // and the tests derive others from.
        db::ConnectionParams make = his;
        make.createIfMissing = true;
        ASSERT_TRUE(hisDb.open(make)) << qPrintable(hisDb.lastError());
        onHis({"create table his_bq (bqbh varchar(20), bqmc varchar(100), dz varchar(200))",
               "create table his_ks (ksbh varchar(20), ksmc varchar(100), bqbh varchar(20))",
               "create table his_user (gh varchar(20), xm varchar(50), ks varchar(20), mm varchar(50))",
               // Names that must be quoted to be named at all.
               "create table \"His Ward\" (\"Ward No\" varchar(20), \"Ward Name\" varchar(100))",
               "create view v_ks as select ksbh, ksmc from his_ks"});
        pointAtHis(his);
        // The super-administrator an import makes needs a password set for it.
        ConfigManage::IniFile()->WriteString("Login", "SuperAccountPassword", "Super-9");
    }
    void TearDown() override {
        hisDb.close();
        AdminTest::TearDown();
    }

    // The SQL_LINK *_s settings and the driver naming this HIS (or any other).
    void pointAtHis(const db::ConnectionParams& p) {
        TIniFile* ini = ConfigManage::IniFile();
        const bool onPg = p.engine == db::Engine::Postgres;
        ini->WriteString("Option", "OutsideDriver", onPg ? "QPSQL" : "QSQLITE");
        // For PostgreSQL host and port go into one setting joined by a comma, as in
        // "localhost,5432". SQLite has no server, and its file path goes into Database_s instead.
        ini->WriteString("SQL_LINK", "Server_s", onPg ? p.host + "," + QString::number(p.port) : QString());
        ini->WriteString("SQL_LINK", "Database_s", onPg ? p.database : p.file);
        ini->WriteString("SQL_LINK", "User_s", p.user);
        ini->WriteString("SQL_LINK", "Password_s", p.password);
        // The reset comes after the last write, and callers fetch IniFile() anew afterwards
        // instead of keeping the pointer.
        ConfigManage::ResetForTesting();
    }
    // Runs the statements on the HIS side in order, binding the same values to each, so values
    // belong with a single statement or with several that have the same placeholders. A failure
    // leaves this helper at once but not the test that called it.
    void onHis(const QStringList& statements, const QVariantList& values = {}) {
        for (const QString& sql : statements) {
            db::Query q(&hisDb);
            q.setSql(sql);
            q.setValues(values);
            ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
        }
    }
    // Points one of our columns at a HIS column. It is an update, so the row for table and field
    // must already be in Emr_HisInterfaceSet; for an unknown pair nothing is mapped.
    void map(const QString& table, const QString& field, const QString& hisTable, const QString& hisField) {
        run({"update Emr_HisInterfaceSet set yourtable = ?, yourfiled = ? where emrtable = ? and filedname = ?"},
            {hisTable, hisField, table, field});
    }
    // Empty when no box was shown, so a check on the text fails instead of reading past an empty
    // list.
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }
    // Returns the result as one string a row with the cells joined by '|'. A null is written as
    // <null> and so differs from an empty text, as in "H2|二病区|<null>".
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        db::Query q(&dmod->db->MainConnection);
        q.setSql(sql);
        q.setValues(values);
        EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) cells << (q.field(i).isNull() ? "<null>" : q.field(i).toString());
            out << cells.join('|');
        }
        return out;
    }
    // Makes a later write to table fail with the text 'refused' for the rows that meet when, a
    // condition on new. PostgreSQL needs a function behind the trigger, SQLite takes the body
    // inline. Both are named after the event alone, so a test can have one for insert and one for
    // update.
    void refuse(const QString& table, const QString& when, const QString& event = QStringLiteral("insert")) {
        if (pg())
            run({QStringLiteral("create function refuse_%1() returns trigger as $$ begin if %2 then raise exception "
                                "'refused'; end if; return new; end $$ language plpgsql")
                     .arg(event, when),
                 QStringLiteral("create trigger refuse_%1 before %1 on %2 for each row execute function refuse_%1()")
                     .arg(event, table)});
        else
            run({QStringLiteral("create trigger refuse_%1 before %1 on %2 when %3 begin select raise(abort, 'refused'); end")
                     .arg(event, table, when)});
    }
    // Uses a new THisInterface for each import, so nothing is carried in the object from one run
    // to the next. In these tests kind 0 is the wards, 2 the users and 3 the patients; clear
    // empties the table first.
    bool import(int kind, bool clear) {
        admin::THisInterface i;
        return i.ImportTable(kind, clear);
    }

    db::ConnectionParams his;
    // The test's own connection, used to build and fill the HIS, apart from the one the import
    // opens.
    db::Connection hisDb;
};

// Walks the form as a user would: the tabs and what each offers, then the two drop-down columns,
// where the list for column 5 depends on the table chosen in column 4 of the same row.
TEST_P(AdminHisTest, TheTabsTheGridAndItsLists) {
    admin::TFm_HisInterfaceSet f;
    f.show();
    QApplication::setActiveWindow(&f);
    // The typing further down goes to whatever widget has the focus, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.windowTitle(), "数据接口配置");
    QStringList tabs;
    for (int i = 0; i < f.AdvOfficeTabSet1->count(); ++i) tabs << f.AdvOfficeTabSet1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"病区配置", "科室配置", "用户配置", "患者信息配置", "LIS配置", "pacs配置"}));
    ui::StringGrid* g = f.AdvStringGrid1;
    QStringList headers;
    for (int c = 0; c < g->columnCount(); ++c) headers << g->cell(c, 0);
    EXPECT_EQ(headers, (QStringList{"EMR表", "EMR字段名称", "EMR字段类型", "说明", "接口表名", "接口字段"}));
    // The wards' rows, key first; every tab its own table, the key column first.
    EXPECT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->cell(0, 1) + "." + g->cell(1, 1), "EMR_BQ.BH");
    const char* keys[] = {"BH", "BH", "GZKH", "ZhuYuanNo"};
    for (int tab = 0; tab < 6; ++tab) {
        f.AdvOfficeTabSet1->setCurrentIndex(tab);
        // Tabs 0 to 2 can be imported. The patients on tab 3 share the mapping page but have no
        // button, and tabs 4 and 5 have pages of their own.
        EXPECT_EQ(f.btn1->isVisible(), tab < 3) << tab;
        EXPECT_EQ(f.chk1->isVisible(), tab < 3) << tab;
        EXPECT_EQ(f.Pages->currentWidget()->objectName(), tab < 4 ? "his" : tab == 4 ? "lis" : "pacs");
        // keys has four entries, so the two connection tabs must not index it.
        if (tab < 4) {
            EXPECT_EQ(g->cell(1, 1), keys[tab]) << tab;
        }
    }
    f.AdvOfficeTabSet1->setCurrentIndex(0);

    // The HIS's tables and views, quoted names among them.
    QStringList tables = f.Interface()->TableNames;
    // Case and order are levelled before comparing. "his ward" sorts before "his_bq" because a
    // space comes before an underscore.
    for (QString& t : tables) t = t.toLower();
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"his ward", "his_bq", "his_ks", "his_user", "v_ks"}));
    // Moving onto the cell is what fills its list.
    g->setCurrentCell(4, 1);
    EXPECT_EQ(g->comboItems(), f.Interface()->TableNames);
    // 接口字段 before 接口表名.
    boxes->clear();
    // Row 2 has no table yet, so its field cell asks for one and offers nothing.
    g->setCurrentCell(5, 2);
    EXPECT_EQ(boxTexts(), QStringList{"请先选择表"});
    EXPECT_TRUE(g->comboItems().isEmpty());
    // A table typed into the drop-down: its columns, in order; also a quoted one and a view.
    g->setCurrentCell(4, 1);
    ASSERT_TRUE(g->editCurrentCell());
    // Key clicks need a receiver, so a missing editor has to stop the test here.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), "his_bq");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(g->cell(4, 1), "his_bq");
    g->setCurrentCell(5, 1);
    EXPECT_EQ(g->comboItems().join(',').toLower(), "bqbh,bqmc,dz");
    // A name is looked up without regard to case, V_KS finding v_ks. A table that does not exist
    // and a text with a statement in it both give an empty list and no message.
    const std::pair<const char*, const char*> lists[] = {
        {"His Ward", "ward no,ward name"}, {"V_KS", "ksbh,ksmc"}, {"nope", ""}, {"his_bq; drop table his_bq", ""}};
    for (const auto& [table, columns] : lists) {
        boxes->clear();
        g->setCell(4, 3, table);
        g->setCurrentCell(5, 3);
        EXPECT_EQ(g->comboItems().join(',').toLower(), columns) << table;
        EXPECT_TRUE(boxes->shown().isEmpty()) << table;
        // Steps off the field cell so that the next round enters it again and fills its list for
        // the new table.
        g->setCurrentCell(4, 3);
    }
}

// Saves through the form three times: without the key field, complete, and with a row the database
// refuses. Then it leaves the tab with the refused changes still in the grid.
TEST_P(AdminHisTest, SavingTheMappingNeedsTheKeyAndIsWrittenWhole) {
    admin::TFm_HisInterfaceSet f;
    ui::StringGrid* g = f.AdvStringGrid1;
    // Every row mapped but the key's 接口字段.
    for (int r = 1; r < g->rowCount(); ++r) g->setCell(4, r, "his_bq");
    g->setCell(5, 2, "bqmc");
    g->setCell(5, 3, "dz");
    g->setCell(5, 4, "dz");
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"请选择第一个主键字段！"});
    // Rows 2 to 4 were complete, yet the missing key in row 1 keeps them from being stored too.
    EXPECT_EQ(count("select count(*) from Emr_HisInterfaceSet where yourtable is not null or yourfiled is not null"), 0);

    g->setCell(5, 1, "bqbh");
    boxes->clear();
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"保存成功"});
    EXPECT_EQ(rows("select filedname, yourtable, yourfiled from Emr_HisInterfaceSet where emrtable = 'EMR_BQ' "
                   "order by row_id"),
              (QStringList{"BH|his_bq|bqbh", "BQMC|his_bq|bqmc", "DZ|his_bq|dz", "BZ|his_bq|dz"}));
    // Counted over the whole table and not just the four ward rows, so a save that added or
    // dropped a row of any tab would show.
    EXPECT_EQ(count("select count(*) from Emr_HisInterfaceSet"), 45);

    // A row that cannot be written keeps the rows before it as they were.
    refuse("Emr_HisInterfaceSet", "new.filedname = 'BZ'", "update");
    g->setCell(5, 1, "bqmc");
    g->setCell(5, 4, "bqmc");
    boxes->clear();
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_TRUE(lastBox().contains("refused")) << qPrintable(lastBox());
    // BH comes before the refused BZ. The grid already says bqmc, but the table still holds bqbh,
    // so the save is undone as a whole.
    EXPECT_EQ(value("select yourfiled from Emr_HisInterfaceSet where emrtable = 'EMR_BQ' and filedname = 'BH'"), "bqbh");
    // Another tab asks about the mapping not stored: 取消 stays with it, 否 drops it, and the
    // table shows what is stored.
    boxes->clear();
    // The answerer takes the place of the user at the question box until it is replaced or set to
    // null.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Cancel); });
    f.AdvOfficeTabSet1->setCurrentIndex(1);
    EXPECT_EQ(boxTexts(), QStringList{"[病区配置] 数据已改变 ,是否保存?"});
    EXPECT_EQ(f.AdvOfficeTabSet1->currentIndex(), 0);
    EXPECT_EQ(g->cell(5, 1), "bqmc");
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
    f.AdvOfficeTabSet1->setCurrentIndex(1);
    f.AdvOfficeTabSet1->setCurrentIndex(0);
    boxes->setAnswerer(nullptr);
    // Going to tab 1 and back loads the grid again, so the dropped bqmc gives way to the stored
    // bqbh.
    EXPECT_EQ(g->cell(5, 1), "bqbh");
}

// Imports the wards by the form's button, first refused for want of a password, then twice in a
// row, and last the departments with the table emptied.
TEST_P(AdminHisTest, WardsImportedTwiceAreUpdatedAndOthersStay) {
    map("EMR_BQ", "BH", "his_bq", "bqbh");
    map("EMR_BQ", "BQMC", "his_bq", "bqmc");
    map("EMR_BQ", "DZ", "his_bq", "dz");
    run({"insert into EMR_BQ (BH, BQMC, DZ) values ('H2', '旧名', '旧址')"});
    onHis({"insert into his_bq values ('H1', '一病区', '一楼'), ('H2', '二病区', null)"});
    // The users as they were before any import, to show below that importing wards adds one user
    // and alters none of the others.
    const QStringList users = rows("select GZKH, zt, DoctorWorkStation from EMR_YHB order by GZKH");
    admin::TFm_HisInterfaceSet f;
    boxes->clear();
    // No super-administrator yet and no password set for one: nothing is imported.
    ConfigManage::IniFile()->DeleteKey("Login", "SuperAccountPassword");
    const QString super = LoginSettings::SuperAccount();
    QTest::mouseClick(f.btn1, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"没有设置超级管理员的初始口令（ConfigEMR.ini [Login] SuperAccountPassword），不能建立超级管理员" +
                                      super + "，没有导入！"});
    // H1 was deliverable and is still missing: the password is asked for before a ward is written.
    EXPECT_EQ(rows("select BH from EMR_BQ where BH like 'H%'"), QStringList{"H2"});
    EXPECT_EQ(count("select count(*) from EMR_YHB where GZKH = ?", {super}), 0);
    ConfigManage::IniFile()->WriteString("Login", "SuperAccountPassword", "Super-9");
    boxes->clear();
    QTest::mouseClick(f.btn1, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"导入成功"});
    const QString wards = "select BH, BQMC, DZ from EMR_BQ order by BH";
    // An outside null replaces the value; the demo's wards are not delivered and stay.
    EXPECT_EQ(rows(wards), (QStringList{"1|内科病区|住院部三楼", "2|外科病区|住院部四楼", "H1|一病区|一楼", "H2|二病区|<null>"}));
    onHis({"update his_bq set bqmc = '第一病区' where bqbh = 'H1'"});
    QTest::mouseClick(f.btn1, Qt::LeftButton);
    EXPECT_EQ(rows(wards), (QStringList{"1|内科病区|住院部三楼", "2|外科病区|住院部四楼", "H1|第一病区|一楼", "H2|二病区|<null>"}));
    // Wards change no user but the super-administrator, made with the password set for it.
    QStringList after = rows("select GZKH, zt, DoctorWorkStation from EMR_YHB order by GZKH");
    EXPECT_EQ(after.size(), users.size() + 1);
    // Takes out the one row expected to be new; what remains must equal the users noted before.
    after.removeAll(super + "|1|<null>");
    EXPECT_EQ(after, users);
    EXPECT_EQ(rows("select XM, SysManager, qxzid from EMR_YHB where GZKH = ?", {super}), QStringList{super + "|1|10"});
    EXPECT_TRUE(os::verifyPassword("Super-9", value("select MM from EMR_YHB where GZKH = ?", {super})));
    EXPECT_FALSE(os::verifyPassword("572046", value("select MM from EMR_YHB where GZKH = ?", {super})));

    // "清空" empties the table first; a view and a quoted table feed the departments.
    map("EMR_KB", "BH", "His Ward", "Ward No");
    map("EMR_KB", "KSMC", "His Ward", "Ward Name");
    onHis({"insert into \"His Ward\" values ('K1', '心内科')"});
    f.AdvOfficeTabSet1->setCurrentIndex(1);
    f.chk1->click();
    QTest::mouseClick(f.btn1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "导入成功");
    // K1 is the one row the HIS table delivers, so the departments that were here before are gone.
    EXPECT_EQ(rows("select BH, KSMC from EMR_KB"), QStringList{"K1|心内科"});
}

// Rows go in batches, yet as one statement a row: a key the HIS delivers twice ends with
// its last row, whether the table held it or the first of the two brought it.
TEST_P(AdminHisTest, AKeyDeliveredTwiceEndsWithItsLastRow) {
    map("EMR_BQ", "BH", "his_bq", "bqbh");
    map("EMR_BQ", "BQMC", "his_bq", "bqmc");
    run({"insert into EMR_BQ (BH, BQMC) values ('H2', '旧名')"});
    // Five rows for three keys: H2 is held here and comes twice, H3 is new and comes twice, H4
    // comes once. The later names, 第二病区 and 乙, must win.
    onHis({"insert into his_bq values ('H2', '二病区', null), ('H3', '甲', null), ('H2', '第二病区', null),"
           " ('H3', '乙', null), ('H4', '四', null)"});
    EXPECT_TRUE(import(0, false));
    EXPECT_EQ(rows("select BH, BQMC from EMR_BQ where BH like 'H%' order by BH"),
              (QStringList{"H2|第二病区", "H3|乙", "H4|四"}));
}

// Each case spoils a good mapping in one way, and the import must then fail with one box that
// names the culprit. The imports ask for the table to be emptied, so an unchanged ward list shows
// that the refusal came before the delete.
TEST_P(AdminHisTest, AMappingThatNamesWhatIsNotThereIsRefusedBeforeAnything) {
    map("EMR_BQ", "BH", "his_bq", "bqbh");
    map("EMR_BQ", "BQMC", "his_bq", "bqmc");
    onHis({"insert into his_bq values ('H1', '一病区', '一楼')"});
    struct Case {
        const char* name;
        QStringList statements;
        const char* named;   // what the message names
    } cases[] = {
        {"unknown table", {"update Emr_HisInterfaceSet set yourtable = 'nope' where emrtable = 'EMR_BQ' and filedname = 'BQMC'"},
         "nope"},
        {"a statement for a table",
         {"update Emr_HisInterfaceSet set yourtable = 'his_bq; delete from his_bq' where emrtable = 'EMR_BQ' and yourfiled is not null"},
         "his_bq; delete from his_bq"},
        {"unknown column", {"update Emr_HisInterfaceSet set yourfiled = 'bqmc, dz' where emrtable = 'EMR_BQ' and filedname = 'BQMC'"},
         "bqmc, dz"},
        {"two tables", {"update Emr_HisInterfaceSet set yourtable = 'his_ks' where emrtable = 'EMR_BQ' and filedname = 'BH'"},
         "his_ks"},
        {"not our column",
         {"insert into Emr_HisInterfaceSet (emrtable, filedname, yourtable, yourfiled) values ('EMR_BQ', 'XYZ', 'his_bq', 'dz')"},
         "XYZ"},
        {"nothing mapped", {"update Emr_HisInterfaceSet set yourfiled = null where emrtable = 'EMR_BQ'"}, "EMR_BQ"},
    };
    const QStringList wards = rows("select BH, BQMC from EMR_BQ order by BH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case leaves its damage in the mapping, so the good one is put back and the extra XYZ
        // row removed before the next is applied.
        map("EMR_BQ", "BH", "his_bq", "bqbh");
        map("EMR_BQ", "BQMC", "his_bq", "bqmc");
        run({"delete from Emr_HisInterfaceSet where filedname = 'XYZ'"});
        run(c.statements);
        boxes->clear();
        EXPECT_FALSE(import(0, true));
        ASSERT_EQ(boxes->shown().size(), 1);
        EXPECT_TRUE(lastBox().contains(QString::fromUtf8(c.named))) << qPrintable(lastBox());
        EXPECT_EQ(rows("select BH, BQMC from EMR_BQ order by BH"), wards);
        // A refused import does not leave a newly made super-administrator behind either.
        EXPECT_EQ(count("select count(*) from EMR_YHB where GZKH = ?", {LoginSettings::SuperAccount()}), 0);
    }
    // "清空" with the HIS unreachable leaves the table as it was.
    map("EMR_BQ", "BH", "his_bq", "bqbh");
    map("EMR_BQ", "BQMC", "his_bq", "bqmc");
    db::ConnectionParams gone = his;
    // Both names are changed because PostgreSQL is reached by database and SQLite by file. The
    // password is one that can be searched for in the messages.
    gone.database += "_gone";
    gone.file = fixtures::scratchDir() + "/none.db";
    gone.password = "Secret-77";
    pointAtHis(gone);
    boxes->clear();
    EXPECT_FALSE(import(0, true));
    EXPECT_EQ(boxes->shown().size(), 2);   // the form's connection, then the import
    for (const QString& t : boxTexts()) EXPECT_FALSE(t.contains("Secret-77"));
    EXPECT_EQ(rows("select BH, BQMC from EMR_BQ order by BH"), wards);
    // With no wards to begin with, the comparisons above would hold even if the table had been
    // emptied.
    EXPECT_FALSE(wards.isEmpty());
}

// Three user imports in a row on the same data: one that updates, one that empties the table
// first, and one that fails after the emptying.
TEST_P(AdminHisTest, UsersImportedAreEnabledAndTheSuperAdministratorIsEnsured) {
    map("EMR_YHB", "GZKH", "his_user", "gh");
    map("EMR_YHB", "XM", "his_user", "xm");
    map("EMR_YHB", "KBBH", "his_user", "ks");
    map("EMR_YHB", "MM", "his_user", "mm");
    // 7001 is disabled and not delivered by the HIS, so the first import must leave it alone.
    run({"insert into EMR_YHB (GZKH, XM, zt, DoctorWorkStation, caredesk) values ('7001', '停用', 0, 0, 0)"});
    // U1 is new here and 2001 is already held. The null password for 2001 must not wipe out the
    // one it has.
    onHis({"insert into his_user values ('U1', '新用户', '1', 'pw1'), ('2001', '赵丽', '1', null)"});
    ConfigManage::IniFile()->WriteString("Login", "SuperAccountPassword", "Super-9");
    EXPECT_TRUE(import(2, false));
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('\n'));
    const QString flags = "select GZKH, XM, zt, DoctorWorkStation, caredesk from EMR_YHB where GZKH in ('U1', '2001', '7001', '1001') "
                          "order by GZKH";
    EXPECT_EQ(rows(flags), (QStringList{"1001|张明|1|1|0", "2001|赵丽|1|1|1", "7001|停用|0|0|0", "U1|新用户|1|1|<null>"}));
    // A new user's password from the HIS is stored hashed; a user held here keeps its own.
    const QString mm = value("select MM from EMR_YHB where GZKH = 'U1'");
    EXPECT_TRUE(os::isPasswordHash(mm));
    EXPECT_TRUE(os::verifyPassword("pw1", mm));
    EXPECT_TRUE(os::verifyPassword("2001", value("select MM from EMR_YHB where GZKH = '2001'")));
    const QString super = LoginSettings::SuperAccount();
    EXPECT_TRUE(os::verifyPassword("Super-9", value("select MM from EMR_YHB where GZKH = ?", {super})));
    // The super-administrator is not switched to the doctor workstation by the import.
    EXPECT_EQ(rows("select zt, DoctorWorkStation, SysManager, qxzid from EMR_YHB where GZKH = ?", {super}),
              QStringList{"1|<null>|1|10"});

    // "清空" deletes every user, the super-administrator too, who comes back; the rights stay.
    const int rights = count("select count(*) from EMR_YHBQX");
    ASSERT_GT(rights, 0);
    // The changed name tells a row made anew from one that was kept: after the emptying import XM
    // is the account name again.
    run({"update EMR_YHB set XM = '改名' where GZKH = ?"}, {super});
    EXPECT_TRUE(import(2, true));
    // 1001 and 7001 are not in the HIS, so emptying the table removes them for good.
    EXPECT_EQ(rows("select GZKH from EMR_YHB order by GZKH"), (QStringList{"2001", super, "U1"}));
    EXPECT_EQ(value("select XM from EMR_YHB where GZKH = ?", {super}), super);
    EXPECT_EQ(count("select count(*) from EMR_YHBQX"), rights);

    // A failing statement after the clearing delete rolls the whole import back.
    run({"delete from EMR_YHB where GZKH = ?"}, {super});
    // The trigger lets the delivered users through and refuses just the super-administrator's row.
    refuse("EMR_YHB", "new.GZKH = '" + super + "'");
    const QStringList before = rows("select GZKH, XM, zt from EMR_YHB order by GZKH");
    // The delivered names now differ from the stored ones, so users written but not rolled back
    // could not pass for the rows noted before.
    onHis({"update his_user set xm = '又改名'"});
    boxes->clear();
    EXPECT_FALSE(import(2, true));
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_TRUE(lastBox().contains("refused")) << qPrintable(lastBox());
    EXPECT_EQ(rows("select GZKH, XM, zt from EMR_YHB order by GZKH"), before);
}

// Imports the same rows twice, first as updates and then into an emptied table. What was decided
// here, that 7001 is disabled, has to outlive both, although the HIS delivers a new name for it.
TEST_P(AdminHisTest, AUserDisabledHereStaysDisabledAndTheSuperAdministratorKeepsItsOwn) {
    map("EMR_YHB", "GZKH", "his_user", "gh");
    map("EMR_YHB", "XM", "his_user", "xm");
    map("EMR_YHB", "MM", "his_user", "mm");
    const QString super = LoginSettings::SuperAccount();
    ConfigManage::IniFile()->WriteString("Login", "SuperAccountPassword", "Super-9");
    // The super-administrator exists with a password of its own; 7001 is disabled here.
    run({"delete from EMR_YHB where GZKH = ?"}, {super});
    run({"insert into EMR_YHB (GZKH, XM, MM, zt, SysManager, qxzid) values (?, '主管', ?, 1, 1, '10')"},
        {super, os::hashPassword("Own-pw1")});
    run({"insert into EMR_YHB (GZKH, XM, zt, DoctorWorkStation) values ('7001', '停用', 0, 0)"});
    onHis({"insert into his_user values ('7001', '停用者', '1', 'his-pw'), ('U2', '新人', '1', 'pw2')"});
    // The HIS also delivers a user under the super-administrator's own number; neither that name
    // nor that password may reach the account.
    onHis({"insert into his_user values (?, '冒名', '1', 'taken-over')"}, {super});
    // The second round builds on the first, so the order matters: with the table emptied first,
    // the super-administrator's own password would already be lost.
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "after emptying the table" : "rows updated");
        EXPECT_TRUE(import(2, clear)) << qPrintable(boxTexts().join('\n'));
        // 7001 takes its name from the HIS and keeps its 0, even when its row was deleted and
        // inserted again; U2 is new and enabled.
        EXPECT_EQ(rows("select GZKH, XM, zt from EMR_YHB where GZKH in ('7001', 'U2') order by GZKH"),
                  (QStringList{"7001|停用者|0", "U2|新人|1"}));
        EXPECT_TRUE(os::verifyPassword("pw2", value("select MM from EMR_YHB where GZKH = 'U2'")));
        if (!clear) {
            // Existing: its name, password and group are its own, not the HIS row's nor the setting's.
            EXPECT_EQ(rows("select XM, zt, qxzid from EMR_YHB where GZKH = ?", {super}), QStringList{"主管|1|10"});
            EXPECT_TRUE(os::verifyPassword("Own-pw1", value("select MM from EMR_YHB where GZKH = ?", {super})));
        } else {
            // Emptied, it comes back only as the setting says.
            EXPECT_EQ(rows("select XM, zt, qxzid from EMR_YHB where GZKH = ?", {super}), QStringList{super + "|1|10"});
            EXPECT_TRUE(os::verifyPassword("Super-9", value("select MM from EMR_YHB where GZKH = ?", {super})));
        }
        EXPECT_FALSE(os::verifyPassword("taken-over", value("select MM from EMR_YHB where GZKH = ?", {super})));
    }
}

// A user this system holds keeps its password, whether the import updates its row or the
// table was emptied first, unless the administrator ticked that the HIS passwords replace
// them. New users always get theirs from the HIS.
TEST_P(AdminHisTest, UsersHeldHereKeepTheirPasswordsUnlessTheHisOnesAreChosen) {
    map("EMR_YHB", "GZKH", "his_user", "gh");
    map("EMR_YHB", "XM", "his_user", "xm");
    map("EMR_YHB", "MM", "his_user", "mm");
    ConfigManage::IniFile()->WriteString("Login", "SuperAccountPassword", "Super-9");
    onHis({"insert into his_user values ('1002', '李华', '1', 'his-1002'), ('1003', '王强', '2', null),"
           " ('U3', '新人', '1', 'pw3')"});
    // The four pairings of emptying the table with taking the HIS passwords. What is expected
    // depends on take alone: 1002 has "1002" or "his-1002".
    const struct {
        bool clear, take;
        const char* p1002;   // what 1002's stored password then is
        bool null1003;       // 1003's password is none
    } cases[] = {
        {false, false, "1002", false},
        {true, false, "1002", false},
        {false, true, "his-1002", true},
        {true, true, "his-1002", true},
    };
    // Read before the loop because the cases that take the HIS passwords overwrite them; each
    // round starts by writing these back.
    const QVariantList stored{value("select MM from EMR_YHB where GZKH = '1002'"), value("select MM from EMR_YHB where GZKH = '1003'")};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.clear ? "emptied " : "updated ") << (c.take ? "HIS passwords" : "own passwords"));
        run({"update EMR_YHB set MM = ? where GZKH = '1002'"}, {stored[0]});
        run({"update EMR_YHB set MM = ? where GZKH = '1003'"}, {stored[1]});
        // U3 must be new in each round, or its password would count as one already held.
        run({"delete from EMR_YHB where GZKH = 'U3'"});
        admin::THisInterface i;
        ASSERT_TRUE(i.ImportTable(2, c.clear, c.take)) << qPrintable(boxTexts().join('\n'));
        EXPECT_TRUE(os::verifyPassword(c.p1002, value("select MM from EMR_YHB where GZKH = '1002'")));
        // The HIS delivers no password for 1003. When its passwords are chosen that null replaces
        // the stored one; otherwise the old one stays.
        EXPECT_EQ(first("select MM from EMR_YHB where GZKH = '1003'").isNull(), c.null1003);
        if (!c.null1003) {
            EXPECT_TRUE(os::verifyPassword("1003", value("select MM from EMR_YHB where GZKH = '1003'")));
        }
        EXPECT_TRUE(os::verifyPassword("pw3", value("select MM from EMR_YHB where GZKH = 'U3'")));
        // The name comes from the HIS in all four cases, which shows that the row was imported and
        // just its password held back.
        EXPECT_EQ(value("select XM from EMR_YHB where GZKH = '1003'"), "王强");
    }
    // The form's choice: offered on the users page alone, off at first.
    run({"update EMR_YHB set MM = ? where GZKH = '1002'"}, {stored[0]});
    admin::TFm_HisInterfaceSet f;
    f.show();
    EXPECT_FALSE(f.chk2->isVisible());
    f.AdvOfficeTabSet1->setCurrentIndex(2);
    ASSERT_TRUE(f.chk2->isVisible());
    EXPECT_EQ(f.chk2->text(), "用HIS口令替换已有用户的口令");
    EXPECT_FALSE(f.chk2->isChecked());
    boxes->clear();
    QTest::mouseClick(f.btn1, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"导入成功"});
    EXPECT_TRUE(os::verifyPassword("1002", value("select MM from EMR_YHB where GZKH = '1002'")));
    // The same import again with the box ticked; 1002's password changes only now.
    f.chk2->click();
    QTest::mouseClick(f.btn1, Qt::LeftButton);
    EXPECT_TRUE(os::verifyPassword("his-1002", value("select MM from EMR_YHB where GZKH = '1002'")));
}

// Follows the progress calls of an import of eight users and then checks what was stored for them.
TEST_P(AdminHisTest, ImportedPasswordsAreHashedWithProgress) {
    map("EMR_YHB", "GZKH", "his_user", "gh");
    map("EMR_YHB", "MM", "his_user", "mm");
    for (int i = 0; i < 6; ++i) onHis({"insert into his_user (gh, mm) values (?, ?)"}, {QString("P%1").arg(i), QString("pw%1").arg(i)});
    // P9 has no password at all but still counts in the total: six users from the loop and these
    // two make 8.
    onHis({"insert into his_user (gh, mm) values ('P9', null), ('P8', '')"});
    admin::THisInterface i;
    QList<int> done;
    int total = 0;
    // Called with the number done and the total. The calls between are not fixed by the test, just
    // that the last one reports all eight.
    i.HashProgress = [&](int d, int t) {
        done << d;
        total = t;
    };
    ASSERT_TRUE(i.ImportTable(2, false)) << qPrintable(boxTexts().join('\n'));
    EXPECT_EQ(total, 8);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.last(), 8);
    for (int n = 0; n < 6; ++n)
        EXPECT_TRUE(os::verifyPassword(QString("pw%1").arg(n), value("select MM from EMR_YHB where GZKH = ?", {QString("P%1").arg(n)})));
    EXPECT_TRUE(first("select MM from EMR_YHB where GZKH = 'P9'").isNull());
    EXPECT_TRUE(os::verifyPassword("", value("select MM from EMR_YHB where GZKH = 'P8'")));
}

// Makes password hashing fail on purpose, a given number of times, and checks that the import
// either recovers in full or writes no user.
TEST_P(AdminHisTest, APasswordThatCannotBeHashedImportsNoUser) {
    map("EMR_YHB", "GZKH", "his_user", "gh");
    map("EMR_YHB", "MM", "his_user", "mm");
    for (int i = 0; i < 4; ++i) onHis({"insert into his_user (gh, mm) values (?, ?)"}, {QString("Q%1").arg(i), QString("pw%1").arg(i)});
    const struct {
        const char* name;
        int failing;   // hashes that fail before the rest succeed
        bool imported;
    } cases[] = {
        // Two that found no memory beside the others are made again alone.
        {"failures of the parallel pass", 2, true},
        {"failures also when tried alone", 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the users of the previous round, so that the rows noted next do not contain
        // them.
        run({"delete from EMR_YHB where GZKH like 'Q%'"});
        const QStringList before = rows("select GZKH, MM from EMR_YHB order by GZKH");
        boxes->clear();
        // With 2 the failures are used up and the repeated hashes succeed. 1000 is far more than
        // four users can use up, so the repeats fail as well.
        os::failPasswordHashesForTesting(c.failing);
        EXPECT_EQ(import(2, false), c.imported);
        // Most of the 1000 failures are still pending here and would hit the next hash made, so
        // they are cleared before anything else is done.
        os::failPasswordHashesForTesting(0);
        if (c.imported) {
            for (int n = 0; n < 4; ++n)
                EXPECT_TRUE(os::verifyPassword(QString("pw%1").arg(n), value("select MM from EMR_YHB where GZKH = ?", {QString("Q%1").arg(n)})));
            continue;
        }
        // Stored without a hash they would log in with no password: none is written.
        EXPECT_EQ(boxTexts(), QStringList{"无法加密导入用户的口令（内存不足），没有导入任何用户！"});
        EXPECT_EQ(rows("select GZKH, MM from EMR_YHB order by GZKH"), before);
    }
}

// The patients are matched by ZhuYuanNo alone, although one number can have several rows here; the
// earliest row takes the delivered values.
TEST_P(AdminHisTest, PatientsMatchTheFirstStayOfTheirNumber) {
    // Z1 arrives with count 3 while counts 1 and 2 are held here. No third row is made: the first
    // becomes "Z1|3|新名" and the second stays. Z9 is unknown and is inserted.
    onHis({"create table his_brxx (zyh varchar(20), cs integer, xm varchar(40), ryrq timestamp)",
           "insert into his_brxx values ('Z1', 3, '新名', '2024-03-01 08:30:00'), ('Z9', 1, '九', null)"});
    map("EMR_DOC_EMR_INFO", "ZhuYuanNo", "his_brxx", "zyh");
    map("EMR_DOC_EMR_INFO", "RuYuanCount", "his_brxx", "cs");
    map("EMR_DOC_EMR_INFO", "PeopleName", "his_brxx", "xm");
    map("EMR_DOC_EMR_INFO", "RuYuanDate", "his_brxx", "ryrq");
    run({"delete from EMR_DOC_EMR_INFO",
         "insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName) values ('Z1', 1, '一次')",
         "insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName) values ('Z1', 2, '二次')"});
    EXPECT_TRUE(import(3, false));
    EXPECT_EQ(rows("select ZhuYuanNo, RuYuanCount, PeopleName from EMR_DOC_EMR_INFO order by row_id"),
              (QStringList{"Z1|3|新名", "Z1|2|二次", "Z9|1|九"}));
    // The time of day has to survive the copy too, 08:30 and not just the date.
    EXPECT_EQ(dateTime("select RuYuanDate from EMR_DOC_EMR_INFO where PeopleName = '新名'"),
              QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    EXPECT_TRUE(first("select RuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z9'").isNull());
    // The form offers no import of patients.
    admin::TFm_HisInterfaceSet f;
    f.show();
    f.AdvOfficeTabSet1->setCurrentIndex(3);
    EXPECT_FALSE(f.btn1->isVisible());
}

// Takes the setting through three states: absent, sealed with the present key, and sealed with a
// key that is no longer in use.
TEST_P(AdminHisTest, TheSuperAdministratorsPasswordSettingMayBeSealed) {
    ConfigSecret::SetKeyFileForTesting(fixtures::scratchDir() + "/key");
    bool ok = false;
    // No password is built in.
    ConfigManage::IniFile()->DeleteKey("Login", "SuperAccountPassword");
    EXPECT_EQ(LoginSettings::SuperAccountPassword(&ok), "");
    // ok starts out false, so this shows that an absent setting is reported as read, with an empty
    // result, and not as a failure.
    EXPECT_TRUE(ok);
    ConfigManage::IniFile()->WriteString("Login", "SuperAccountPassword", ConfigSecret::Protect("Sealed-1"));
    EXPECT_EQ(LoginSettings::SuperAccountPassword(&ok), "Sealed-1");
    EXPECT_TRUE(ok);
    // One this machine cannot open creates no super-administrator with an empty password.
    ConfigSecret::SetKeyFileForTesting(fixtures::scratchDir() + "/other-key");
    map("EMR_BQ", "BH", "his_bq", "bqbh");
    // Just the wards are imported, yet the import fails, since it also has to make the
    // super-administrator.
    EXPECT_FALSE(import(0, false));
    EXPECT_TRUE(lastBox().contains("SuperAccountPassword"));
    EXPECT_EQ(count("select count(*) from EMR_YHB where GZKH = ?", {LoginSettings::SuperAccount()}), 0);
    ConfigSecret::SetKeyFileForTesting(QString());
}

// Works the LIS page and then the PACS page in one form, closes it, and reads the result from the
// table and from a second form.
TEST_P(AdminHisTest, TheLisAndPacsPagesTestAndKeepTheirConnections) {
    // With no row stored, the first save on each page has to insert one.
    run({"delete from EMR_InterfaceConfig"});
    {
        // The form lives in an inner block, so it is gone before the second one is built and what
        // that shows must come from the database.
        admin::TFm_HisInterfaceSet f;
        f.show();
        f.AdvOfficeTabSet1->setCurrentIndex(4);
        EXPECT_EQ(f.AdvEdit8->echoMode(), QLineEdit::Password);
        // The test button follows the page's check box and is off while that is not ticked.
        EXPECT_FALSE(f.suiButton3->isEnabled());
        f.chklis->click();
        EXPECT_TRUE(f.suiButton3->isEnabled());
        const bool onPg = his.engine == db::Engine::Postgres;
        f.AdvEdit5->setText(onPg ? his.host + "," + QString::number(his.port) : QString());
        f.AdvEdit6->setText(onPg ? his.database : his.file);
        f.AdvEdit7->setText(his.user);
        f.AdvEdit8->setText(his.password);
        boxes->clear();
        QTest::mouseClick(f.suiButton3, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{"连接成功"});
        // A database that does not exist, on either engine. These failing values are also the ones
        // saved below: storing them does not depend on a successful test.
        f.AdvEdit6->setText(onPg ? his.database + "_none" : fixtures::scratchDir() + "/none.db");
        f.AdvEdit8->setText("Wrong-Pass-1");
        boxes->clear();
        QTest::mouseClick(f.suiButton3, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{"连接失败"});
        // "确定" makes the missing row '02'; no message follows.
        boxes->clear();
        QTest::mouseClick(f.suiButton6, Qt::LeftButton);
        EXPECT_TRUE(boxes->shown().isEmpty());
        f.AdvOfficeTabSet1->setCurrentIndex(5);
        f.AdvEdit1->setText("pacs-host");
        QTest::mouseClick(f.suiButton5, Qt::LeftButton);
        // Saved twice: the first click inserts row 01, the second must update it, so one row with
        // pacs-host2 remains.
        f.AdvEdit1->setText("pacs-host2");
        QTest::mouseClick(f.suiButton5, Qt::LeftButton);
    }
    EXPECT_EQ(rows("select BH, DataBase, PassWord, ZT from EMR_InterfaceConfig where BH = '02'").size(), 1);
    // The PACS check box was not ticked, hence the 0 at the end.
    EXPECT_EQ(rows("select BH, Server, ZT from EMR_InterfaceConfig where BH = '01'"), QStringList{"01|pacs-host2|0"});
    admin::TFm_HisInterfaceSet again;
    EXPECT_EQ(again.AdvEdit8->text(), "Wrong-Pass-1");
    EXPECT_TRUE(again.chklis->isChecked());
    EXPECT_TRUE(again.suiButton3->isEnabled());
    // The stored 0 leaves the PACS page's button off in the new form, while the LIS page, ticked
    // before saving, has its button on.
    EXPECT_FALSE(again.suiButton1->isEnabled());
    EXPECT_EQ(again.AdvEdit1->text(), "pacs-host2");
}

EMR_DOCTOR_ENGINES(AdminHisTest);

}  // namespace
