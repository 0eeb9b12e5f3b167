/*
 * Clicks the tiles of the administration window and checks which dialog a code opens, which box it
 * shows and which right it asks for. The window is given a hook that takes the place of running a
 * dialog modally: it notes class and caption in a list and then lets the test's own function work
 * the dialog, or rejects it. The authorisation question does not pass through that hook and is
 * answered by a ModalAnswer, which has to exist before the click. Person 9001 is loaded for each
 * test; the rights tests load another one before they build a window.
 */
#include "admin/Tfrm_AdmindeskMain.h"
#include "core/Backup.h"
#include "core/ConfigManage.h"
#include "core/DatabaseRestore.h"
#include "core/Tfm_Backup.h"
#include "design/Tfm_BaseMbEdt.h"
#include "platform/ui/Tfm_Input.h"
#include "shell/Tfm_checkpower.h"
#include "tests/admin/AdminTest.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/fixtures/Typing.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>

namespace {

class AdminCommandsTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        shipBitmaps();
        // Asked a second time because a failure inside shipBitmaps() ends only that call and not
        // this function.
        if (HasFatalFailure() || IsSkipped()) return;
        // A tile of a code without a command.
        run({QStringLiteral("insert into Emr_SecondMenu (secondmenuid, firstmenuid, secondmenuname, visible)"
                            " values ('0303', '03', '无命令', 1)")});
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    }

    // The hook captures the fixture, so a window must not outlive the test. BuildError() is
    // checked without stopping, which lets the window be returned and puts the failure on record.
    std::unique_ptr<admin::Tfrm_AdmindeskMain> window() {
        admin::Tfrm_AdmindeskMain::Hooks hooks;
        // The dialog is noted before it is answered, so it counts as opened even when the answer
        // rejects it. With no answer set it is simply rejected.
        hooks.execDialog = [this](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className()) + "|" + d.windowTitle();
            return answer ? answer(d) : int(QDialog::Rejected);
        };
        auto w = std::make_unique<admin::Tfrm_AdmindeskMain>(nullptr, hooks);
        EXPECT_TRUE(w->BuildError().isEmpty());
        return w;
    }

    // Clicks the tile of the code on the start page.
    void click(admin::Tfrm_AdmindeskMain& w, const QString& code) {
        // Returns right after the first match, which is what keeps a found tile from reaching the
        // failure below. That failure does not end the test, so a loop over codes goes on to the
        // next one.
        for (const auto& tile : w.Tiles())
            if (tile.code == code) return QTest::mouseClick(tile.click, Qt::LeftButton);
        ADD_FAILURE() << "no tile " << qPrintable(code);
    }

    // "class|caption" of the dialogs in the order they were opened. It only grows; a test that
    // looks at single clicks clears it before each.
    QStringList opened;
    // Works the dialog in place of a user and returns its result. It may refer to a test's local
    // variables, since it is called only while a click in that test is running.
    std::function<int(QDialog&)> answer;
};

TEST_P(AdminCommandsTest, EachCodeOpensItsDialogOrTellsWhatIsMissing) {
    struct Case {
        QString code;
        QString dialog;   // class|caption, empty for none
        QString box;      // text of the box, empty for none
    } cases[] = {
        {QStringLiteral("0101"), QStringLiteral("admin::Tfm_KsSet|科室设置"), {}},
        {QStringLiteral("0102"), QStringLiteral("admin::Tfm_BqSet|病区设置"), {}},
        {QStringLiteral("0103"), QStringLiteral("admin::Tfm_CwSet|床位号设置"), {}},
        {QStringLiteral("0104"), QStringLiteral("admin::Tfm_userSet|用户设置"), {}},
        {QStringLiteral("0105"), QStringLiteral("admin::Tfm_PavrelSet|职位"), {}},
        {QStringLiteral("0106"), QStringLiteral("admin::Tfm_PavrelSet|职称"), {}},
        {QStringLiteral("0107"), QStringLiteral("admin::Tfm_PavrelSet|职业"), {}},
        {QStringLiteral("0201"), QStringLiteral("admin::Tfm_PowerGroup|权限管理"), {}},
        {QStringLiteral("0301"), QStringLiteral("Tfm_BaseMbEdt|基本模板管理"), {}},
        {QStringLiteral("0401"), QStringLiteral("admin::Tfm_YaoPinList|药品库管理"), {}},
        {QStringLiteral("0402"), QStringLiteral("admin::Tfm_ICD10|ICD_10编码"), {}},
        {QStringLiteral("0403"), QStringLiteral("admin::Tfm_zlgf|常见疾病诊疗规范"), {}},
        {QStringLiteral("0302"), QStringLiteral("TFm_SubMbXj|子模板设计"), {}},
        {QStringLiteral("0304"), QStringLiteral("Tfm_Edt_PavrelElenment|简单元素编辑器"), {}},
        {QStringLiteral("0307"), QStringLiteral("admin::Tfm_datagroup|数据组管理"), {}},
        {QStringLiteral("0502"), QStringLiteral("admin::Tfm_timecontrol|病历时限控制"), {}},
        {QStringLiteral("0306"), QStringLiteral("admin::Tfm_Ywhdedt|业务活动记录编辑"), {}},
        {QStringLiteral("0605"), QStringLiteral("admin::Tfm_autosavebl|自动保存病历设置"), {}},
        {QStringLiteral("0601"), QStringLiteral("Tfm_Backup|备份与还原"), {}},
        {QStringLiteral("0602"), QStringLiteral("Tfm_Backup|备份与还原"), {}},
        {QStringLiteral("0603"), QStringLiteral("Tfm_Backup|备份与还原"), {}},
        {QStringLiteral("0703"), QStringLiteral("Tfm_Input|医院名称"), {}},
        {QStringLiteral("0604"), {}, QStringLiteral("请先进行HIS接口配置！")},
        {QStringLiteral("0303"), {}, {}},
    };
    // Value 2 is the single-machine case, in which the backup tiles open their dialog; with 1 they
    // only show a text, as the networked test below expects.
    dmod->ConKind = 2;
    auto w = window();
    // The backup mode the dialog opens with.
    QList<int> modes;
    // The cast is null for other dialogs, so only the three backup tiles add a mode, in the order
    // of the table.
    answer = [&](QDialog& d) {
        if (auto* backup = qobject_cast<Tfm_Backup*>(&d)) modes << backup->rg1Items->checkedId();
        return int(QDialog::Rejected);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.code));
        opened.clear();
        boxes->clear();
        click(*w, c.code);
        // The whole list is compared, so a second dialog or an additional box fails the case as
        // well. Code 0303, the tile added in SetUp, has to leave both lists empty.
        EXPECT_EQ(opened, c.dialog.isEmpty() ? QStringList{} : QStringList{c.dialog});
        EXPECT_EQ(boxTexts(), c.box.isEmpty() ? QStringList{} : QStringList{c.box});
    }
    // 0601 自动备份, 0602 and 0603 手动备份.
    EXPECT_EQ(modes, (QList<int>{1, 0, 0}));
    // An exact code only.
    boxes->clear();
    // 101 equals 0101 when read as a number, so this shows that codes are compared as text.
    w->RunCommand(QStringLiteral("101"));
    EXPECT_TRUE(boxes->shown().isEmpty());
    // With the interface switch on, 0604 opens the interface settings (here without a HIS).
    ConfigManage::IniFile()->WriteString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"), QStringLiteral("QSQLITE"));
    // The connection to this file fails, and the settings dialog is expected to open all the same,
    // together with the box that says so.
    ConfigManage::IniFile()->WriteString(QStringLiteral("SQL_LINK"), QStringLiteral("Database_s"), folder + QStringLiteral("/none.db"));
    ConfigManage::ResetForTesting();
    // During the loop above the switch was off and 0604 only gave its hint; from here on the same
    // tile opens a dialog.
    dmod->HisInterface = true;
    opened.clear();
    click(*w, QStringLiteral("0604"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("admin::TFm_HisInterfaceSet|数据接口配置")});
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("连接数据库失败")});
}

TEST_P(AdminCommandsTest, TemplateManagementOpensTheDepartmentTemplateSets) {
    auto w = window();
    // Both start at values that fail the checks at the end, so the test cannot pass when the
    // dialog never reaches the answer function.
    bool shown = false;
    int sets = 0;
    answer = [&](QDialog& d) {
        if (auto* management = qobject_cast<Tfm_BaseMbEdt*>(&d)) {
            // isHidden() and not isVisible(): the hook never shows the dialog, so isVisible()
            // would be false for every button in it, while isHidden() is true only for one that
            // was hidden itself.
            shown = !management->suiButton10->isHidden();
            // Set up before the click, because the click opens a nested modal dialog and does not
            // return until something closes it.
            doctortest::ModalAnswer editor("admin::Tfm_MbSet", [](QWidget* s) { static_cast<QDialog*>(s)->reject(); });
            management->suiButton10->click();
            sets = editor.handled();
        }
        return int(QDialog::Rejected);
    };
    click(*w, QStringLiteral("0301"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(sets, 1);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

// The restore tile checks the chosen backup, asks once, and the window then closes for the
// restore without asking again whether to leave. Restoring is the single-machine path.
TEST_P(AdminCommandsTest, ARestoreAsksOnceAndClosesTheWindowForIt) {
    if (pg()) GTEST_SKIP() << "restoring a backup file is the single-machine (SQLite) path";
    dmod->ConKind = 2;
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/dbbak")));
    const QString backup = folder + QStringLiteral("/dbbak/昨天.mdb");
    QString error;
    // The backup is a copy of the database in use, so the check of the chosen file has a real one
    // to accept.
    ASSERT_TRUE(Backup::CopyNow(dmod->db->MainConnection.params().file, backup, &error)) << qPrintable(error);
    // Yes to every question and OK to the rest. A second question would therefore not stop the
    // test but appear in the list of boxes compared below.
    boxes->setAnswerer([](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? int(ui::Yes) : int(ui::Ok); });
    answer = [&](QDialog& d) {
        auto* dialog = qobject_cast<Tfm_Backup*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        // The hook replaces the modal run that would have shown the dialog, so it is shown here
        // before keys and clicks are sent to it.
        dialog->show();
        // 0603 opens the dialog at its second page, index 1, where the file to restore is entered.
        EXPECT_EQ(dialog->pages->currentIndex(), 1);
        fixtures::typeText(dialog->Edit1, backup);
        QTest::mouseClick(dialog->suiButton2, Qt::LeftButton);
        // The click above has already set the result; handing it on tells the window whether a
        // restore was chosen.
        return dialog->result();
    };
    auto w = window();
    // Shown so that the later check means something: a window that was never shown is not visible
    // either.
    w->show();
    click(*w, QStringLiteral("0603"));
    EXPECT_EQ(boxTexts(), QStringList{Tfm_Backup::RestoreQuestion(backup)});
    EXPECT_TRUE(DatabaseRestore::Scheduled());
    EXPECT_FALSE(w->isVisible());
    // The schedule is not held by the window or the dialog, so it is taken back here and not left
    // for the tests that follow.
    DatabaseRestore::Cancel();
}

TEST_P(AdminCommandsTest, NetworkedBackupAndRestoreOnlyTellWhy) {
    // The kind of connection decides and not the engine beneath, so this runs on SQLite as well.
    dmod->ConKind = 1;
    auto w = window();
    const QString backup = QStringLiteral("联网版暂未提供备份功能，建议使用PostgreSQL自带的备份工具pg_dump！");
    const QString restore = QStringLiteral("联网版暂未提供还原功能，建议使用PostgreSQL自带的pg_restore还原pg_dump的备份！");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("0601"), backup}, {QStringLiteral("0602"), backup}, {QStringLiteral("0603"), restore}};
    for (const auto& [code, text] : cases) {
        boxes->clear();
        click(*w, code);
        // Fatal, because the next lines read the first entry of the list.
        ASSERT_EQ(boxes->shown().size(), 1);
        EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
        EXPECT_EQ(boxes->shown()[0].text, text);
    }
    // The list is never cleared in this test, so one check covers all three clicks.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(AdminCommandsTest, GuardedCodesAskForTheRightOrAnotherAdministrator) {
    // 9005 holds no right; 9006 holds 科室管理权限 only.
    addAdministrator(QStringLiteral("9005"), QStringLiteral("新管理员"));
    addAdministrator(QStringLiteral("9006"), QStringLiteral("科室管理员"));
    // This 0401 is the number of a right, the one for departments, and not the tile 0401, which
    // opens the drug list and asks for another right.
    run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('9006', '0401')")});
    const QString noRight = QStringLiteral("你没有该权限！");
    // For example 9006 clicks 0104, which needs the rights right; 9005 is named as authoriser but
    // holds none, so one question is asked, nothing opens and the refusal is shown. With 9001 of
    // group 10 as authoriser the same click opens the dialog.
    struct Case {
        const char* name;
        QString user, code;
        QString authoriser;   // empty: the dialog is cancelled
        bool passes;
        int questions;
    } cases[] = {
        {"group 10 passes every guarded code", QStringLiteral("9001"), QStringLiteral("0101"), {}, true, 0},
        {"group 10, users", QStringLiteral("9001"), QStringLiteral("0104"), {}, true, 0},
        {"group 10, rights", QStringLiteral("9001"), QStringLiteral("0201"), {}, true, 0},
        {"group 10, templates", QStringLiteral("9001"), QStringLiteral("0301"), {}, true, 0},
        {"group 10, drugs", QStringLiteral("9001"), QStringLiteral("0401"), {}, true, 0},
        {"own right", QStringLiteral("9006"), QStringLiteral("0101"), {}, true, 0},
        {"without the right, cancelled", QStringLiteral("9005"), QStringLiteral("0101"), {}, false, 1},
        {"authorised by one who holds it", QStringLiteral("9005"), QStringLiteral("0101"), QStringLiteral("9006"), true, 1},
        {"authoriser lacks the rights right", QStringLiteral("9006"), QStringLiteral("0104"), QStringLiteral("9005"), false, 1},
        {"users authorised by group 10", QStringLiteral("9006"), QStringLiteral("0104"), QStringLiteral("9001"), true, 1},
        {"a code of a menu without a right needs the flag only", QStringLiteral("9005"), QStringLiteral("0502"), {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded before the window is built, so that each case gets a new window under its own
        // user.
        ASSERT_TRUE(dmod->person.Load(c.user));
        auto w = window();
        boxes->clear();
        opened.clear();
        const QString authoriser = c.authoriser;
        // Set up for every case, also where no question is expected: its count then has to be 0.
        doctortest::ModalAnswer question("Tfm_checkpower", [authoriser](QWidget* d) {
            auto* dialog = static_cast<Tfm_checkpower*>(d);
            if (authoriser.isEmpty()) return dialog->reject();
            // Both fields get the authoriser's number, which is enough for 9001 and 9006 to be
            // accepted.
            dialog->AdvEdit1->setText(authoriser);
            dialog->Edit1->setText(authoriser);
            dialog->suiButton1Click();
        });
        click(*w, c.code);
        EXPECT_EQ(question.handled(), c.questions);
        const QStringList texts = boxTexts();
        EXPECT_EQ(!opened.isEmpty(), c.passes) << qPrintable(texts.join('|'));
        // Only an authoriser who lacks the right brings up the refusal; a cancelled question ends
        // without a box.
        if (!c.passes && !c.authoriser.isEmpty()) {
            EXPECT_EQ(texts, QStringList{noRight});
        }
        if (!c.passes && c.authoriser.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty());
        }
    }
}

TEST_P(AdminCommandsTest, EveryTileAsksForItsRightOrTheSystemManagementFlag) {
    // 9005: an administrator without rights; 9006 holds exactly the tile's right.
    addAdministrator(QStringLiteral("9005"), QStringLiteral("新管理员"));
    addAdministrator(QStringLiteral("9006"), QStringLiteral("持权管理员"));
    // These settings let the backup tiles and 0604 open a dialog. Otherwise they would show a box
    // only, and "nothing opened" could not be told from a refusal.
    dmod->ConKind = 2;
    dmod->HisInterface = true;
    ConfigManage::IniFile()->WriteString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"), QStringLiteral("QSQLITE"));
    ConfigManage::IniFile()->WriteString(QStringLiteral("SQL_LINK"), QStringLiteral("Database_s"), folder + QStringLiteral("/none.db"));
    ConfigManage::ResetForTesting();
    // Numbers of rights as stored in qxid; they look like tile codes but are a separate series.
    const QString organisation = QStringLiteral("0401"), rights = QStringLiteral("0402"),
                  templates = QStringLiteral("0403"), knowledge = QStringLiteral("0404");
    // Each tile with the right it asks for; an empty one means that the flag for system management
    // is enough. 0303 is not listed, since it has no command.
    const std::pair<const char*, QString> tiles[] = {
        {"0101", organisation}, {"0102", organisation}, {"0103", organisation}, {"0104", rights},
        {"0105", organisation}, {"0106", organisation}, {"0107", organisation}, {"0201", rights},
        {"0301", templates},    {"0302", templates},    {"0304", templates},    {"0306", templates},
        {"0307", templates},    {"0401", knowledge},    {"0402", knowledge},    {"0403", knowledge},
        {"0502", {}},           {"0601", {}},           {"0602", {}},           {"0603", {}},
        {"0604", rights},       {"0605", {}},           {"0703", {}},
    };
    // One click as the given user in a new window, with the authorisation cancelled if it is asked
    // for. Returns whether a dialog opened and puts the number of questions into the last
    // parameter. The boxes are cleared at the start only, so the caller can still read those of
    // this click.
    const auto clickAs = [&](const QString& user, const QString& code, int* questions) {
        EXPECT_TRUE(dmod->person.Load(user));
        auto w = window();
        opened.clear();
        boxes->clear();
        doctortest::ModalAnswer question("Tfm_checkpower", [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
        click(*w, code);
        *questions = question.handled();
        return !opened.isEmpty();
    };
    for (const auto& [code, right] : tiles) {
        SCOPED_TRACE(code);
        // Takes away the right of the tile before, so that 9006 holds exactly the one under test,
        // or none at all for a tile that needs only the flag.
        run({QStringLiteral("delete from EMR_YHBQX where gzkh = '9006'")});
        if (!right.isEmpty()) run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('9006', ?)")}, {right});
        int questions = 0;
        // Without the right: the authorisation is asked for and, cancelled, nothing opens.
        EXPECT_EQ(clickAs(QStringLiteral("9005"), QLatin1String(code), &questions), right.isEmpty());
        EXPECT_EQ(questions, right.isEmpty() ? 0 : 1);
        // With it: the dialog opens at once.
        EXPECT_TRUE(clickAs(QStringLiteral("9006"), QLatin1String(code), &questions));
        EXPECT_EQ(questions, 0);
        if (!right.isEmpty()) continue;
        // A tile without a right of its own refuses one whose flag was taken away since the login.
        run({QStringLiteral("update EMR_YHB set SysManager = 0 where GZKH = '9005'")});
        EXPECT_FALSE(clickAs(QStringLiteral("9005"), QLatin1String(code), &questions));
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("你没有该权限！")});
        // The next tile without a right expects 9005 to get in again, so the flag is given back
        // before the loop goes on.
        run({QStringLiteral("update EMR_YHB set SysManager = 1 where GZKH = '9005'")});
    }
}

TEST_P(AdminCommandsTest, TheHospitalNameIsShownAndStored) {
    auto w = window();
    QString shown;
    struct Case {
        const char* name;
        // Null and empty differ here: QString("") leaves the shown name as it is and presses OK,
        // QString() presses cancel.
        QString typed;   // null: cancelled
        QString stored;
    } cases[] = {
        {"unchanged and OK stores the same", QString(""), QStringLiteral("示范市人民医院")},
        {"a new name", QStringLiteral("第二人民医院"), QStringLiteral("第二人民医院")},
        {"cancel stores nothing", QString(), QStringLiteral("第二人民医院")},
    };
    // The cases build on each other: the third expects the name that the second has stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = value(QStringLiteral("select hospital from EMR_HOSPITALSET"));
        // Set anew in each round, because it refers to that round's case.
        answer = [&](QDialog& d) {
            // An unchecked cast: it holds because 0703 opens a Tfm_Input and no other tile is
            // clicked in this test.
            auto* input = static_cast<Tfm_Input*>(&d);
            shown = input->Edit1->text();
            if (c.typed.isNull()) {
                input->suiButton2Click();
                return d.result();
            }
            if (!c.typed.isEmpty()) input->Edit1->setText(c.typed);
            input->suiButton1Click();
            return d.result();
        };
        boxes->clear();
        click(*w, QStringLiteral("0703"));
        // The dialog must start with the name stored at that moment, which in the third round is
        // the new one.
        EXPECT_EQ(shown, before);
        EXPECT_EQ(value(QStringLiteral("select hospital from EMR_HOSPITALSET")), c.stored);
        // A stored name is said to be saved, as the other dialogs say it.
        EXPECT_EQ(boxTexts(), c.typed.isNull() ? QStringList() : QStringList{QStringLiteral("保存成功")});
        // A new name replaces the old one in its row; an insert would leave two.
        EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_HOSPITALSET")), 1);
    }
}

EMR_DOCTOR_ENGINES(AdminCommandsTest);

}  // namespace
