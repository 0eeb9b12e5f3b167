// The renderer: the stay's days read for a page, the header, and the day values drawn.
#include "chart/TTWD.h"

#include "chart/TwdDayReader.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QPainter>
#include <algorithm>

namespace {

const QColor Black(0, 0, 0);
const QString Song = QStringLiteral("宋体"), Tahoma = QStringLiteral("Tahoma");

// A NULL field comes back as empty text, which draws as nothing.
QString text(const db::Query& q, const char* name) { return q.field(QString::fromLatin1(name)).toString(); }

}  // namespace

// PageCount and LoadPage both pass this to calendar_.Load, so the number of pages and the week
// picked for a page come from the same selection of stays.
std::optional<int> TTWD::stayCount() const {
    if (options_.admissionCount) return ruyuancount_;
    return std::nullopt;
}

// Reloads the shared calendar_ but leaves week_ and days_ as the last LoadPage set them.
int TTWD::PageCount() {
    calendar_.Load(zyh_, stayCount());
    return calendar_.WeekCount();
}

// Needs zyh_ and page_ set beforehand. It fills week_, which ReadStayHeader, ColumnDate and the
// day counts all use, so it has to run before them.
void TTWD::LoadPage() {
    days_.clear();
    calendar_.Load(zyh_, stayCount());
    week_ = calendar_.WeekAt(page_);
    for (const auto& [column, key] : calendar_.DaysOf(page_)) {
        TTwdDate d;
        // A day that cannot be read is left out of days_, so its column is drawn like a day never
        // entered and the curves do not run across it.
        if (!TwdDayReader::Read(key, d)) continue;
        // Set after the read, so the calendar's column stands whatever the reader put in the
        // record.
        d.column = column;
        days_ << d;
    }
}

// Run after LoadPage, since week_.stay may choose the stay. The header is cleared first, so
// without a connection or a matching row the fields print blank instead of showing the previous
// patient's.
void TTWD::ReadStayHeader() {
    header_ = {};
    if (!DMod || !DMod->db) return;
    QString sql = QStringLiteral(
        "select a.PeopleName, a.Sex, a.ZHAGE, a.BingQu, a.ChuangHao, a.RuYuanDate, b.ksmc from EMR_DOC_EMR_INFO a"
        " left join emr_kb b on a.TagReciveUnitID = b.bh where a.ZhuYuanNo = ?");
    // The values bind by position, so they must be appended in the order of the question marks in
    // the SQL.
    QVariantList values{zyh_};
    // The stay of the week shown, where the chart holds several.
    bool isCount = false;
    // Empty or non-numeric text leaves isCount false, and the query then goes by ZhuYuanNo alone
    // unless admissionCount is set.
    const int weekStay = week_.stay.toInt(&isCount);
    if (options_.admissionCount || isCount) {
        sql += QStringLiteral(" and a.RuYuanCount = ?");
        // With admissionCount set, ruyuancount_ wins even where the week carries a stay number of
        // its own.
        values << (options_.admissionCount ? ruyuancount_ : weekStay);
    }
    db::Query q;
    if (DMod->db->Query(q, sql, true, values) == 0) return;
    q.first();
    header_.name = text(q, "PeopleName");
    header_.department = text(q, "ksmc");
    header_.bed = text(q, "ChuangHao");
    header_.sex = text(q, "Sex");
    header_.age = text(q, "ZHAGE");
    header_.ward = text(q, "BingQu");
    // Kept as a date for counting days and as text for drawing. A NULL becomes an invalid date,
    // whose text is empty.
    header_.admission = q.field(QStringLiteral("RuYuanDate")).toDateTime().date();
    header_.admissionDate = header_.admission.toString(QStringLiteral("yyyy-MM-dd"));
}

// An invalid date means "no such day" to the callers: a column outside 0 to 6, or a page without a
// week.
QDate TTWD::ColumnDate(int column) const {
    return week_.first.isValid() && column >= 0 && column <= 6 ? week_.first.addDays(column) : QDate();
}

// The week's own admission date goes first, because a chart can hold several stays; the header's
// is the fallback and needs ReadStayHeader to have run.
QString TTWD::DayOfStayOn(const QDate& date) const {
    const QDate admission = week_.admission.isValid() ? week_.admission : header_.admission;
    if (!date.isValid() || !admission.isValid()) return {};
    // Admitted on the 1st, the 3rd gives 2 + 1 = "3" when countFromAdmission_ is set, otherwise
    // "2". The day of admission is then "1" or blank, and earlier days are blank.
    const qint64 n = admission.daysTo(date) + (countFromAdmission_ ? 1 : 0);
    return n > 0 ? QString::number(n) : QString();
}

// A stored day number overrides the count and is returned untrimmed; blanks alone count as nothing
// stored.
QString TTWD::DayOfStay(const TTwdDate& day) const {
    if (!day.edt_zyts.trimmed().isEmpty()) return day.edt_zyts;
    return DayOfStayOn(TwdCalendar::ReadDate(day.date));
}

// Zero and negative results are blanked, so only a positive count is printed.
QString TTWD::DaysAfterOperationOn(const QDate& date) const {
    const int n = calendar_.DaysAfterOperation(week_.stay, date);
    return n > 0 ? QString::number(n) : QString();
}

QString TTWD::DaysAfterOperation(const TTwdDate& day) const {
    const QString typed = day.DaysAfterOperation();
    if (!typed.trimmed().isEmpty()) return typed;
    return DaysAfterOperationOn(TwdCalendar::ReadDate(day.date));
}

// Returns exactly one label per input, which FormatDayLabels relies on when it indexes the result.
// A week from 30 December reads as the full date, "31", the full date again for the new year, then
// "02".
QStringList TTWD::DayLabels(const QStringList& dates) {
    QStringList labels;
    bool remembered = false;
    int year = 0, month = 0;
    for (const QString& text : dates) {
        labels << text;
        // Text that is no date stays as its own label and is skipped in the comparison, so the
        // next date is shortened against the last valid one.
        const QDate date = TwdCalendar::ReadDate(text);
        if (!date.isValid()) continue;
        if (remembered && date.year() == year && date.month() == month)
            labels.last() = date.toString(QStringLiteral("dd"));
        else if (remembered && date.year() == year)
            labels.last() = date.toString(QStringLiteral("MM-dd"));
        // Each date is compared with the one before it, not with the first, so the month appears
        // once where it changes and the days after it are short again.
        year = date.year();
        month = date.month();
        remembered = true;
    }
    return labels;
}

// Labels come from the week's calendar, not from days_, so columns without a record are labelled
// too and a missing day cannot change how the next one is shortened.
void TTWD::FormatDayLabels() {
    QStringList dates;
    for (int c = 0; c < 7; ++c) {
        const QDate date = ColumnDate(c);
        dates << (date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    }
    const QStringList labels = DayLabels(dates);
    for (int c = 0; c < 7; ++c) labels_[c] = labels[c];
    for (TTwdDate& d : days_)
        if (d.column >= 0 && d.column <= 6) d.label = labels_[d.column];
}

// Uses what LoadPage and ReadStayHeader left behind. Labels are made before the column heads that
// print them.
void TTWD::DrawPageData() {
    // (-1, -1) is the mark joins() takes for "no previous point"; without the reset, a curve would
    // start from the last mark of the page drawn before.
    for (QPointF& p : previous_) p = QPointF(-1, -1);
    // The alternation starts afresh, so a page looks the same however often it is drawn.
    respirations_ = 0;
    FormatDayLabels();
    const int topLeft = Qt::AlignLeft | Qt::AlignTop;
    if (options_.olderPage) {
        const struct {
            const QString& value;
            QRectF cell;
        } cells[] = {{header_.name, {60, 122, 70, 18}},     {header_.sex, {165, 122, 30, 18}},
                     {header_.age, {230, 122, 40, 18}},     {header_.ward, {305, 122, 80, 18}},
                     {header_.bed, {420, 122, 40, 18}},     {header_.admissionDate, {520, 122, 90, 18}},
                     {zyh_, {660, 122, 80, 18}}};
        for (const auto& c : cells) drawText(c.cell, c.value, Song, 13, Black, topLeft);
    } else {
        // Each left edge equals the lineFrom of the matching DoctorLabels entry, so the value sits
        // on its underline; the older cells follow OlderLabels likewise. Move both together.
        drawText(QRectF(75, 122, 60, 18), header_.name, Song, 13, Black, topLeft);
        drawText(QRectF(200, 122, 80, 18), header_.department, Song, 13, Black, topLeft);
        drawText(QRectF(325, 122, 55, 18), header_.bed, Song, 13, Black, topLeft);
        drawText(QRectF(465, 122, 95, 18), header_.admissionDate, Song, 13, Black, topLeft);
        drawText(QRectF(620, 122, 75, 18), zyh_, Song, 13, Black, topLeft);
    }
    // Centred over the same width as the footer words from DrawTitleBlock, so the number lands in
    // the gap they leave.
    drawText(QRectF(20, H - 103, W, 18), QString::number(page_), Song, 13, Black, Qt::AlignCenter);
    for (int c = 0; c < 7; ++c) drawColumnHeads(c);
    for (const TTwdDate& day : days_) {
        if (day.column < 0 || day.column > 6) continue;
        drawDayValues(day);
        // DrawSlot carries previous_ and respirations_ from one slot to the next, so days and
        // slots must come in time order for the curves to join properly.
        for (const Ttwdatesub& slot : day.times) DrawSlot(day.column, slot);
    }
}

void TTWD::drawColumnHeads(int column) {
    // The week's days, each with its date and, up to today, its day of the stay whether or
    // not it holds readings; the days after the operation only on a day entered.
    const QDate date = ColumnDate(column);
    if (!date.isValid()) return;
    const TTwdDate* stored = nullptr;
    // Should two records share a column, the last one supplies the head.
    for (const TTwdDate& d : days_)
        if (d.column == column) stored = &d;
    // A day is 84 pixels wide, six slots of 14.
    const double x = X0() + 84.0 * column;
    const int centre = Qt::AlignCenter;
    drawText(QRectF(x, 144, 84, 24), labels_[column], Song, 13, Black, centre);
    // A day that has not come yet has no day of the stay.
    if (stored || date <= QDate::currentDate())
        drawText(QRectF(x, 168, 84, 24), stored ? DayOfStay(*stored) : DayOfStayOn(date), Song, 13, Black, centre);
    if (stored) drawText(QRectF(x, 192, 84, 24), DaysAfterOperation(*stored), Tahoma, 13, Black, centre);
}

void TTWD::drawDayValues(const TTwdDate& day) {
    const double x = X0() + 84.0 * day.column;
    const int centre = Qt::AlignCenter;
    // Rows count from 1: row 1 starts at 791 and row 3 at 791 + 44 = 835, on the lines DrawGrid
    // rules every 22 pixels.
    const auto lower = [&](int row, const QString& value) {
        drawText(QRectF(x, 791 + 22 * (row - 1), 84, 22), value, Tahoma, 13, Black, centre);
    };
    // The same values on every desk's page, each under its desk's own row titles.
    if (options_.olderPage) {
        // This order must match olderLower in drawRowTitles, and the other branch doctorLower;
        // changing one alone puts values under the wrong title.
        lower(1, day.Intake());
        lower(2, day.Stools());
        lower(3, day.Urine());
        lower(4, day.OtherOutput());
        lower(5, day.Output());
        lower(6, day.Weight());
        lower(7, day.SkinTest());
        lower(8, day.Other());
    } else {
        lower(1, day.Stools());
        lower(2, day.Weight());
        lower(3, day.Intake());
        lower(4, day.Output());
        lower(5, day.Urine());
    }
    // Blood pressure: a reading with its "/"; the "/" of two empty fields alone is none.
    const auto pressure = [&](const QString& value, double left) {
        // "120/80" is drawn, while "/" and a lone "120" are not.
        const QString v = value.trimmed();
        if (v.contains(QLatin1Char('/')) && v != QStringLiteral("/"))
            drawText(QRectF(left, 763, 42, 28), v, Tahoma, 10, Black, centre);
    };
    pressure(day.xy1, x);
    // The second reading starts at the divider DrawGrid draws 42 pixels into the day.
    pressure(day.xy2, x + 42);
}
