// The chart's weeks on both engines: each column one calendar day from the admission, a day
// without readings kept empty in its place with no curve across it, on every desk's page
// and on screen alike; weeks without days, days before the admission, and the records
// office's stays one after the other.

#include "chart/TwdCalendar.h"
#include "tests/chart/PageFixture.h"

namespace {

using charttest::SlotRow;
using namespace charttest;

class CalendarTest : public charttest::PageFixture {
protected:
    // A day with the axillary temperature 38.0 at 4 and 16 o'clock: crosses on the 38 °C line.
    void addReadings(const QString& id, const QDate& date, int stay = 1) {
        SlotRow four, sixteen;
        four.htime = QStringLiteral("4");
        sixteen.htime = QStringLiteral("16");
        four.yb = sixteen.yb = QStringLiteral("38.0");
        addDay(id, date.toString(QStringLiteral("yyyy-MM-dd")), {four, sixteen}, stay);
    }
    // The strip of the 38 °C line (y 460) across day column `column` of the page.
    static QRect strip(int column) { return QRect(165 + 84 * column + 1, 450, 82, 21); }
};

TEST_P(CalendarTest, AWeekWithGapsKeepsEachReadingUnderItsDateOnEveryDesk) {
    // Readings on the admission day 03-01, on 03-02 and 03-03, and on 03-06: two days
    // without any between.
    for (const QDate& d : {QDate(2024, 3, 1), QDate(2024, 3, 2), QDate(2024, 3, 3), QDate(2024, 3, 6)})
        addReadings(QStringLiteral("G") + d.toString(QStringLiteral("MMdd")), d);
    const struct {
        const char* name;
        ChartOptions options;
    } desks[] = {{"doctor", ChartOptions::Doctor()},
                 {"nurse", ChartOptions::Nurse()},
                 {"records office", ChartOptions::RecordsOffice()}};
    for (const auto& desk : desks) {
        SCOPED_TRACE(desk.name);
        auto twd = renderer(desk.options);
        EXPECT_EQ(twd->PageCount(), 1);
        twd->ShowPage(1, 100, false);
        // The seven calendar days of the week, each labelled, the stored days in theirs.
        QStringList labels;
        for (int c = 0; c < 7; ++c) labels << twd->ColumnLabel(c);
        EXPECT_EQ(labels, (QStringList{"2024-03-01", "02", "03", "04", "05", "06", "07"}));
        QList<int> columns;
        for (const TTwdDate& d : twd->Days()) columns << d.column;
        EXPECT_EQ(columns, (QList<int>{0, 1, 2, 5}));
        const QImage& page = twd->PageImage();
        for (int c = 0; c < 7; ++c) {
            SCOPED_TRACE(c);
            // Every column's date is written.
            EXPECT_GT(pixels(page, QRect(165 + 84 * c + 1, 145, 82, 22), notWhite), 10);
            // Readings and their curve only in the columns of days that have them: nothing
            // joins 03-03 to 03-06 across the two empty days.
            const bool readings = c <= 2 || c == 5;
            EXPECT_EQ(pixels(page, strip(c), isBlue) > 0, readings);
        }
        // 03-06's first cross in the first slot of its own column (x 165 + 5 * 84 + 7).
        EXPECT_GT(pixels(page, QRect(165 + 5 * 84 + 3, 456, 9, 9), isBlue), 6);
        // Between days that follow each other the curve runs on: 03-02's last mark joins
        // 03-03's first across their border.
        EXPECT_TRUE(isBlue(page.pixel(165 + 84 * 2 - 2, 460)));
        // The screen shows the page as drawn.
        EXPECT_EQ(host->Canvas().copy(QRect(10, 39, 793, 1122)), page);
    }
}

TEST_P(CalendarTest, ACurveRunsOverADayEnteredWithoutItsKindButNotOverADayNeverEntered) {
    // 03-01 and 03-03 with axillary temperatures; 03-02 entered with a pulse alone; 03-04 and
    // 03-05 never entered; 03-06 with temperatures again.
    addReadings(QStringLiteral("C1"), QDate(2024, 3, 1));
    SlotRow pulse;
    pulse.htime = QStringLiteral("8");
    pulse.mb = QStringLiteral("88");
    addDay(QStringLiteral("C2"), QStringLiteral("2024-03-02"), {pulse});
    addReadings(QStringLiteral("C3"), QDate(2024, 3, 3));
    addReadings(QStringLiteral("C6"), QDate(2024, 3, 6));
    for (const ChartOptions& options : {ChartOptions::Doctor(), ChartOptions::Nurse(), ChartOptions::RecordsOffice()}) {
        SCOPED_TRACE(options.olderPage ? (options.admissionCount ? "nurse" : "records office") : "doctor");
        auto twd = renderer(options);
        twd->ShowPage(1, 100, false);
        const QImage& page = twd->PageImage();
        // The blue curve on the 38 °C line across the whole of 03-02, none over 03-04 and 03-05.
        for (int x = 165 + 84 + 1; x < 165 + 2 * 84; x += 7) EXPECT_TRUE(isBlue(page.pixel(x, 460))) << x;
        EXPECT_EQ(pixels(page, strip(3), isBlue), 0);
        EXPECT_EQ(pixels(page, strip(4), isBlue), 0);
        EXPECT_GT(pixels(page, strip(5), isBlue), 0);
    }
}

TEST_P(CalendarTest, WeeksRunFromTheAdmissionWithEmptyWeeksKept) {
    // Days in the first and the third week only.
    addReadings(QStringLiteral("W1"), QDate(2024, 3, 2));
    addReadings(QStringLiteral("W3"), QDate(2024, 3, 16));
    auto twd = renderer();
    EXPECT_EQ(twd->PageCount(), 3);
    twd->ShowPage(2, 100, false);
    EXPECT_TRUE(twd->Days().isEmpty());
    EXPECT_EQ(twd->ColumnDate(0), QDate(2024, 3, 8));
    EXPECT_EQ(twd->ColumnLabel(0), QStringLiteral("2024-03-08"));
    for (int c = 0; c < 7; ++c) EXPECT_EQ(pixels(twd->PageImage(), strip(c), isBlue), 0) << c;
    twd->ShowPage(3, 100, false);
    ASSERT_EQ(twd->Days().size(), 1);
    EXPECT_EQ(twd->Days()[0].column, 1);
    // The day of the stay follows the columns: 03-16 is the fifteenth day after the admission.
    EXPECT_EQ(twd->DayOfStayOn(twd->ColumnDate(1)), QStringLiteral("15"));
    EXPECT_EQ(twd->DayOfStay(twd->Days()[0]), QStringLiteral("15"));

    // A day dated before the admission begins the first week instead.
    addReadings(QStringLiteral("W0"), QDate(2024, 2, 28));
    EXPECT_EQ(twd->PageCount(), 3);
    twd->ShowPage(1, 100, false);
    EXPECT_EQ(twd->ColumnDate(0), QDate(2024, 2, 28));
    QList<int> columns;
    for (const TTwdDate& d : twd->Days()) columns << d.column;
    EXPECT_EQ(columns, (QList<int>{0, 3}));
}

TEST_P(CalendarTest, TheRecordsOfficeShowsTheStaysOneAfterTheOther) {
    addReadings(QStringLiteral("A1"), QDate(2024, 3, 1));
    addReadings(QStringLiteral("A2"), QDate(2024, 3, 9));
    addReadings(QStringLiteral("B1"), QDate(2024, 5, 3), 2);
    // A day an older form wrote without its stay belongs to the stay it falls in.
    run({QStringLiteral("insert into Emr_TwdDate (idNo, Zyh, date) values ('B2', ?, '2024-05-04')")}, {kStay});
    TwdCalendar calendar;
    calendar.Load(kStay, std::nullopt);
    ASSERT_EQ(calendar.WeekCount(), 3);
    EXPECT_EQ(calendar.WeekAt(1).first, QDate(2024, 3, 1));
    EXPECT_EQ(calendar.WeekAt(2).first, QDate(2024, 3, 8));
    EXPECT_EQ(calendar.WeekAt(3).first, QDate(2024, 5, 1));
    EXPECT_EQ(calendar.WeekAt(3).stay, QStringLiteral("2"));
    EXPECT_EQ(calendar.DaysOf(3), (QList<std::pair<int, QString>>{{2, "B1"}, {3, "B2"}}));
    auto twd = renderer(ChartOptions::RecordsOffice());
    EXPECT_EQ(twd->PageCount(), 3);
    twd->ShowPage(3, 100, false);
    EXPECT_EQ(twd->StayHeader().bed, QStringLiteral("115"));
    EXPECT_EQ(twd->DayOfStay(twd->Days()[0]), QStringLiteral("2"));
    // Each other desk the stay it was given.
    EXPECT_EQ(renderer(ChartOptions::Doctor(), 2)->PageCount(), 1);
    EXPECT_EQ(renderer(ChartOptions::Nurse(), 1)->PageCount(), 2);
}

EMR_CHART_ENGINES(CalendarTest);

}  // namespace
