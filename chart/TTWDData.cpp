// The renderer: the stay's days read for a page, the header, and the day values drawn.
#include "chart/TTWD.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

#include <QPainter>
#include <algorithm>

namespace {

const QColor Black(0, 0, 0);
const QString Song = QStringLiteral("宋体"), Tahoma = QStringLiteral("Tahoma");

QString text(const db::Query& q, const char* name) { return q.field(QString::fromLatin1(name)).toString(); }

// A day's value, or its older column where the day was entered at a workstation that
// writes only those.
QString orOlder(const QString& value, const QString& older) { return value.isEmpty() ? older : value; }

}  // namespace

std::optional<int> TTWD::stayCount() const {
    if (options_.admissionCount) return ruyuancount_;
    return std::nullopt;
}

int TTWD::PageCount() {
    calendar_.Load(zyh_, stayCount());
    return calendar_.WeekCount();
}

void TTWD::LoadPage() {
    days_.clear();
    calendar_.Load(zyh_, stayCount());
    week_ = calendar_.WeekAt(page_);
    if (!DMod || !DMod->db) return;
    for (const auto& [column, key] : calendar_.DaysOf(page_)) {
        db::Query q;
        if (DMod->db->Query(q, QStringLiteral("select * from Emr_TwdDate where idNo = ?"), true, {key}) == 0) continue;
        q.first();
        TTwdDate d;
        d.column = column;
        d.date = d.label = text(q, "date");
        d.xy1 = text(q, "xy1");
        d.xy2 = text(q, "xy2");
        d.edt_Ryl = text(q, "edt_Ryl");
        d.edt_YSL = text(q, "edt_YSL");
        d.edt_RLQT = text(q, "edt_RLQT");
        d.edt_CLLL = text(q, "edt_CLLL");
        d.edt_CLYLL = text(q, "edt_CLYLL");
        d.edt_CLQT = text(q, "edt_CLQT");
        d.edt_DB = text(q, "edt_DB");
        d.edt_TZ = text(q, "edt_TZ");
        d.edt_Hight = text(q, "edt_Hight");
        d.edt_QT = text(q, "edt_QT");
        d.edt_SSTS = text(q, "edt_SSTS");
        d.edt_zyts = text(q, "edt_zyts");
        d.zryl = text(q, "zryl");
        d.pc_db = text(q, "pc_db");
        d.pc_nl = text(q, "pc_nl");
        d.pc_qt = text(q, "pc_qt");
        d.tz = text(q, "tz");
        d.ps = text(q, "ps");
        d.qt = text(q, "qt");
        d.ssts = text(q, "ssts");
        d.ruyuancount = text(q, "ruyuancount").trimmed();
        d.times = readSlots(key);
        days_ << d;
    }
}

QList<Ttwdatesub> TTWD::readSlots(const QString& key) const {
    db::Query s;
    DMod->db->Query(s, QStringLiteral("select * from Erm_TwdSub where twdno = ?"), true, {key});
    // In hour order, midnight ("0" or "24") last; an hour that is no number is left out.
    QList<std::pair<int, Ttwdatesub>> ordered;
    for (bool more = s.first(); more && !s.eof(); more = s.next()) {
        Ttwdatesub t;
        t.htime = text(s, "htime");
        bool isNumber = false;
        int hour = t.htime.trimmed().toInt(&isNumber);
        if (!isNumber) continue;
        if (hour == 0) hour = 24;
        t.kb = text(s, "kb");
        t.yb = text(s, "yb");
        t.gb = text(s, "gb");
        t.mb = text(s, "mb");
        t.hx = text(s, "hx");
        t.xl = text(s, "xl");
        t.event = text(s, "event");
        t.wljw = text(s, "wljw");
        t.eventtime = s.field(QStringLiteral("eventtime")).toDateTime();
        ordered.append({hour, t});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Ttwdatesub> out;
    for (const auto& slot : ordered) out << slot.second;
    return out;
}

void TTWD::ReadStayHeader() {
    header_ = {};
    if (!DMod || !DMod->db) return;
    QString sql = QStringLiteral(
        "select a.PeopleName, a.Sex, a.ZHAGE, a.BingQu, a.ChuangHao, a.RuYuanDate, b.ksmc from EMR_DOC_EMR_INFO a"
        " left join emr_kb b on a.TagReciveUnitID = b.bh where a.ZhuYuanNo = ?");
    QVariantList values{zyh_};
    // The stay of the week shown, where the chart holds several.
    bool isCount = false;
    const int weekStay = week_.stay.toInt(&isCount);
    if (options_.admissionCount || isCount) {
        sql += QStringLiteral(" and a.RuYuanCount = ?");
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
    header_.admission = q.field(QStringLiteral("RuYuanDate")).toDateTime().date();
    header_.admissionDate = header_.admission.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate TTWD::ColumnDate(int column) const {
    return week_.first.isValid() && column >= 0 && column <= 6 ? week_.first.addDays(column) : QDate();
}

QString TTWD::DayOfStayOn(const QDate& date) const {
    const QDate admission = week_.admission.isValid() ? week_.admission : header_.admission;
    if (!date.isValid() || !admission.isValid()) return {};
    const qint64 n = admission.daysTo(date) + (countFromAdmission_ ? 1 : 0);
    return n > 0 ? QString::number(n) : QString();
}

QString TTWD::DayOfStay(const TTwdDate& day) const {
    if (!day.edt_zyts.trimmed().isEmpty()) return day.edt_zyts;
    return DayOfStayOn(TwdCalendar::ReadDate(day.date));
}

QString TTWD::DaysAfterOperationOn(const QDate& date) const {
    const int n = calendar_.DaysAfterOperation(week_.stay, date);
    return n > 0 ? QString::number(n) : QString();
}

QString TTWD::DaysAfterOperation(const TTwdDate& day) const {
    const QString typed = day.DaysAfterOperation();
    if (!typed.trimmed().isEmpty()) return typed;
    return DaysAfterOperationOn(TwdCalendar::ReadDate(day.date));
}

QStringList TTWD::DayLabels(const QStringList& dates) {
    QStringList labels;
    bool remembered = false;
    int year = 0, month = 0;
    for (const QString& text : dates) {
        labels << text;
        const QDate date = TwdCalendar::ReadDate(text);
        if (!date.isValid()) continue;
        if (remembered && date.year() == year && date.month() == month)
            labels.last() = date.toString(QStringLiteral("dd"));
        else if (remembered && date.year() == year)
            labels.last() = date.toString(QStringLiteral("MM-dd"));
        year = date.year();
        month = date.month();
        remembered = true;
    }
    return labels;
}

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

void TTWD::DrawPageData() {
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
        drawText(QRectF(75, 122, 60, 18), header_.name, Song, 13, Black, topLeft);
        drawText(QRectF(200, 122, 80, 18), header_.department, Song, 13, Black, topLeft);
        drawText(QRectF(325, 122, 55, 18), header_.bed, Song, 13, Black, topLeft);
        drawText(QRectF(465, 122, 95, 18), header_.admissionDate, Song, 13, Black, topLeft);
        drawText(QRectF(620, 122, 75, 18), zyh_, Song, 13, Black, topLeft);
    }
    drawText(QRectF(20, H - 103, W, 18), QString::number(page_), Song, 13, Black, Qt::AlignCenter);
    for (int c = 0; c < 7; ++c) drawColumnHeads(c);
    for (const TTwdDate& day : days_) {
        if (day.column < 0 || day.column > 6) continue;
        drawDayValues(day);
        for (const Ttwdatesub& slot : day.times) DrawSlot(day.column, slot);
    }
}

void TTWD::drawColumnHeads(int column) {
    // The week's days, each with its date and day of the stay whether or not it holds
    // readings; the days after the operation only on a day entered.
    const QDate date = ColumnDate(column);
    if (!date.isValid()) return;
    const TTwdDate* stored = nullptr;
    for (const TTwdDate& d : days_)
        if (d.column == column) stored = &d;
    const double x = X0() + 84.0 * column;
    const int centre = Qt::AlignCenter;
    drawText(QRectF(x, 144, 84, 24), labels_[column], Song, 13, Black, centre);
    drawText(QRectF(x, 168, 84, 24), stored ? DayOfStay(*stored) : DayOfStayOn(date), Song, 13, Black, centre);
    if (stored) drawText(QRectF(x, 192, 84, 24), DaysAfterOperation(*stored), Tahoma, 13, Black, centre);
}

void TTWD::drawDayValues(const TTwdDate& day) {
    const double x = X0() + 84.0 * day.column;
    const int centre = Qt::AlignCenter;
    const auto lower = [&](int row, const QString& value) {
        drawText(QRectF(x, 791 + 22 * (row - 1), 84, 22), value, Tahoma, 13, Black, centre);
    };
    if (options_.olderPage) {
        lower(1, day.zryl);
        lower(2, day.pc_db);
        lower(3, day.pc_nl);
        lower(4, day.pc_qt);
    } else {
        lower(3, orOlder(day.edt_Ryl, day.zryl));
        lower(4, day.edt_YSL);
        lower(5, orOlder(day.edt_CLLL, day.pc_nl));
        lower(1, orOlder(day.edt_DB, day.pc_db));
        lower(2, orOlder(day.edt_TZ, day.tz));
    }
    // Blood pressure: a reading with its "/"; the "/" of two empty fields alone is none.
    const auto pressure = [&](const QString& value, double left) {
        const QString v = value.trimmed();
        if (v.contains(QLatin1Char('/')) && v != QStringLiteral("/"))
            drawText(QRectF(left, 763, 42, 28), v, Tahoma, 10, Black, centre);
    };
    pressure(day.xy1, x);
    pressure(day.xy2, x + 42);
}
