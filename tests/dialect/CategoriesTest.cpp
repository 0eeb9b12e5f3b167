/*
 * Checks the category, item, header and footer mark, department, ward and server time calls of
 * TDataBase against a prepared test database. Most tests walk a table of cases: each case opens a
 * db::Query through dbo, then compares one column with literal expected values. Where a list
 * depends on the workstation, as() has to run before the query is opened. The tests use the
 * suite's parameter, so the macro at the end must instantiate it for them to run.
 */
#include "tests/dialect/DialectFixture.h"

#include "platform/db/DbQuery.h"
#include "tests/core/CoreTestDb.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace dialecttest;

class CategoriesTest : public DialectTest {};

TEST_P(CategoriesTest, CategoriesOfADepartment) {
    using Open = void (TDataBase::*)(db::Query&, const QString&, bool);
    struct Case {
        const char* name;
        WS ws;
        Open open;
        QString department;
        bool onlyEnabled;
        QStringList codes;
    };
    const Open all = &TDataBase::OpenCategories, enabled = &TDataBase::OpenEnabledCategories;
    const QStringList nursing{"EMR0602", "EMR0601"};
    // Department 01 sees EMR0401 and department 02 sees EMR0402, while EMR0301 appears only with
    // onlyEnabled false. Nurses get the two nursing codes even then; the records office gets them
    // only from the enabled list and all seven codes from the full one.
    const std::vector<Case> cases = {
        // EMR0602 holds -1 for true: enabled in every list of both engines.
        {"enabled: hospital-wide and the department's own", WS::Doctor, all, "01", true,
         {"EMR0101", "EMR0201", "EMR0401", "EMR0602", "EMR0601"}},
        {"another department", WS::Doctor, all, "02", true, {"EMR0101", "EMR0201", "EMR0402", "EMR0602", "EMR0601"}},
        {"every category", WS::Doctor, all, "01", false,
         {"EMR0101", "EMR0201", "EMR0301", "EMR0401", "EMR0402", "EMR0602", "EMR0601"}},
        {"the enabled list is the same", WS::Doctor, enabled, "01", true,
         {"EMR0101", "EMR0201", "EMR0401", "EMR0602", "EMR0601"}},
        {"nurse", WS::Nurse, all, "01", false, nursing},
        {"nurse, enabled list", WS::Nurse, enabled, "01", true, nursing},
        {"records office, enabled list", WS::RecordsOffice, enabled, "01", true, nursing},
        {"records office, full list", WS::RecordsOffice, all, "01", false,
         {"EMR0101", "EMR0201", "EMR0301", "EMR0401", "EMR0402", "EMR0602", "EMR0601"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        as(c.ws);
        db::Query q;
        (dbo.get()->*c.open)(q, c.department, c.onlyEnabled);
        // The lists are compared unsorted, so row order counts: EMR0602 must come before EMR0601.
        EXPECT_EQ(column(q, QStringLiteral("ywhdflbh")), c.codes);
        EXPECT_TRUE(q.hasField(QStringLiteral("ywhdfl")));
    }
}

TEST_P(CategoriesTest, ItemsOfACategory) {
    using Open = void (TDataBase::*)(db::Query&, const QString&, bool);
    struct Case {
        Open open;
        QString category, key;
        bool onlyEnabled;
        QStringList keys;
    };
    // With onlyEnabled false, EMR0101 gains item 2, listed ahead of item 1. EMR9999 matches no
    // rows, yet the loop still expects the mc field, so an empty result must keep its columns.
    const std::vector<Case> cases = {
        {&TDataBase::OpenCategoryItems, "EMR0101", "id", true, {"1"}},
        {&TDataBase::OpenCategoryItems, "EMR0101", "id", false, {"2", "1"}},
        {&TDataBase::OpenCategoryItemCodes, "EMR0101", "bh", false, {"EMR010102", "EMR010101"}},
        {&TDataBase::OpenEnabledCategoryItems, "EMR0201", "id", true, {"10", "11"}},
        {&TDataBase::OpenEnabledCategoryItems, "EMR9999", "id", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category.toStdString());
        db::Query q;
        (dbo.get()->*c.open)(q, c.category, c.onlyEnabled);
        EXPECT_EQ(column(q, c.key), c.keys);
        EXPECT_TRUE(q.hasField(QStringLiteral("mc")));
    }
    db::Query q;
    dbo->OpenEnabledItems(q);
    EXPECT_EQ(column(q, QStringLiteral("id")), (QStringList{"1", "2", "10", "11", "30", "40", "50", "55"}));
    // The same query object is reopened, so the nurse's two rows must replace the earlier eight,
    // not add to them.
    as(WS::Nurse);
    dbo->OpenEnabledItems(q);
    EXPECT_EQ(column(q, QStringLiteral("id")), (QStringList{"50", "55"}));
}

TEST_P(CategoriesTest, HeaderAndFooterMarks) {
    struct Case {
        QString level, kind;
        QStringList codes;
    };
    // F4 is listed under 全部 and reports level 个人 below, but the 个人 filter returns only F3.
    const std::vector<Case> cases = {
        {"全部", "页脚", {"F1", "F2", "F3", "F4"}}, {"全部", "页眉", {"H1", "H2"}}, {"全院", "页眉", {"H1"}},
        {"科室", "页脚", {"F2"}},                   {"个人", "页脚", {"F3"}},      {"个人", "页眉", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.level + c.kind).toStdString());
        db::Query q;
        dbo->OpenHeaderFooterMarks(q, c.level, c.kind);
        // Sorting both removes row order from the check and still catches duplicates.
        EXPECT_EQ(sorted(column(q, QStringLiteral("编号"))), c.codes);
    }
    db::Query q;
    dbo->OpenHeaderFooterMarks(q, QStringLiteral("全部"), QStringLiteral("页脚"));
    QMap<QString, QString> levels;
    for (int r = 0; r < q.recordCount(); ++r)
        levels[q.value(r, q.fieldIndex(QStringLiteral("编号"))).toString()] =
            q.value(r, q.fieldIndex(QStringLiteral("级别"))).toString();
    // A mark missing from the map yields an empty string, so its comparison fails.
    EXPECT_EQ(levels.value("F1"), QStringLiteral("全院"));
    EXPECT_EQ(levels.value("F2"), QStringLiteral("科室"));
    EXPECT_EQ(levels.value("F3"), QStringLiteral("个人"));
    EXPECT_EQ(levels.value("F4"), QStringLiteral("个人"));
    for (const char* f : {"名称", "DocContent", "创建人", "创建时间"}) EXPECT_TRUE(q.hasField(QString::fromUtf8(f))) << f;
}

TEST_P(CategoriesTest, NewDepartmentsAndWardsTakeTheNextNumber) {
    using Append = void (TDataBase::*)(db::Query&);
    struct Case {
        const char* name;
        QString table;
        Append append;
        QStringList present;
        QString number;
    };
    // Keys 9 and 10 must give 11; a text maximum would pick "9" and give 10. X1 is skipped, so 9
    // leads to 10.
    const std::vector<Case> cases = {
        {"empty department table", "EMR_KB", &TDataBase::AppendDepartment, {}, "1"},
        {"numbers, not texts", "EMR_KB", &TDataBase::AppendDepartment, {"9", "10"}, "11"},
        {"a key that is no number", "EMR_KB", &TDataBase::AppendDepartment, {"9", "X1"}, "10"},
        {"empty ward table", "EMR_BQ", &TDataBase::AppendWard, {}, "1"},
        {"wards", "EMR_BQ", &TDataBase::AppendWard, {"2", "7"}, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table first makes the number depend only on the keys in present.
        ASSERT_TRUE(coretest::run(dbo->MainConnection, {QStringLiteral("delete from ") + c.table}));
        for (const QString& bh : c.present) dialecttest::insertRows(dbo->MainConnection, c.table, {"BH"}, {{bh}});
        db::Query q;
        (dbo.get()->*c.append)(q);
        // Append leaves an unsaved row with BH filled in; only post() writes it, which the count
        // then confirms.
        ASSERT_TRUE(q.isEditing());
        EXPECT_EQ(q.field(QStringLiteral("BH")).toString(), c.number);
        ASSERT_TRUE(q.post()) << q.lastError().toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where BH = ?").arg(c.table), {c.number}), 1);
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(CategoriesTest, ServerTimeIsTheDatabaseClock) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QDateTime t = dbo->GetServerTime();
    ASSERT_TRUE(t.isValid());
    EXPECT_GE(t, before);
    EXPECT_LE(t, QDateTime::currentDateTime().addSecs(2));
    // The clock moves on inside a transaction too.
    ASSERT_TRUE(dbo->MainConnection.begin());
    const QDateTime first = dbo->GetServerTime();
    // Sleeping 1100 ms guarantees a whole second of difference even if the server drops fractions.
    // A time frozen at the start of the transaction would give 0.
    QThread::msleep(1100);
    const QDateTime second = dbo->GetServerTime();
    dbo->MainConnection.rollback();
    EXPECT_GE(first.secsTo(second), 1);
}

EMR_BOTH_ENGINES(CategoriesTest);

}  // namespace
