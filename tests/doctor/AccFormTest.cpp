/*
 * Drives the form TAccForm, through which a doctor grants other doctors access to his patients in
 * hospital, and checks the rows it leaves in EMR_SQBRB. Patients are ticked in RzCheckTree and
 * doctors in RzCheckTree1; btn saves, btn4 cancels, and tv shows the saved grants of one patient.
 * The helpers write stays, users and grants straight into the tables. Nodes are found by stay
 * number and admission or by card, because names repeat.
 */
#include "doctor/TAccForm.h"
#include "patients/BrListOptions.h"
#include "patients/Tfm_BrList.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// 张明 (1001) attends two in-hospital patients named 王芳 (T02 in her second admission, her
// first one discharged) and 李雷. 外科 is also the name of a user of 内科.
class AccFormTest : public doctortest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Hands the stays that 1001 already has to 1002 and empties the grants, so 1001 is left
        // with the stays added below and the tests can count nodes exactly.
        run({QStringLiteral("update EMR_DOC_EMR_INFO set ZhuZhiYiShengUid = '1002' where ZhuZhiYiShengUid = '1001'"),
             QStringLiteral("delete from EMR_SQBRB")});
        stay("T01", 1, "王芳", "在院");
        stay("T02", 2, "王芳", "在院");
        stay("T02", 1, "王芳", "出院");
        stay("T03", 1, "李雷", "在院");
        user("1004", "外科", "1");
        user("1005", "王刚", "1");
    }
    void stay(const char* zyh, int count, const char* name, const char* state) {
        // In this table ZhuZhiYiShengUid is the attending doctor. In EMR_SQBRB the column of the
        // same name holds the doctor who receives the grant, and SQYSID the one who gives it.
        run({QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, ZhuZhiYiShengUid,"
                            " ZhuZhiYiShengName, PeopleEmrState) values (?, ?, ?, '1001', '张明', ?)")},
            {QString::fromUtf8(zyh), count, QString::fromUtf8(name), QString::fromUtf8(state)});
    }
    void user(const char* card, const char* name, const char* department) {
        run({QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, zt, DoctorWorkStation) values (?, ?, ?, 1, 1)")},
            {QString::fromUtf8(card), QString::fromUtf8(name), QString::fromUtf8(department)});
    }
    void grant(const char* zyh, int count, const char* grantor, const char* card) {
        // The patient name 王芳 and the doctor name x are written whatever the stay, so a seeded row
        // can be told from one saved by the form by its doctor name.
        run({QStringLiteral("insert into EMR_SQBRB (XM, ZYH, ruyuancount, SQYSID, ZhuZhiYiSheng, ZhuZhiYiShengUid, KBBH)"
                            " values ('王芳', ?, ?, ?, 'x', ?, '1')")},
            {QString::fromUtf8(zyh), count, QString::fromUtf8(grantor), QString::fromUtf8(card)});
    }
    // Every grant as "stay/admission>doctor by grantor", sorted.
    QStringList grants() {
        QStringList g;
        db::Query q(&dmod->db->MainConnection);
        q.setSql(QStringLiteral("select ZYH, ruyuancount, ZhuZhiYiShengUid, SQYSID from EMR_SQBRB"));
        EXPECT_TRUE(q.open());
        for (q.first(); !q.eof(); q.next())
            g << QStringLiteral("%1/%2>%3 by %4")
                     .arg(q.field(0).toString(), q.field(1).toString(), q.field(2).toString(), q.field(3).toString());
        g.sort();
        return g;
    }
    static QTreeWidgetItem* patient(TAccForm& f, const char* zyh, int count) {
        for (int i = 0; i < f.RzCheckTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* n = f.RzCheckTree->topLevelItem(i);
            // Both keys are compared because T02 has two admissions. A stay that is not in the
            // tree gives null, which the tests do not check before they use the node.
            if (n->data(0, TAccForm::ZyhRole).toString() == QString::fromUtf8(zyh) &&
                n->data(0, TAccForm::CountRole).toInt() == count)
                return n;
        }
        return nullptr;
    }
    static QTreeWidgetItem* doctor(TAccForm& f, const char* card) {
        for (QTreeWidgetItemIterator it(f.RzCheckTree1); *it; ++it)
            if ((*it)->data(0, TAccForm::CardRole).toString() == QString::fromUtf8(card)) return *it;
        return nullptr;
    }
    static QTreeWidgetItem* department(TAccForm& f, const QString& name) {
        // Without the recursive flag findItems looks at top-level nodes alone, so the user named
        // 外科 under 内科 is not taken for the department.
        const auto found = f.RzCheckTree1->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QStringList ticked(QTreeWidget* tree) {
        QStringList t;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->checkState(0) == Qt::Checked) {
                // Stays and users by their keys; department nodes have none.
                const QString key = (*it)->data(0, TAccForm::ZyhRole).toString() + (*it)->data(0, TAccForm::CardRole).toString();
                // A stay is listed by its number without the admission, so T02 in admission 2
                // reads just T02.
                if (!key.isEmpty()) t << key;
            }
        return t;
    }
    static void untickAll(QTreeWidget* tree) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) (*it)->setCheckState(0, Qt::Unchecked);
    }
    // Saves and answers the one message.
    QString save(TAccForm& f) {
        // Earlier messages are dropped so that the result holds those of this click alone. Two
        // messages would come back joined by a bar and fail a comparison with one text.
        boxes->clear();
        QTest::mouseClick(f.btn, Qt::LeftButton);
        return boxTexts().join(QLatin1Char('|'));
    }
};

TEST_P(AccFormTest, GrantsGoByStayAndDoctorAndASaveReplacesTheTickedStays) {
    grant("T02", 1, "1001", "1003");   // the earlier admission: stays as it is
    grant("T02", 2, "1099", "9001");   // made by an earlier attending doctor: replaced
    TAccForm form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("病人授权管理界面"));
    // Four stays were added for 1001, but T02/1 is discharged and gets no node.
    ASSERT_EQ(form.RzCheckTree->topLevelItemCount(), 3);
    EXPECT_EQ(patient(form, "T01", 1)->text(0), QStringLiteral("王芳"));
    EXPECT_EQ(patient(form, "T02", 2)->text(0), QStringLiteral("王芳"));
    EXPECT_TRUE(ticked(form.RzCheckTree).isEmpty());   // 1099's grant is not the user's

    patient(form, "T02", 2)->setCheckState(0, Qt::Checked);
    doctor(form, "1002")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(save(form), QStringLiteral("授权成功"));
    // The save clears what T02/2 had, whoever granted it: 9001 by 1099 goes and 1002 by 1001
    // comes. T02/1 was not ticked and keeps 1003.
    EXPECT_EQ(grants(), (QStringList{QStringLiteral("T02/1>1003 by 1001"), QStringLiteral("T02/2>1002 by 1001")}));
    EXPECT_EQ(value(QStringLiteral("select XM from EMR_SQBRB where ZYH = 'T02' and ruyuancount = 2")), QStringLiteral("王芳"));
    EXPECT_EQ(value(QStringLiteral("select ZhuZhiYiSheng from EMR_SQBRB where ZhuZhiYiShengUid = '1002'")), QStringLiteral("李华"));
    EXPECT_EQ(value(QStringLiteral("select KBBH from EMR_SQBRB where ZhuZhiYiShengUid = '1002'")), QStringLiteral("1"));

    // Again: replaced by the same row.
    EXPECT_EQ(save(form), QStringLiteral("授权成功"));
    EXPECT_EQ(grants(), (QStringList{QStringLiteral("T02/1>1003 by 1001"), QStringLiteral("T02/2>1002 by 1001")}));

    // The granted doctor's patient list shows that stay, and only it of the two 王芳.
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1002")));
    {
        Tfm_BrList list(nullptr, nullptr, BrListOptions::Doctor());
        list.show();
        list.RefreshList();
        int t02 = 0;
        for (const TRoomDate& c : list.Cards()) t02 += c.ZhuYuanNo == QStringLiteral("T02") ? 1 : 0;
        // Counting the T02 cards first and then looking for admission 2 catches a grant matched by
        // stay number alone, which could bring in admission 1 as well.
        EXPECT_EQ(t02, 1);
        EXPECT_TRUE(std::any_of(list.Cards().begin(), list.Cards().end(), [](const TRoomDate& c) {
            return c.ZhuYuanNo == QStringLiteral("T02") && c.RuYuanCount == QStringLiteral("2");
        }));
    }
}

// After "授权成功" the list 已授权医生 holds the grants of the patient clicked (else the first
// one ticked), by department; "取消全部授权" empties it.
TEST_P(AccFormTest, TheGrantedDoctorsListShowsTheSavedGrants) {
    TAccForm form(nullptr);
    form.show();
    const auto listed = [&form] {
        QStringList l;
        // The walk visits a department before its doctors, and the two blanks mark a doctor, so
        // one flat list checks the grouping too.
        for (QTreeWidgetItemIterator it(form.tv); *it; ++it)
            l << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
        return l;
    };
    patient(form, "T01", 1)->setCheckState(0, Qt::Checked);
    patient(form, "T03", 1)->setCheckState(0, Qt::Checked);
    doctor(form, "1002")->setCheckState(0, Qt::Checked);
    doctor(form, "1003")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(save(form), QStringLiteral("授权成功"));
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes->shown()[0].icon, ui::BoxIcon::Information);
    EXPECT_EQ(form.RzCheckTree->currentItem(), patient(form, "T01", 1));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("内科"), QStringLiteral("  李华"), QStringLiteral("外科"),
                                     QStringLiteral("  王强")}));

    // The clicked patient's grants, after one doctor less.
    form.RzCheckTree->setCurrentItem(patient(form, "T03", 1));
    doctor(form, "1003")->setCheckState(0, Qt::Unchecked);
    patient(form, "T01", 1)->setCheckState(0, Qt::Checked);
    patient(form, "T03", 1)->setCheckState(0, Qt::Checked);
    doctor(form, "1002")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(save(form), QStringLiteral("授权成功"));
    // T01 is ticked as well and comes first, but the current patient takes precedence. Unticking
    // 1003 removed that grant at the save, and 外科 leaves the list with its last doctor.
    EXPECT_EQ(form.RzCheckTree->currentItem(), patient(form, "T03", 1));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("内科"), QStringLiteral("  李华")}));

    patient(form, "T03", 1)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(form.btn4, Qt::LeftButton);
    EXPECT_TRUE(listed().isEmpty());
}

TEST_P(AccFormTest, SavingAsksForAPatientAndForADoctorUnlessTheTickedStayHasGrants) {
    TAccForm form(nullptr);
    form.show();
    doctor(form, "1002")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(save(form), QStringLiteral("请选择要授权的病人"));
    untickAll(form.RzCheckTree1);
    patient(form, "T03", 1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(save(form), QStringLiteral("请选择要授权的医生"));
    EXPECT_TRUE(grants().isEmpty());

    // A ticked stay with grants of the user and no doctor: its grants go.
    grant("T03", 1, "1001", "1002");
    grant("T01", 1, "1001", "1002");
    EXPECT_EQ(save(form), QStringLiteral("授权成功"));
    EXPECT_EQ(grants(), QStringList{QStringLiteral("T01/1>1002 by 1001")});
    // Its own caption and the information icon, not an empty frame.
    EXPECT_EQ(boxes->shown().value(0).kind, ui::BoxKind::Information);
    EXPECT_EQ(boxes->shown().value(0).caption, QStringLiteral("提示"));
}

TEST_P(AccFormTest, ADepartmentTickGrantsItsUsersNotAUserOfItsName) {
    TAccForm form(nullptr);
    form.show();
    QTreeWidgetItem* surgery = department(form, QStringLiteral("外科"));
    ASSERT_NE(surgery, nullptr);
    surgery->setCheckState(0, Qt::Checked);
    // The tick passes from the department to the users under it. 1003 is one of them, while 1004
    // merely bears the name and belongs to 内科.
    EXPECT_EQ(doctor(form, "1003")->checkState(0), Qt::Checked);
    EXPECT_EQ(doctor(form, "1004")->checkState(0), Qt::Unchecked);
    patient(form, "T03", 1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(save(form), QStringLiteral("授权成功"));
    EXPECT_EQ(grants(), QStringList{QStringLiteral("T03/1>1003 by 1001")});

    // A click on the patient shows his doctors, ticked and by department.
    untickAll(form.RzCheckTree1);
    form.RzCheckTree->setCurrentItem(patient(form, "T03", 1));
    // visualItemRect is in viewport coordinates, so the click is sent to the viewport and not to
    // the tree itself.
    QTest::mouseClick(form.RzCheckTree->viewport(), Qt::LeftButton, {},
                      form.RzCheckTree->visualItemRect(patient(form, "T03", 1)).center());
    EXPECT_EQ(ticked(form.RzCheckTree1), QStringList{QStringLiteral("1003")});
    ASSERT_EQ(form.tv->topLevelItemCount(), 1);
    EXPECT_EQ(form.tv->topLevelItem(0)->text(0), QStringLiteral("外科"));
    ASSERT_EQ(form.tv->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(form.tv->topLevelItem(0)->child(0)->text(0), QStringLiteral("王强"));
}

TEST_P(AccFormTest, CancellingAllRemovesTheUsersGrantsOfTheTickedStaysAndReticksTheRest) {
    grant("T01", 1, "1001", "1002");
    grant("T02", 2, "1001", "1003");
    grant("T02", 2, "1099", "1005");
    TAccForm form(nullptr);
    form.show();
    EXPECT_EQ(ticked(form.RzCheckTree), (QStringList{QStringLiteral("T01"), QStringLiteral("T02")}));
    patient(form, "T01", 1)->setCheckState(0, Qt::Unchecked);
    // Cancelling takes away the user's own grants alone, whereas a save also replaces those of
    // other doctors. 1003 by 1001 goes from T02/2 and 1005 by 1099 stays.
    QTest::mouseClick(form.btn4, Qt::LeftButton);
    EXPECT_EQ(grants(), (QStringList{QStringLiteral("T01/1>1002 by 1001"), QStringLiteral("T02/2>1005 by 1099")}));
    // The one grant left is the user's: its stay is ticked again, the other not.
    EXPECT_EQ(ticked(form.RzCheckTree), QStringList{QStringLiteral("T01")});
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(AccFormTest, SearchesNarrowTheTrees) {
    TAccForm form(nullptr);
    form.show();
    type(form.edt_t, QStringLiteral("王"));
    QTest::mouseClick(form.btn3, Qt::LeftButton);
    // 王强 (1003) under 外科 has the same surname but is not expected here; 王刚 of 内科 is the one match.
    ASSERT_EQ(form.RzCheckTree1->topLevelItemCount(), 1);
    EXPECT_EQ(form.RzCheckTree1->topLevelItem(0)->text(0), QStringLiteral("内科"));
    ASSERT_EQ(form.RzCheckTree1->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(form.RzCheckTree1->topLevelItem(0)->child(0)->text(0), QStringLiteral("王刚"));
    form.edt_t->clear();
    QTest::mouseClick(form.btn3, Qt::LeftButton);
    EXPECT_EQ(form.RzCheckTree1->topLevelItemCount(), 2);
    EXPECT_NE(doctor(form, "1003"), nullptr);

    // After a search, a grant by another doctor ticks its stay too. On opening, the grant by 1099
    // in the first test left T02 unticked.
    grant("T02", 2, "1099", "1005");
    type(form.edt, QStringLiteral("T02"));
    QTest::mouseClick(form.btn2, Qt::LeftButton);
    ASSERT_EQ(form.RzCheckTree->topLevelItemCount(), 1);
    EXPECT_EQ(ticked(form.RzCheckTree), QStringList{QStringLiteral("T02")});
    // The percent sign has to be taken as plain text: as a wildcard it would match the three
    // patients.
    form.edt->setText(QStringLiteral("%"));
    QTest::mouseClick(form.btn2, Qt::LeftButton);
    EXPECT_EQ(form.RzCheckTree->topLevelItemCount(), 0);
}

TEST_P(AccFormTest, AFailingInsertLeavesTheGrantsAsTheyWere) {
    grant("T01", 1, "1001", "1002");
    // One grant per doctor at most: the second stay's insert fails.
    run({QStringLiteral("create unique index sqbrb_one on EMR_SQBRB (ZhuZhiYiShengUid)")});
    TAccForm form(nullptr);
    form.show();
    // T01 is ticked already through its grant, so the save covers both stays. Two rows for 1002
    // break the unique index, and the row of T01 has to be back once the save has failed.
    patient(form, "T03", 1)->setCheckState(0, Qt::Checked);
    doctor(form, "1002")->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(save(form).contains(QStringLiteral("授权成功")));
    EXPECT_EQ(boxes->shown().value(0).caption, QStringLiteral("数据库错误"));
    EXPECT_EQ(grants(), QStringList{QStringLiteral("T01/1>1002 by 1001")});
    // A transaction left open would take in the later writes on this connection.
    EXPECT_FALSE(dmod->db->MainConnection.inTransaction());
}

TEST_P(AccFormTest, TheMenuItemOpensTheFormForAUserWithPatientsInHospital) {
    open();
    // Set up before the trigger, so that it is in place when the form opens. The cast relies on
    // the class name given here.
    doctortest::ModalAnswer answer("TAccForm", [](QWidget* w) {
        QTest::mouseClick(static_cast<TAccForm*>(w)->btn1, Qt::LeftButton);
    });
    window->mniN5->trigger();
    EXPECT_EQ(answer.handled(), 1);
}

EMR_DOCTOR_ENGINES(AccFormTest);

}  // namespace
