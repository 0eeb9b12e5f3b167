// The interface patient import "患者导入": the search over the 'JK' source through the
// outside driver (SQLite files or PostgreSQL databases, as the test's engine), its filter
// boxes, the stays it leaves out, and the typed import.

#include "patients/DateBox.h"
#include "patients/StayFilterPanel.h"
#include "patients/StayList.h"
#include "patients/Tfm_BrDR.h"
#include "tests/patients/ActionsTest.h"
#include "tests/patients/OutsideFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace pattest {
namespace {

// Drives the import dialog the way a user would: the fixture fills an outside source with
// patients, a test opens the form, sets filter boxes, clicks the query button and compares the
// list with keys of the form number/count. Import tests then check rows and click the import
// button, and look at EMR_DOC_EMR_INFO, the dialog result and the message boxes. A test that
// changes the interface's configuration does so before it opens the form that should see the
// change.
class BrDRTest : public ActionsTest {
protected:
    // The seeded rows differ from H01 in the one or two points that a filter looks at: H02 has
    // doctor D02, H03 is discharged, H04 has an empty doctor, H05 has unit 02, and H06 is a second
    // stay without an age. Changing a row shifts the expected lists of several tests at once.
    void SetUp() override {
        ActionsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before mod is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(makeJkInterface(mod->db->MainConnection, pg(), &jk));
        const QVariant none;
        // H05/1 and Z001/1 appear in no expected list, whatever the filters: they are the stays
        // the search has to leave out by itself. Z001/3 beside Z001/1 shows that this is decided
        // per stay and not per patient number.
        for (const QVariantList& row : std::vector<QVariantList>{
                 {"H01", 1, "张三", "男", "3", "在院", at("2024-03-01 10:00"), none, "01", "D01", 45},
                 {"H02", 1, "李四", "女", "4", "在院", at("2024-03-02 10:00"), none, "01", "D02", 30},
                 {"H03", 1, "王五", "男", "5", "出院", at("2024-02-01 10:00"), at("2024-03-10 09:00"), "01", "D01", 50},
                 {"H04", 1, "赵六", "女", "6", "在院", at("2024-03-03 10:00"), none, "01", "", 20},
                 {"H05", 1, "孙八", "男", "7", "在院", at("2024-03-03 10:00"), none, "02", "D01", 20},
                 {"H06", 2, "钱七", "男", "8", "在院", at("2024-03-20 09:00"), none, "01", "D01", none},
                 {"Z001", 1, "张伟", "男", "9", "在院", at("2024-03-12 10:00"), none, "01", "D01", 55},
                 {"Z001", 3, "张伟", "男", "9", "在院", at("2024-03-12 10:00"), none, "01", "D01", 56}})
            addSourcePatient(jk.source, row);
    }
    // The form goes first, while the module and the database of the base fixture still stand. Left
    // to the member's destructor, it would outlive the base TearDown.
    void TearDown() override {
        form.reset();
        ActionsTest::TearDown();
    }

    // The fixture owns the form, and the returned pointer is good until the next openForm or
    // reset. The new form is constructed before the assignment destroys the old one, so a test
    // that must have the old one gone first calls form.reset() itself.
    Tfm_BrDR* openForm() {
        form = std::make_unique<Tfm_BrDR>(nullptr, 0);
        form->show();
        return form.get();
    }
    QStringList listed() const { return listedStays(form->ListView1); }
    void search() { QTest::mouseClick(form->Panel3->btnquery, Qt::LeftButton); }

    // Two databases: source holds the patients, iface the configuration such as the field mapping
    // in JK_DZ.
    JkInterface jk;
    std::unique_ptr<Tfm_BrDR> form;
};

// Runs one search per case on a newly opened form, so no filter carries over from one case to the
// next. Apart from the box a case touches, the form's own defaults stay in force: state 在院 and
// card D01.
TEST_P(BrDRTest, TheFilterBoxesNarrowTheSourcesPatients) {
    struct Case {
        const char* name;
        std::function<void(StayFilterPanel*)> fill;
        QStringList expected;
    };
    // The returned lambda keeps just the pointer, which is fine for string literals. A failing
    // ASSERT_TRUE in it leaves the lambda, not the test, so the search still runs and reports a
    // second mismatch.
    const auto state = [](const char* s) { return [s](StayFilterPanel* p) { ASSERT_TRUE(choose(p->ComboBox1, QString::fromUtf8(s))); }; };
    // Expected lists are compared in order, not as sets. The date cases show where the bounds
    // fall: from 2024-03-12 keeps Z001/3, admitted that day at 10:00, while up to 2024-03-12 drops
    // it and leaves H01/1.
    const std::vector<Case> cases = {
        {"first search: 在院 and the user's own card", [](StayFilterPanel*) {}, {"H01/1", "H06/2", "Z001/3"}},
        {"全部 states", state("全部"), {"H01/1", "H03/1", "H06/2", "Z001/3"}},
        {"全部 doctors", [](StayFilterPanel* p) { ASSERT_TRUE(choose(p->cbbgzkh, QStringLiteral("全部"))); },
         {"H01/1", "H02/1", "H04/1", "H06/2", "Z001/3"}},
        {"an empty card asks for an empty doctor", [](StayFilterPanel* p) { type(p->cbbgzkh->lineEdit(), QString()); },
         {"H04/1"}},
        {"blanks add no condition",
         [](StayFilterPanel* p) {
             // Blanks taken literally would match no number or name here; the result has to equal
             // that of the first case.
             type(p->Edit1, QStringLiteral("   "));
             type(p->edt_BinAnno, QStringLiteral("  "));
             type(p->Edit2, QStringLiteral(" "));
         },
         {"H01/1", "H06/2", "Z001/3"}},
        {"病案号 filters the inpatient number", [](StayFilterPanel* p) { type(p->edt_BinAnno, QStringLiteral("06")); },
         {"H06/2"}},
        {"病案号 and 住院号 both apply",
         [](StayFilterPanel* p) {
             // Each text alone would keep two stays: H0 fits H01 and H06, and 1 fits H01 and Z001.
             // H01 is the one stay that meets both.
             type(p->Edit1, QStringLiteral("H0"));
             type(p->edt_BinAnno, QStringLiteral("1"));
         },
         {"H01/1"}},
        {"name contains", [](StayFilterPanel* p) { type(p->Edit2, QStringLiteral("张")); }, {"H01/1", "Z001/3"}},
        {"admitted from", [](StayFilterPanel* p) { type(p->RzDateTimeEdit1->edit(), QStringLiteral("2024-03-12")); },
         {"H06/2", "Z001/3"}},
        {"admitted up to", [](StayFilterPanel* p) { type(p->RzDateTimeEdit2->edit(), QStringLiteral("2024-03-12")); },
         {"H01/1"}},
        {"discharged between",
         [](StayFilterPanel* p) {
             // H03 is discharged, so the default state 在院 would hide it before the dates are
             // looked at. Its discharge on 2024-03-10 at 09:00 lies between the two days typed.
             ASSERT_TRUE(choose(p->ComboBox1, QStringLiteral("全部")));
             type(p->RzDateTimeEdit3->edit(), QStringLiteral("2024-03-01"));
             type(p->RzDateTimeEdit4->edit(), QStringLiteral("2024-03-11"));
         },
         {"H03/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        // The expected lists rest on this preselected card; if it fails, the mismatches below
        // follow from it.
        EXPECT_EQ(form->Panel3->cbbgzkh->currentText(), QStringLiteral("D01"));
        c.fill(form->Panel3);
        search();
        EXPECT_EQ(listed(), c.expected);
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    }
}

// The card of the user is not among the source's doctors, so nothing is preselected. The empty box
// still counts as a condition: the search finds H04, whose doctor is empty, and not the five stays
// that 全部 gives.
TEST_P(BrDRTest, AUserOutsideTheDoctorsStartsWithAnEmptyCard) {
    actAs(QStringLiteral("X99"), QStringLiteral("进修医生"));
    openForm();
    EXPECT_EQ(form->Panel3->cbbgzkh->currentText(), QString());
    EXPECT_EQ(form->Panel3->cbbgzkh->itemText(0), QStringLiteral("全部"));
    search();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("H04/1")});
}

// Imports three of five listed stays and reads them back with their types: text, time stamp,
// number and null.
TEST_P(BrDRTest, TheImportWritesTypedValuesAndEndsWithOk) {
    openForm();
    ASSERT_TRUE(choose(form->Panel3->cbbgzkh, QStringLiteral("全部")));
    search();
    // Fatal on purpose: the checks below address rows by position, and topLevelItem returns null
    // for a row that is not there.
    ASSERT_EQ(listed(), (QStringList{"H01/1", "H02/1", "H04/1", "H06/2", "Z001/3"}));
    form->ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);   // H01/1
    form->ListView1->topLevelItem(3)->setCheckState(0, Qt::Checked);   // H06/2
    form->ListView1->topLevelItem(4)->setCheckState(0, Qt::Checked);   // Z001/3, a readmission
    QTest::mouseClick(form->suiButton3, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(value("select PeopleName from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H01' and RuYuanCount = 1"),
              QStringLiteral("张三"));
    EXPECT_EQ(dateTime("select RuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H01'"), at("2024-03-01 10:00"));
    // A discharge date missing in the source has to arrive as null and the age as the number 45.
    // Sex is expected to stay null although the source row carries a value for it.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H01' and ChuYuanDate is null "
                    "and NianLing_Sui = 45 and TagReciveUnitID = '01' and PeopleEmrState = '在院' and Sex is null"),
              1);
    // A missing age stays null instead of turning into 0.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H06' and RuYuanCount = 2 "
                    "and NianLing_Sui is null"),
              1);
    // One stay of Z001 was imported, so the total of three includes two that were on file before.
    // The readmission is added beside them and replaces neither.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'Z001'"), 3);
    // Listed but not checked, so not imported.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H02'"), 0);
}

// Three ways to end with less than was asked for: no search yet, a search with nothing checked,
// and a checked patient that has left the source meanwhile.
TEST_P(BrDRTest, NothingCheckedOrAPatientGoneImportsNothing) {
    openForm();
    QTest::mouseClick(form->suiButton3, Qt::LeftButton);   // before any search
    search();
    ASSERT_EQ(listed().size(), 3);
    QTest::mouseClick(form->suiButton3, Qt::LeftButton);
    // One box for each of the two clicks, with the same text: an empty list and a list without a
    // check mark are treated alike.
    EXPECT_EQ(boxTexts(), (QStringList{QStringLiteral("请先选择患者！"), QStringLiteral("请先选择患者！")}));
    EXPECT_NE(form->result(), QDialog::Accepted);
    // Checked, then gone from the source.
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    // The row vanishes behind the form's back, while its list still shows H01 checked.
    outsideExec(jk.source, {QStringLiteral("delete from zy_brxx where zyh = 'H01'")});
    const int before = count("select count(*) from EMR_DOC_EMR_INFO");
    QTest::mouseClick(form->suiButton3, Qt::LeftButton);
    // The three checked stays were H01/1, H06/2 and Z001/3. H01 is gone, and the other two are
    // imported all the same, so one missing patient does not stop the rest.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO"), before + 2);
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO where ZhuYuanNo = 'H01'"), 0);
}

TEST_P(BrDRTest, AMappedNameThatIsNoColumnIsRefused) {
    // The field name begins with a real column, PEOPLENAME, and goes on with further SQL, so
    // comparing just its beginning would let it through. The mapping row is in place before the
    // form opens.
    outsideExec(jk.iface, {QStringLiteral("insert into JK_DZ values ('7', 'PEOPLENAME) values (1); drop table x; --', 'xm')")});
    openForm();
    search();
    QTest::mouseClick(form->suiButton1, Qt::LeftButton);
    const int before = count("select count(*) from EMR_DOC_EMR_INFO");
    QTest::mouseClick(form->suiButton3, Qt::LeftButton);
    // The refusal covers the whole import: not one of the checked stays is written.
    EXPECT_EQ(count("select count(*) from EMR_DOC_EMR_INFO"), before);
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].contains(QStringLiteral("不是病人信息表的字段"))) << qPrintable(boxTexts()[0]);
    EXPECT_NE(form->result(), QDialog::Accepted);
}

// With the kind spelled exactly 'SQL Server', patients are read from the interface database
// itself, so J01 is listed and none of the rows in jk.source. The comparison is case sensitive:
// 'sql server' leads back to the source and its three default stays.
TEST_P(BrDRTest, TheSourceOfKindSqlServerIsTheInterfaceDatabase) {
    run({QStringLiteral("update JK_CON set DBLX = 'SQL Server'")});
    addSourcePatient(jk.iface, {"J01", 1, "接口", "男", "1", "在院", at("2024-03-01 10:00"), QVariant(), "01", "D01", 1});
    openForm();
    search();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("J01/1")});
    // Any other spelling takes the connection text.
    form.reset();
    run({QStringLiteral("update JK_CON set DBLX = 'sql server'")});
    openForm();
    search();
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(BrDRTest, AnUnreachableInterfaceLeavesTheCardListEmptyAndHidesThePassword) {
    // The suffix spoils the database name or file for either engine, and the server text, host and
    // port parted by a comma, points to port 1.
    run({QStringLiteral("update EMR_InterfaceConfig set DataBase = DataBase || '.gone', Server = 'localhost,1', "
                        "PassWord = 'geheim-42'")});
    openForm();
    // Not even the entry 全部 is there, and the one message comes from opening the form, before any
    // search.
    EXPECT_EQ(form->Panel3->cbbgzkh->count(), 0);
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_FALSE(boxTexts()[0].contains(QStringLiteral("geheim-42")));
}

// Without an instantiation none of the TEST_P bodies above would run.
EMR_BOTH_ENGINES(BrDRTest);

}  // namespace
}  // namespace pattest
