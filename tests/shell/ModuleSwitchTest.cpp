/*
 * Checks how the module switches of a workstation's row in EMR_ModuleSet decide which tool bar
 * buttons show. TMenuControl is made for a workstation, Load reads its row, and ApplyToToolbar
 * then hides buttons and separators in a window by their object names. A change in the table takes
 * effect only after another Load. The small window here stands in for the main window and reports
 * what is left visible.
 */
#include "shell/TMenuControl.h"
#include "tests/doctor/DoctorTest.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace {

// The tool bar of the main window as it names its buttons and separators.
class ToolbarWindow : public QWidget {
public:
    // Each button is followed by a separator named after it with "_sep", so the two can be found
    // and hidden as a pair.
    ToolbarWindow() {
        bar = new QToolBar(this);
        for (const char* name : kButtons) {
            QAction* a = bar->addAction(QString::fromLatin1(name));
            a->setObjectName(QString::fromLatin1(name));
            bar->addSeparator()->setObjectName(QString::fromLatin1(name) + QStringLiteral("_sep"));
        }
    }
    // An action's visible flag does not depend on the window being on screen, so the window is
    // never shown. The names come in tool bar order.
    QStringList shown() const {
        QStringList names;
        for (QAction* a : bar->actions())
            if (a->isVisible() && !a->isSeparator()) names << a->objectName();
        return names;
    }
    // The button must be one of kButtons, as the separator found is used without a null check.
    bool separatorShown(const QString& button) const {
        return findChild<QAction*>(button + QStringLiteral("_sep"))->isVisible();
    }

    static constexpr const char* kButtons[] = {"btn_brlb", "btn_mbgl", "btn_datagroup", "btn_zsk",   "btn_yz",
                                               "btn_xtgl", "btn_zmb",  "btn_gztx",      "btn_emrinfo", "btn_ckbg",
                                               "btn_Close"};
    QToolBar* bar;
};

class ModuleSwitchTest : public doctortest::DoctorTest {};

TEST_P(ModuleSwitchTest, SwitchedOffModulesLoseTheirButtons) {
    // The other workstations get the opposite values, so a Load that picked a wrong row would show
    // in the switches.
    run({QStringLiteral("update EMR_ModuleSet set 工作提醒 = 0, 子模板 = 0, 系统管理 = 0, 医嘱 = 1"
                        " where wordstation = '医生工作站'"),
         QStringLiteral("update EMR_ModuleSet set 工作提醒 = 1, 子模板 = 1, 系统管理 = 1"
                        " where wordstation <> '医生工作站'")});
    TMenuControl switches(QStringLiteral("医生工作站"));
    ASSERT_TRUE(switches.Load());
    EXPECT_TRUE(switches.Switch(1));
    EXPECT_FALSE(switches.Switch(3));
    EXPECT_FALSE(switches.Switch(26));
    // These numbers have no column behind them and must read as off instead of failing.
    for (int n = 27; n <= 30; ++n) EXPECT_FALSE(switches.Switch(n));

    struct Case {
        int conKind;
        QStringList shown;
    } cases[] = {
        {1, {QStringLiteral("btn_mbgl"), QStringLiteral("btn_datagroup"), QStringLiteral("btn_zsk"),
             QStringLiteral("btn_Close")}},
        {2, {QStringLiteral("btn_mbgl"), QStringLiteral("btn_datagroup"), QStringLiteral("btn_zsk"),
             QStringLiteral("btn_emrinfo"), QStringLiteral("btn_Close")}},
    };
    // The connection kind matters too: with the same switches, kind 2 shows btn_emrinfo and kind 1
    // does not. btn_brlb, btn_yz and btn_ckbg appear in neither list, although 医嘱 is set to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conKind);
        // A new window per case starts with everything visible, so nothing hidden by the case
        // before carries over.
        ToolbarWindow window;
        switches.ApplyToToolbar(&window, c.conKind);
        EXPECT_EQ(window.shown(), c.shown);
        EXPECT_FALSE(window.separatorShown(QStringLiteral("btn_gztx")));
        EXPECT_TRUE(window.separatorShown(QStringLiteral("btn_mbgl")));
    }

    // Switched on again: the buttons come back with the next window.
    run({QStringLiteral("update EMR_ModuleSet set 工作提醒 = 1, 子模板 = 1, 系统管理 = 1"
                        " where wordstation = '医生工作站'")});
    // The object still holds the old values until it loads again.
    ASSERT_TRUE(switches.Load());
    ToolbarWindow window;
    switches.ApplyToToolbar(&window, 1);
    EXPECT_EQ(window.shown(), (QStringList{QStringLiteral("btn_mbgl"), QStringLiteral("btn_datagroup"),
                                           QStringLiteral("btn_zsk"), QStringLiteral("btn_xtgl"),
                                           QStringLiteral("btn_zmb"), QStringLiteral("btn_gztx"),
                                           QStringLiteral("btn_Close")}));
}

TEST_P(ModuleSwitchTest, OnlyTheWorkstationsOwnRowCounts) {
    run({QStringLiteral("delete from EMR_ModuleSet where wordstation = '医生工作站'")});
    TMenuControl switches(QStringLiteral("医生工作站"));
    // A missing row is not a read error: Load succeeds and leaves every switch off.
    EXPECT_TRUE(switches.Load());
    for (int n = 1; n <= TMenuControl::SwitchCount; ++n) EXPECT_FALSE(switches.Switch(n)) << n;
    TMenuControl nurse(QStringLiteral("护士工作站"));
    EXPECT_TRUE(nurse.Load());
    // The nurse row was not deleted, so the same switch is on there. One workstation's missing row
    // does not affect another.
    EXPECT_TRUE(nurse.Switch(3));
    EXPECT_EQ(TMenuControl::ColumnName(26), QStringLiteral("系统管理"));
    // 26 is the last number with a column; past it the name is empty.
    EXPECT_TRUE(TMenuControl::ColumnName(27).isEmpty());
}

EMR_DOCTOR_ENGINES(ModuleSwitchTest);

}  // namespace
