/*
 * Runs the template list and tree queries of dbo and compares the template names they return with
 * fixed lists. The workstation set by as() shapes the statement, so it is set before the statement
 * is built; rowsOf then runs it. An empty statement means that no list exists for that level, root
 * or workstation. The list tests pass level, root and value, while the tree of the export dialog
 * goes by level and value alone.
 */
#include "tests/dialect/DialectFixture.h"

#include "platform/db/DbQuery.h"

#include <gtest/gtest.h>

namespace {

using namespace dialecttest;

class TemplatesTest : public DialectTest {};

struct ListCase {
    const char* name;
    WS ws;
    int level;
    QString root, value;
    // A name stands here once per expected row, so duplicates count: the department set root
    // expects 入院A and 首程 twice each.
    QStringList templates;   // sorted
};

const QString kStandard = QStringLiteral("标准模板"), kSpecialty = QStringLiteral("专科模板"),
              kPersonal = QStringLiteral("个人模板"), kSet = QStringLiteral("本科模板套餐");

TEST_P(TemplatesTest, TemplateListAtEachTreeLevel) {
    const std::vector<ListCase> cases = {
        {"standard root: enabled items of enabled categories", WS::Doctor, 0, kStandard, {},
         {"入院A", "入院B", "内科评估单", "无类", "首程"}},
        {"standard category: no enable test", WS::Doctor, 1, kStandard, "EMR0101", {"入院A", "入院B", "再入院", "无类"}},
        {"standard category of a disabled category", WS::Doctor, 1, kStandard, "EMR0301", {"术前"}},
        {"standard item", WS::Doctor, 2, kStandard, "1", {"入院A", "入院B", "无类"}},
        {"personal root: the user's own only", WS::Doctor, 0, kPersonal, {}, {"张的专科个人", "张的个人"}},
        {"personal item", WS::Doctor, 2, kPersonal, "10", {"张的个人"}},
        {"specialty root: the user's department", WS::Doctor, 0, kSpecialty, {}, {"内科入院"}},
        {"specialty item: still the specialty templates", WS::Doctor, 2, kSpecialty, "1", {"内科入院"}},
        {"department sets: every set entry", WS::Doctor, 0, kSet, {},
         {"入院A", "入院A", "入院B", "内科入院", "内科评估单", "首程", "首程"}},
        {"department set category: the user's department", WS::Doctor, 1, kSet, "EMR0101", {"入院A", "入院B"}},
        {"department set item", WS::Doctor, 2, kSet, "10", {"首程", "首程"}},
        {"nurse specialty root: nursing items", WS::Nurse, 0, kSpecialty, {}, {"护理单"}},
        {"nurse specialty item", WS::Nurse, 2, kSpecialty, "1", {"内科入院"}},
        {"records office specialty root", WS::RecordsOffice, 0, kSpecialty, {}, {"护理单"}},
        {"administration specialty: the department name alone", WS::Administration, 0, kSpecialty, {},
         {"内科入院", "张的专科个人"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        as(c.ws);
        // The node text is the same for every case, so the differences between the results come
        // from level, root, value and workstation.
        const TDataBase::Statement st = dbo->TemplateListSql(c.level, QStringLiteral("节点"), c.root, c.value);
        ASSERT_FALSE(st.isEmpty());
        EXPECT_EQ(sorted(rowsOf(st, QStringLiteral("模板名称"))), sorted(c.templates));
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(TemplatesTest, TemplateListsThatDoNotExist) {
    // The known root name is given as the node text here and an unknown one as the root, and it is
    // the root that decides.
    EXPECT_TRUE(dbo->TemplateListSql(0, kStandard, QStringLiteral("常用模板"), {}).isEmpty());
    EXPECT_TRUE(dbo->TemplateListSql(3, kStandard, kStandard, QStringLiteral("1")).isEmpty());
    as(WS::Nurse);
    EXPECT_TRUE(dbo->TemplateListSql(0, kSet, kSet, {}).isEmpty());
}

TEST_P(TemplatesTest, ASpecialtyListNeedsADepartmentName) {
    person.ksmc.clear();
    // With the department name in place, both levels return 内科入院 in the table above.
    for (int level : {0, 2})
        EXPECT_TRUE(rowsOf(dbo->TemplateListSql(level, kSpecialty, kSpecialty, QStringLiteral("1")),
                           QStringLiteral("模板名称"))
                        .isEmpty());
}

TEST_P(TemplatesTest, ComputedColumnsAndTheCallersOrder) {
    TDataBase::Statement st = dbo->TemplateListSql(2, QStringLiteral("入院记录"), kStandard, QStringLiteral("1"));
    // The clause is appended to the finished SQL text, so the statement has to end where an order
    // by may follow. The leading blank keeps it apart from the last word.
    st.sql += QStringLiteral(" order by usecount desc ");
    db::Query q;
    ASSERT_EQ(dbo->Query(q, st, true), 3);
    EXPECT_EQ(column(q, QStringLiteral("模板名称")), (QStringList{"入院B", "入院A", "无类"}));
    // Flags and a sex filter that were never set read as off and as any sex, on both engines.
    EXPECT_EQ(column(q, QStringLiteral("是否多份")), (QStringList{"否", "否", "否"}));
    EXPECT_EQ(column(q, QStringLiteral("适应性别")), (QStringList{"通用", "通用", "通用"}));
    // The values follow the usecount order 入院B, 入院A, 无类, so the one 是 belongs to 入院A.
    EXPECT_EQ(column(q, QStringLiteral("是否必须")), (QStringList{"否", "是", "否"}));
    for (const char* f : {"备注", "ywhdno", "gsbh", "KIND"}) EXPECT_TRUE(q.hasField(QString::fromUtf8(f))) << f;

    db::Query item;
    ASSERT_EQ(dbo->Query(item, dbo->TemplatesOfItemSql(QStringLiteral("10")), true), 3);
    // No order is added to this query, so the row of 首程 is found by name and its other columns are
    // read at the same index.
    const int first = column(item, QStringLiteral("模板名称")).indexOf(QStringLiteral("首程"));
    // indexOf gives -1 for a missing name, which must not reach the [first] accesses below.
    ASSERT_GE(first, 0);
    EXPECT_EQ(column(item, QStringLiteral("是否多份"))[first], QStringLiteral("是"));
    EXPECT_EQ(column(item, QStringLiteral("适应性别"))[first], QStringLiteral("男"));
    EXPECT_EQ(sorted(rowsOf(dbo->TemplatesOfItemSql(QStringLiteral("1")), QStringLiteral("适应性别"))),
              sorted(QStringList{"女", "通用", "通用", "通用", "通用", "通用", "通用"}));
}

TEST_P(TemplatesTest, TemplateTreeOfTheExportDialog) {
    // Item 10 is asked for twice with the same arguments: Doctor gets two names, Administration
    // gets 李的个人 as well.
    const std::vector<ListCase> cases = {
        {"root: no other user's personal template, none without a kind", WS::Doctor, 0, {}, {},
         {"入院A", "入院B", "内科入院", "内科评估单", "外科入院", "张的专科个人", "张的个人", "护理单", "无名专科", "首程"}},
        {"category", WS::Doctor, 1, {}, "EMR0101",
         {"入院A", "入院B", "内科入院", "再入院", "外科入院", "张的专科个人", "无名专科"}},
        {"item", WS::Doctor, 2, {}, "10", {"张的个人", "首程"}},
        {"administration sees every personal template", WS::Administration, 2, {}, "10", {"张的个人", "李的个人", "首程"}},
        {"nurse root: nursing items", WS::Nurse, 0, {}, {}, {"护理单"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        as(c.ws);
        const TDataBase::Statement st = dbo->OpenTemplateTree(c.level, c.value);
        EXPECT_EQ(sorted(rowsOf(st, QStringLiteral("模板名称"))), sorted(c.templates));
    }
    EXPECT_TRUE(dbo->OpenTemplateTree(3, QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(boxes->shown().isEmpty());
}

EMR_BOTH_ENGINES(TemplatesTest);

}  // namespace
