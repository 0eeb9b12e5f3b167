// The renderer: the fixed frame of every page (title block, grid, row titles, scales, legend).
#include "chart/TTWD.h"

#include <QPainter>

namespace {

const QColor Black(0, 0, 0), Red(255, 0, 0), Blue(0, 0, 255);
const QString Song = QStringLiteral("宋体"), Hei = QStringLiteral("黑体"), Tahoma = QStringLiteral("Tahoma");

// One header field: its caption's box and the ends of the underline on which DrawPageData writes
// the value.
struct HeaderLabel {
    const char* text;
    QRectF label;
    double lineFrom, lineTo;
};

// The doctor's title fields and the older forms' seven.
const HeaderLabel DoctorLabels[] = {
    {"姓名", {40, 120, 45, 18}, 75, 135},       {"科室", {155, 120, 55, 18}, 200, 270},
    {"床号", {280, 120, 55, 18}, 325, 380},     {"入院日期", {400, 120, 75, 18}, 465, 560},
    {"住院号", {560, 120, 75, 18}, 620, 685},
};
// These values are drawn by the olderPage branch of DrawPageData, whose cells start at the same
// lineFrom positions.
const HeaderLabel OlderLabels[] = {
    {"姓名", {20, 120, 45, 18}, 60, 130},       {"性别", {130, 120, 40, 18}, 165, 195},
    {"年龄", {195, 120, 40, 18}, 230, 270},     {"病区", {270, 120, 40, 18}, 305, 385},
    {"床号", {385, 120, 40, 18}, 420, 460},     {"入院日期", {455, 120, 70, 18}, 520, 610},
    {"住院号", {605, 120, 60, 18}, 660, 740},
};

}  // namespace

// Columns run through the whole week, six to a day, and rows go down from 240. Column 7, row 25 is
// the second slot of the second day, at X0() + 98 and 240 + 275 = 515, the 37 °C line. Marks are
// placed from this cell, so its sizes must agree with the lines in DrawGrid.
QRectF TTWD::GridCell(int column, int row) const { return QRectF(X0() + 14.0 * column, 240 + 11.0 * row, 14, 11); }

// Paints the whole page white first, so it must come before DrawGrid and DrawPageData or it would
// wipe out their work.
void TTWD::DrawTitleBlock() {
    QPainter& p = painter();
    p.fillRect(QRectF(0, 0, W, H), Qt::white);
    drawText(QRectF(20, 50, W, 80), hospitalName_.trimmed() + QStringLiteral("体温单"), Hei, 28, Black,
             Qt::AlignCenter);
    const bool older = options_.olderPage;
    // A generic lambda, because the two label arrays differ in length and each must keep its array
    // type for the range loop.
    const auto draw = [&](const auto& labels) {
        for (const HeaderLabel& l : labels) {
            drawText(l.label, QString::fromUtf8(l.text), Song, 12, Black, Qt::AlignHCenter | Qt::AlignBottom);
            line(l.lineFrom, 138, l.lineTo, 138, Black);
        }
    };
    if (older)
        draw(OlderLabels);
    else
        draw(DoctorLabels);
    // The spaces between the two characters leave room for the page number that DrawPageData
    // writes.
    drawText(QRectF(20, H - 105, W, 18), older ? QStringLiteral("第    周") : QStringLiteral("第    页"), Song, 12,
             Black, Qt::AlignHCenter | Qt::AlignBottom);
}

// Lines are painted over one another in this order, so where two cross or coincide the later one
// shows.
void TTWD::DrawGrid() {
    const double x0 = X0(), right = W - 40;
    // Borders.
    line(20, 144, right, 144, Black, 2);
    line(20, 143, 20, 1015, Black, 2);
    line(right, 143, right, 1015, Black, 2);
    // The four top rows.
    for (double y : {168, 192, 216, 240}) line(20, y, right, y, Black);
    // Day separators.
    for (int k = 0; k <= 6; ++k) line(x0 + 84 * k, 144, x0 + 84 * k, 1012, Red);
    // The grid: every fifth line strong, the 37 °C line red.
    for (int r = 0; r <= 44; ++r) {
        // Five rows make one degree, with 42 °C at row 0, so row 25 is 42 - 5 = 37 °C. Row 45
        // falls on 735 and is ruled with the rows below instead.
        const double y = 240 + 11 * r;
        if (r % 5 == 0 && r != 0)
            line(x0, y, right, y, r == 25 ? Red : Black, 2);
        else
            line(x0, y, right, y, Black);
    }
    // Respiration, blood pressure and the lower table.
    for (double y : {735, 763, 791}) line(20, y, right, y, Black);
    // Ten lines enclose nine rows, from 791 to 989. The doctor's page fills five of them and the
    // older page eight; the rest stay empty.
    for (int i = 0; i <= 9; ++i) line(20, 791 + 22 * i, right, 791 + 22 * i, Black);
    line(20, 1013, right, 1013, Black, 2);
    // Scale divider, slot separators, blood-pressure halves.
    line(x0 - 55, 735, x0 - 55, 240, Black);
    // Every sixth line is skipped because a red day separator already stands there and would be
    // painted over in black. The lines reach down to 763, so they divide the respiration row as
    // well.
    for (int k = 1; k <= 41; ++k)
        if (k % 6 != 0) line(x0 + 14 * k, 763, x0 + 14 * k, 240, Black);
    // Splits each day's blood-pressure cell into the halves that drawDayValues fills with xy1 and
    // xy2.
    for (int k = 0; k <= 6; ++k) line(x0 + 84 * k + 42, 791, x0 + 84 * k + 42, 763, Black);
    // The time row.
    static const char* const hours[] = {"4", "8", "12", "16", "20", "0"};
    for (int k = 0; k <= 6; ++k) {
        const double x = x0 + 84 * k;
        line(x, 228, x + 84, 228, Black);
        line(x + 42, 240, x + 42, 216, Black);
        for (int j = 0; j <= 5; ++j) line(x + 14 * j, 240, x + 14 * j, 228, Black);
        // Between the row's top and its line at 228, so the line does not cross the words.
        drawText(QRectF(x, 216, 42, 12), QStringLiteral("上 午"), Song, 10, Black, Qt::AlignCenter);
        drawText(QRectF(x + 42, 216, 42, 12), QStringLiteral("下 午"), Song, 10, Black, Qt::AlignCenter);
        // Column j is the slot SlotColumn returns for this hour: "4" is column 0, and the closing
        // "0" is midnight at the end of the day, column 5.
        for (int j = 0; j <= 5; ++j)
            drawText(QRectF(x + 14 * j, 228, 14, 14), QString::fromLatin1(hours[j]), Tahoma, 9,
                     (j == 0 || j >= 4) ? Red : Black, Qt::AlignCenter);
    }
    drawRowTitles();
    drawScalesAndLegend();
}

// Titles keep the same height as the row they name, so a change to a row line in DrawGrid needs
// the matching y and height changed here.
void TTWD::drawRowTitles() {
    struct Title {
        double y, height;
        const char* text;
    };
    static const Title top[] = {
        {144, 24, "日      期"},      {168, 24, "住 院 日 数"},    {192, 24, "手术后天数"},
        {216, 24, "时      间"},      {735, 28, "呼 吸（次/分）"}, {763, 28, "血 压（mmHg）"},
    };
    // Listed in the order drawDayValues writes the values for this page.
    static const char* const doctorLower[] = {"大 便（次/日）", "体 重（kg）", "24小时入液量(ml)",
                                              "24小时出液量(ml)", "尿量(ml)"};
    static const char* const olderLower[] = {"总入液量（ml）", "大 便（次）", "尿 量（ml）", "其 它",
                                             "排 出 量",       "体 重（kg）", "皮 试",       "其 它"};
    const auto title = [&](double y, double height, const char* text) {
        drawText(QRectF(27, y, X0() - 20, height), QString::fromUtf8(text), Song, 13, Black,
                 Qt::AlignLeft | Qt::AlignVCenter);
    };
    for (const Title& t : top) title(t.y, t.height, t.text);
    // Counts from 0 here, while lower() in drawDayValues counts from 1; both put the first row at
    // 791.
    int row = 0;
    if (options_.olderPage)
        for (const char* t : olderLower) title(791 + 22 * row++, 22, t);
    else
        for (const char* t : doctorLower) title(791 + 22 * row++, 22, t);
}

// The pulse scale stands left of the divider at x0 - 55 and the temperature scale right of it,
// both in steps of five grid rows.
void TTWD::drawScalesAndLegend() {
    const double x0 = X0();
    const int flags = Qt::AlignCenter;
    if (options_.olderPage) {
        drawText(QRectF(21, 241, 35, 16), QStringLiteral("脉  搏"), Song, 13, Red, flags);
        drawText(QRectF(14, 257, 49, 16), QStringLiteral("(次/分)"), Song, 13, Red, flags);
        drawText(QRectF(x0 - 54, 241, 33, 16), QStringLiteral("体 温"), Song, 13, Red, flags);
    } else {
        drawText(QRectF(21, 241, 35, 16), QStringLiteral("脉搏"), Song, 13, Red, flags);
        drawText(QRectF(x0 - 54, 241, 33, 16), QStringLiteral("体温"), Song, 13, Red, flags);
    }
    for (int i = 0; i <= 8; ++i) {
        // Lifts each number 8 pixels so that its 20-pixel box straddles the strong line. For i =
        // 5, y is 240 + 275 - 8 = 507, beside the line at 515, with 80 beats and 37°. The first
        // number is not lifted, since it would run into the time row.
        const double y = i == 0 ? 240 : 240 + 11 * (5 * i) - 8;
        drawText(QRectF(x0 - 95, y, 40, 20), QString::number(180 - 20 * i), Song, 13, Red, flags);
        drawText(QRectF(x0 - 30, y, 40, 20), QString::number(42 - i) + QStringLiteral("°"), Song, 13, Black, flags);
    }
    // The legend: each label with its mark.
    static const char* const labels[] = {"口 表", "腋 表", "肛 表", "脉 搏", "心 率"};
    // Shares its index with labels and with the switch below, so a new entry needs all three and
    // the loop bound changed.
    static const int ys[] = {590, 610, 633, 656, 679};
    for (int i = 0; i < 5; ++i) {
        const int x = 25, y = ys[i];
        drawText(QRectF(x, y, 40, 40), QString::fromUtf8(labels[i]), Song, 13, Black, flags);
        const QRectF box(x + 40, y + 13, 10, 10);
        // The marks repeat those of plotTemperature and plotPulse: filled or hollow circles, and a
        // blue cross for axillary. Change them together, or the legend no longer explains the
        // curves.
        switch (i) {
        case 0: ellipse(box, Black, true); break;
        case 1:
            line(x + 40, y + 12, x + 52, y + 24, Blue);
            line(x + 52, y + 12, x + 40, y + 24, Blue);
            break;
        case 2: ellipse(box, Black, false); break;
        case 3: ellipse(box, Red, true); break;
        default: ellipse(box, Red, false); break;
        }
    }
}
