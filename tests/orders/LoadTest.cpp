/*
 * Opens the order form on a stay with stored orders and checks how they arrive: as texts and check
 * marks in the two grids, as counts on the form and as lists in its engine. Loading happens while
 * the form opens, so a test that needs other data, another user or a closed connection arranges
 * this before openSheet. Further tests cover the patient fields above the grids, a stay without
 * orders and a lost HIS connection. The disabled test at the end only writes a database file.
 */
#include "orders/TEmr_Yz.h"
#include "orders/Tfm_YiZhu.h"
#include "tests/fixtures/his/HisFixture.h"
#include "tests/orders/OrdersTest.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace orderstest {
namespace {

class LoadTest : public OrdersTest {};

// Expected cells of one grid row: column → text.
struct Row {
    // Counted with the header as row 0, so row 1 is the first order and belongs to index 0 in the
    // engine's list.
    int row;
    std::vector<std::pair<int, const char*>> cells;
};

// Only the listed columns are compared. An entry with an empty text demands an empty cell, while a
// column left out may hold anything. A mismatch does not stop the loop, so one run reports all
// wrong cells.
void expectRows(const ui::StringGrid* grid, const std::vector<Row>& rows) {
    for (const Row& r : rows)
        for (const auto& [col, text] : r.cells)
            EXPECT_EQ(grid->cell(col, r.row), QString::fromUtf8(text)) << "row " << r.row << " column " << col;
}

TEST_P(LoadTest, LongTermSheetByKind) {
    Tfm_YiZhu* form = openSheet();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("医生工作站_医嘱"));
    const ui::StringGrid* grid = form->AdvStringGrid1;
    // Only open orders written here: HH 1 to 13 (14 is stopped, 15 a nurse's).
    EXPECT_EQ(form->LongTermCount, 13);
    EXPECT_EQ(grid->rowCount(), 14);
    // Stops the test before the loop below could read past the end of a shorter list.
    ASSERT_EQ(form->Engine()->LongTermOrders.size(), 13);
    // The orders must also come in the sequence of their HH, which lets the rows below be matched
    // by number.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(form->Engine()->LongTermOrders[i].HH, i + 1);
    expectRows(grid, {
        {1, {{0, "1"}, {1, "1:护理项目"}, {2, "二级护理"}, {4, "qd"}, {5, "1"}, {6, "日"}, {8, "0"}, {9, "0"},
             {11, "张明"}, {12, "赵丽"}, {13, "2012/08/15 14:30"}}},
        {2, {{1, "2:饮食类型"}, {2, "普食"}, {5, "0"}, {8, "1"}, {9, "1"}}},   // empty boxes show checked
        {3, {{1, "3:病情状况"}, {2, "病重"}, {8, "0"}, {9, "1"}, {13, "2012/03/01 08:05"}}},
        {4, {{2, "病危"}, {8, "1"}, {9, "0"}}},
        {5, {{1, "L:一般治疗项目"}, {2, "吸氧"}, {4, "qd"}, {5, "2"}, {6, "小时"}}},
        {6, {{1, "F:输液液体"}, {2, "0.9%氯化钠注射液"}, {4, "bid"}, {5, "250"}, {6, "ml"}, {10, "40滴/分"}}},
        {7, {{1, "G:输液添加药"}, {2, "氯化钾注射液"}, {5, "0.1"}, {6, "ml"}}},
        {8, {{1, "9:专科治疗"}, {2, "针灸"}, {3, "中医科"}, {4, "qd"}, {5, "1"}, {6, "次"}}},
        {9, {{1, "E:医嘱套餐项目"}, {2, "术前常规"}, {6, ""}}},
        {10, {{1, "H:相关收费项目"}, {2, "一次性输液器"}, {5, "1"}, {6, "个"}}},
        {11, {{1, "Z:草药头"}, {2, "四君子汤"}, {4, "水煎服"}, {5, "bid"}, {6, ""}}},
        {12, {{1, "Y:草药药品项"}, {2, "当归 10g"}, {6, ""}}},
        {13, {{0, "13"}, {1, "Q:其他"}, {2, "请心内科会诊"}, {7, "饭后"}}},
    });
    // Loaded rows carry no merges until their kind cell is entered.
    EXPECT_FALSE(grid->isMerged(3, 6));
    // The header as created: 2-3 and 4-5 merged.
    EXPECT_EQ(grid->cell(1, 0), QStringLiteral("医嘱项目"));
    // Asked for column 3, the grid answers with the whole range: from column 2 in row 0, two
    // columns wide and one row high.
    EXPECT_EQ(grid->mergedRange(3, 0), QRect(2, 0, 2, 1));
    // Column 5 is the covered half of the merge 4-5 and reads the text of column 4.
    EXPECT_EQ(grid->cell(5, 0), QStringLiteral("用法"));
    EXPECT_EQ(grid->cell(13, 0), QStringLiteral("开始医嘱时间"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(LoadTest, TemporarySheetByKind) {
    Tfm_YiZhu* form = openSheet();
    const ui::StringGrid* grid = form->AdvStringGrid2;
    // Every state, only orders written here.
    EXPECT_EQ(form->TemporaryCount, 14);
    // One more than the orders, for the header row.
    EXPECT_EQ(grid->rowCount(), 15);
    expectRows(grid, {
        {1, {{1, "1:化验"}, {2, "血常规"}, {4, "1"}, {7, "次"}, {9, "检验科"}, {12, "张明"}, {16, "赵丽"},
             {17, "2012/08/15 14:30"}, {13, "0"}, {15, "0"}}},
        {2, {{1, "2:特殊检查"}, {2, "胸部CT"}, {9, "放射科"}}},
        {3, {{1, "R:特殊治疗"}, {2, "血液透析"}, {4, "2"}, {9, "内科"}}},
        {4, {{1, "L:一般治疗"}, {2, "吸氧"}, {3, "st"}, {4, "3"}, {7, "小时"}}},
        {5, {{1, "9:专科治疗"}, {2, "推拿"}, {3, "qd"}, {7, "次"}, {9, "中医科"}}},
        {6, {{1, "F:输液液体"}, {2, "5%葡萄糖注射液"}, {3, "st"}, {4, "500"}, {5, "ml"}, {6, "1"}, {7, "1"},
             {8, "瓶"}, {9, "内科"}}},
        {7, {{1, "G:输液添加药"}, {2, "维生素C注射液"}, {4, "0.1"}, {5, "g"}, {7, "2.5"}, {8, "支"}}},
        {8, {{1, "C:皮试"}, {2, "青霉素"}, {7, ""}, {10, "次"}}},
        {9, {{1, "H:相关收费项目"}, {2, "一次性输液器"}, {4, "2"}, {7, "个"}}},
        // A stored order set shows its kind text, not the list entry it was entered under.
        {10, {{1, "E:医嘱套餐项目"}, {2, "入院常规"}, {7, ""}}},
        {11, {{1, "Q:其他"}, {2, "明日出院"}, {7, ""}}},
        // An outside drug row shows like every other drug.
        {12, {{1, "J:外用药及其它药"}, {2, "复方甘草片"}, {3, "tid"}, {5, "片"}, {6, "3"}, {7, "1"}, {8, "盒"}}},
        {13, {{1, "K:口服药"}, {2, "阿莫西林胶囊"}}},
        {14, {{1, "K:口服药"}, {2, "阿司匹林肠溶片"}, {16, "赵丽"}}},
    });
    // Index 12 is grid row 13. Its ZT is kept in the engine's list, while the cells checked for
    // that row look like those of any other drug.
    EXPECT_EQ(form->Engine()->TemporaryOrders[12].ZT, QStringLiteral("C"));
    EXPECT_EQ(grid->cell(2, 0), QStringLiteral("化验项目"));
    // Unlike the long-term header, this one starts without a merge at column 2; merges come when a
    // kind cell is entered.
    EXPECT_FALSE(grid->isMerged(2, 0));
}

TEST_P(LoadTest, TheHiddenBoxAddsTheNursesOrders) {
    Tfm_YiZhu* form = openSheet();
    // isVisibleTo asks whether the box would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_FALSE(form->CheckBox1->isVisibleTo(form));
    EXPECT_FALSE(form->CheckBox1->isChecked());
    form->CheckBox1->setChecked(true);
    // setChecked does not emit clicked(), so the handler is called directly to load the sheets
    // again.
    form->CheckBox1Click();
    // One more than the 13 before: the nurse's order joins the list, while the stopped one is
    // still left out.
    EXPECT_EQ(form->LongTermCount, 14);
    EXPECT_EQ(form->AdvStringGrid1->cell(2, 14), QStringLiteral("阿司匹林肠溶片"));
    EXPECT_EQ(form->AdvStringGrid1->cell(11, 14), QStringLiteral("护士站"));
    EXPECT_EQ(form->TemporaryCount, 15);
    EXPECT_EQ(form->Engine()->TemporaryOrders.size(), 15);
}

TEST_P(LoadTest, HeaderFieldsSettingsAndThePatientLine) {
    Tfm_YiZhu* form = openSheet();
    EXPECT_EQ(form->edt_Name->text(), QStringLiteral("陈建国"));
    EXPECT_EQ(form->edt_Age->text(), QStringLiteral("67岁"));
    EXPECT_EQ(form->edt_Department->text(), QStringLiteral("内科"));
    EXPECT_EQ(form->edt_Ward->text(), QStringLiteral("内科病区"));
    EXPECT_EQ(form->edt_InpatientNo->text(), kStay);
    EXPECT_EQ(form->edt_Sex->text(), QStringLiteral("男"));
    EXPECT_EQ(form->edt_History->text(), QStringLiteral("冠心病，入院诊断"));
    EXPECT_EQ(form->edt_History->maxLength(), 500);
    // The header row is already open for editing after the load; the typing further down relies on
    // this to reach the field.
    EXPECT_TRUE(form->HeaderData.isEditing());
    // Comes from a setting in the HIS; the test of a stay without settings expects "0" once that
    // row is deleted.
    EXPECT_EQ(form->XjbzValue, QStringLiteral("1"));
    EXPECT_EQ(form->DispensingPharmacy, QStringLiteral("XY1"));
    EXPECT_EQ(form->RowsPerPage, 21);
    EXPECT_EQ(form->PageIndex, 0);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    // The fields below are read from the current record, so there has to be one.
    ASSERT_EQ(form->PatientData.recordCount(), 1);
    EXPECT_EQ(form->PatientData.field(QStringLiteral("科别")).toString(), QStringLiteral("内科"));
    EXPECT_EQ(form->PatientData.field(QStringLiteral("床号")).toString(), QStringLiteral("101"));
    EXPECT_EQ(form->PatientData.field(QStringLiteral("姓名")).toString(), QStringLiteral("陈建国"));
    EXPECT_EQ(form->PatientData.field(QStringLiteral("住院号")).toString(), kStay);
    // The header line writes the header row being edited.
    QTest::keyClicks(form->edt_History, QStringLiteral(" ST"));
    // The field changes with each key, without leaving the edit box or saving. The new text is
    // added at the end of the loaded one.
    EXPECT_EQ(form->HeaderData.field(QStringLiteral("BS")).toString(), QStringLiteral("冠心病，入院诊断 ST"));
    // PageIndex follows the tab without a separate call.
    form->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(form->PageIndex, 1);
}

TEST_P(LoadTest, AStayWithoutOrdersOrSettings) {
    // Settings, user and stay are all changed before the form opens, because it reads them while
    // loading.
    his({QStringLiteral("delete from MZ_XTCS where ZDM = 'BQGLGZYP'")});
    dmod->person.Load(QStringLiteral("1003"));   // 外科, whose patient lies in 内科
    run({QStringLiteral("update EMR_DOC_EMR_INFO set TagReciveUnitID = '2' where ZhuYuanNo = ?")}, {kEmptyStay});
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    for (ui::StringGrid* grid : {form->AdvStringGrid1, form->AdvStringGrid2}) {
        // An empty sheet still offers one blank row to type in, so the grid has 2 rows with the
        // header.
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->cell(0, 1), QStringLiteral("1"));
        EXPECT_EQ(grid->cell(1, 1), QString());
    }
    // Counts loaded orders and not grid rows, so the blank row does not add to it.
    EXPECT_EQ(form->LongTermCount, 0);
    EXPECT_EQ(form->XjbzValue, QStringLiteral("0"));
    EXPECT_TRUE(form->HeaderData.isEditing());
    // The row is being inserted but is not stored yet: editing is on while the record count is 0,
    // and the stay number is already filled in.
    EXPECT_EQ(form->HeaderData.recordCount(), 0);   // a new header row
    EXPECT_EQ(form->HeaderData.field(QStringLiteral("ZYH")).toString(), kEmptyStay);
    EXPECT_EQ(form->edt_History->text(), QString());
    EXPECT_EQ(form->edt_Department->text(), QStringLiteral("外科"));   // the user's
    EXPECT_EQ(form->PatientData.field(QStringLiteral("科别")).toString(), QStringLiteral("外科"));   // the stay's
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(LoadTest, WithoutTheHisTheSheetsAreEmpty) {
    // Closed before the form opens, so that loading itself meets the missing connection.
    dmod->ADoCon_Interface.close();
    Tfm_YiZhu* form = openSheet();
    // Both sheets fall back to the header and one blank row, while the patient's name, which does
    // not come from the HIS, is still shown.
    EXPECT_EQ(form->AdvStringGrid1->rowCount(), 2);
    EXPECT_EQ(form->AdvStringGrid2->rowCount(), 2);
    EXPECT_EQ(form->edt_Name->text(), QStringLiteral("陈建国"));
    // Needed before the loop, which would pass without checking anything if no message had
    // appeared. The number of messages is left open; only their caption is fixed.
    EXPECT_FALSE(boxes->shown().isEmpty());
    for (const ui::BoxRequest& b : boxes->shown()) EXPECT_EQ(b.caption, QStringLiteral("提示"));
}

EMR_DOCTOR_ENGINES(LoadTest);

// Not a check: writes the stand-in HIS as a SQLite file where EMR_DEMO_HIS says, for trying
// the order sheet by hand ([Option] HisInterface=1, OutsideDriver=QSQLITE, [SQL_LINK]
// Database_s=that file). Run with --gtest_also_run_disabled_tests.
TEST(StandInHis, DISABLED_WriteForTryingByHand) {
    const QString file = qEnvironmentVariable("EMR_DEMO_HIS");
    // Stops before the removal below when no target is given.
    ASSERT_FALSE(file.isEmpty());
    // QFile::copy does not overwrite an existing file, so the result of an earlier run has to go
    // first.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(fixtures::hisSqliteDb().file, file));
}

}  // namespace
}  // namespace orderstest
