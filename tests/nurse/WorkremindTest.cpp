// The work reminders: the requirement and hour texts, the rows of the user's stays against
// the nursing rules, documents of either record table clearing a row, choosing a stay, and
// the main window's reminder button.
#include "nurse/Tfm_Workremind.h"
#include "tests/nurse/MainWindowFixture.h"

#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using nurse::SickInfo;
using nurse::TZhiKongYq;
using nurse::Tfm_Workremind;
using nursetest::NurseMainFixture;
using fixtures::ModalAnswer;

// Seconds come out as zero, which is why an admission written as 08:00 is expected further down as
// 08:00:00. A text that does not fit the pattern gives an invalid QDateTime and no error, so a
// typo in a test time shows up as a missing time.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

// Fills just the four fields that the text cases vary; the others keep what default construction
// gives them.
TZhiKongYq rule(const char* event, int days, int hours, int kind) {
    TZhiKongYq r;
    r.event = QString::fromUtf8(event);
    r.eventDay = days;
    r.eventHour = hours;
    r.eventKind = kind;
    return r;
}

// Both functions are static, so these cases need neither a form nor a database and run as plain
// TESTs, outside the engine parameter.
TEST(WorkremindTexts, Requirements) {
    struct Case {
        TZhiKongYq rule;
        const char* text;
        int hours;
    };
    // Required hours are days times 24 plus hours, whatever the kind: 1 day 6 hours gives 30, 3
    // days give 72. The kind picks the wording: 1 ends in 之前, 2 appends the event again with 之后, 3
    // starts with 每隔 and leaves the event out, and 0 gives no text although its hours still count.
    // A day or hour part of zero is left out, so a rule with neither keeps just the words around
    // it.
    const Case cases[] = {
        {rule("入院", 2, 0, 1), " 入院2天之前", 48},
        {rule("出院", 3, 0, 2), " 出院3天 出院之后", 72},
        {rule("出院", 0, 12, 2), " 出院12小时 出院之后", 12},
        {rule("入院", 1, 6, 3), " 每隔1天6小时", 30},
        {rule("入院", 0, 0, 1), " 入院之前", 0},
        {rule("入院", 0, 0, 2), " 入院 入院之后", 0},
        {rule("入院", 0, 0, 3), " 每隔", 0},
        {rule("入院", 1, 0, 0), "", 24},
    };
    for (const Case& k : cases) {
        // The comparison is exact and includes the leading space, which the rows of the form
        // further down carry as well.
        EXPECT_EQ(Tfm_Workremind::RequirementText(k.rule), QString::fromUtf8(k.text)) << k.text;
        EXPECT_EQ(Tfm_Workremind::RequiredHours(k.rule), k.hours) << k.text;
    }
}

TEST(WorkremindTexts, EventTimesAndHoursLeft) {
    // Just the admission time is set, so the same stay can also serve for a discharge that has not
    // happened.
    SickInfo stay;
    stay.RuYuanDate = at("2024-03-01 08:00");
    const QDateTime admitted = Tfm_Workremind::EventTime(stay, QStringLiteral("入院"));
    EXPECT_EQ(Tfm_Workremind::EventTimeText(admitted), QStringLiteral("2024-03-01 08:00:00"));
    struct Case {
        const char* now;
        int required;
        const char* left;
    };
    // The elapsed time is cut to whole hours before it is taken from the required ones: 08:00 to
    // 20:30 counts as 12, and 24 - 12 leaves 12, where cutting the remainder instead would show
    // 11. The distance ignores direction, so one hour before the event leaves 24 - 1 = 23, and a
    // result below zero is shown as 0.
    const Case cases[] = {
        {"2024-03-01 20:30", 24, "12小时"},
        {"2024-03-02 08:00", 24, "0小时"},   // elapsed equals required
        {"2024-03-02 09:00", 24, "0小时"},   // overdue
        {"2024-03-01 07:00", 24, "23小时"},  // before the event counts alike
        {"2024-03-01 08:00", 0, "0小时"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Tfm_Workremind::RemainingText(admitted, k.required, at(k.now)), QString::fromUtf8(k.left)) << k.now;

    // Not discharged yet: no time and nothing left to count.
    const QDateTime discharge = Tfm_Workremind::EventTime(stay, QStringLiteral("出院"));
    EXPECT_FALSE(discharge.isValid());
    EXPECT_EQ(Tfm_Workremind::EventTimeText(discharge), QString());
    EXPECT_EQ(Tfm_Workremind::RemainingText(discharge, 72, at("2024-03-02 09:00")), QString());
    // An event of another name: no time, and long past.
    const QDateTime other = Tfm_Workremind::EventTime(stay, QStringLiteral("转科"));
    // An unknown event and a missing discharge both show an empty time, yet their remaining texts
    // differ: 0小时 here, nothing for the discharge. EventTime must therefore return different
    // values for the two, and EventTimeText has to hide this one.
    EXPECT_EQ(Tfm_Workremind::EventTimeText(other), QString());
    EXPECT_EQ(Tfm_Workremind::RemainingText(other, 72, at("2024-03-02 09:00")), QStringLiteral("0小时"));
    // A date alone shows as a date.
    EXPECT_EQ(Tfm_Workremind::EventTimeText(at("2024-03-02 00:00")), QStringLiteral("2024-03-02"));
}

// Gives the form tests a fixed clock, two stays for the nurse and four rules, one of them outside
// the nursing categories. Two stays times three nursing rules make six rows, 0 to 2 for the first
// stay and 3 to 5 for the second, so a change to this data moves the row numbers the tests click
// on.
class WorkremindTest : public NurseMainFixture {
protected:
    void SetUp() override {
        NurseMainFixture::SetUp();
        // A skip or fatal failure in the base SetUp merely returns here, so without this check the
        // statements below would run on a fixture that is not fully set up.
        if (IsSkipped() || HasFatalFailure()) return;
        // The clock is static, so it also holds for the form that the main window creates by
        // itself.
        Tfm_Workremind::SetClock([] { return at("2024-03-01 20:30"); });
        // Rules already in the table would add rows, so it is emptied to leave the four below as
        // the whole set.
        run({QStringLiteral("delete from Emr_ZhiKong")});
        // The nurse 2001 looks after the beds 101 and 102.
        run({QStringLiteral("delete from EMR_NURSEBRLIST where NurseGZKH = '2001' and ChuangHao not in ('101', '102')")});
        const QString stay = QStringLiteral("update EMR_DOC_EMR_INFO set RuYuanDate = ? where ZhuYuanNo = ?");
        run({stay}, {at("2024-03-01 08:00"), QStringLiteral("2024000101")});
        // This admission lies after the fixed clock. The distance from 20:30 to midnight, 3 and a
        // half hours, counts as 3 and leaves 21 of 24, and the midnight time makes the form show a
        // bare date.
        run({stay}, {at("2024-03-02 00:00"), QStringLiteral("2024000102")});
        // The last three values are eventDay, eventHour and eventKind. The first rule asks for 24
        // hours and the second for 1 day, which are equal in hours but worded differently. The
        // EMR0101 rule is the one that yqList must leave out.
        const char* rules[][9] = {
            {"000001", "EMR0601", "护理记录", "EMR060101", "一般护理记录", "入院", "0", "24", "2"},
            {"000002", "EMR0602", "护理评估", "EMR060201", "入院护理评估单", "入院", "1", "0", "1"},
            {"000003", "EMR0101", "入院记录", "EMR010101", "入院记录", "入院", "1", "0", "1"},
            {"000004", "EMR0602", "护理评估", "EMR060202", "压疮风险评估单", "出院", "3", "0", "2"},
        };
        for (const auto& r : rules) {
            QVariantList values;
            // Bound as text, idNo keeps its leading zeros; the day, hour and kind are converted
            // below so that they are bound as numbers.
            for (int i = 0; i < 6; ++i) values << QString::fromUtf8(r[i]);
            for (int i = 6; i < 9; ++i) values << QString::fromLatin1(r[i]).toInt();
            run({QStringLiteral("insert into Emr_ZhiKong (idNo, zkkindNo, zkkind, zkdocNo, zkdoc, event, eventDay,"
                                " eventHour, eventKind, bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '备注')")},
                values);
        }
    }
    // Google Test calls TearDown even when SetUp returned early, so the static clock is withdrawn
    // on that path too. Left in place, it would carry over into later tests of the same process.
    void TearDown() override {
        Tfm_Workremind::SetClock(nullptr);
        NurseMainFixture::TearDown();
    }
    // "name|bed|number|document|requirement|event|time|left" of every row.
    static QStringList rows(const Tfm_Workremind& form) {
        QStringList out;
        for (int r = 0; r < form.AdvListView1->rowCount(); ++r) {
            QStringList cells;
            // QTableWidget returns null for a cell that was never given an item, so this relies on
            // the form filling each cell, even an empty one such as the missing discharge time.
            for (int c = 0; c < form.AdvListView1->columnCount(); ++c) cells << form.AdvListView1->item(r, c)->text();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The item is the id stored in YwyNo, not a document code such as EMR060101. BLMC is the same
    // for each record, so a row cannot be cleared by its document name. The table name goes in
    // through arg because a placeholder can stand only for a value.
    void document(const char* table, const char* zyh, int count, const char* item) {
        run({QStringLiteral("insert into %1 (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values (?, '记录', ?, ?, 0)")
                 .arg(QLatin1String(table))},
            {QString::fromLatin1(item), QString::fromLatin1(zyh), count});
    }
    static void selectRow(Tfm_Workremind& form, int row) {
        QTableWidget* list = form.AdvListView1;
        // visualItemRect is in viewport coordinates and the view takes its mouse events there, so
        // the click goes to the viewport and not to the table itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 2)).center());
    }

    const QString chen = QStringLiteral("陈建国|101|2024000101|");
    const QString liu = QStringLiteral("刘桂英|102|2024000102|");
};

TEST_P(WorkremindTest, TheMissingDocumentsOfTheUsersStays) {
    Tfm_Workremind form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("工作提醒"));
    QStringList headers;
    for (int c = 0; c < form.AdvListView1->columnCount(); ++c) headers << form.AdvListView1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("姓名"), QStringLiteral("床位"), QStringLiteral("住院号"),
                                    QStringLiteral("工作内容"), QStringLiteral("要求"), QStringLiteral("事件名称"),
                                    QStringLiteral("事件时间"), QStringLiteral("剩余时间")}));
    EXPECT_EQ(form.yqList.size(), 3u);   // the nursing categories only
    // Rows go stay by stay and follow the rules' order within each stay. An event without a time
    // leaves both the time and the remaining cell empty but keeps the row.
    EXPECT_EQ(rows(form),
              (QStringList{chen + QStringLiteral("一般护理记录| 入院24小时 入院之后|入院|2024-03-01 08:00:00|12小时"),
                           chen + QStringLiteral("入院护理评估单| 入院1天之前|入院|2024-03-01 08:00:00|12小时"),
                           chen + QStringLiteral("压疮风险评估单| 出院3天 出院之后|出院||"),
                           liu + QStringLiteral("一般护理记录| 入院24小时 入院之后|入院|2024-03-02|21小时"),
                           liu + QStringLiteral("入院护理评估单| 入院1天之前|入院|2024-03-02|21小时"),
                           liu + QStringLiteral("压疮风险评估单| 出院3天 出院之后|出院||")}));
    // Every cell shows its whole text: no column is narrower than what it holds, or than designed.
    QTableWidget* list = form.AdvListView1;
    for (int c = 0; c < list->columnCount(); ++c) {
        SCOPED_TRACE(c);
        for (int r = 0; r < list->rowCount(); ++r)
            EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(list->item(r, c)->text())) << r;
    }
    // The loop above proves room for the present texts; this adds the designed minimum of the
    // requirement column.
    EXPECT_GE(list->columnWidth(4), 150);
    // The picture is saved only when the variable names a folder, so ordinary runs write no image.
    if (const QString dir = qEnvironmentVariable("EMR_TEST_PICTURES"); !dir.isEmpty())
        form.grab().save(dir + QStringLiteral("/workremind.png"));

    // A nursing record of the item clears its row; an inpatient record does too; another
    // stay's (a later admission) does not; a second item of one code counts as the code.
    document("EMR_NURSEHULI", "2024000101", 1, "50");
    // Item 50 above takes 一般护理记录 from the first stay, and item 55 here takes 入院护理评估单 from the
    // second.
    document("EMR_BGBLB", "2024000102", 1, "55");
    // The same item, but under admission 2, so the first stay's 入院护理评估单 row must survive the
    // refresh.
    document("EMR_NURSEHULI", "2024000101", 2, "55");
    // The record stores the id 990 while the rule asks for EMR060202, so the row can clear only if
    // the id is translated to its code through this table.
    run({QStringLiteral("insert into Emr_ywhdMx (id, bh, mc, Enable, sort) values (990, 'EMR060202', '压疮风险评估单', 1, 9)")});
    document("EMR_NURSEHULI", "2024000102", 1, "990");
    EXPECT_EQ(rows(form).size(), 6);   // nothing refreshes by itself
    QTest::mouseClick(form.RzBmpButton1, Qt::LeftButton);
    EXPECT_EQ(rows(form),
              (QStringList{chen + QStringLiteral("入院护理评估单| 入院1天之前|入院|2024-03-01 08:00:00|12小时"),
                           chen + QStringLiteral("压疮风险评估单| 出院3天 出院之后|出院||"),
                           liu + QStringLiteral("一般护理记录| 入院24小时 入院之后|入院|2024-03-02|21小时")}));
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('\n')));
}

// A nurse is nobody's attending doctor: her stays are those of her beds, or, while she has
// none, those of her ward (her department's).
TEST_P(WorkremindTest, TheStaysOfTheNursesBedsOrElseOfHerWard) {
    // Sorted, so the tests compare which stays were chosen and not the order they were read in.
    const auto numbers = [](const Tfm_Workremind& form) {
        QStringList out;
        for (const SickInfo& s : form.sickList) out << s.ZhuYuanNo;
        out.sort();
        return out;
    };
    // Being named the attending doctor of a stay elsewhere brings nothing.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set ZhuZhiYiShengUid = '2001' where ZhuYuanNo = '2024000107'")});
    {
        // The constructor loads the stays, so a new form is made after each change of the data.
        Tfm_Workremind form(nullptr);
        EXPECT_EQ(numbers(form), (QStringList{QStringLiteral("2024000101"), QStringLiteral("2024000102")}));
    }
    run({QStringLiteral("delete from EMR_NURSEBRLIST where NurseGZKH = '2001'")});
    // The ward is where the patient lies, whichever department admitted him.
    run({QStringLiteral("update EMR_DOC_EMR_INFO set BingQu = '内科病区' where ZhuYuanNo = '2024000108'")});
    {
        Tfm_Workremind form(nullptr);
        QStringList ward;
        // 2024000108 belongs here because of the ward just written, while 2024000107 stays out
        // although the nurse is named as its doctor.
        for (int n : {101, 102, 103, 104, 105, 106, 108, 112}) ward << QStringLiteral("2024000%1").arg(n);
        EXPECT_EQ(numbers(form), ward);
    }
    // Neither beds nor a department: nobody.
    dmod->person.KBBH.clear();
    // The bed entries are still deleted at this point, so an empty KBBH leaves no source. The ward
    // search must then find nobody, not everybody.
    Tfm_Workremind form(nullptr);
    EXPECT_TRUE(form.sickList.empty());
    EXPECT_EQ(form.AdvListView1->rowCount(), 0);
}

TEST_P(WorkremindTest, NoRulesGiveNoRows) {
    run({QStringLiteral("update Emr_ZhiKong set zkkindNo = 'EMR01'")});
    Tfm_Workremind form(nullptr);
    // The stays still load, which shows that the empty list comes from the rules and not from
    // missing patients.
    EXPECT_EQ(form.sickList.size(), 2u);
    EXPECT_EQ(form.AdvListView1->rowCount(), 0);
}

TEST_P(WorkremindTest, OpenHandsBackTheChosenStay) {
    Tfm_Workremind form(nullptr);
    form.show();
    // Without a chosen row the button must leave the form open, or the caller would go on with an
    // empty stay number.
    QTest::mouseClick(form.RzBmpButton5, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.SelZhuYuanNo, QString());
    // Row 4 is the middle one of the second stay's rows 3 to 5.
    selectRow(form, 4);
    QTest::mouseClick(form.RzBmpButton5, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelZhuYuanNo, QStringLiteral("2024000102"));
    EXPECT_EQ(form.SelRuYuanCount, QStringLiteral("1"));

    Tfm_Workremind closing(nullptr);
    closing.show();
    // A row is chosen here too, so the rejection comes from the button and not from a missing
    // choice.
    selectRow(closing, 0);
    QTest::mouseClick(closing.RzBmpButton7, Qt::LeftButton);
    EXPECT_EQ(closing.result(), QDialog::Rejected);
    EXPECT_FALSE(closing.isVisible());
}

TEST_P(WorkremindTest, TheMainWindowsButtonOpensThemAndAddsADocumentForTheStay) {
    auto main = std::make_unique<nurse::Tfm_main>(nullptr);
    main->show();
    int seen = 0;
    // Both answers must exist before the click, which does not return until the modal dialogs are
    // closed. The row count is copied to seen because the form is out of reach afterwards.
    ModalAnswer reminders("nurse::Tfm_Workremind", [&](QWidget* w) {
        auto* form = static_cast<Tfm_Workremind*>(w);
        seen = form->AdvListView1->rowCount();
        selectRow(*form, 3);
        form->RzBmpButton5->click();
    });
    ModalAnswer adding("Tfm_AddBl", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QTest::mouseClick(main->RzBmpButton5, Qt::LeftButton);
    EXPECT_EQ(reminders.handled(), 1);
    EXPECT_EQ(seen, 6);
    EXPECT_EQ(adding.handled(), 1);
    // The stay chosen in the reminders remains the current one even though the adding dialog was
    // rejected.
    EXPECT_EQ(dmod->ZhuYuanNo, QStringLiteral("2024000102"));
    EXPECT_EQ(dmod->RuYuanCount, QStringLiteral("1"));
}

EMR_DOCTOR_ENGINES(WorkremindTest);

}  // namespace
