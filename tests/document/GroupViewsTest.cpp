// The element-group trees and lists the designers and the element-group dialog show.
#include "tests/document/DocTestBase.h"

#include <QListWidget>
#include <QTreeWidget>

namespace {

using namespace doctest;

// Checks how TDoc turns a business item's stored group string and the rows of Emr_Groups into
// trees and lists. SetUp stores one item, the template row it points to and three element groups.
// The first two tests fill widgets from these rows and read back the captions and the data under
// Qt::UserRole; the last one splits code and name in memory.
class GroupViews : public SqliteDocTest {
protected:
    void SetUp() override {
        SqliteDocTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so without this check the
        // rows would be put into a half-built fixture.
        if (HasFatalFailure()) return;
        putRow("Emr_ywhdMx", {{"id", 901}, {"bh", "EMR990101"}, {"MBBZ", "B1"}});
        // MBBZ is B1 in both rows and ties the item to this string. S.07诊断 stands after the last
        // bar, so the tree leaves it out although group G3 is stored under S.07.
        putRow("EMR_BASEMB", {{"MBBZ", "B1"}, {"DATEGROUP", "S.01主诉|S.04既往史|ABC|S.07诊断"}});
        for (TDocGroup g : {TDocGroup{"G1", "S.01", "主诉一", 1, {}}, TDocGroup{"G2", "S.01", "主诉二", 2, {}},
                            TDocGroup{"G3", "S.07", "诊断", 0, {}}})
            ASSERT_TRUE(g.Insert());
    }

    static QStringList captions(QTreeWidgetItem* node) {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
        return out;
    }
};

TEST_F(GroupViews, TreeListsTheBusinessItemsGroupsWithTheirElementGroups) {
    TDoc doc;
    doc.YwyNo = QStringLiteral("EMR990101");
    QTreeWidget tree;
    doc.FillGroupTree(&tree);
    // Text after the last "|" is no item; an all-ASCII item keeps an empty code and name.
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "S.01主诉");
    const TDocGroup first = tree.topLevelItem(0)->data(0, Qt::UserRole).value<TDocGroup>();
    EXPECT_EQ(first.DataGroupID, "S.01");
    EXPECT_EQ(first.GroupName, "主诉");
    EXPECT_EQ(captions(tree.topLevelItem(0)), QStringList({"主诉一", "主诉二"}));
    // A child carries only the group's guid as a string, while a top-level item carries a whole
    // TDocGroup; code reading a selection must know which level it has.
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->data(0, Qt::UserRole).toString(), "G2");
    EXPECT_TRUE(captions(tree.topLevelItem(1)).isEmpty());
    const TDocGroup ascii = tree.topLevelItem(2)->data(0, Qt::UserRole).value<TDocGroup>();
    EXPECT_TRUE(ascii.DataGroupID.isEmpty() && ascii.GroupName.isEmpty());

    doc.YwyNo = QStringLiteral("NONE");
    // The tree still holds three items from the fill above, so a count of 0 shows that an unknown
    // item number also clears the old content.
    doc.FillGroupRzTree(&tree);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(GroupViews, DataGroupTreeAndGroupList) {
    TDoc doc;
    QTreeWidget tree;
    doc.FillDataGroupTree(&tree);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* all = tree.topLevelItem(0);
    EXPECT_EQ(all->text(0), "全部");
    // Must be fatal: child(0) of an item without children is null and is dereferenced next.
    ASSERT_GT(all->childCount(), 0);
    EXPECT_EQ(all->child(0)->text(0), "S.01主诉");
    EXPECT_EQ(all->child(0)->data(0, Qt::UserRole).toString(), "S.01");

    QListWidget list;
    doc.FillGroupList(&list, "S.01");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toString(), "G1");
    // A null code lists the groups of every code. The count goes from 2 to 3, not to 5, so the
    // list is cleared before it is filled.
    doc.FillGroupList(&list, QString());
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(value("select powerkindNo from Emr_Groups where guid = 'G2'").toInt(), 2);
}

TEST_F(GroupViews, CodeAndNameSplitAtTheFirstNonAsciiCharacter) {
    TDocGroup g;
    g.SetCodeName(QStringLiteral("12体温单"));
    EXPECT_EQ(g.DataGroupID, "12");
    EXPECT_EQ(g.GroupName, "体温单");
    // With no non-ASCII character there is nowhere to split, and the earlier values stay: the code
    // is still 12. On a fresh group both stay empty, as with ABC in the tree.
    g.SetCodeName(QStringLiteral("only ascii"));
    EXPECT_EQ(g.DataGroupID, "12");
}

}  // namespace
