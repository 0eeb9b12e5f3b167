/*
 * Drives the two-level menu editor through its own widgets, then reads Emr_FirstMenu and
 * Emr_SecondMenu back with SQL, so that a tree and a table that disagree are noticed. Rows a test
 * needs are inserted before the form is constructed, because the tree is expected to show them
 * from the start. A test then selects a node, clicks a button and compares both sides. Nodes are
 * looked up by name and parent, since one item name may stand under two menus. Hooks answer the
 * message boxes and the file chooser.
 */
#include "admin/Tfm_menuset.h"
#include "platform/ui/FileChooser.h"
#include "tests/admin/AdminTest.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class AdminMenuSetTest : public admintest::AdminTest {
protected:
    // The hook is global to FileChooser and the icon test installs a lambda that captures its
    // locals by reference. It has to go before the next test, or a later call would reach
    // variables that no longer exist.
    void TearDown() override {
        ui::FileChooser::setHook(nullptr);
        AdminTest::TearDown();
    }

    // With no parent given, a match counts only if it is a top-level node; otherwise its direct
    // parent must carry that text. The result is null when nothing fits, and passing that to
    // setCurrentItem clears the selection instead of failing.
    static QTreeWidgetItem* node(admin::Tfm_menuset& f, const QString& text, const QString& parent = {}) {
        for (QTreeWidgetItem* item : f.TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive))
            if (parent.isNull() ? !item->parent() : item->parent() && item->parent()->text(0) == parent) return item;
        return nullptr;
    }
    static void add(admin::Tfm_menuset& f, QPushButton* button, const QString& name, const QString& info = {}) {
        // Chinese text goes in as typed through an input method, whole.
        f.Edit1->setText(name);
        f.Edit2->setText(info);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A null node gives an empty list, so a menu that was not found fails the caller's comparison
    // rather than crashing.
    static QStringList children(QTreeWidgetItem* top) {
        QStringList names;
        for (int i = 0; top && i < top->childCount(); ++i) names << top->child(i)->text(0);
        return names;
    }
};

TEST_P(AdminMenuSetTest, NewIdsAndCodesFollowTheLargestByValue) {
    // Ids 08 and 09 make the largest number 9, so the next one gains a digit, which is where
    // comparing ids as text and as numbers part ways.
    run({QStringLiteral("insert into Emr_FirstMenu (firstmenuid, firstmenuname) values ('08', '八'), ('09', '九')")});
    admin::Tfm_menuset f;
    // The seeded tree: first-level menus with their items, the empty ones too.
    ASSERT_NE(node(f, QStringLiteral("科室管理")), nullptr);
    EXPECT_TRUE(children(node(f, QStringLiteral("科室管理"))).contains(QStringLiteral("科室设置")));
    EXPECT_NE(node(f, QStringLiteral("九")), nullptr);

    add(f, f.Button3, QStringLiteral("新菜单"));
    // 9 + 1 = 10, stored behind a leading zero as 010. As text 010 sorts before 08, so an id
    // picked by text order would go wrong on the following insert.
    EXPECT_EQ(value(QStringLiteral("select firstmenuid from Emr_FirstMenu where firstmenuname = '新菜单'")), QStringLiteral("010"));
    EXPECT_TRUE(f.Edit1->text().isEmpty());
    ASSERT_NE(node(f, QStringLiteral("新菜单")), nullptr);

    // Each case selects a node (select, under parent if given), adds item, and expects code as the
    // new item's id and firstId as the menu it belongs to. The cases share one form and one
    // database, so their order matters: the second stores 0108 and the third therefore expects
    // 0109.
    struct Case {
        const char* name;
        QString select, parent, item, code, firstId;
    } cases[] = {
        {"first item of a new menu follows the whole table", QStringLiteral("新菜单"), QString(), QStringLiteral("新项"),
         QStringLiteral("0704"), QStringLiteral("010")},
        {"after the menu's own largest", QStringLiteral("科室管理"), QString(), QStringLiteral("甲"), QStringLiteral("0108"),
         QStringLiteral("01")},
        {"an item node stands for its menu", QStringLiteral("职位设置"), QStringLiteral("科室管理"), QStringLiteral("乙"),
         QStringLiteral("0109"), QStringLiteral("01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.TreeView1->setCurrentItem(node(f, c.select, c.parent));
        add(f, f.Button4, c.item, QStringLiteral("说明"));
        EXPECT_EQ(value(QStringLiteral("select secondmenuid from Emr_SecondMenu where secondmenuname = ?"), {c.item}), c.code);
        EXPECT_EQ(value(QStringLiteral("select firstmenuid from Emr_SecondMenu where secondmenuname = ?"), {c.item}), c.firstId);
        // Hidden until it has a picture.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_SecondMenu where secondmenuname = ? and visible is null"),
                        {c.item}),
                  1);
        // In the third case an item was selected, so the new node must be its sibling under the
        // menu and not its child.
        EXPECT_NE(node(f, c.item, c.select == QStringLiteral("职位设置") ? QStringLiteral("科室管理") : c.select), nullptr);
    }
    // Nothing selected: nothing added.
    f.TreeView1->setCurrentItem(nullptr);
    const int items = count(QStringLiteral("select count(*) from Emr_SecondMenu"));
    add(f, f.Button4, QStringLiteral("丙"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_SecondMenu")), items);
}

TEST_P(AdminMenuSetTest, DeletingAMenuTakesItsItemsAndAnItemOnlyItsOwnRow) {
    // Both rows carry the same name under menus 01 and 02, so a delete that went by name alone
    // would remove two rows.
    run({QStringLiteral("insert into Emr_SecondMenu (secondmenuid, firstmenuid, secondmenuname) values ('0108', '01', '同名')"),
         QStringLiteral("insert into Emr_SecondMenu (secondmenuid, firstmenuid, secondmenuname) values ('0202', '02', '同名')")});
    admin::Tfm_menuset f;
    // Answered No: nothing changes.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::No); });
    f.TreeView1->setCurrentItem(node(f, QStringLiteral("科室管理")));
    QTest::mouseClick(f.Button5, Qt::LeftButton);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("您是否真的要删除!"));
    // The seven seeded items of menu 01 plus the 0108 inserted above.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_SecondMenu where firstmenuid = '01'")), 8);
    EXPECT_NE(node(f, QStringLiteral("科室管理")), nullptr);

    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Yes); });
    f.TreeView1->setCurrentItem(node(f, QStringLiteral("同名"), QStringLiteral("权限管理")));
    QTest::mouseClick(f.Button5, Qt::LeftButton);
    // The surviving row must be the one of menu 01; deleting the wrong twin would leave 02 here.
    EXPECT_EQ(value(QStringLiteral("select firstmenuid from Emr_SecondMenu where secondmenuname = '同名'")), QStringLiteral("01"));
    EXPECT_EQ(node(f, QStringLiteral("同名"), QStringLiteral("权限管理")), nullptr);
    EXPECT_NE(node(f, QStringLiteral("同名"), QStringLiteral("科室管理")), nullptr);

    f.TreeView1->setCurrentItem(node(f, QStringLiteral("科室管理")));
    QTest::mouseClick(f.Button5, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_FirstMenu where firstmenuid = '01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_SecondMenu where firstmenuid = '01'")), 0);
    EXPECT_EQ(node(f, QStringLiteral("科室管理")), nullptr);
    // Items of other menus must survive, so the delete has to be limited to the chosen menu.
    EXPECT_GT(count(QStringLiteral("select count(*) from Emr_SecondMenu")), 0);
}

TEST_P(AdminMenuSetTest, AnImportedIconMakesTheItemVisible) {
    run({QStringLiteral("insert into Emr_SecondMenu (secondmenuid, firstmenuid, secondmenuname) values ('0108', '01', '新项')"),
         QStringLiteral("insert into Emr_SecondMenu (secondmenuid, firstmenuid, secondmenuname) values ('0202', '02', '新项')")});
    QImage picture(32, 32, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/icon.bmp"), "BMP"));
    QString filter;
    // Chosen without its extension.
    ui::FileChooser::setHook([&](const ui::FileChooser::Request& r) {
        filter = r.filter;
        return QStringList{folder + QStringLiteral("/icon")};
    });
    admin::Tfm_menuset f;
    // Counts rows of that name that are both visible and have a picture. It ends inside the where
    // clause, so a further condition can be appended below.
    const QString stored = QStringLiteral("select count(*) from Emr_SecondMenu where secondmenuname = '新项'"
                                          " and visible = 1 and secondmenuimage is not null");
    // A first-level menu selected: the preview shows, nothing is stored.
    f.TreeView1->setCurrentItem(node(f, QStringLiteral("权限管理")));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(filter, QStringLiteral("*.bmp"));
    EXPECT_EQ(count(stored), 0);
    // The item's own row, not the one of the same name under another menu.
    f.TreeView1->setCurrentItem(node(f, QStringLiteral("新项"), QStringLiteral("权限管理")));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(count(stored), 1);
    EXPECT_EQ(count(stored + QStringLiteral(" and firstmenuid = '02'")), 1);
    // Decoding the stored bytes as BMP and comparing the size shows that a whole picture was
    // written, which the not-null test alone cannot tell.
    const QImage back = QImage::fromData(
        first(QStringLiteral("select secondmenuimage from Emr_SecondMenu where secondmenuid = '0202'")).toByteArray(), "BMP");
    EXPECT_EQ(back.size(), QSize(32, 32));
    EXPECT_FALSE(f.Image1->pixmap().isNull());
}

EMR_DOCTOR_ENGINES(AdminMenuSetTest);

}  // namespace
