/*
 * Checks the basic settings dialog Tfm_SetFirst for two kinds of account. For the first-run
 * account it refuses incomplete input step by step, then stores the hospital name, the user's
 * name, department and rights, and carries the name and department over to the patients of that
 * doctor. For another account it shows the values read-only and accepting it leaves the rights as
 * they were. The fixture creates the first-run account in the database before each case, and
 * results are read back by SQL.
 */
#include "doctor/Tfm_SetFirst.h"
#include "platform/os/PasswordHash.h"
#include "tests/doctor/DoctorTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SetFirstTest : public doctortest::DoctorTest {
protected:
    void SetUp() override {
        DoctorTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The account starts without a department, which is why the dialog later shows no
        // selection, and its password is stored as a hash.
        run({QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, DoctorWorkStation) values ('316257', '初始', ?, 1, 1)"),
             },
            {os::hashPassword(QStringLiteral("316257"))});
        // Gives the account one patient, the one with the lowest number. Without it the closing
        // check on patient rows would compare 0 with 0.
        run({QStringLiteral("update EMR_DOC_EMR_INFO set ZhuZhiYiShengUid = '316257'"
                            " where ZhuYuanNo = (select min(ZhuYuanNo) from EMR_DOC_EMR_INFO)")});
    }
};

TEST_P(SetFirstTest, SetsUpTheFirstRunAccount) {
    Tfm_SetFirst dialog(nullptr, QStringLiteral("316257"));
    ASSERT_TRUE(dialog.IsFirstRunAccount());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("基本设置"));
    EXPECT_EQ(dialog.Edit3->text(), QStringLiteral("初始"));
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), -1);   // no department yet
    EXPECT_GE(dialog.ComboBox1->count(), 2);
    dialog.show();

    // Each step has one fault and expects one message. The last names a department, 骨科, that is
    // filled in but not in the list.
    struct Step {
        QString hospital, department, name, message;
    } steps[] = {
        {QStringLiteral("  "), QStringLiteral("外科"), QStringLiteral("王五"), QStringLiteral("医院名称不能为空!")},
        {QStringLiteral("第一医院"), QString(), QStringLiteral("王五"), QStringLiteral("科室名称不能为空!")},
        {QStringLiteral("第一医院"), QStringLiteral("外科"), QStringLiteral(" "), QStringLiteral("姓名不能为空!")},
        {QStringLiteral("第一医院"), QStringLiteral("骨科"), QStringLiteral("王五"), QStringLiteral("请从列表中选择科室!")},
    };
    const int rightsBefore = count(QStringLiteral("select count(*) from EMR_YHBQX"));
    for (const Step& s : steps) {
        SCOPED_TRACE(qPrintable(s.message));
        // The boxes shown are collected, so they are cleared for the comparison with exactly one
        // message to hold.
        boxes->clear();
        dialog.Edit1->setText(s.hospital);
        dialog.ComboBox1->setEditText(s.department);
        dialog.Edit3->setText(s.name);
        QTest::mouseClick(dialog.suiButton1, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{s.message});
        EXPECT_TRUE(dialog.isVisible());
    }
    // None of the refused attempts may have written rights.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_YHBQX")), rightsBefore);

    boxes->clear();
    // The blanks around both names are there to be trimmed: the values read back below have none.
    dialog.Edit1->setText(QStringLiteral(" 第一医院 "));
    dialog.ComboBox1->setEditText(QStringLiteral("外科"));
    dialog.Edit3->setText(QStringLiteral(" 王五 "));
    QTest::mouseClick(dialog.suiButton1, Qt::LeftButton);
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dmod->GetHospitalName(), QStringLiteral("第一医院"));
    EXPECT_EQ(value(QStringLiteral("select XM from EMR_YHB where GZKH = '316257'")), QStringLiteral("王五"));
    // 外科 is stored by its number, 2, not by its name.
    EXPECT_EQ(value(QStringLiteral("select KBBH from EMR_YHB where GZKH = '316257'")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select qxzid from EMR_YHB where GZKH = '316257'")), QStringLiteral("10"));
    // The account gets one row for each right there is in EMR_QX.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_YHBQX where gzkh = '316257'")),
              count(QStringLiteral("select count(*) from EMR_QX")));
    // Patients with the new name and department are counted against all patients of the doctor, so
    // a single row left behind makes the numbers differ.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuZhiYiShengUid = '316257'"
                                   " and ZhuZhiYiShengName = '王五' and TagReciveUnitID = '2'")),
              count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where ZhuZhiYiShengUid = '316257'")));
}

TEST_P(SetFirstTest, OtherAccountsOnlySeeTheirValues) {
    const QString hospital = dmod->GetHospitalName();
    Tfm_SetFirst dialog(nullptr, QStringLiteral("1001"));
    EXPECT_FALSE(dialog.IsFirstRunAccount());
    EXPECT_EQ(dialog.Edit3->text(), QStringLiteral("张明"));
    EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("内科"));
    EXPECT_TRUE(dialog.Edit1->isReadOnly());
    EXPECT_TRUE(dialog.Edit3->isReadOnly());
    EXPECT_EQ(dialog.Edit1->text(), hospital);
    // Taken before the click, since accepting the dialog for an ordinary account must add no
    // rights and must keep its group, 5.
    const int rights = count(QStringLiteral("select count(*) from EMR_YHBQX"));
    dialog.show();
    QTest::mouseClick(dialog.suiButton1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_YHBQX")), rights);
    EXPECT_EQ(value(QStringLiteral("select qxzid from EMR_YHB where GZKH = '1001'")), QStringLiteral("5"));
}

EMR_DOCTOR_ENGINES(SetFirstTest);

}  // namespace
