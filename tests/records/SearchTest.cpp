/*
 * Drives the patient search page of the records office main window: filters are filled in, btn1
 * searches, btn2 resets, and the result is read from the grid. The tests also compare what follows
 * from a search, namely the current patient in dmod, the header label, the record tree and the
 * message boxes. The fixture first shapes the stays so that archive state and admission times
 * separate the cases. Each test then calls open() before it takes the page from window.
 */
#include "patients/DateBox.h"
#include "records/Tfm_BrInfo.h"
#include "tests/records/MainWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using recordstest::RecordsMainFixture;

class RecordsSearchTest : public RecordsMainFixture {
protected:
    void SetUp() override {
        RecordsMainFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The admission times sit around one day: 104 ends a second before 2024-03-05, 105 falls
        // late on it, 106 starts exactly at the next midnight, and the new stay 113 lies inside
        // it. A search for that day must therefore give 105 and 113 only. Stay 112 becomes the one
        // archived stay, while 113 and 114 are discharged and not archived; 114 has no admission
        // date at all.
        run({QStringLiteral("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = '2024000112'"),
             QStringLiteral("update EMR_DOC_EMR_INFO set RuYuanDate = '2024-03-05 23:30:00' where ZhuYuanNo = '2024000105'"),
             QStringLiteral("update EMR_DOC_EMR_INFO set RuYuanDate = '2024-03-06 00:00:00' where ZhuYuanNo = '2024000106'"),
             QStringLiteral("update EMR_DOC_EMR_INFO set RuYuanDate = '2024-03-04 23:59:59' where ZhuYuanNo = '2024000104'"),
             QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, PeopleName, RuYuanCount, PeopleEmrState, GuiDang,"
                            " TagReciveUnitID, BingQu, BingAnHao, RuYuanDate, ChuYuanDate) values ('2024000113', '钟大为', 1,"
                            " '出院', 0, '10', '内科病区', 'B000113', '2024-03-05 10:00:00', '2024-03-09 10:00:00')"),
             QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, PeopleName, RuYuanCount, PeopleEmrState, GuiDang,"
                            " TagReciveUnitID, BingQu) values ('2024000114', '林小雨', 1, '出院', 0, '11', '内科病区')")});
    }
    // Reads the inpatient numbers from column 3 and sorts them, so comparisons do not depend on
    // the order of the grid's rows.
    QStringList listed() const {
        QStringList numbers;
        const QTableWidget* grid = window->BrInfo()->dbgrdh1;
        for (int r = 0; r < grid->rowCount(); ++r) numbers << grid->item(r, 3)->text();
        numbers.sort();
        return numbers;
    }
    // Builds full numbers from their last three digits, 107 giving "2024000107", sorted like
    // listed(). The digits are not padded, so 7 would give the too short "20240007".
    static QStringList stays(std::initializer_list<int> last) {
        QStringList numbers;
        for (int n : last) numbers << QStringLiteral("2024000%1").arg(n);
        numbers.sort();
        return numbers;
    }
};

TEST_P(RecordsSearchTest, ATableOfFilters) {
    open();
    records::Tfm_BrInfo* page = window->BrInfo();
    // 11 stays in hospital (101 to 111), the archived 112, and the added 113 and 114.
    EXPECT_EQ(listed().size(), 14);
    EXPECT_EQ(page->dbgrdh1->horizontalHeaderItem(9)->text(), QStringLiteral("是否归档"));
    EXPECT_EQ(page->AdvComboBox2->count(), 2);
    EXPECT_EQ(page->AdvComboBox6->itemText(0), QStringLiteral("出院未封存"));

    // Taken before any filter is set, as the expected result of the cases that must not narrow the
    // list.
    const QStringList all = listed();
    const QStringList inHospital = stays({101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111});
    // The cases fill this struct by position, so a new filter field needs a value at the same
    // place in every row. In the last case the quoted text must be compared as a name, which
    // matches nobody; read as part of the condition it would not give an empty list.
    struct Case {
        const char* name;
        QString ward, department, name_, recordNo, inpatientNo, state, doctor, admitted;
        QStringList expected;
    } cases[] = {
        {"nothing", {}, {}, {}, {}, {}, {}, {}, {}, all},
        {"discharged, not archived", {}, {}, {}, {}, {}, QStringLiteral("出院未封存"), {}, {}, stays({113, 114})},
        {"discharged, archived", {}, {}, {}, {}, {}, QStringLiteral("出院已封存"), {}, {}, stays({112})},
        {"in hospital", {}, {}, {}, {}, {}, QStringLiteral("在院"), {}, {}, inHospital},
        {"another typed state filters as in hospital", {}, {}, {}, {}, {}, QStringLiteral("随便"), {}, {}, inHospital},
        {"numbers 0 add nothing", {}, {}, {}, QStringLiteral("0"), QStringLiteral(" 0 "), {}, {}, {}, all},
        {"part of the inpatient number", {}, {}, {}, {}, QStringLiteral(" 00107 "), {}, {}, {}, stays({107})},
        {"department by equality", {}, QStringLiteral("内科"), {}, {}, {}, {}, {}, {},
         stays({101, 102, 103, 104, 105, 106, 112})},
        {"ward and state", QStringLiteral("内科病区"), {}, {}, {}, {}, QStringLiteral("出院已封存"), {}, {}, stays({112})},
        {"part of the name", {}, {}, QStringLiteral("建"), {}, {}, {}, {}, {}, stays({101})},
        {"doctor", {}, {}, {}, {}, {}, {}, QStringLiteral("王强"), {}, stays({107, 108, 109, 110, 111})},
        {"admitted on that calendar day", {}, {}, {}, {}, {}, {}, {}, QStringLiteral("2024-03-05"), stays({105, 113})},
        {"a quote is a value", {}, {}, QStringLiteral("' or '1'='1"), {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset keeps one case's filters out of the next. It matters most for the two number
        // fields, because keyClicks adds to the text already there while setText replaces it.
        QTest::mouseClick(page->btn2, Qt::LeftButton);
        page->AdvComboBox1->setEditText(c.ward);
        page->AdvComboBox2->setEditText(c.department);
        page->AdvEdit1->setText(c.name_);
        QTest::keyClicks(page->AdvEdit2, c.recordNo);
        QTest::keyClicks(page->AdvEdit3, c.inpatientNo);
        page->AdvComboBox6->setEditText(c.state);
        page->AdvComboBox7->setEditText(c.doctor);
        page->RzDateTimeEdit1->setText(c.admitted);
        QTest::mouseClick(page->btn1, Qt::LeftButton);
        EXPECT_EQ(listed(), c.expected);
        // A search with rows makes the first one current. An empty result has no item to read, so
        // the check is left out there.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(dmod->ZhuYuanNo, page->dbgrdh1->item(0, 3)->text());
        }
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << qPrintable(boxTexts().join('|'));
}

TEST_P(RecordsSearchTest, RowsMakeTheirPatientCurrentAndNoRowsLeaveNone) {
    open();
    records::Tfm_BrInfo* page = window->BrInfo();
    QTableWidget* grid = page->dbgrdh1;
    // The archived column: "是" for the archived stay, "否" for the others.
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_EQ(grid->item(r, 9)->text(), grid->item(r, 3)->text() == QStringLiteral("2024000112")
                                                 ? QStringLiteral("是") : QStringLiteral("否"));
    // Moving through the grid loads each passed patient.
    grid->setFocus();
    // The key goes from the first row to the second, which is why the checks below read row 1:
    // number in column 3, name in column 1, attending doctor in column 6.
    QTest::keyClick(grid, Qt::Key_Down);
    const QString second = grid->item(1, 3)->text();
    EXPECT_EQ(dmod->ZhuYuanNo, second);
    EXPECT_EQ(dmod->PeopleName, grid->item(1, 1)->text());
    EXPECT_EQ(dmod->AttendingDoctor, grid->item(1, 6)->text());
    EXPECT_EQ(window->Header().Label6->text(), second);

    // A department that is none, and a search without rows: no stay on screen is current,
    // so archiving finds no patient instead of the one listed before.
    for (const QString& department : {QStringLiteral("无此科室"), QString()}) {
        // Each pass picks a stay again, because the pass before left none current and the empty
        // checks below would otherwise hold without the search doing anything.
        choose(second);
        QTest::mouseClick(page->btn2, Qt::LeftButton);
        page->AdvComboBox2->setEditText(department);
        // The pass with the empty department gets its empty result from a name nobody has.
        if (department.isEmpty()) page->AdvEdit1->setText(QStringLiteral("没有这个人"));
        QTest::mouseClick(page->btn1, Qt::LeftButton);
        EXPECT_EQ(grid->rowCount(), 0);
        EXPECT_TRUE(dmod->ZhuYuanNo.isEmpty());
        EXPECT_TRUE(window->Header().Label6->text().isEmpty());
        EXPECT_EQ(window->TreeView1->topLevelItemCount(), 0);
    }
    // Drops earlier boxes, so that the comparison below sees only the one raised by the archiving
    // button.
    boxes->clear();
    window->RzBmpButton2Click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择病人！")});
    // The one archived stay is 112 from SetUp; a count still at 1 shows that the refused archiving
    // changed no row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DOC_EMR_INFO where GuiDang <> 0")), 1);
    // Reset empties the filters and searches nothing.
    QTest::mouseClick(page->btn2, Qt::LeftButton);
    EXPECT_TRUE(page->AdvEdit1->text().isEmpty());
    // With the filters empty a search would list every stay, so zero rows shows that the reset ran
    // none.
    EXPECT_EQ(grid->rowCount(), 0);

    // A reset after a search takes the old result list away with its conditions; the stay
    // open stays open.
    page->AdvEdit1->setText(QStringLiteral("建"));
    QTest::mouseClick(page->btn1, Qt::LeftButton);
    // Without rows here, the empty grid after the reset would prove nothing.
    ASSERT_GT(grid->rowCount(), 0);
    // From here on this local hides the fixture's open() in the rest of the test.
    const QString open = dmod->ZhuYuanNo;
    QTest::mouseClick(page->btn2, Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(dmod->ZhuYuanNo, open);
    EXPECT_EQ(window->Header().Label6->text(), open);
}

TEST_P(RecordsSearchTest, ADateThatIsNoDateIsRefusedAsElsewhere) {
    open();
    records::Tfm_BrInfo* page = window->BrInfo();
    const int all = page->dbgrdh1->rowCount();
    // This name alone would narrow the list to stay 101, so an unchanged row count below shows
    // that the refused search did not run.
    page->AdvEdit1->setText(QStringLiteral("建"));
    for (DateBox* box : {page->RzDateTimeEdit1, page->RzDateTimeEdit2}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Both boxes are emptied first, so each pass has exactly one bad date and the single
        // message belongs to the box under test.
        page->RzDateTimeEdit1->clear();
        page->RzDateTimeEdit2->clear();
        box->setText(QStringLiteral("2024-13-45"));
        boxes->clear();
        QTest::mouseClick(page->btn1, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请输入正确的日期，如 2024-01-31")});
        // Nothing is listed anew: the list is as it was.
        EXPECT_EQ(page->dbgrdh1->rowCount(), all);
    }
}

// 查询 with the stay a worker chose from the list: it stays the open stay, and a record a
// doctor stored since shows in its tree.
TEST_P(RecordsSearchTest, SearchingAgainKeepsTheOpenStayAndShowsItsNewRecords) {
    open();
    records::Tfm_BrInfo* page = window->BrInfo();
    QTableWidget* grid = page->dbgrdh1;
    grid->setCurrentCell(2, 0);
    const QString chosen = grid->item(2, 3)->text();
    // The rest of the test relies on selecting a row having made its stay current, so it stops
    // here if that fails.
    ASSERT_EQ(dmod->ZhuYuanNo, chosen);
    // The record must be missing from the tree beforehand; only then does finding it after the
    // search show that the tree was loaded again.
    EXPECT_EQ(node(QStringLiteral("日常一")), nullptr);
    addRecord(QStringLiteral("11"), QStringLiteral("日常一"), chosen);
    // No filter is set, so the same stays come back and the chosen one is expected in row 2 again.
    QTest::mouseClick(page->btn1, Qt::LeftButton);
    EXPECT_EQ(dmod->ZhuYuanNo, chosen);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_NE(node(QStringLiteral("日常一")), nullptr) << qPrintable(treeTexts().join('|'));
    // A search that does not find it makes its first stay current.
    page->AdvEdit3->setText(QStringLiteral("2024000107"));
    QTest::mouseClick(page->btn1, Qt::LeftButton);
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000107"));
}

// TEST_P bodies run only for an instantiated suite, so another suite written this way needs its
// own line like this one.
EMR_DOCTOR_ENGINES(RecordsSearchTest);

}  // namespace
