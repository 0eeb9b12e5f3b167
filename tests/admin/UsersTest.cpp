// The rights groups and the users dialog: numbering, default groups, the rights of a group
// and of a user written whole, the user tree, the login flags and the password.
#include "admin/RightsPanel.h"
#include "admin/Tfm_PowerGroup.h"
#include "admin/Tfm_nursebr.h"
#include "admin/Tfm_userSet.h"
#include "core/TDialectDataBase.h"
#include "core/TF_AQGZKL.h"
#include "platform/os/PasswordHash.h"
#include "shell/LoginSettings.h"
#include "tests/admin/AdminTest.h"
#include "tests/fixtures/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the rights group form and the user dialog through their widgets, then compares the
// message boxes, the widgets and the database rows with what the clicks should have left. The
// signed-in person is loaded into the shared dmod before a form is built, and the forms write
// through the same database that the helpers read back. The shared box recorder collects messages
// and answers questions, so tests clear it before a step whose boxes they check and take their
// answerer off again. A second fixture builds on this one and adds users with awkward data. Failed
// writes are provoked by a trigger that refuses inserts, written once for PostgreSQL and once for
// the other engine.
class AdminUsersTest : public admintest::AdminTest {
protected:
    // A fatal assertion or a skip in the base SetUp ends only that function, so both are checked
    // here before dmod is used.
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    }
    // Joins caption and text with "|", so one comparison covers both. Captions differ between
    // forms, "错误：" in some boxes and "错误" in others, and the expected strings must match exactly.
    // With no box shown the result is an empty string, which fails the comparison instead of
    // reading past an empty list.
    QString lastBox() const {
        return boxes->shown().isEmpty() ? QString() : boxes->shown().last().caption + "|" + boxes->shown().last().text;
    }
    // Only a failure box, no success.
    void expectFailureOnly(const QString& success) const {
        // Guards the last() below. The assertion leaves only this helper, so the calling test goes
        // on with its own checks.
        ASSERT_FALSE(boxes->shown().isEmpty());
        EXPECT_EQ(boxes->shown().last().caption, "数据库错误");
        for (const auto& b : boxes->shown()) EXPECT_NE(b.text, success);
    }
    // Returns the first column as text, sorted after reading, so the result does not depend on the
    // order in which an engine delivers rows. Expected lists must therefore be written in
    // ascending text order.
    QStringList rowsOf(const QString& sql, const QVariantList& values = {}) {
        QStringList rows;
        db::Query q;
        dmod->db->Query(q, sql, true, values);
        // Testing both the result of first() and eof() lets an empty result give an empty list.
        for (bool more = q.first(); more && !q.eof(); more = q.next()) rows << q.field(0).toString();
        rows.sort();
        return rows;
    }
    // Only inserts are refused; deletes and updates on the table still work. A save that deletes
    // the old rows and then inserts new ones therefore fails halfway, which is the case the
    // callers need. The trigger is not dropped here, so later inserts into that table fail too,
    // and on PostgreSQL a second call would meet the function name already in use.
    void refuseInserts(const QString& table) {
        if (pg())
            run({"create function refuse_insert() returns trigger as $$ begin raise exception 'full'; end $$ language plpgsql",
                 QStringLiteral("create trigger refuse before insert on %1 for each row execute function refuse_insert()").arg(table)});
        else
            run({QStringLiteral("create trigger refuse before insert on %1 begin select raise(abort, 'full'); end").arg(table)});
    }
};

// ---- rights groups ---------------------------------------------------------------

TEST_P(AdminUsersTest, GroupNumbersByValueAndDefaultGroupsStay) {
    admin::Tfm_PowerGroup f;
    // Every button enabled at opening, and four check groups in their order.
    EXPECT_TRUE(f.suiButton4->isEnabled());
    EXPECT_EQ(f.Rights->groups[2].box->title(), "病案管理工作站");
    EXPECT_EQ(f.Rights->groups[0].rights.size(), 11);
    // One whole add as the user does it: start a new group, type its name, save. Later steps reuse
    // it for a freed number and for an empty name.
    const auto add = [&](const QString& name) {
        QTest::mouseClick(f.suiButton1, Qt::LeftButton);
        fixtures::typeText(f.AdvEdit1, name);
        QTest::mouseClick(f.suiButton4, Qt::LeftButton);
    };
    add("十一组");
    add("十二组");
    add("十三组");
    // The number must come from a numeric maximum. After the defaults 1 to 10 the three new groups
    // get 11, 12 and 13; compared as text, "9" is greater than "10", so a text maximum would hand
    // out 10 again.
    EXPECT_EQ(value("select qxzid from EMR_QXZ where qxzmc = '十三组'"), "13");
    EXPECT_FALSE(f.suiButton4->isEnabled());
    // Deleting 13 gives its number out again.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Yes); });
    // Deletion acts on the list's current item, so the item is chosen before the button is
    // clicked.
    f.AdvSmoothListBox1->setCurrentItem(entry(f.AdvSmoothListBox1, "十三组"));
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(entry(f.AdvSmoothListBox1, "十三组"), nullptr);
    add("新十三组");
    // With 13 deleted the highest number left is 12, so the next one is 13 again.
    EXPECT_EQ(value("select qxzid from EMR_QXZ where qxzmc = '新十三组'"), "13");
    // The defaults 1 to 10 are refused, and so is a group that users hold, before any question.
    run({"insert into EMR_YHB (GZKH, XM, qxzid) values ('7001', '甲', '11')"});
    boxes->clear();
    f.AdvSmoothListBox1->setCurrentItem(entry(f.AdvSmoothListBox1, "超级管理员"));
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误：|默认权限组不能删除！");
    EXPECT_EQ(count("select count(*) from EMR_QXZ where qxzid = '10'"), 1);
    f.AdvSmoothListBox1->setCurrentItem(entry(f.AdvSmoothListBox1, "十一组"));
    // Cleared so that the exact list below proves the refusal was the only box, with no question
    // before it.
    boxes->clear();
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{"该权限组下还有用户，不能删除！"});
    EXPECT_EQ(count("select count(*) from EMR_QXZ where qxzid = '11'"), 1);
    // Moving the one user to group 1 empties group 11. The group is still the current item after
    // the refusal, so the same click now deletes it.
    run({"update EMR_YHB set qxzid = '1' where GZKH = '7001'"});
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_QXZ where qxzid = '11'"), 0);
    boxes->setAnswerer(nullptr);
    // Empty name refused; a rename changes the name only.
    boxes->clear();
    add("");
    EXPECT_EQ(lastBox(), "错误：|权限组名称不能为空！");
    QTest::mouseClick(f.suiButton5, Qt::LeftButton);
    QListWidgetItem* twelve = entry(f.AdvSmoothListBox1, "十二组");
    f.AdvSmoothListBox1->setCurrentItem(twelve);
    // Setting the current item from code sends no click signal in Qt, so the click handler is
    // called directly.
    f.AdvSmoothListBox1Click(twelve);
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    f.AdvEdit1->setText("第十二组");
    QTest::mouseClick(f.suiButton4, Qt::LeftButton);
    EXPECT_EQ(value("select qxzmc from EMR_QXZ where qxzid = '12'"), "第十二组");
    // The pointer was taken before the rename, so this also relies on the form changing the list
    // item in place and not rebuilding the list.
    EXPECT_EQ(twelve->text(), "第十二组");

    // An empty table starts at 1.
    run({"delete from EMR_QXZ"});
    // A second form is opened after the delete, so it starts from the empty table and not from the
    // list the first form had loaded.
    admin::Tfm_PowerGroup empty;
    QTest::mouseClick(empty.suiButton1, Qt::LeftButton);
    fixtures::typeText(empty.AdvEdit1, "首组");
    QTest::mouseClick(empty.suiButton4, Qt::LeftButton);
    EXPECT_EQ(value("select qxzid from EMR_QXZ"), "1");
}

TEST_P(AdminUsersTest, SavingAGroupsRightsReplacesThemWhole) {
    admin::Tfm_PowerGroup f;
    f.show();
    boxes->clear();
    QTest::mouseClick(f.suiButton7, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误：|请选择要修改的权限组！");
    // Taken before a group is selected, to show that loading its rights into the check boxes
    // writes nothing.
    const int before = count("select count(*) from EMR_QXZQX");

    QListWidgetItem* doctors = entry(f.AdvSmoothListBox1, "医生");
    f.AdvSmoothListBox1->setCurrentItem(doctors);
    f.AdvSmoothListBox1Click(doctors);
    EXPECT_TRUE(right(f.Rights, "病历录入权限")->isChecked());
    EXPECT_FALSE(right(f.Rights, "三测单录入权限")->isChecked());
    EXPECT_EQ(count("select count(*) from EMR_QXZQX"), before);
    // 全选 of the nurse group, one doctor's right unticked.
    QTest::mouseClick(f.Rights->groups[1].selectAll, Qt::LeftButton);
    right(f.Rights, "病历录入权限")->setChecked(false);
    boxes->clear();
    QTest::mouseClick(f.suiButton7, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示：|保存权限成功！");
    // Three 01 rights remain after the unticking, and 全选 added the three 02 rights, which makes
    // six rows. The unticked right must be gone, so saving cannot merely add rows.
    EXPECT_EQ(rowsOf("select qxid from EMR_QXZQX where qxzid = '1'"),
              (QStringList{"0102", "0103", "0104", "0201", "0202", "0203"}));

    // A failing insert keeps the old rights and shows no success.
    refuseInserts("EMR_QXZQX");
    // One more tick makes the new set differ from the stored one.
    right(f.Rights, "病历封存权限")->setChecked(true);
    boxes->clear();
    QTest::mouseClick(f.suiButton7, Qt::LeftButton);
    expectFailureOnly("保存权限成功！");
    // The trigger does not stop deletes, so six rows here mean that the removal of the old rights
    // was undone together with the failed insert.
    EXPECT_EQ(count("select count(*) from EMR_QXZQX where qxzid = '1'"), 6);
}

// ---- users -----------------------------------------------------------------------

class AdminUserSetTest : public AdminUsersTest {
protected:
    // Runs the parent SetUp first, so 9001 is already the signed-in person. 7001 has no
    // department, an empty sex, one right and a viewkb without a closing comma; 7002 names a
    // department that does not exist. The tests below depend on these exact gaps.
    void SetUp() override {
        AdminUsersTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        super = LoginSettings::SuperAccount();
        run({"insert into EMR_YHB (GZKH, XM, XB, KBBH, qxzid, viewkb, zt) values ('7001', '无科室', '', null, '3', '1,2', 1)",
             "insert into EMR_YHB (GZKH, XM, KBBH) values ('7002', '无此科室', '999')",
             "insert into EMR_YHBQX (gzkh, qxid) values ('7001', '0301')"});
        // The card comes from LoginSettings, so it is bound as a value and not written into the
        // statement.
        run({"insert into EMR_YHB (GZKH, XM, KBBH) values (?, '超级管理员', null)"}, {super});
    }
    // Searches the top level only and gives nullptr when no branch has that text.
    QTreeWidgetItem* root(admin::Tfm_userSet& f, const QString& text) {
        for (int i = 0; i < f.tv1->topLevelItemCount(); ++i)
            if (f.tv1->topLevelItem(i)->text(0) == text) return f.tv1->topLevelItem(i);
        return nullptr;
    }
    // A null node gives an empty list, so a missing branch shows up as a failed comparison and not
    // as a crash.
    static QStringList children(QTreeWidgetItem* node) {
        QStringList texts;
        for (int i = 0; node && i < node->childCount(); ++i) texts << node->child(i)->text(0);
        return texts;
    }
    // An unknown text gives index -1, which clears the box without an error; a misspelt choice
    // shows only in later checks.
    static void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }
    // Card of the super-administrator, set in SetUp. It is also the text of that user's tree node
    // and is used to select it.
    QString super;
};

// 口令设置 and 清空口令: the rights maintainer resets a forgotten password without the old
// one; a user who reached the dialog without that right still needs it.
TEST_P(AdminUserSetTest, TheRightsMaintainerResetsAPasswordWithoutTheOldOne) {
    // Reads the row again at each call, so the same lambda serves before and after a dialog.
    const auto stored = [&] { return value("select MM from EMR_YHB where GZKH = '7001'"); };
    const struct {
        const char* name;
        QString user;   // the one at the desk
        bool resets;
    } cases[] = {
        {"the administrator of group 10", QStringLiteral("9001"), true},
        {"an administrator given the right", QStringLiteral("9005"), true},
        {"an administrator without the right", QStringLiteral("9006"), false},
    };
    addAdministrator(QStringLiteral("9005"), QStringLiteral("持权管理员"));
    addAdministrator(QStringLiteral("9006"), QStringLiteral("无权管理员"));
    // The right's id is looked up by its name, so the test does not depend on its number.
    run({"insert into EMR_YHBQX (gzkh, qxid) select '9005', qxid from EMR_QX where qxmc = '权限维护权限'"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the same known password, because the round before may have
        // changed it.
        run({"update EMR_YHB set MM = ? where GZKH = '7001'"}, {os::hashPassword("forgotten")});
        ASSERT_TRUE(dmod->person.Load(c.user));
        admin::Tfm_userSet f;
        ASSERT_TRUE(f.SelectUserNode("7001"));
        {
            bool oldAsked = false;
            // The dialog is modal and the click that opens it does not return until it closes, so
            // the answer must be in place before the click.
            fixtures::ModalAnswer password("TF_AQGZKL", [&](QWidget* d) {
                auto* dialog = static_cast<TF_AQGZKL*>(d);
                oldAsked = dialog->suiEdit2->isEnabled();
                dialog->suiEdit3->setText("new7001");
                dialog->suiEdit4->setText("new7001");
                dialog->suiButton1Click();
                // A refused password leaves the dialog open; without the reject the click below
                // would not return.
                if (dialog->isVisible()) dialog->reject();
            });
            boxes->clear();
            QTest::mouseClick(f.suiButton6, Qt::LeftButton);
            ASSERT_EQ(password.handled(), 1);
            // The old password field is enabled just for the user who cannot reset.
            EXPECT_EQ(oldAsked, !c.resets);
            EXPECT_EQ(lastBox(), c.resets ? "提示：|口令设置成功！" : "错误：|您输入的旧密码不正确！");
            // Together with the next check: exactly one of the two passwords fits the stored hash,
            // the new one after a reset and the old one after a refusal.
            EXPECT_EQ(os::verifyPassword("new7001", stored()), c.resets);
            EXPECT_EQ(os::verifyPassword("forgotten", stored()), !c.resets);
        }

        // The first answer went out of scope with the block above, so this one alone handles the
        // second opening of the dialog.
        fixtures::ModalAnswer clear("TF_AQGZKL", [](QWidget* d) {
            auto* dialog = static_cast<TF_AQGZKL*>(d);
            dialog->suiButton3Click();
            dialog->reject();
        });
        QTest::mouseClick(f.suiButton6, Qt::LeftButton);
        ASSERT_EQ(clear.handled(), 1);
        EXPECT_EQ(os::verifyPassword(QString(), stored()), c.resets);
    }
}

// While the login policy is on, a password the form calls weak is not set here either;
// what was typed stays in the form.
TEST_P(AdminUserSetTest, AWeakPasswordIsNotSetWhileThePolicyIsOn) {
    const auto stored = [&] { return value("select MM from EMR_YHB where GZKH = '7001'"); };
    run({"update EMR_YHB set MM = ? where GZKH = '7001'"}, {os::hashPassword("forgotten")});
    run({"update Emr_GConfig set YHRZKG = 1 where ID = 1"});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
    admin::Tfm_userSet f;
    ASSERT_TRUE(f.SelectUserNode("7001"));
    // The cases run in order on the same user. The first two are refused and must leave the hash
    // alone, so the accepted one comes last.
    const struct {
        const char* password;
        QString box;
    } cases[] = {
        {"abcdefgh", "错误：|新密码强度过低！"},   // one class of characters
        {"Ab1234", "错误：|新密码强度过低！"},     // six characters
        {"Abcd1234", "提示：|口令设置成功！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const QString before = stored();
        QString left;
        fixtures::ModalAnswer password("TF_AQGZKL", [&](QWidget* d) {
            auto* dialog = static_cast<TF_AQGZKL*>(d);
            QTest::keyClicks(dialog->suiEdit3, QString::fromLatin1(c.password));
            QTest::keyClicks(dialog->suiEdit4, QString::fromLatin1(c.password));
            QTest::mouseClick(dialog->suiButton1, Qt::LeftButton);
            // Read while the dialog is still open, straight after the refusal, to see whether the
            // typed text survived.
            left = dialog->suiEdit3->text();
            if (dialog->isVisible()) dialog->reject();
        });
        boxes->clear();
        QTest::mouseClick(f.suiButton6, Qt::LeftButton);
        ASSERT_EQ(password.handled(), 1);
        EXPECT_EQ(lastBox(), c.box);
        // The expected outcome is taken from the caption: 提示 stands for success, 错误 for a refusal.
        const bool set = c.box.startsWith(QStringLiteral("提示"));
        EXPECT_EQ(os::verifyPassword(QString::fromLatin1(c.password), stored()), set);
        if (!set) {
            // Compares the stored hash itself, which shows that the row was not rewritten at all.
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(left, QString::fromLatin1(c.password));
        }
    }
}

TEST_P(AdminUserSetTest, TheTreeByDepartmentAndTheSuperAdministratorApart) {
    admin::Tfm_userSet f;
    ASSERT_NE(root(f, "内科"), nullptr);
    EXPECT_TRUE(children(root(f, "内科")).contains("张明"));
    // Without department, but not the super-administrator; an unknown department shows nowhere.
    EXPECT_EQ(children(root(f, "病案管理员组")), QStringList{"无科室"});
    EXPECT_EQ(children(root(f, "超级管理员组")), QStringList{super});
    // Walks the whole tree at all depths, so 7002 cannot hide under some other branch.
    for (QTreeWidgetItemIterator it(f.tv1); *it; ++it) EXPECT_NE((*it)->text(0), "无此科室");

    // The super-administrator shows every right, whatever its rows say; saving writes them all.
    ASSERT_TRUE(f.SelectUserNode(super));
    EXPECT_EQ(f.edt1->text(), super);
    // SetUp gives this card no rows in EMR_YHBQX, so the 22 ticks come from who the user is and
    // not from stored rights. The save below turns them into 22 rows.
    EXPECT_EQ(f.Rights->CheckedIds().size(), 22);
    for (const auto& g : f.Rights->groups) EXPECT_TRUE(g.selectAll->isChecked());
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_YHBQX where gzkh = ?", {super}), 22);

    // The search takes an exact card only; a miss collapses and changes nothing.
    f.AdvEdit1->clear();
    // "700" is the beginning of both 7001 and 7002, so a prefix search would have moved the
    // selection here.
    QTest::keyClicks(f.AdvEdit1, "700");
    EXPECT_EQ(f.edt1->text(), super);
    // The text is now "7001", and the user is selected by typing alone, without the search button.
    QTest::keyClicks(f.AdvEdit1, "1");
    EXPECT_EQ(f.edt1->text(), "7001");
    EXPECT_EQ(f.SelectedCard(), "7001");
    f.AdvEdit1->setText("8888");
    QTest::mouseClick(f.suiButton9, Qt::LeftButton);
    EXPECT_EQ(f.SelectedCard(), "7001");
    // Its own group, an empty sex kept empty, and viewkb with or without its last comma.
    EXPECT_EQ(f.cbb5->currentText(), "病案管理员");
    EXPECT_EQ(f.cbb1->currentIndex(), -1);
    int ticked = 0;
    for (int i = 0; i < f.lst1->count(); ++i) ticked += f.lst1->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // The stored "1,2" has no closing comma and still ticks two entries; the save below writes it
    // back as "1,2,".
    EXPECT_EQ(ticked, 2);
    EXPECT_TRUE(right(f.Rights, "病历封存权限")->isChecked());
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(value("select XB from EMR_YHB where GZKH = '7001'"), "");
    EXPECT_EQ(value("select viewkb from EMR_YHB where GZKH = '7001'"), "1,2,");
}

TEST_P(AdminUserSetTest, FlagsFollowTheRightsAndTheUserLogsInWhereTheyAllow) {
    admin::Tfm_userSet f;
    // A child widget counts as visible only when its window is shown, and suiButton8 is tested by
    // visibility.
    f.show();
    EXPECT_TRUE(f.suiButton8->isVisible());
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    ASSERT_TRUE(f.Editing());
    // The tree is locked while a user is being added, so the selection cannot change under the
    // edit.
    EXPECT_FALSE(f.tv1->isEnabled());
    // Typed with blanks on both sides; the queries below find the card as '7100', so it must be
    // trimmed before the save.
    QTest::keyClicks(f.edt1, " 7100 ");
    fixtures::typeText(f.edt2, "新护士");
    choose(f.cbb2, "内科");
    // Choosing a group replaces every check, here with the nurses' rights.
    right(f.Rights, "科室管理权限")->setChecked(true);
    choose(f.cbb5, "护士");
    // A choice made from code does not send Qt's activated signal, so the handler is called
    // directly.
    f.cbb5Click();
    EXPECT_FALSE(right(f.Rights, "科室管理权限")->isChecked());
    EXPECT_TRUE(f.Rights->groups[1].selectAll->isChecked());
    EXPECT_EQ(f.Rights->CheckedIds(), (QStringList{"0201", "0202", "0203"}));
    boxes->clear();
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示：|新增用户成功！");
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(f.SelectedCard(), "7100");
    // Three nurse rights and no doctor right give caredesk 1 and DoctorWorkStation 0. The flags
    // follow from the checked rights; the test sets neither.
    EXPECT_EQ(value("select caredesk from EMR_YHB where GZKH = '7100'"), "1");
    EXPECT_EQ(value("select DoctorWorkStation from EMR_YHB where GZKH = '7100'"), "0");
    EXPECT_EQ(value("select qxzid from EMR_YHB where GZKH = '7100'"), "2");
    // The sex was not touched in this test, so this is the value a new user starts with.
    EXPECT_EQ(value("select XB from EMR_YHB where GZKH = '7100'"), "男");
    EXPECT_EQ(rowsOf("select qxid from EMR_YHBQX where gzkh = '7100'"), (QStringList{"0201", "0202", "0203"}));

    // The password dialog for the card: then the login admits her to the nurse desk only.
    fixtures::ModalAnswer password("TF_AQGZKL", [](QWidget* d) {
        auto* dialog = static_cast<TF_AQGZKL*>(d);
        // Strong enough for the login policy, which a new database has on.
        dialog->suiEdit3->setText("Pw-7100a");
        dialog->suiEdit4->setText("Pw-7100a");
        dialog->suiButton1Click();
        if (dialog->isVisible()) dialog->reject();
    });
    QTest::mouseClick(f.suiButton6, Qt::LeftButton);
    EXPECT_EQ(password.handled(), 1);
    // The workstation and the password check are reached through the concrete database class,
    // hence the cast.
    auto* database = dynamic_cast<TDialectDataBase*>(dmod->db.get());
    ASSERT_NE(database, nullptr);
    // The card and password stay the same and only the workstation changes, so a refusal comes
    // from the user's flags. The workstation must be set before the check.
    const auto admits = [&](TDialectDataBase::Workstation w) {
        database->SetWorkstation(w);
        return database->CheckPassword("7100", "Pw-7100a");
    };
    EXPECT_TRUE(admits(TDialectDataBase::Workstation::Nurse));
    EXPECT_FALSE(admits(TDialectDataBase::Workstation::Doctor));
    EXPECT_FALSE(admits(TDialectDataBase::Workstation::Administration));

    // One doctor's right, no nurse right: the flags turn round.
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    // All three nurse rights are ticked at this point, so this click on 全选 unticks them and leaves
    // no right at all.
    QTest::mouseClick(f.Rights->groups[1].selectAll, Qt::LeftButton);
    EXPECT_FALSE(f.suiButton8->isVisible());
    EXPECT_TRUE(f.Rights->CheckedIds().isEmpty());
    right(f.Rights, "病历录入权限")->click();
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示：|修改用户成功！");
    EXPECT_EQ(value("select caredesk from EMR_YHB where GZKH = '7100'"), "0");
    EXPECT_EQ(value("select DoctorWorkStation from EMR_YHB where GZKH = '7100'"), "1");
    EXPECT_TRUE(admits(TDialectDataBase::Workstation::Doctor));
    EXPECT_FALSE(admits(TDialectDataBase::Workstation::Nurse));
}

TEST_P(AdminUserSetTest, ChangingACardMovesTheRightsAndRefusalsWriteNothing) {
    admin::Tfm_userSet f;
    ASSERT_TRUE(f.SelectUserNode("7001"));
    // A taken card is refused when adding and when changing a card.
    boxes->clear();
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    f.edt1->setText("7002");
    f.edt2->setText("重复");
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误|工作卡号已存在!");
    // The form stays in adding mode after each refusal, and the name is still filled in, so only
    // the blank card can cause the next one.
    f.edt1->setText(" ");
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误|工作卡号不能为空!");
    f.edt1->setText("7003");
    // 7003 is a free card, which leaves the blank name as the only reason to refuse.
    f.edt2->setText("  ");
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误|姓名不能为空!");
    EXPECT_TRUE(f.Editing());
    QTest::mouseClick(f.suiButton4, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_YHB where GZKH in ('7003')"), 0);

    ASSERT_TRUE(f.SelectUserNode("7001"));
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    f.edt1->setText("7002");
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误|工作卡号已存在!");
    // The edit is still open after the refusal, so a free card is enough to finish it.
    f.edt1->setText("7009");
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示：|修改用户成功！");
    EXPECT_EQ(count("select count(*) from EMR_YHB where GZKH = '7001'"), 0);
    // The right stored under 7001 must now stand under 7009; the next line checks that no copy
    // stayed behind.
    EXPECT_EQ(rowsOf("select qxid from EMR_YHBQX where gzkh = '7009'"), QStringList{"0301"});
    EXPECT_EQ(count("select count(*) from EMR_YHBQX where gzkh = '7001'"), 0);

    // A failing rights insert leaves the user row and its rights as they were.
    refuseInserts("EMR_YHBQX");
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    f.edt2->setText("改名");
    boxes->clear();
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    expectFailureOnly("修改用户成功！");
    EXPECT_EQ(value("select XM from EMR_YHB where GZKH = '7009'"), "无科室");
    // The row that was there before the save is back or was left alone, although the insert for
    // the new set failed.
    EXPECT_EQ(count("select count(*) from EMR_YHBQX where gzkh = '7009'"), 1);
    QTest::mouseClick(f.suiButton4, Qt::LeftButton);

    // Delete: No keeps; without a user nothing goes; Yes removes the row and its rights.
    boxes->setAnswerer([](ui::BoxRequest& r) { return int(r.kind == ui::BoxKind::YesNo ? ui::No : ui::Ok); });
    QTest::mouseClick(f.suiButton5, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_YHB where GZKH = '7009'"), 1);
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Yes); });
    QTest::mouseClick(f.suiButton5, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_YHB where GZKH = '7009'"), 0);
    EXPECT_EQ(count("select count(*) from EMR_YHBQX where gzkh = '7009'"), 0);
    // "0" is what the form reports when no user is selected.
    EXPECT_EQ(f.SelectedCard(), "0");
    const int users = count("select count(*) from EMR_YHB");
    // The answerer still says Yes, so nothing but the missing selection keeps the remaining users
    // from being deleted.
    QTest::mouseClick(f.suiButton5, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from EMR_YHB"), users);
    boxes->setAnswerer(nullptr);
    // 修改 without a user, and 护士管床 without card or name.
    boxes->clear();
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示：|请选择你要修改的用户！");
    QTest::mouseClick(f.suiButton8, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误|工作卡号或姓名不能为空!");
}

EMR_DOCTOR_ENGINES(AdminUsersTest);
// GoogleTest does not pass parameterized tests on to a derived fixture, so this fixture needs its
// own line, and the tests of its parent are not run a second time.
EMR_DOCTOR_ENGINES(AdminUserSetTest);

}  // namespace
