// The business-category trees of the template dialogs, on both engines.
#include "editor/CEmr.h"
#include "tests/document/DocTestBase.h"

#include <QTreeWidget>

namespace {

using namespace doctest;

// A row for Emr_Ywhd. The rows of Emr_ywhdMx are given no separate link to their category: an item
// belongs to the one whose code its own code starts with, as EMR010103 does to EMR0101.
struct Category {
    const char* code;
    const char* name;
    int enable;
    // With 1 the category belongs to the department in ksbh, with 0 to the whole hospital. For a
    // user of K01 the enabled-only trees show EMR0101 and EMR0102 but leave out EMR0104, which is
    // tied to K02.
    int kszy;
    const char* ksbh;
    int sort;
};

struct CategoryItem {
    int id;
    const char* code;
    const char* name;
    int enable;
    int sort;
};

// Sorted out of insertion order on purpose, so the tree order is the sort order.
const Category kCategories[] = {
    {"EMR0101", "病历文书", 1, 0, "", 2},
    {"EMR0102", "本科专科记录", 1, 1, "K01", 1},
    {"EMR0103", "停用类别", 0, 0, "", 3},
    {"EMR0104", "他科专科记录", 1, 1, "K02", 4},
};

// The items cover the combinations of flags: 102 is disabled in an enabled category, 201 is the
// sole item of its category and disabled, 301 is enabled in a disabled category, and 401 is
// enabled in another department's category.
const CategoryItem kItems[] = {
    {101, "EMR010101", "入院记录", 1, 2},
    {102, "EMR010102", "停用记录", 0, 1},
    {103, "EMR010103", "病程记录", 1, 3},
    {201, "EMR010201", "专科停用", 0, 1},
    {301, "EMR010301", "停用类的项目", 1, 1},
    {401, "EMR010401", "他科项目", 1, 1},
};

// One line per node: depth, caption, data, state image.
QStringList describeTree(const QTreeWidget& tree) {
    // Walks the tree depth first, parents before children, so one flat list checks nesting and
    // order together. A role that was never set prints as a dash, which keeps it apart from an
    // empty string.
    QStringList out;
    // The lambda calls itself through the captured variable, which needs a named std::function
    // type; auto could not be used inside its own initializer.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
        const QVariant data = node->data(0, CEmr::DataRole);
        const QVariant image = node->data(0, CEmr::StateImageRole);
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(depth)
                   .arg(node->text(0), data.isValid() ? data.toString() : QStringLiteral("-"),
                        image.isValid() ? image.toString() : QStringLiteral("-"));
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
    return out;
}

// Chooses which CEmr method a case calls, so that one table can compare the three ways of filling
// a tree.
enum class Fill { Category, TemplateCategory, CategoryCode };

// One row of the table test. A named root becomes a node at depth 0 with the categories at depth
// 1; an empty root makes no node, and the categories themselves stand at depth 0.
struct TreeCase {
    const char* name;
    CEmr::Options options;
    Fill fill;
    bool onlyEnabled;
    QStringList roots;  // one fill per root, in order
    QStringList expected;
};

class CategoryTrees : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        db::Query q(&mod->db->MainConnection);
        // The tests compare whole trees line by line, so rows already in the database would break
        // them; the tables are emptied before the known rows go in.
        for (const char* sql : {"delete from Emr_ywhdMx", "delete from Emr_Ywhd", "delete from EMR_KB"}) {
            q.setSql(QString::fromUtf8(sql));
            ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
        }
        for (const Category& c : kCategories)
            putRow("Emr_Ywhd", {{"ywhdflbh", c.code}, {"ywhdfl", QString::fromUtf8(c.name)}, {"Enable", c.enable},
                                {"kszy", c.kszy}, {"ksbh", c.ksbh}, {"sort", c.sort}});
        for (const CategoryItem& i : kItems)
            putRow("Emr_ywhdMx", {{"id", i.id}, {"bh", i.code}, {"mc", QString::fromUtf8(i.name)},
                                  {"Enable", i.enable}, {"sort", i.sort}});
        putRow("EMR_KB", {{"BH", "K01"}, {"KSMC", QStringLiteral("内科")}});
        putRow("EMR_KB", {{"BH", "K02"}, {"KSMC", QStringLiteral("外科")}});
        // The user's department decides which specialty categories the enabled-only fills list.
        // With K01, EMR0102 is the user's own and EMR0104 is not.
        mod->person.KBBH = QStringLiteral("K01");
    }

    // Calls the chosen method once per root on the same tree, which shows whether a second call
    // replaces the first result or adds to it.
    void fill(CEmr& emr, QTreeWidget& tree, const TreeCase& c) {
        for (const QString& root : c.roots) {
            switch (c.fill) {
            case Fill::Category: emr.FillCategoryTree(&tree, c.onlyEnabled, root); break;
            case Fill::TemplateCategory: emr.FillTemplateCategoryTree(&tree, c.onlyEnabled, root); break;
            case Fill::CategoryCode: emr.FillCategoryCodeTree(&tree, c.onlyEnabled, root); break;
            }
        }
    }
};

// Sort 1 puts EMR0102 before EMR0101, and it has no child because item 201 is disabled. Under
// EMR0101 item 102 drops out, leaving 101 (sort 2) and 103 (sort 3). The last field is the state
// image: 8 for a category, 6 for an item.
const QStringList kEnabledUnderRoot = {
    "1|本科专科记录|EMR0102|8",
    "1|病历文书|EMR0101|8",
    "2|入院记录|101|6",
    "2|病程记录|103|6",
};

TEST_P(CategoryTrees, NodesFollowLevelsEnabledFlagsAndData) {
    if (!ready()) return;
    // With onlyEnabled false the department filter goes along with the enabled flags: EMR0103 and
    // also EMR0104 of the other department are then listed. The category code fill differs from
    // the plain one in the data of the items, their code instead of their id.
    const TreeCase cases[] = {
        // Only enabled categories of the user's department (and the hospital's), enabled
        // items; a category without enabled items is still listed.
        {"enabled, root", CEmr::Options::Doctor(), Fill::Category, true, {"全部"},
         QStringList{"0|全部|-|-"} + kEnabledUnderRoot},
        {"everything, top level", CEmr::Options::Doctor(), Fill::Category, false, {""},
         {"0|本科专科记录|EMR0102|8", "1|专科停用|201|6", "0|病历文书|EMR0101|8", "1|停用记录|102|6",
          "1|入院记录|101|6", "1|病程记录|103|6", "0|停用类别|EMR0103|8", "1|停用类的项目|301|6",
          "0|他科专科记录|EMR0104|8", "1|他科项目|401|6"}},
        // A second fill of the plain tree replaces the first.
        {"refill replaces", CEmr::Options::Doctor(), Fill::Category, true, {"全部", "全部"},
         QStringList{"0|全部|-|-"} + kEnabledUnderRoot},
        // The template dialogs build several roots into one tree.
        {"template roots add up", CEmr::Options::Doctor(), Fill::TemplateCategory, true, {"标准模板", "个人模板"},
         QStringList{"0|标准模板|-|-"} + kEnabledUnderRoot + QStringList{"0|个人模板|-|-"} + kEnabledUnderRoot},
        {"item codes", CEmr::Options::Doctor(), Fill::CategoryCode, true, {""},
         {"0|本科专科记录|EMR0102|8", "0|病历文书|EMR0101|8", "1|入院记录|EMR010101|6",
          "1|病程记录|EMR010103|6"}},
        // The doctor workstation files specialty templates by category too.
        {"doctor specialty root", CEmr::Options::Doctor(), Fill::TemplateCategory, true, {"专科模板"},
         QStringList{"0|专科模板|-|-"} + kEnabledUnderRoot},
        // The earlier forms list departments under 专科模板, other roots as usual.
        {"nurse specialty root", CEmr::Options::Nurse(), Fill::TemplateCategory, true, {"专科模板"},
         {"0|专科模板|-|-", "1|内科|内科|8", "1|外科|外科|8"}},
        {"records office standard root", CEmr::Options::RecordsOffice(), Fill::Category, false, {"标准模板"},
         {"0|标准模板|-|-", "1|本科专科记录|EMR0102|8", "2|专科停用|201|6", "1|病历文书|EMR0101|8",
          "2|停用记录|102|6", "2|入院记录|101|6", "2|病程记录|103|6", "1|停用类别|EMR0103|8",
          "2|停用类的项目|301|6", "1|他科专科记录|EMR0104|8", "2|他科项目|401|6"}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEmr emr(c.options);
        QTreeWidget tree;
        // A node from before the fill, owned by the tree. It shows whether the method clears the
        // tree first: it must be gone after the plain and the code fill and still be first after
        // the template fill.
        new QTreeWidgetItem(&tree, QStringList{QStringLiteral("旧节点")});
        fill(emr, tree, c);
        // The template fill adds to what its caller put into the tree; the others start empty.
        const QStringList expected =
            c.fill == Fill::TemplateCategory ? QStringList{"0|旧节点|-|-"} + c.expected : c.expected;
        EXPECT_EQ(describeTree(tree), expected);
    }
    // None of the fills may have put up a message box, not even for a category without items.
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(CategoryTrees, ItemsOfOneCategoryNode) {
    if (!ready()) return;
    CEmr emr;
    QTreeWidget tree;
    auto* node = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("病历文书")});
    // The node's data is the category code by which its items are looked up. The state image is
    // left unset and stays a dash in the expected line, so adding items must not touch the node
    // itself.
    node->setData(0, CEmr::DataRole, QStringLiteral("EMR0101"));
    // With false the disabled item 102 is included, and its sort of 1 puts it ahead of 101 and
    // 103.
    emr.AddCategoryItems(&tree, node, false);
    EXPECT_EQ(describeTree(tree), (QStringList{"0|病历文书|EMR0101|-", "1|停用记录|102|6", "1|入院记录|101|6",
                                               "1|病程记录|103|6"}));
}

TEST_P(CategoryTrees, NoRowsGiveOnlyTheRoot) {
    if (!ready()) return;
    db::Query q(&mod->db->MainConnection);
    // Only the categories are deleted. The items stay in Emr_ywhdMx, so the test also shows that
    // items without a category row are not listed.
    q.setSql(QStringLiteral("delete from Emr_Ywhd"));
    ASSERT_TRUE(q.exec());
    CEmr emr;
    QTreeWidget tree;
    emr.FillCategoryTree(&tree, true, QStringLiteral("全部"));
    EXPECT_EQ(describeTree(tree), QStringList{"0|全部|-|-"});
    // The same tree is filled again with an empty root: the earlier 全部 node has to go and no new
    // one is made, which leaves nothing at the top level.
    emr.FillCategoryTree(&tree, true, QString());
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// A TEST_P suite runs only where it is instantiated, so the tests above depend on this line.
EMR_DOC_BOTH_ENGINES(CategoryTrees);

}  // namespace
