// The scoring sheet on both engines: the sheet built from the rules, totals and grades,
// the refusals, and the score rows with the day's serials.
#include "records/Tfrm_ZKFenShu.h"

#include "tests/records/RecordsTest.h"

#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using records::Tfrm_ZKFenShu;
using Line = Tfrm_ZKFenShu::Line;

class ZKFenShuTest : public recordstest::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dmod->ZhuYuanNo = QStringLiteral("2024000101");
        dmod->PeopleName = QStringLiteral("陈建国");
        dmod->AttendingDoctor = QStringLiteral("张明");
    }
    void TearDown() override {
        form.reset();
        RecordsTest::TearDown();
    }
    void putRule(const QString& no, const QString& docNo, const QString& doc, const QString& note,
                 const QString& deduction, const QString& per) {
        run({QStringLiteral("insert into Emr_ZhiKong (idNo, zkkindNo, zkkind, zkdocNo, zkdoc, event, eventDay, eventHour,"
                            " eventKind, hiatus, Deduction, DeductionPer, bz) values (?, 'EMR0101', '入院记录', ?, ?, '入院',"
                            " 1, 0, 2, '缺失', ?, ?, ?)")},
            {no, docNo, doc, deduction, per, note});
    }
    void putRules(int n) {
        for (int i = 1; i <= n; ++i)
            putRule(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("EMR0101%1").arg(i, 2, 10, QLatin1Char('0')),
                    // A standard no deduction of these tests reaches: the totals are what they test.
                    QStringLiteral("文档%1").arg(i), QStringLiteral("缺陷%1").arg(i), QStringLiteral("100"), QString());
    }
    Tfrm_ZKFenShu* open() {
        form = std::make_unique<Tfrm_ZKFenShu>();
        form->show();
        QCoreApplication::processEvents();
        return form.get();
    }
    QTableWidgetItem* cell(int row, int column) const { return form->advstrngrd1->item(row, column); }
    // Ticks a box as the scorer does: a click on the cell's check indicator.
    void tick(int row, int column) {
        QTableWidgetItem* item = cell(row, column);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Types a deduction into the cell's editor.
    void typeDeduction(int row, const QString& text) {
        QTableWidget* grid = form->advstrngrd1;
        grid->setCurrentCell(row, Tfrm_ZKFenShu::DeductedColumn);
        grid->editItem(cell(row, Tfrm_ZKFenShu::DeductedColumn));
        // Editors of earlier cells may still wait for their deletion, hidden.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void settle() { QTest::mouseClick(form->btn1, Qt::LeftButton); }
    QStringList scores() {
        QStringList rows;
        db::Query q(&dmod->db->MainConnection);
        q.setSql(QStringLiteral("select ZhiKongID, ZhuYuanNo, PeopleName, ZhuZhiYiShengName, FenShu, BlLevel"
                                " from Emr_ZhiKongFenShu order by ZhiKongID"));
        EXPECT_TRUE(q.open());
        for (bool more = q.first(); more && !q.eof(); more = q.next()) {
            QStringList r;
            for (int c = 0; c < 6; ++c) r << (q.field(c).isNull() ? QStringLiteral("<null>") : q.field(c).toString());
            rows << r.join(QLatin1Char('|'));
        }
        return rows;
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    std::unique_ptr<Tfrm_ZKFenShu> form;
};

TEST_P(ZKFenShuTest, TheSheetListsEveryRuleWithOneCellPerDocument) {
    putRule("000001", "EMR010101", "入院记录", "无入院记录", "10", "项");
    putRule("000002", "EMR010101", "入院记录", "入院记录超时", "5", "");
    putRule("000003", "EMR010101", "入院记录", "入院记录不全", "乙级", "次");
    putRule("000004", "EMR020101", "首次病程记录", "无首程", "20", "部分");
    putRule("000005", "EMR060102", "危重患者护理记录", "缺失", "10", "项");
    open();
    QTableWidget* grid = form->advstrngrd1;
    ASSERT_EQ(grid->rowCount(), 5);
    ASSERT_EQ(grid->columnCount(), 6);
    QStringList headers;
    for (int c = 0; c < 6; ++c) headers << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"项目", "缺陷内容", "合格", "不合格", "扣分标准", "扣分"}));
    EXPECT_EQ(grid->rowSpan(0, 0), 3);
    EXPECT_EQ(grid->rowSpan(3, 0), 1);
    EXPECT_EQ(cell(0, 0)->text(), QStringLiteral("入院记录"));
    EXPECT_EQ(cell(3, 0)->text(), QStringLiteral("首次病程记录"));
    EXPECT_EQ(cell(1, 1)->text(), QStringLiteral("入院记录超时"));
    EXPECT_EQ(cell(0, 4)->text(), QStringLiteral("10/项"));
    EXPECT_EQ(cell(1, 4)->text(), QStringLiteral("5"));
    EXPECT_EQ(cell(3, 4)->text(), QStringLiteral("20/部分"));
    for (int r = 0; r < 4; ++r)
        for (int c : {2, 3}) {
            EXPECT_TRUE(cell(r, c)->flags() & Qt::ItemIsUserCheckable);
            EXPECT_EQ(cell(r, c)->checkState(), Qt::Unchecked);
        }
    ASSERT_EQ(form->Rules().size(), 5);
    EXPECT_EQ(form->Rules()[2].Deduction, QStringLiteral("乙级"));
    EXPECT_EQ(grid->columnWidth(1), 269);
    // A document's name is shown whole, however long.
    const QAbstractItemView* view = grid;
    EXPECT_GE(grid->columnWidth(0), view->sizeHintForColumn(0)) << qPrintable(cell(4, 0)->text());
}

TEST_P(ZKFenShuTest, DeductionsGiveTotalAndGrade) {
    struct Case {
        const char* name;
        QStringList deductions;  // of failed rows 0, 1, ...
        QString total, grade, stored;
    };
    const Case cases[] = {
        {"none", {}, "100", "甲级", ""},
        {"10 and 5", {"10", "5"}, "85", "甲级", "85"},
        {"10 and 6", {"10", "6"}, "84", "乙级", "84"},
        {"30", {"30"}, "70", "乙级", "70"},
        {"31", {"31"}, "69", "丙级", "69"},
        {"over 100", {"60", "50"}, "-10", "丙级", "-10"},
    };
    putRules(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run({QStringLiteral("delete from Emr_ZhiKongFenShu")});
        open();
        for (int i = 0; i < c.deductions.size(); ++i) {
            tick(i, Tfrm_ZKFenShu::FailedColumn);
            typeDeduction(i, c.deductions[i]);
        }
        // A deduction on a line not ticked failed does not count.
        tick(2, Tfrm_ZKFenShu::PassedColumn);
        typeDeduction(2, QStringLiteral("40"));
        settle();
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
        EXPECT_EQ(form->lbl2->text(), c.total);
        EXPECT_EQ(form->lbl4->text(), c.grade);
        EXPECT_EQ(scores(), QStringList{today() + QStringLiteral("0001|2024000101|陈建国|张明|") + c.stored +
                                        QLatin1Char('|') + c.grade});
    }
}

TEST_P(ZKFenShuTest, WithoutRulesTheRecordScoresFullMarks) {
    open();
    EXPECT_EQ(form->advstrngrd1->rowCount(), 0);
    // No current patient: the row has empty patient columns.
    dmod->ZhuYuanNo.clear();
    dmod->PeopleName.clear();
    dmod->AttendingDoctor.clear();
    settle();
    EXPECT_EQ(form->lbl2->text(), QStringLiteral("100"));
    EXPECT_EQ(form->lbl4->text(), QStringLiteral("甲级"));
    EXPECT_EQ(scores(), QStringList{today() + QStringLiteral("0001|||||甲级")});
}

TEST_P(ZKFenShuTest, TheSheetRefusesWhatItCannotScore) {
    putRules(2);
    open();
    // Both boxes of a line: the second tick is undone.
    tick(0, Tfrm_ZKFenShu::PassedColumn);
    tick(0, Tfrm_ZKFenShu::FailedColumn);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("不能同时选择合格与不合格！"));
    EXPECT_EQ(cell(0, Tfrm_ZKFenShu::FailedColumn)->checkState(), Qt::Unchecked);
    EXPECT_EQ(cell(0, Tfrm_ZKFenShu::PassedColumn)->checkState(), Qt::Checked);
    tick(0, Tfrm_ZKFenShu::PassedColumn);
    tick(0, Tfrm_ZKFenShu::FailedColumn);
    EXPECT_EQ(boxes->shown().size(), 1);

    // A character other than a digit empties the cell, with one message.
    boxes->clear();
    typeDeduction(0, QStringLiteral("1a"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("对不起，您输入了非法字符，请重新输入！")});
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
    EXPECT_EQ(cell(0, Tfrm_ZKFenShu::DeductedColumn)->text(), QString());
    boxes->clear();
    cell(1, Tfrm_ZKFenShu::DeductedColumn)->setText(QStringLiteral("-5"));
    EXPECT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(cell(1, Tfrm_ZKFenShu::DeductedColumn)->text(), QString());
    // Other columns are free.
    boxes->clear();
    cell(1, Tfrm_ZKFenShu::DefectColumn)->setText(QStringLiteral("改写a"));
    EXPECT_TRUE(boxTexts().isEmpty());

    // A failed line without a deduction: nothing shown or stored.
    boxes->clear();
    settle();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("选择不合格扣分数不能为空"));
    EXPECT_EQ(form->lbl2->text(), QString());
    EXPECT_EQ(form->lbl4->text(), QString());
    EXPECT_TRUE(scores().isEmpty());
}

// One score row a stay: settling again changes it, the sheet opened again shows it, and
// another stay gets the day's next number.
TEST_P(ZKFenShuTest, EachStayKeepsOneScoreNumberedByTheDay) {
    putRules(1);
    // Another day's numbers do not count.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    run({QStringLiteral("insert into Emr_ZhiKongFenShu (ZhiKongID, BlLevel) values (?, '甲级')")},
        {yesterday + QStringLiteral("0007")});
    open();
    EXPECT_TRUE(form->lbl2->text().isEmpty());
    settle();
    tick(0, Tfrm_ZKFenShu::FailedColumn);
    typeDeduction(0, QStringLiteral("20"));
    settle();
    settle();
    // The labels keep the last settlement.
    EXPECT_EQ(form->lbl2->text(), QStringLiteral("80"));
    const QString earlier = yesterday + QStringLiteral("0007|<null>|<null>|<null>|<null>|甲级");
    EXPECT_EQ(scores(), (QStringList{earlier, today() + QStringLiteral("0001|2024000101|陈建国|张明|80|乙级")}));

    open();
    EXPECT_EQ(form->lbl2->text(), QStringLiteral("80"));
    EXPECT_EQ(form->lbl4->text(), QStringLiteral("乙级"));
    // Full marks are stored without a score and shown as 100: the failed line, shown
    // again as it was scored, is unticked first.
    ASSERT_EQ(cell(0, Tfrm_ZKFenShu::FailedColumn)->checkState(), Qt::Checked);
    tick(0, Tfrm_ZKFenShu::FailedColumn);
    settle();
    open();
    EXPECT_EQ(form->lbl2->text(), QStringLiteral("100"));
    EXPECT_EQ(form->lbl4->text(), QStringLiteral("甲级"));

    dmod->ZhuYuanNo = QStringLiteral("2024000102");
    dmod->PeopleName = QStringLiteral("刘桂英");
    open();
    EXPECT_TRUE(form->lbl4->text().isEmpty());
    settle();
    EXPECT_EQ(scores(), (QStringList{earlier, today() + QStringLiteral("0001|2024000101|陈建国|张明||甲级"),
                                     today() + QStringLiteral("0002|2024000102|刘桂英|张明||甲级")}));
}

// Letters in a deduction, Enter, the message answered, then Escape: the editor the message's
// loop closed is not touched again.
TEST_P(ZKFenShuTest, LettersInADeductionAreRefusedWithoutACrash) {
    putRules(2);
    open();
    QTableWidget* grid = form->advstrngrd1;
    // The real box takes the focus and runs its own loop, which closes and frees the editor.
    boxes->setAnswerer([this](ui::BoxRequest&) {
        form->btn1->setFocus();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(ui::Ok);
    });
    tick(0, Tfrm_ZKFenShu::FailedColumn);
    grid->setCurrentCell(0, Tfrm_ZKFenShu::DeductedColumn);
    grid->editItem(cell(0, Tfrm_ZKFenShu::DeductedColumn));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    if (QLineEdit* still = grid->viewport()->findChild<QLineEdit*>(); still && still->isVisible())
        QTest::keyClick(still, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("对不起，您输入了非法字符，请重新输入！")});
    EXPECT_TRUE(cell(0, Tfrm_ZKFenShu::DeductedColumn)->text().isEmpty());
    // Escape closes the sheet as it closes any dialog.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->isVisible());
}

// A deduction above its line's standard is refused, typed or at settling; what the scorer
// ticked and typed, who scored and when, and the stay's admission count are kept, and the
// sheet shows them when it opens again.
TEST_P(ZKFenShuTest, DeductionsStayWithinTheirStandardAndTheMarksAreKept) {
    putRule("000001", "EMR010101", "入院记录", "无入院记录", "5", "");
    putRule("000002", "EMR010101", "入院记录", "入院记录超时", "10", "项");
    putRule("000003", "EMR020101", "首次病程记录", "无首程", "乙级", "");
    dmod->RuYuanCount = QStringLiteral("2");
    dmod->person.XM = QStringLiteral("周敏");
    open();
    // 9 on a 5-point line: the cell is emptied, with the message once the editor is done.
    tick(0, Tfrm_ZKFenShu::FailedColumn);
    typeDeduction(0, QStringLiteral("9"));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("扣分不能超过该项的扣分标准（5分），请重新输入！")});
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("错误："));
    EXPECT_TRUE(cell(0, Tfrm_ZKFenShu::DeductedColumn)->text().isEmpty());
    // The standard itself is allowed; so is any deduction on a line whose standard is a grade.
    boxes->clear();
    typeDeduction(0, QStringLiteral("5"));
    tick(1, Tfrm_ZKFenShu::PassedColumn);
    tick(2, Tfrm_ZKFenShu::FailedColumn);
    typeDeduction(2, QStringLiteral("30"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
    settle();
    EXPECT_EQ(form->lbl2->text(), QStringLiteral("65"));
    EXPECT_EQ(form->lbl4->text(), QStringLiteral("丙级"));
    EXPECT_TRUE(form->lbl6->text().startsWith(QStringLiteral("评分人：周敏  评分时间：")));

    const QString no = today() + QStringLiteral("0001");
    EXPECT_EQ(value(QStringLiteral("select PFR from Emr_ZhiKongFenShu where ZhiKongID = ?"), {no}), QStringLiteral("周敏"));
    EXPECT_EQ(count(QStringLiteral("select RuYuanCount from Emr_ZhiKongFenShu where ZhiKongID = ?"), {no}), 2);
    const QDateTime scored = dateTime(QStringLiteral("select PFRQ from Emr_ZhiKongFenShu where ZhiKongID = ?"), {no});
    EXPECT_LT(qAbs(scored.secsTo(QDateTime::currentDateTime())), 120);
    QStringList marks;
    db::Query q(&dmod->db->MainConnection);
    q.setSql(QStringLiteral("select idNo, HeGe, BuHeGe, KouFen from Emr_ZhiKongFenShuMx where ZhiKongID = ? order by idNo"));
    q.setValues({no});
    ASSERT_TRUE(q.open());
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        marks << QStringLiteral("%1|%2|%3|%4").arg(q.field(0).toString(), q.field(1).toString(), q.field(2).toString(),
                                                   q.field(3).toString());
    EXPECT_EQ(marks, (QStringList{"000001|0|1|5", "000002|1|0|", "000003|0|1|30"}));

    // Opened again: the ticks, the deductions, the total and who scored.
    open();
    EXPECT_EQ(cell(0, Tfrm_ZKFenShu::FailedColumn)->checkState(), Qt::Checked);
    EXPECT_EQ(cell(0, Tfrm_ZKFenShu::DeductedColumn)->text(), QStringLiteral("5"));
    EXPECT_EQ(cell(1, Tfrm_ZKFenShu::PassedColumn)->checkState(), Qt::Checked);
    EXPECT_EQ(cell(1, Tfrm_ZKFenShu::FailedColumn)->checkState(), Qt::Unchecked);
    EXPECT_EQ(cell(2, Tfrm_ZKFenShu::DeductedColumn)->text(), QStringLiteral("30"));
    EXPECT_EQ(form->lbl2->text(), QStringLiteral("65"));
    EXPECT_TRUE(form->lbl6->text().startsWith(QStringLiteral("评分人：周敏")));
    // A line changed and settled again replaces the marks of the stay's one score.
    tick(0, Tfrm_ZKFenShu::FailedColumn);
    tick(0, Tfrm_ZKFenShu::PassedColumn);
    settle();
    EXPECT_EQ(form->lbl2->text(), QStringLiteral("70"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_ZhiKongFenShu")), 1);
    EXPECT_EQ(value(QStringLiteral("select HeGe from Emr_ZhiKongFenShuMx where ZhiKongID = ? and idNo = '000001'"), {no}),
              QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_ZhiKongFenShuMx where ZhiKongID = ?"), {no}), 3);

    // Another admission of the same number has a sheet of its own.
    dmod->RuYuanCount = QStringLiteral("1");
    open();
    EXPECT_TRUE(form->lbl2->text().isEmpty());
    EXPECT_EQ(cell(0, Tfrm_ZKFenShu::PassedColumn)->checkState(), Qt::Unchecked);
}

TEST(ZKFenShuSettle, AFailedLineAboveItsStandardStopsTheSettling) {
    struct Case {
        const char* name;
        QList<Line> lines;
        int overLimit;
    };
    const Case cases[] = {
        {"at the standard", {{true, "5", "5"}, {true, "10", "10"}}, -1},
        {"above it", {{true, "5", "5"}, {true, "11", "10"}}, 1},
        {"not failed", {{false, "9", "5"}}, -1},
        {"a grade caps nothing", {{true, "40", "乙级"}}, -1},
        {"no standard", {{true, "40", ""}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tfrm_ZKFenShu::Settle(c.lines).overLimit, c.overLimit);
    }
}

// A grade typed as the deduction cannot come from the grid; settling takes it as the grade.
TEST(ZKFenShuSettle, AFailedLineNamingAGradeGivesItWithoutATotal) {
    struct Case {
        const char* name;
        QList<Line> lines;
        bool refused, veto;
        QString grade;
        double total;
    };
    const Case cases[] = {
        {"丙级", {{true, "5"}, {true, "丙级"}}, false, true, "丙级", 100},
        {"丙级 before 乙级", {{true, "乙级"}, {true, "丙级"}}, false, true, "丙级", 100},
        {"乙级", {{true, "乙级"}, {true, "3"}}, false, true, "乙级", 100},
        {"not failed", {{false, "丙级"}, {true, "3"}}, false, false, "甲级", 97},
        {"empty first", {{true, ""}, {true, "丙级"}}, true, false, "", 100},
        {"85", {{true, "15"}}, false, false, "甲级", 85},
        {"84.5", {{true, "15.5"}}, false, false, "乙级", 84.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tfrm_ZKFenShu::Settlement s = Tfrm_ZKFenShu::Settle(c.lines);
        EXPECT_EQ(s.refused, c.refused);
        EXPECT_EQ(s.veto, c.veto);
        EXPECT_EQ(s.grade, c.grade);
        EXPECT_DOUBLE_EQ(s.total, c.total);
    }
}

EMR_DOCTOR_ENGINES(ZKFenShuTest);

}  // namespace
