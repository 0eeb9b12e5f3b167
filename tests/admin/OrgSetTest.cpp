/*
 * Runs the same checks over three dialogs, for departments, wards and beds, that share the base
 * form Tfm_OrgSet and differ in table, name column and message texts. The function dialogs() holds
 * those differences as data, and most tests loop over it, building the SQL from the table and
 * column names. In each pass the table is emptied and filled before the form is made, then the
 * form is worked through its buttons and the rows are read back. The passes of one test share a
 * database, so what one pass leaves in EMR_BQ is still there for the next.
 */
#include "admin/Tfm_BqSet.h"
#include "admin/Tfm_CwSet.h"
#include "admin/Tfm_KsSet.h"
#include "tests/admin/AdminTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class AdminOrgSetTest : public admintest::AdminTest {
protected:
    // A fatal assertion or a skip in the base set-up only returns from that function, so it is
    // checked here before dmod is used. The saves below expect the last modifier to read 管理员 once
    // person 9001 is loaded.
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    }
    // One whole addition: suiButton1 starts it and suiButton3 saves it. If the save is refused the
    // form stays in editing mode, and the caller has to cancel with suiButton4 before adding
    // again. An omitted ward clears the ward text.
    static void add(admin::Tfm_OrgSet& f, const QString& name, const QString& ward = {}) {
        QTest::mouseClick(f.suiButton1, Qt::LeftButton);
        f.Edit7->setText(name);
        f.ComboBox1->setEditText(ward);
        QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    }
    // Column 0 holds the name in all three dialogs. The result is -1 when the name is not listed,
    // which the delete test uses as proof that the row is gone.
    static int rowOf(admin::Tfm_OrgSet& f, const QString& name) {
        for (int r = 0; r < f.dbgrdh1->rowCount(); ++r)
            if (f.dbgrdh1->item(r, 0)->text() == name) return r;
        return -1;
    }
    // Joins caption and text of the latest box as caption|text. With no box it is empty, so a
    // message that never came fails the comparison instead of reading past the list.
    static QString boxOf(const ui::MessageBoxHook& b) {
        return b.shown().isEmpty() ? QString() : b.shown().last().caption + "|" + b.shown().last().text;
    }
};

// The expected messages are compared character by character, captions included. An empty emptyWard
// means that the dialog has no ward to ask for, and that check is skipped.
struct Dialog {
    const char* name;
    QString table, nameColumn;
    // Each call builds a new form, so a test decides which rows are in the table when the form
    // opens.
    std::function<std::unique_ptr<admin::Tfm_OrgSet>()> make;
    QString emptyName, emptyWard, duplicate;   // caption|text
};

// The order matters: kinds[] in the test of the delete questions is matched to this list by index.
// The texts differ in small ways, for example the ward dialog uses the caption 错误： and ends its
// duplicate message with a half-width mark.
std::vector<Dialog> dialogs() {
    return {
        {"departments", QStringLiteral("EMR_KB"), QStringLiteral("KSMC"), [] { return std::make_unique<admin::Tfm_KsSet>(); },
         QStringLiteral("提示|科室名称不能为空！"), QStringLiteral("提示|病区名称不能为空！"),
         QStringLiteral("提示|该科室名称已存在,请返回更改！")},
        {"wards", QStringLiteral("EMR_BQ"), QStringLiteral("BQMC"), [] { return std::make_unique<admin::Tfm_BqSet>(); },
         QStringLiteral("错误：|病区名称不能为空！"), QString(), QStringLiteral("错误：|该病区名称已存在,请返回更改!")},
        {"beds", QStringLiteral("EMR_CWSET"), QStringLiteral("CWH"), [] { return std::make_unique<admin::Tfm_CwSet>(); },
         QStringLiteral("提示|床位号不能为空！"), QStringLiteral("提示|病区名称不能为空！"),
         QStringLiteral("提示|该床位号已存在,请返回更改！")},
    };
}

TEST_P(AdminOrgSetTest, NumberingChecksAndMessagesOfEachDialog) {
    for (const Dialog& d : dialogs()) {
        SCOPED_TRACE(d.name);
        run({QStringLiteral("delete from %1").arg(d.table)});
        // By value: "2", "9", "10" give "11"; the first of an empty table is "1".
        const auto next = [&](const QStringList& numbers, const QString& expected) {
            run({QStringLiteral("delete from %1").arg(d.table)});
            for (const QString& n : numbers)
                run({QStringLiteral("insert into %1 (BH, %2) values (?, ?)").arg(d.table, d.nameColumn)}, {n, "旧" + n});
            auto f = d.make();
            boxes->clear();
            // When the beds come round, the ward pass has already emptied EMR_BQ, so 内科病区 is then
            // a ward name without a row. The save must still succeed.
            add(*f, QStringLiteral("新"), QStringLiteral("内科病区"));
            EXPECT_EQ(boxOf(*boxes), QStringLiteral("提示|保存成功"));
            EXPECT_EQ(value(QStringLiteral("select BH from %1 where %2 = '新'").arg(d.table, d.nameColumn)), expected);
            EXPECT_FALSE(f->Editing());
            EXPECT_TRUE(f->Edit7->text().isEmpty());
        };
        next({}, QStringLiteral("1"));
        // Compared as text the largest would be 9 and the new number 10, which is already taken.
        next({QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}, QStringLiteral("11"));

        // The table now holds 旧2, 旧9, 旧10 and 新, four rows, so adding 新 again meets a duplicate.
        auto f = d.make();
        const int rows = count(QStringLiteral("select count(*) from %1").arg(d.table));
        struct Refusal {
            QString name, ward, box;
        } refusals[] = {
            {QString(), QStringLiteral("内科病区"), d.emptyName},
            {QStringLiteral("新"), QStringLiteral("内科病区"), d.duplicate},
        };
        for (const Refusal& r : refusals) {
            boxes->clear();
            add(*f, r.name, r.ward);
            EXPECT_EQ(boxOf(*boxes), r.box);
            // A refused save keeps the input open for correction; the cancel that follows ends it
            // so that the next add starts afresh.
            EXPECT_TRUE(f->Editing());
            QTest::mouseClick(f->suiButton4, Qt::LeftButton);
        }
        if (!d.emptyWard.isEmpty()) {
            boxes->clear();
            add(*f, QStringLiteral("无病区"));
            EXPECT_EQ(boxOf(*boxes), d.emptyWard);
            QTest::mouseClick(f->suiButton4, Qt::LeftButton);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(d.table)), rows);
    }
}

TEST_P(AdminOrgSetTest, AModificationKeepsNumberCreatorAndCreationTime) {
    for (const Dialog& d : dialogs()) {
        SCOPED_TRACE(d.name);
        run({QStringLiteral("delete from %1").arg(d.table)});
        // Departments and beds store their ward in BQMC besides their own name. In EMR_BQ that
        // column is the name itself, and listing it twice would break the insert.
        const bool ward = d.table != QLatin1String("EMR_BQ");
        // %3 and %4 add the ward column and its value, or nothing for the ward table. The creation
        // time is a fixed moment in 2020, so a save that stamped the current time over it would
        // show.
        run({QStringLiteral("insert into %1 (BH, %2, CJR, CJRQ, DZ%3) values ('7', '甲', '张三', ?, '一楼'%4)")
                 .arg(d.table, d.nameColumn, ward ? QStringLiteral(", BQMC") : QString(),
                      ward ? QStringLiteral(", '已撤病区'") : QString())},
            {QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7))});
        // The second row supplies the name for the refused rename and is later the one deleted.
        run({QStringLiteral("insert into %1 (BH, %2) values ('8', '乙')").arg(d.table, d.nameColumn)});
        auto f = d.make();
        f->dbgrdh1->setCurrentCell(rowOf(*f, QStringLiteral("甲")), 0);
        // Times stand on one line and every cell shows its whole text.
        EXPECT_FALSE(f->dbgrdh1->wordWrap());
        for (int c = 0; c < f->dbgrdh1->columnCount(); ++c)
            for (int r = 0; r < f->dbgrdh1->rowCount(); ++r) {
                const QTableWidgetItem* item = f->dbgrdh1->item(r, c);
                if (!item || f->dbgrdh1->isColumnHidden(c)) continue;
                // Hidden columns and cells without an item are passed over above; for the rest the
                // column must be at least as wide as the text in the grid's font.
                EXPECT_GE(f->dbgrdh1->columnWidth(c), f->dbgrdh1->fontMetrics().horizontalAdvance(item->text()))
                    << qPrintable(item->text());
            }
        // The stored ward shows although the ward list lacks it.
        if (ward) {
            EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("已撤病区"));
        }
        QTest::mouseClick(f->suiButton2, Qt::LeftButton);
        ASSERT_TRUE(f->Editing());
        EXPECT_EQ(f->Edit2->text(), QStringLiteral("张三"));
        // The list cannot move while the row is edited.
        EXPECT_FALSE(f->dbgrdh1->isEnabled());
        f->Edit7->setText(QStringLiteral(" 甲二 "));
        f->Edit1->setText(QStringLiteral("二楼"));
        // Renaming to another row's name is refused.
        boxes->clear();
        f->Edit7->setText(QStringLiteral("乙"));
        QTest::mouseClick(f->suiButton3, Qt::LeftButton);
        EXPECT_EQ(boxOf(*boxes), d.duplicate);
        // The refused rename left the form in editing mode, so the corrected name is saved without
        // pressing suiButton2 again.
        f->Edit7->setText(QStringLiteral(" 甲二 "));
        boxes->clear();
        QTest::mouseClick(f->suiButton3, Qt::LeftButton);
        // A change is confirmed as an addition is.
        EXPECT_EQ(boxOf(*boxes), QStringLiteral("提示|保存成功"));
        EXPECT_EQ(boxes->shown().last().kind, ui::BoxKind::Information);
        EXPECT_FALSE(f->Editing());
        // The name was typed as 甲二 with a space on both sides and must be stored trimmed.
        EXPECT_EQ(value(QStringLiteral("select %1 from %2 where BH = '7'").arg(d.nameColumn, d.table)), QStringLiteral("甲二"));
        EXPECT_EQ(value(QStringLiteral("select DZ from %1 where BH = '7'").arg(d.table)), QStringLiteral("二楼"));
        EXPECT_EQ(value(QStringLiteral("select CJR from %1 where BH = '7'").arg(d.table)), QStringLiteral("张三"));
        EXPECT_EQ(dateTime(QStringLiteral("select CJRQ from %1 where BH = '7'").arg(d.table)),
                  QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7)));
        EXPECT_EQ(value(QStringLiteral("select ZHXGR from %1 where BH = '7'").arg(d.table)), QStringLiteral("管理员"));
        // Saving must write back the ward the row had, even though it is missing from the list;
        // falling back to a listed entry would move the row to another ward.
        if (ward) {
            EXPECT_EQ(value(QStringLiteral("select BQMC from %1 where BH = '7'").arg(d.table)), QStringLiteral("已撤病区"));
        }
        // Still two rows, so the change updated row 7 and did not insert a new one.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(d.table)), 2);

        // A delete answered No keeps the row; Yes removes it.
        f->dbgrdh1->setCurrentCell(rowOf(*f, QStringLiteral("乙")), 0);
        boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
        QTest::mouseClick(f->suiButton5, Qt::LeftButton);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(d.table)), 2);
        boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Yes); });
        QTest::mouseClick(f->suiButton5, Qt::LeftButton);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where BH = '8'").arg(d.table)), 0);
        EXPECT_EQ(rowOf(*f, QStringLiteral("乙")), -1);
        boxes->setAnswerer(nullptr);
    }
}

// The ward table is left as seeded here, because the bed must pick up the number of a ward that
// exists. The same bed number is then tried in a second ward and refused, so uniqueness holds over
// the whole table and not per ward.
TEST_P(AdminOrgSetTest, BedsAreUniqueAcrossWardsAndKeepTheirWardNumber) {
    run({QStringLiteral("delete from EMR_CWSET")});
    admin::Tfm_CwSet f;
    add(f, QStringLiteral("01"), QStringLiteral("内科病区"));
    boxes->clear();
    add(f, QStringLiteral("01"), QStringLiteral("外科病区"));
    EXPECT_EQ(boxOf(*boxes), QStringLiteral("提示|该床位号已存在,请返回更改！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_CWSET")), 1);
    EXPECT_EQ(value(QStringLiteral("select BQBH from EMR_CWSET")),
              value(QStringLiteral("select BH from EMR_BQ where BQMC = '内科病区'")));
    // A new bed has its last modifier and time from the start.
    EXPECT_EQ(value(QStringLiteral("select ZHXGR from EMR_CWSET")), QStringLiteral("管理员"));
    // The time of saving cannot be known beforehand, so it is only checked to be present.
    EXPECT_FALSE(value(QStringLiteral("select ZHXGRQ from EMR_CWSET")).isEmpty());
}

// Each dialog's delete question names the kind and the row; nothing is asked about an
// empty list; the panel shows who created and last changed a row as stored, nobody where
// the row names nobody.
TEST_P(AdminOrgSetTest, DeleteQuestionsNameTheRowAndThePanelShowsTheStoredAuthors) {
    // Parallel to dialogs(): a dialog added there needs its entry here at the same position.
    const struct {
        const char* name;
        QString kind;
    } kinds[] = {{"departments", QStringLiteral("科室")}, {"wards", QStringLiteral("病区")}, {"beds", QStringLiteral("床位")}};
    const std::vector<Dialog> all = dialogs();
    for (size_t i = 0; i < all.size(); ++i) {
        const Dialog& d = all[i];
        SCOPED_TRACE(d.name);
        run({QStringLiteral("delete from %1").arg(d.table)});
        run({QStringLiteral("insert into %1 (BH, %2, CJR, ZHXGR) values ('7', '甲', '张三', '李四')").arg(d.table, d.nameColumn),
             QStringLiteral("insert into %1 (BH, %2) values ('8', '乙')").arg(d.table, d.nameColumn)});
        auto f = d.make();
        f->dbgrdh1->setCurrentCell(rowOf(*f, QStringLiteral("甲")), 0);
        EXPECT_EQ(f->Edit2->text(), QStringLiteral("张三"));
        EXPECT_EQ(f->Edit3->text(), QStringLiteral("李四"));
        // Moving from a row with authors to one without shows that the fields are cleared, not
        // left with the previous row's names.
        f->dbgrdh1->setCurrentCell(rowOf(*f, QStringLiteral("乙")), 0);
        EXPECT_EQ(f->Edit2->text(), QString()) << "a row that names nobody shows nobody";
        EXPECT_EQ(f->Edit3->text(), QString());

        boxes->clear();
        boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
        QTest::mouseClick(f->suiButton5, Qt::LeftButton);
        ASSERT_FALSE(boxes->shown().isEmpty());
        EXPECT_EQ(boxOf(*boxes), QStringLiteral("提示|您是否真的要删除") + kinds[i].kind + QStringLiteral("“乙”?"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(d.table)), 2);
        boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Yes); });
        QTest::mouseClick(f->suiButton5, Qt::LeftButton);
        // After the first delete the test selects the remaining row by name instead of relying on
        // where the selection landed.
        f->dbgrdh1->setCurrentCell(rowOf(*f, QStringLiteral("甲")), 0);
        QTest::mouseClick(f->suiButton5, Qt::LeftButton);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(d.table)), 0);
        // An empty list: no question.
        boxes->clear();
        QTest::mouseClick(f->suiButton5, Qt::LeftButton);
        // A notice is allowed on an empty list; only a yes/no question is not.
        for (const ui::BoxRequest& b : boxes->shown()) EXPECT_NE(b.kind, ui::BoxKind::YesNo) << qPrintable(b.text);
        boxes->setAnswerer(nullptr);
    }
}

EMR_DOCTOR_ENGINES(AdminOrgSetTest);

}  // namespace
