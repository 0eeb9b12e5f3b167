// The code tables of positions, titles and occupations, and the nurses' beds.
#include "admin/Tfm_PavrelSet.h"
#include "admin/Tfm_nursebr.h"
#include "tests/admin/AdminTest.h"
#include "tests/fixtures/Typing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Works the dialogs through clicks and typed text and then reads the tables with SQL, so what is
// checked is what was stored and not only what the grid shows.
class AdminCodeTablesTest : public admintest::AdminTest {
protected:
    // A fatal failure or a skip in the base SetUp returns only from that function. Without the
    // check the next line would use a dmod that may not have been set up.
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    }
    // One whole entry: suiButton1 starts a new name, suiButton2 stores it. When the store is
    // refused the dialog stays in its edit state, which callers have to leave through suiButton4
    // before adding again.
    static void add(admin::Tfm_PavrelSet& f, const QString& name) {
        QTest::mouseClick(f.suiButton1, Qt::LeftButton);
        fixtures::typeText(f.Edit1, name);
        QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    }
    // Looks in column 1, the name; column 0 is the hidden code. Gives -1 when no row has the name,
    // which the tests also use to show that a row is gone.
    static int rowOf(admin::Tfm_PavrelSet& f, const QString& name) {
        for (int r = 0; r < f.DBGridEh1->rowCount(); ++r)
            if (f.DBGridEh1->item(r, 1)->text() == name) return r;
        return -1;
    }
    // Caption and text of the latest box as "caption|text", or an empty string when none was
    // shown, so a comparison fails plainly instead of reading the end of an empty list.
    QString lastBox() const {
        return boxes->shown().isEmpty() ? QString() : boxes->shown().last().caption + "|" + boxes->shown().last().text;
    }
    // Triggers that make every insert into the table fail.
    void refuseInserts(const QString& table) {
        // PostgreSQL needs a function for the trigger to call, while SQLite takes the raise in the
        // trigger body. The names are fixed, so a second call on the same database would fail at
        // the create.
        if (pg())
            run({QStringLiteral("create function refuse_insert() returns trigger as $$ begin raise exception 'full';"
                                " end $$ language plpgsql"),
                 QStringLiteral("create trigger refuse before insert on %1 for each row execute function refuse_insert()")
                     .arg(table)});
        else
            run({QStringLiteral("create trigger refuse before insert on %1 begin select raise(abort, 'full'); end").arg(table)});
    }
};

TEST_P(AdminCodeTablesTest, EachKindItsTableCaptionAndNumbering) {
    struct Kind {
        QString kind, table;
    } kinds[] = {{"职位", "EMR_ZW"}, {"职称", "EMR_ZC"}, {"职业", "EMR_ZY"}};
    // The next code is the largest numeric code plus one, padded to two digits. An empty table
    // gives 01, and 09 is followed by 10. With 100, 99 and x the result is 101: a text comparison
    // would have picked x or 99 as the largest.
    struct Numbering {
        QStringList codes;
        QString next;
    } numbering[] = {
        {{}, "01"},
        {{"01", "02", "03", "04", "05", "06", "07", "08", "09"}, "10"},
        {{"98", "99"}, "100"},
        {{"100", "99", "x"}, "101"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(qPrintable(k.kind));
        for (const Numbering& n : numbering) {
            SCOPED_TRACE(qPrintable(n.next));
            run({"delete from " + k.table});
            // The old names start with 旧, so none of them clashes with the 新名称 added below.
            for (const QString& c : n.codes) run({"insert into " + k.table + " (BH, MC) values (?, ?)"}, {c, "旧" + c});
            admin::Tfm_PavrelSet f(nullptr, k.kind);
            EXPECT_EQ(f.windowTitle(), k.kind);
            EXPECT_EQ(f.Label1->text(), k.kind + "名称");
            EXPECT_EQ(f.DBGridEh1->horizontalHeaderItem(1)->text(), k.kind);
            EXPECT_TRUE(f.DBGridEh1->isColumnHidden(0));
            EXPECT_EQ(f.DBGridEh1->rowCount(), n.codes.size());
            boxes->clear();
            add(f, "新名称");
            EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(lastBox());
            EXPECT_EQ(value("select BH from " + k.table + " where MC = '新名称'"), n.next);
            EXPECT_FALSE(f.Editing());
            EXPECT_TRUE(f.Edit1->text().isEmpty());
            EXPECT_GE(rowOf(f, "新名称"), 0);
        }
        // Refusals keep the edit state and store nothing.
        admin::Tfm_PavrelSet f(nullptr, k.kind);
        // The table still holds the last numbering round, three codes and 新名称, which makes the
        // second refusal below a real duplicate.
        const int rows = count("select count(*) from " + k.table);
        const std::pair<QString, QString> refusals[] = {{"", "提示|" + k.kind + "名称不能为空！"},
                                                        {"新名称", "提示|该名称已存在,请返回更改！"}};
        for (const auto& [name, box] : refusals) {
            boxes->clear();
            add(f, name);
            EXPECT_EQ(lastBox(), box);
            EXPECT_TRUE(f.Editing());
            // Leaves the edit state that the refusal kept; the next add() has to start from a
            // dialog that is not editing.
            QTest::mouseClick(f.suiButton4, Qt::LeftButton);
            EXPECT_FALSE(f.Editing());
        }
        EXPECT_EQ(count("select count(*) from " + k.table), rows);
    }
}

TEST_P(AdminCodeTablesTest, AModificationKeepsTheCodeAndADeleteAsks) {
    run({"delete from EMR_ZC", "insert into EMR_ZC (BH, MC) values ('03', '主治医师')",
         "insert into EMR_ZC (BH, MC) values ('09', '主任医师')"});
    admin::Tfm_PavrelSet f(nullptr, "职称");
    // Selecting the row is what puts its name into Edit1.
    f.DBGridEh1->setCurrentCell(rowOf(f, "主治医师"), 1);
    EXPECT_EQ(f.Edit1->text(), "主治医师");
    QTest::mouseClick(f.suiButton6, Qt::LeftButton);
    ASSERT_TRUE(f.Editing());
    // With the grid disabled the selected row cannot change while its name is being edited.
    EXPECT_FALSE(f.DBGridEh1->isEnabled());
    // Another row's name is refused; the row's own name, trimmed, is no clash.
    boxes->clear();
    f.Edit1->setText("主任医师");
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示|该名称已存在,请返回更改！");
    // The refused store left the edit open, so this goes on with code 03. The new name contains
    // the other row's 主任医师 and still passes, because only equal names clash; the spaces are cut
    // before it is stored.
    f.Edit1->setText("  副主任医师 ");
    boxes->clear();
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_EQ(value("select MC from EMR_ZC where BH = '03'"), "副主任医师");
    EXPECT_EQ(count("select count(*) from EMR_ZC"), 2);

    f.DBGridEh1->setCurrentCell(rowOf(f, "主任医师"), 1);
    // The same click is made twice, answered No and then Yes: the first has to leave both rows,
    // the second removes only 09.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_ZC"), 2);
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Yes); });
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_ZC where BH = '09'"), 0);
    EXPECT_EQ(rowOf(f, "主任医师"), -1);
    boxes->setAnswerer(nullptr);

    // On an empty list 修改 and 删除 do nothing.
    run({"delete from EMR_ZC"});
    // The rows were deleted behind the dialog's back, so the list has to be read again before it
    // is empty.
    f.RefreshList();
    boxes->clear();
    QTest::mouseClick(f.suiButton6, Qt::LeftButton);
    EXPECT_FALSE(f.Editing());
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// The trigger lets the insert fail in the database itself, past the dialog's own checks. The typed
// name and the edit state must survive, so that the user can try again without typing it anew.
TEST_P(AdminCodeTablesTest, AFailedInsertStoresNothingAndSaysSo) {
    run({"delete from EMR_ZW"});
    refuseInserts("EMR_ZW");
    admin::Tfm_PavrelSet f(nullptr, "职位");
    boxes->clear();
    add(f, "科主任");
    ASSERT_FALSE(boxes->shown().isEmpty());
    EXPECT_EQ(boxes->shown().last().caption, "数据库错误");
    EXPECT_TRUE(f.Editing());
    EXPECT_EQ(f.Edit1->text(), "科主任");
    EXPECT_EQ(count("select count(*) from EMR_ZW"), 0);
}

// Inherits the login, lastBox() and refuseInserts(). The tests of the base fixture do not run
// again here, since a TEST_P belongs to the suite it names.
class AdminNurseBedsTest : public AdminCodeTablesTest {
protected:
    void SetUp() override {
        AdminCodeTablesTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        run({"delete from EMR_NURSEBRLIST", "delete from EMR_DOC_EMR_INFO"});
        // Bed 3 twice (another ward's); a discharged stay's bed is nobody's to look after.
        const char* stays[][4] = {{"1", "赵一", "Z1", "在院"}, {"2", "钱二", "Z2", "在院"}, {"3", "孙三", "Z3", "在院"},
                                  {"3", "李四", "Z4", "在院"}, {"2", "出院者", "Z5", "出院"}};
        // Four of the five stays are 在院, which is the number of entries the dialog is expected to
        // list.
        for (const auto& s : stays)
            run({"insert into EMR_DOC_EMR_INFO (ChuangHao, PeopleName, ZhuYuanNo, RuYuanCount, PeopleEmrState) "
                 "values (?, ?, ?, 1, ?)"},
                {s[0], s[1], s[2], s[3]});
        // Another nurse already has bed 1. Her row must neither be ticked for nurse 2001 nor be
        // lost when 2001 stores.
        run({"insert into EMR_NURSEBRLIST (NurseGZKH, NurseXM, PeopleName, ChuangHao) values ('2002', '别的护士', '赵一', '1')"});
    }
    // Bed and patient run together, such as "2钱二", because the bed number alone would not tell the
    // two entries of bed 3 apart.
    static QStringList ticked(const admin::Tfm_nursebr& f) {
        QStringList beds;
        for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i)
            if (f.ListView1->topLevelItem(i)->checkState(0) == Qt::Checked)
                beds << f.ListView1->topLevelItem(i)->text(0) + f.ListView1->topLevelItem(i)->text(1);
        return beds;
    }
    // Picks the entry by patient for the same reason; an unknown name ticks nothing.
    static void tick(admin::Tfm_nursebr& f, const QString& patient) {
        for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i)
            if (f.ListView1->topLevelItem(i)->text(1) == patient) f.ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    // Nurse 2001's rows as "nurse/patient/bed", joined by blanks. The expected texts count on the
    // names sorting by code point: 孙 (5B59), 李 (674E), 钱 (94B1).
    QString herRows() {
        QStringList rows;
        db::Query q;
        dmod->db->Query(q, "select NurseXM, PeopleName, ChuangHao from EMR_NURSEBRLIST where NurseGZKH = '2001' order by PeopleName",
                        true);
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            rows << q.field(0).toString() + "/" + q.field(1).toString() + "/" + q.field(2).toString();
        return rows.join(' ');
    }
};

TEST_P(AdminNurseBedsTest, StoringHerBedsLeavesOthersAndReopeningTicksThem) {
    {
        admin::Tfm_nursebr f(nullptr, "2001", "王护士");
        EXPECT_EQ(f.ListView1->topLevelItemCount(), 4);
        EXPECT_TRUE(ticked(f).isEmpty());
        boxes->clear();
        QTest::mouseClick(f.suiButton3, Qt::LeftButton);
        EXPECT_EQ(lastBox(), "提示：|请先选择床位号！");
        // Storing without a tick is refused and the dialog stays open, so the same object goes on
        // to the successful store below.
        EXPECT_EQ(f.result(), 0);
        tick(f, "钱二");
        tick(f, "孙三");
        tick(f, "李四");
        boxes->clear();
        QTest::mouseClick(f.suiButton3, Qt::LeftButton);
        EXPECT_EQ(lastBox(), "提示：|护士管床设置成功！");
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    // Two ticked entries of bed 3 are two rows; the other nurse's row stays.
    EXPECT_EQ(herRows(), "王护士/孙三/3 王护士/李四/3 王护士/钱二/2");
    EXPECT_EQ(count("select count(*) from EMR_NURSEBRLIST where NurseGZKH = '2002'"), 1);
    {
        // Every entry of a stored bed number is ticked, and only hers.
        run({"delete from EMR_NURSEBRLIST where NurseGZKH = '2001' and PeopleName = '李四'"});
        // 李四's row is gone, but 孙三's still stores bed 3, so both entries of bed 3 come back
        // ticked. Bed 1 is stored for nurse 2002 only and stays unticked.
        admin::Tfm_nursebr f(nullptr, "2001", "王护士");
        EXPECT_EQ(ticked(f), (QStringList{"2钱二", "3孙三", "3李四"}));
        // suiButton2 clears all ticks and suiButton1 sets them all, so the store that follows
        // covers the four listed entries.
        QTest::mouseClick(f.suiButton2, Qt::LeftButton);
        EXPECT_TRUE(ticked(f).isEmpty());
        QTest::mouseClick(f.suiButton1, Qt::LeftButton);
        EXPECT_EQ(ticked(f).size(), 4);
        QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    }
    // Four rows and not six: storing replaces the two rows she had instead of adding to them.
    EXPECT_EQ(count("select count(*) from EMR_NURSEBRLIST where NurseGZKH = '2001'"), 4);
    // 退出 stores nothing.
    admin::Tfm_nursebr f(nullptr, "2001", "王护士");
    // The ticks are cleared first, so a store on leaving would show up as a changed count.
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    QTest::mouseClick(f.suiButton4, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_NURSEBRLIST where NurseGZKH = '2001'"), 4);
}

TEST_P(AdminNurseBedsTest, AFailedStoreKeepsHerOldBeds) {
    // This row has to go in before the trigger exists, or the preparation itself would be refused.
    run({"insert into EMR_NURSEBRLIST (NurseGZKH, NurseXM, PeopleName, ChuangHao) values ('2001', '王护士', '钱二', '2')"});
    refuseInserts("EMR_NURSEBRLIST");
    admin::Tfm_nursebr f(nullptr, "2001", "王护士");
    tick(f, "赵一");
    boxes->clear();
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    ASSERT_FALSE(boxes->shown().isEmpty());
    EXPECT_EQ(boxes->shown().last().caption, "数据库错误");
    EXPECT_NE(f.result(), int(QDialog::Accepted));
    // Her old row is still there and nothing of the new choice is, so replacing her beds takes
    // effect as a whole or not at all.
    EXPECT_EQ(herRows(), "王护士/钱二/2");
}

// A TEST_P suite has nothing to run until it is instantiated, and the derived fixture is a suite
// of its own, so both are named.
EMR_DOCTOR_ENGINES(AdminCodeTablesTest);
EMR_DOCTOR_ENGINES(AdminNurseBedsTest);

}  // namespace
