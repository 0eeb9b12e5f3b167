// The chart page: zoom, mark positions, numerals and date labels as pure functions; pages,
// slot order and the stay header read from both engines; the page image sampled for the
// frame's lines, the marks, curves and events.

#include "chart/TTWD.h"
#include "chart/TwdImage.h"
#include "tests/chart/PageFixture.h"

#include <QPainter>
#include <QWidget>

namespace {

using charttest::SlotRow;
using namespace charttest;

class RendererTest : public charttest::PageFixture {
protected:
    // One day with the slots, drawn as page 1; on the admission day, the page's first
    // column, by default.
    QImage page(const std::vector<SlotRow>& slotList, const QStringList& dayColumns = {},
                const ChartOptions& options = ChartOptions::Doctor(), const QString& date = QStringLiteral("2024-03-01")) {
        run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
        addDay(QStringLiteral("P1"), date, slotList, 1, dayColumns);
        auto twd = renderer(options);
        twd->ShowPage(1, 100, false);
        return twd->PageImage();
    }
    static SlotRow slot(const char* htime) {
        SlotRow s;
        s.htime = QString::fromLatin1(htime);
        return s;
    }
};

TEST_P(RendererTest, FitToZoomCentresASmallPictureInItsParent) {
    struct Case {
        int zoom;
        QRect picture;
        QSize hostSize;
    } cases[] = {
        {100, QRect(10, 39, 793, 1122), QSize(803, 1161)},
        {25, QRect(307, 460, 198, 280), QSize(505, 740)},
        {200, QRect(0, 0, 1586, 2244), QSize(1586, 2244)},
    };
    auto twd = renderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(twd->FitToZoom(c.zoom), c.picture);
        EXPECT_EQ(host->size(), c.hostSize);
    }
    // The copy lands in that rectangle: white around it, the frame inside.
    twd->ShowPage(1, 25, false);
    const QImage& canvas = host->Canvas();
    ASSERT_EQ(canvas.size(), QSize(505, 740));
    EXPECT_TRUE(isWhite(canvas.pixel(300, 500)));
    EXPECT_GT(pixels(canvas, QRect(307, 460, 198, 280), notWhite), 1000);
}

TEST_P(RendererTest, TemperatureAndPulseMarksSitOnTheirRows) {
    auto twd = renderer();
    ASSERT_EQ(twd->X0(), 165);
    struct Case {
        double value;
        double centreY;   // -1: no place on the grid
    } temperatures[] = {{42.0, 240}, {41.9, 245.5}, {37.0, 515}, {36.5, 542.5}, {34.0, 680}, {33.0, 735}, {32.9, -1}},
      pulses[] = {{80, 515}, {82, 509.5}, {2, 729.5}, {180, 240}, {0, 735}, {-1, -1}};
    for (const Case& c : temperatures) {
        SCOPED_TRACE(c.value);
        const QRectF box = twd->TemperatureBox(c.value, 1);
        if (c.centreY < 0) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        EXPECT_EQ(box.size(), QSizeF(8, 8));
        EXPECT_DOUBLE_EQ(box.center().x(), 165 + 14 + 7);
        EXPECT_DOUBLE_EQ(box.center().y(), c.centreY);
    }
    for (const Case& c : pulses) {
        SCOPED_TRACE(c.value);
        const QRectF box = twd->PulseBox(c.value, 0);
        if (c.centreY < 0) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        EXPECT_DOUBLE_EQ(box.center().y(), c.centreY);
    }
    // Above the scale the value is drawn at its top: 43.2 °C at 42, pulse 190 and heart rate 195 at 180.
    SlotRow oral = slot("4"), pulse = slot("8"), heart = slot("12");
    oral.kb = QStringLiteral("43.2");
    pulse.mb = QStringLiteral("190");
    heart.xl = QStringLiteral("195");
    const QImage image = page({oral, pulse, heart});
    EXPECT_GT(pixels(image, QRect(168, 236, 9, 9), isBlack), 30);   // the oral dot on the top line
    EXPECT_GT(pixels(image, QRect(182, 236, 9, 9), isRed), 30);     // the pulse dot
    const int ring = pixels(image, QRect(196, 236, 9, 9), isRed);   // the heart-rate circle
    EXPECT_GT(ring, 10);
    EXPECT_LT(ring, 50);
}

TEST_P(RendererTest, SlotColumnsAndNumerals) {
    auto twd = renderer();
    auto older = renderer(ChartOptions::Nurse());
    struct Hour {
        const char* htime;
        int day, doctor, nurse;
    } hours[] = {{"4", 0, 0, 0},   {"8", 0, 1, 1},   {"12", 1, 8, 8}, {"16", 0, 3, 3}, {"20", 6, 40, 40},
                 {"0", 2, 17, 17}, {"24", 0, 5, 5}, {"abc", 0, -1, -1}, {"28", 0, -1, -1}};
    for (const Hour& h : hours) {
        SCOPED_TRACE(h.htime);
        EXPECT_EQ(twd->SlotColumn(QString::fromLatin1(h.htime), h.day), h.doctor);
        EXPECT_EQ(older->SlotColumn(QString::fromLatin1(h.htime), h.day), h.nurse);
    }
    const std::pair<int, const char*> numerals[] = {{0, "零"}, {7, "七"}, {10, "一十"}, {15, "一十五"}, {20, "二十"}, {59, "五十九"}};
    for (const auto& [n, text] : numerals) EXPECT_EQ(TTWD::ChineseNumber(n), QString::fromUtf8(text)) << n;
    EXPECT_EQ(TTWD::EventTimeText(QDateTime(QDate(1899, 12, 30), QTime(8, 5))), QStringLiteral("八时五分"));
    EXPECT_EQ(TTWD::EventTimeText(QDateTime(QDate(2024, 3, 1), QTime(10, 25))), QStringLiteral("一十时二十五分"));
    EXPECT_EQ(TTWD::EventTimeText(QDateTime()), QStringLiteral("零时零分"));
}

TEST_P(RendererTest, DayLabelsShortenWithinAMonthAndAYear) {
    struct Case {
        QStringList dates, labels;
    } cases[] = {
        {{"2012-07-30", "2012-07-31", "2012-08-01", "2012-08-02"}, {"2012-07-30", "31", "08-01", "02"}},
        {{"2011-12-31", "2012-01-01", "2012-01-02"}, {"2011-12-31", "2012-01-01", "02"}},
        {{"2012-07-30", "未知", "2012-07-31"}, {"2012-07-30", "未知", "31"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TTWD::DayLabels(c.dates), c.labels);
    // A page's seven days from its week's first: a week across the end of a month.
    addDay(QStringLiteral("P1"), QStringLiteral("2024-03-30"));
    auto twd = renderer();
    twd->ShowPage(5, 100, false);
    QStringList labels;
    for (int column = 0; column < 7; ++column) labels << twd->ColumnLabel(column);
    EXPECT_EQ(labels, (QStringList{"2024-03-29", "30", "31", "04-01", "02", "03", "04"}));
    ASSERT_EQ(twd->Days().size(), 1);
    EXPECT_EQ(twd->Days()[0].label, QStringLiteral("30"));
}

TEST_P(RendererTest, SevenDaysMakeAPage) {
    struct Case {
        int days, pages;
    } cases[] = {{0, 0}, {7, 1}, {8, 2}, {9, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        run({QStringLiteral("delete from Erm_TwdSub"), QStringLiteral("delete from Emr_TwdDate")});
        addDays(c.days);
        addDays(3, QDate(2024, 5, 2), 2);   // the other stay's days never count
        auto twd = renderer();
        EXPECT_EQ(twd->PageCount(), c.pages);
    }
    auto twd = renderer();
    const auto datesOf = [&](int page) {
        twd->ShowPage(page, 100, false);
        QStringList dates;
        for (const TTwdDate& d : twd->Days()) dates << d.date;
        return dates;
    };
    EXPECT_EQ(datesOf(1).size(), 7);
    EXPECT_EQ(datesOf(1).first(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(datesOf(2), (QStringList{"2024-03-08", "2024-03-09"}));
    EXPECT_TRUE(datesOf(3).isEmpty());
    // The other stay: its own days and its own header.
    auto second = renderer(ChartOptions::Doctor(), 2);
    EXPECT_EQ(second->PageCount(), 1);
    second->ShowPage(1, 100, false);
    EXPECT_EQ(second->Days().size(), 3);
    EXPECT_EQ(second->StayHeader().bed, QStringLiteral("115"));
    EXPECT_EQ(second->StayHeader().admissionDate, QStringLiteral("2024-05-01"));
    EXPECT_EQ(second->StayHeader().name, QStringLiteral("刘桂英"));
    EXPECT_EQ(twd->StayHeader().bed, QStringLiteral("102"));
    EXPECT_EQ(twd->StayHeader().department, QStringLiteral("内科"));
}

TEST_P(RendererTest, MidnightIsTheLastSlotOfItsDay) {
    std::vector<SlotRow> slotList;
    for (const char* h : {"0", "12", "abc", "4", "20"}) slotList.push_back(slot(h));
    addDay(QStringLiteral("P1"), QStringLiteral("2024-03-05"), slotList);
    auto twd = renderer();
    twd->ShowPage(1, 100, false);
    ASSERT_EQ(twd->Days().size(), 1);
    QStringList hours;
    for (const Ttwdatesub& s : twd->Days()[0].times) hours << s.htime;
    EXPECT_EQ(hours, (QStringList{"4", "12", "20", "0"}));
}

TEST_P(RendererTest, TheFrameLinesHaveTheirColoursAndWidths) {
    auto twd = renderer();
    twd->ShowPage(1, 100, false);
    const QImage& image = twd->PageImage();
    ASSERT_EQ(image.size(), QSize(793, 1122));
    const int x = 165 + 84 + 7;   // inside a slot column of day 2
    struct Line {
        int y;
        bool (*colour)(QRgb);
        bool wide;
    } lines[] = {{240 + 11 * 25, isRed, true},  {240 + 11 * 24, isBlack, false}, {240 + 11 * 5, isBlack, true},
                 {240 + 11 * 40, isBlack, true}, {240 + 11 * 41, isBlack, false}, {791 + 22 * 3, isBlack, false},
                 {1013, isBlack, true},          {144, isBlack, true}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.y);
        EXPECT_TRUE(l.colour(image.pixel(x, l.y)));
        // A 2-pixel line covers its row and half of each neighbour; a 1-pixel line its row alone.
        EXPECT_EQ(!isWhite(image.pixel(x, l.y - 1)), l.wide);
        EXPECT_EQ(!isWhite(image.pixel(x, l.y + 1)), l.wide);
        EXPECT_TRUE(isWhite(image.pixel(x, l.y - 2)));
        EXPECT_TRUE(isWhite(image.pixel(x, l.y + 2)));
    }
    // Day separators red, slot separators black, each one pixel.
    EXPECT_TRUE(isRed(image.pixel(165 + 84, 600)));
    EXPECT_TRUE(isWhite(image.pixel(165 + 83, 600)));
    EXPECT_TRUE(isWhite(image.pixel(165 + 85, 600)));
    EXPECT_TRUE(isBlack(image.pixel(165 + 14, 600)));
    EXPECT_TRUE(isWhite(image.pixel(165 + 15, 600)));
    // The borders.
    EXPECT_TRUE(isBlack(image.pixel(20, 600)));
    EXPECT_TRUE(isBlack(image.pixel(793 - 40, 600)));
    // The page is white outside the frame.
    EXPECT_TRUE(isWhite(image.pixel(5, 600)));
    EXPECT_TRUE(isWhite(image.pixel(400, 1100)));
}

TEST_P(RendererTest, AReadingAboveTheScaleStandsAtItsEdgeWithAnArrowAndItsValue) {
    // Axillary 44 °C at 4 o'clock and pulse 200 at 8, which the entry takes: on the top
    // line, each with an arrow and its value under it in its colour; 40.2 and 150 have
    // their place on the scale and no mark.
    for (const ChartOptions& options : {ChartOptions::Doctor(), ChartOptions::Nurse()}) {
        SCOPED_TRACE(options.olderPage ? "older page" : "doctor's page");
        for (const bool above : {true, false}) {
            SlotRow temperature = slot("4"), pulse = slot("8");
            temperature.yb = above ? QStringLiteral("44") : QStringLiteral("40.2");
            pulse.mb = above ? QStringLiteral("200") : QStringLiteral("150");
            const QImage image = page({temperature, pulse}, {}, options);
            const int xt = 165 + 7, xp = 165 + 14 + 7;
            if (above) {
                EXPECT_GT(pixels(image, QRect(xt - 4, 236, 9, 9), isBlue), 6);   // the cross on the top line
                EXPECT_GT(pixels(image, QRect(xp - 4, 236, 9, 9), isRed), 30);   // the pulse dot
            }
            const int arrowT = pixels(image, QRect(xt - 3, 245, 7, 10), isBlue);
            const int valueT = pixels(image, QRect(xt - 10, 254, 21, 11), isBlue);
            const int arrowP = pixels(image, QRect(xp - 3, 267, 7, 10), isRed);
            const int valueP = pixels(image, QRect(xp - 10, 276, 21, 11), isRed);
            if (above) {
                EXPECT_GT(arrowT, 8);
                EXPECT_GT(valueT, 10);
                EXPECT_GT(arrowP, 8);
                EXPECT_GT(valueP, 10);
            } else {
                EXPECT_EQ(arrowT + valueT, 0);
                EXPECT_EQ(arrowP + valueP, 0);
            }
        }
    }
}

TEST_P(RendererTest, MorningAndAfternoonStandAboveTheirLine) {
    auto twd = renderer();
    twd->ShowPage(1, 100, false);
    const QImage& image = twd->PageImage();
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const int x = 165 + 84 * k;
        for (int half : {0, 42}) {
            // "上 午" and "下 午" are written between the row's top (216) and its line (228)...
            EXPECT_GT(pixels(image, QRect(x + half + 2, 217, 38, 10), notWhite), 20);
            // ...and no stroke of them reaches below it, into the hours (whose digits begin
            // lower down), away from the slot separators.
            for (int j = 0; j < 3; ++j) {
                const int left = x + half + 14 * j + 2;
                EXPECT_EQ(pixels(image, QRect(left, 229, 10, 2), notWhite), 0) << half + 14 * j;
            }
        }
    }
}

TEST_P(RendererTest, CoolingDrawsACircleAndADashedLine) {
    SlotRow s = slot("4");
    s.yb = QStringLiteral("38.4");
    s.wljw = QStringLiteral("37.5");
    const QImage image = page({s});
    // The blue cross at row 18, the red circle at row 23 raised half a row.
    const int x = 165 + 7;
    EXPECT_GT(pixels(image, QRect(x - 4, 240 + 198 - 4, 9, 9), isBlue), 6);
    const double circleY = 240 + 11 * 23 - 5.5;
    EXPECT_GT(pixels(image, QRect(x - 5, int(circleY) - 5, 11, 11), isRed), 10);
    EXPECT_TRUE(isWhite(image.pixel(x + 2, int(circleY) - 1)) || !isRed(image.pixel(x + 2, int(circleY) - 1)));
    // Dashed: red with gaps between the two marks.
    int red = 0, gaps = 0;
    for (int y = 445; y <= 478; ++y) (isRed(image.pixel(x, y)) ? red : gaps) += 1;
    EXPECT_GT(red, 8);
    EXPECT_GT(gaps, 3);
    // The older page draws no cooling.
    const QImage older = page({s}, {}, ChartOptions::Nurse());
    EXPECT_EQ(pixels(older, QRect(x - 5, int(circleY) - 5, 11, 11), isRed), 0);
}

TEST_P(RendererTest, APulseOnItsTemperaturesDegreeIsACircle) {
    struct Case {
        const char* yb;
        bool outline;
    } cases[] = {{"38.2", true}, {"37.6", false}, {"", false}, {"abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yb);
        SlotRow s = slot("4");
        s.yb = QString::fromLatin1(c.yb);
        s.mb = QStringLiteral("100");
        const QImage image = page({s});
        // Pulse 100 is row 20; its centre sits on that (black) line.
        const QRgb centre = image.pixel(165 + 7, 240 + 220);
        EXPECT_EQ(isRed(centre), !c.outline);
        EXPECT_GT(pixels(image, QRect(165 + 2, 240 + 220 - 5, 11, 11), isRed), 8);
    }
}

TEST_P(RendererTest, CurvesJoinTheMarksOfThePageInTimeOrder) {
    // Two days with slots at 4 and 16 only: one blue polyline through four crosses.
    std::vector<SlotRow> first{slot("4"), slot("16")}, second{slot("4"), slot("16")};
    first[0].yb = QStringLiteral("37");
    first[1].yb = QStringLiteral("37");
    second[0].yb = QStringLiteral("37");
    second[1].yb = QStringLiteral("abc");   // left out: the curve goes on to the next mark
    addDay(QStringLiteral("P1"), QStringLiteral("2024-03-01"), first);
    addDay(QStringLiteral("P2"), QStringLiteral("2024-03-02"), second);
    auto twd = renderer();
    twd->ShowPage(1, 100, false);
    const QImage& image = twd->PageImage();
    // Along the 37 °C line between the crosses the curve is blue over the red line.
    for (int x : {180, 200, 230, 250}) EXPECT_TRUE(isBlue(image.pixel(x, 515))) << x;
    // Nothing beyond the last mark (slot 0 of day 2, x 256).
    EXPECT_FALSE(isBlue(image.pixel(290, 515)));
}

TEST_P(RendererTest, EventsStandAtTheTopOrFromTheLowLine) {
    SlotRow op = slot("8");
    op.event = QStringLiteral("手术");
    op.eventtime = QDateTime(QDate(1899, 12, 30), QTime(8, 5));
    SlotRow low = slot("12");
    low.event = QStringLiteral("体温不升");
    const QImage image = page({op, low});
    const int c1 = 165 + 14, c2 = 165 + 28;
    EXPECT_GT(pixels(image, QRect(c1, 241, 14, 22), isRed), 10);    // 手术
    EXPECT_TRUE(isRed(image.pixel(c1 + 7, 272)));                     // the dash
    EXPECT_GT(pixels(image, QRect(c1, 285, 14, 50), isRed), 20);    // 八时五分
    EXPECT_EQ(pixels(image, QRect(c2 + 1, 241, 12, 22), isRed), 0);
    EXPECT_GT(pixels(image, QRect(c2, 681, 14, 44), isRed), 20);    // 体温不升 from 34 °C
    // The older page writes every event at the top.
    const QImage older = page({op, low}, {}, ChartOptions::Nurse());
    EXPECT_GT(pixels(older, QRect(c2, 241, 14, 22), isRed), 10);
    EXPECT_EQ(pixels(older, QRect(c2 + 1, 681, 12, 44), isRed), 0);
}

TEST_P(RendererTest, DayValuesAndBloodPressure) {
    const QRect weight(165 + 1, 813 + 1, 82, 20), firstHalf(165 + 1, 764, 40, 26), secondHalf(165 + 43, 764, 40, 26);
    struct Case {
        QStringList columns;
        bool weightShown, first, second;
    } cases[] = {
        {{"edt_TZ", "65", "xy1", "120/80", "xy2", "/"}, true, true, false},
        // A day from the nurse workstation: its older weight column stands in.
        {{"tz", "65", "xy1", "120", "xy2", " 118/76 "}, true, false, true},
        {{}, false, false, false},
    };
    QImage reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns.join(QLatin1Char(',')).toStdString());
        const QImage image = page({}, c.columns);
        EXPECT_EQ(pixels(image, weight, notWhite) > 0, c.weightShown);
        EXPECT_EQ(pixels(image, firstHalf, notWhite) > 0, c.first);
        EXPECT_EQ(pixels(image, secondHalf, notWhite) > 0, c.second);
        if (reference.isNull()) {
            reference = image.copy(weight);
        } else if (c.weightShown) {
            EXPECT_EQ(image.copy(weight), reference);
        }
    }
}

TEST_P(RendererTest, APageWithBadValuesIsStillDrawnAndDrawsAlikeEachTime) {
    std::vector<SlotRow> slotList;
    for (const char* h : {"4", "8", "12", "16", "20", "0"}) {
        SlotRow s = slot(h);
        s.hx = QStringLiteral("20");
        s.yb = QStringLiteral("37.2");
        s.mb = QStringLiteral("88");
        slotList.push_back(s);
    }
    slotList[1].yb = QStringLiteral("三十七");
    slotList[2].mb = QStringLiteral("x");
    addDay(QStringLiteral("P1"), QStringLiteral("2024-03-01"), slotList);
    auto twd = renderer();
    twd->ShowPage(1, 100, false);
    const QImage once = twd->PageImage();
    twd->ShowPage(1, 200, false);
    twd->ShowPage(1, 100, false);
    EXPECT_EQ(twd->PageImage(), once);
    // The good values of the day are there: crosses in slots 0 and 5, respiration alternating.
    EXPECT_GT(pixels(once, QRect(165 + 3, 240 + 11 * 24 - 5, 9, 9), isBlue), 6);
    EXPECT_GT(pixels(once, QRect(165 + 70 + 3, 240 + 11 * 24 - 5, 9, 9), isBlue), 6);
    EXPECT_GT(pixels(once, QRect(165, 736, 14, 13), isBlue), 4);        // top
    EXPECT_EQ(pixels(once, QRect(165, 750, 14, 12), isBlue), 0);
    EXPECT_GT(pixels(once, QRect(165 + 14, 750, 14, 12), isBlue), 4);   // bottom
}

TEST_P(RendererTest, EveryPageShowsTheStoredDayOfTheStayElseCountsIt) {
    // 2024-03-05, the fifth column of the first week (the admission on 2024-03-01 its first).
    const QString day = QStringLiteral("2024-03-05");
    const ChartOptions doctor = ChartOptions::Doctor(), nurse = ChartOptions::Nurse();
    const QRect zyts(165 + 4 * 84 + 1, 169, 82, 22), label(300, 1122 - 105, 200, 18);
    const QImage four = page({}, {"edt_zyts", "4"}, doctor, day);
    // The fourth day after the admission: counted where the day holds none, on the older
    // page and the doctor's alike.
    const QImage older = page({}, {}, nurse, day);
    EXPECT_EQ(older.copy(zyts), four.copy(zyts));
    EXPECT_NE(older.copy(label), four.copy(label));   // "第    周"
    EXPECT_EQ(page({}, {}, doctor, day).copy(zyts), four.copy(zyts));
    // Counting from the admission day makes it the fifth.
    auto counted = renderer(nurse);
    counted->ShowPage(1, 100, true);
    const QImage fifth = page({}, {"edt_zyts", "5"}, doctor, day);
    EXPECT_EQ(counted->PageImage().copy(zyts), fifth.copy(zyts));
    // A stored count is shown as it stands on every page.
    EXPECT_EQ(page({}, {"edt_zyts", "9"}, nurse, day).copy(zyts), page({}, {"edt_zyts", "9"}, doctor, day).copy(zyts));
    EXPECT_NE(page({}, {"edt_zyts", "9"}, doctor, day).copy(zyts), four.copy(zyts));
}

EMR_CHART_ENGINES(RendererTest);

}  // namespace
