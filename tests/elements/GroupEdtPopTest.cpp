// Element-group properties: a new group, a stored one, and one whose data group is gone.
#include "elements/Tfm_GroupEdtPop.h"
#include "tests/elements/DesignTest.h"
#include "tests/fixtures/SqlHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using designtest::DesignTest;

class GroupEdtPopTest : public DesignTest {
protected:
    // Writes the row directly, so a group can hold values that the form's lists do not offer, such
    // as data group Z.99 or rights kind 5.
    void group(const QString& guid, const QString& name, const QString& dataGroup, int power) {
        ASSERT_TRUE(fixtures::runSql(mod->db->MainConnection,
                                     {QStringLiteral("insert into Emr_Groups (guid, GroupName, DataGroupID, powerkindNo)"
                                                     " values ('%1', '%2', '%3', %4)")
                                          .arg(guid, name, dataGroup)
                                          .arg(power)}));
    }
    // Picks an entry as a user does: the list gets the focus and the arrow keys move.
    static void pick(QComboBox* list, int index) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        // Home goes to entry 0 and each Down moves on by one, so index 3 takes Home and three
        // Downs. An index of -1, as findText gives for a missing text, would end on entry 0, which
        // is why the caller checks the current text afterwards.
        for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    }
};

// Goes through the refusals in the order the form makes them: data group first, then rights kind.
// Both lists start at -1, so a missing choice is noticed and no entry is taken by default.
TEST_P(GroupEdtPopTest, ANewGroupNeedsADataGroupAndARightsKind) {
    Tfm_GroupEdtPop form(nullptr, QString());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("元素组属性"));
    EXPECT_EQ(form.DataGroupList->currentIndex(), -1);
    EXPECT_EQ(form.PowerList->currentIndex(), -1);
    EXPECT_EQ(form.DataGroupList->count(),
              fixtures::scalar(mod->db->MainConnection, QStringLiteral("select count(*) from Emr_DataGroup")).toInt());
    EXPECT_GE(form.DataGroupList->findText(QStringLiteral("S.01 主诉")), 0);
    ASSERT_EQ(form.PowerList->count(), 1);
    EXPECT_EQ(form.PowerList->itemText(0), QStringLiteral("通用"));

    click(form.OkButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|元素组类型不能为空！")});
    pick(form.DataGroupList, form.DataGroupList->findText(QStringLiteral("S.01 主诉")));
    EXPECT_EQ(form.DataGroupList->currentText(), QStringLiteral("S.01 主诉"));
    // Drops the first refusal from the record, so that the next comparison sees just the box
    // raised by the second OK.
    boxes->clear();
    click(form.OkButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|元素组权限不能为空！")});
    EXPECT_TRUE(form.isVisible());
    pick(form.PowerList, 0);
    boxes->clear();
    click(form.OkButton);   // the name may stay empty
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The list shows id and name together, but the result holds the id alone.
    EXPECT_EQ(form.GroupDataGroupId, QStringLiteral("S.01"));
    EXPECT_EQ(form.GroupPowerKind, 0);
    EXPECT_TRUE(form.Edt_Name->text().isEmpty());
}

// What cannot be matched stays unselected. G2 names a data group that is not in the list, G3 has a
// rights kind that is not in the list, and G9 has no row, so its form opens empty. OK therefore
// succeeds for G1 alone, where both lists have a selection.
TEST_P(GroupEdtPopTest, AStoredGroupOpensWithItsValues) {
    group(QStringLiteral("G1"), QStringLiteral("主诉组"), QStringLiteral("S.01"), 0);
    group(QStringLiteral("G2"), QStringLiteral("旧组"), QStringLiteral("Z.99"), 0);
    group(QStringLiteral("G3"), QStringLiteral("怪组"), QStringLiteral("S.01"), 5);
    struct Case {
        const char* guid;
        const char* name;
        QString dataGroup;   // empty: none chosen
        bool power;
    };
    const Case cases[] = {
        {"G1", "主诉组", QStringLiteral("S.01 主诉"), true},
        {"G2", "旧组", QString(), true},
        {"G3", "怪组", QStringLiteral("S.01 主诉"), false},
        {"G9", "", QString(), false},
    };
    for (const Case& k : cases) {
        boxes->clear();
        Tfm_GroupEdtPop form(nullptr, QString::fromLatin1(k.guid));
        form.show();
        EXPECT_EQ(form.Edt_Name->text(), QString::fromUtf8(k.name)) << k.guid;
        EXPECT_EQ(form.DataGroupList->currentText(), k.dataGroup) << k.guid;
        EXPECT_EQ(form.PowerList->currentIndex(), k.power ? 0 : -1) << k.guid;
        click(form.OkButton);
        // G2 and G9 stop at the data group, whose check comes first. G3 gets past it and fails on
        // the rights kind, which the result below shows.
        if (k.dataGroup.isEmpty()) {
            EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("提示：|元素组类型不能为空！")}) << k.guid;
        }
        EXPECT_EQ(form.result() == QDialog::Accepted, !k.dataGroup.isEmpty() && k.power) << k.guid;
    }
}

// TEST_P bodies do not run by themselves; this line supplies the engines they run on.
EMR_BOTH_ENGINES(GroupEdtPopTest);

}  // namespace
