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

QDate readDate(const QString& s) {
    const QString t = s.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

}  // namespace

QString TTWD::stayCondition() const {
    return options_.admissionCount ? QStringLiteral("zyh = ? and ruyuancount = ?") : QStringLiteral("zyh = ?");
}

QVariantList TTWD::stayValues() const {
    if (options_.admissionCount) return {zyh_, ruyuancount_};
    return {zyh_};
}

int TTWD::PageCount() {
    if (!DMod || !DMod->db) return 0;
    db::Query q;
    if (DMod->db->Query(q, QStringLiteral("select count(*) as n from Emr_TwdDate where ") + stayCondition(), true,
                        stayValues()) == 0)
        return 0;
    q.first();
    const int days = q.field(QStringLiteral("n")).toInt();
    return days / 7 + (days % 7 ? 1 : 0);
}

void TTWD::LoadPage() {
    days_.clear();
    if (!DMod || !DMod->db) return;
    // Seven days in date order after those of the earlier pages (the records office takes
    // the earlier pages by key).
    const QString inner = options_.pagingByIdNo ? QStringLiteral("idNo") : QStringLiteral("date, idNo");
    QVariantList values = stayValues();
    values << stayValues() << 7 * std::max(0, page_ - 1);
    db::Query q;
    DMod->db->Query(q,
                    QStringLiteral("select * from Emr_TwdDate where ") + stayCondition() +
                        QStringLiteral(" and idNo not in (select idNo from Emr_TwdDate where ") + stayCondition() +
                        QStringLiteral(" order by ") + inner + QStringLiteral(" limit ?) order by date, idNo limit 7"),
                    true, values);
    QStringList keys;
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        TTwdDate d;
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
        days_ << d;
        keys << text(q, "idNo");
    }
    for (int i = 0; i < days_.size(); ++i) {
        db::Query s;
        DMod->db->Query(s, QStringLiteral("select * from Erm_TwdSub where twdno = ?"), true, {keys[i]});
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
        for (const auto& slot : ordered) days_[i].times << slot.second;
    }
}

void TTWD::ReadStayHeader() {
    header_ = {};
    admissions_.clear();
    if (!DMod || !DMod->db) return;
    if (!options_.admissionCount) {
        // The page may hold days of several stays: each counts from its own admission.
        db::Query stays;
        DMod->db->Query(stays, QStringLiteral("select RuYuanCount, RuYuanDate from EMR_DOC_EMR_INFO where ZhuYuanNo = ?"),
                        true, {zyh_});
        for (bool more = stays.first(); more && !stays.eof(); more = stays.next())
            admissions_.insert(text(stays, "RuYuanCount").trimmed(),
                               stays.field(QStringLiteral("RuYuanDate")).toDateTime().date());
    }
    QString sql = QStringLiteral(
        "select a.PeopleName, a.Sex, a.ZHAGE, a.BingQu, a.ChuangHao, a.RuYuanDate, b.ksmc from EMR_DOC_EMR_INFO a"
        " left join emr_kb b on a.TagReciveUnitID = b.bh where a.ZhuYuanNo = ?");
    QVariantList values{zyh_};
    if (options_.admissionCount) {
        sql += QStringLiteral(" and a.RuYuanCount = ?");
        values << ruyuancount_;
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

QString TTWD::DayOfStay(const TTwdDate& day) const {
    if (!day.edt_zyts.trimmed().isEmpty()) return day.edt_zyts;
    const QDate admission = admissions_.value(day.ruyuancount, header_.admission);
    const QDate date = readDate(day.date);
    if (!date.isValid() || !admission.isValid()) return {};
    const qint64 n = admission.daysTo(date) + (countFromAdmission_ ? 1 : 0);
    return n > 0 ? QString::number(n) : QString();
}

void TTWD::FormatDayLabels() {
    bool remembered = false;
    int year = 0, month = 0;
    for (TTwdDate& d : days_) {
        d.label = d.date;
        const QDate date = readDate(d.date);
        if (!date.isValid()) continue;
        if (remembered && date.year() == year && date.month() == month)
            d.label = date.toString(QStringLiteral("dd"));
        else if (remembered && date.year() == year)
            d.label = date.toString(QStringLiteral("MM-dd"));
        year = date.year();
        month = date.month();
        remembered = true;
    }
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
    for (int d = 0; d < days_.size() && d < 7; ++d) {
        drawDayValues(d, days_[d]);
        for (const Ttwdatesub& slot : days_[d].times) DrawSlot(d, slot);
    }
}

void TTWD::drawDayValues(int d, const TTwdDate& day) {
    const double x = X0() + 84.0 * d;
    const int centre = Qt::AlignCenter;
    const auto lower = [&](int row, const QString& value) {
        drawText(QRectF(x, 791 + 22 * (row - 1), 84, 22), value, Tahoma, 13, Black, centre);
    };
    drawText(QRectF(x, 144, 84, 24), day.label, Song, 13, Black, centre);
    // The day of the stay and the days after the operation come out alike on every desk.
    drawText(QRectF(x, 168, 84, 24), DayOfStay(day), Song, 13, Black, centre);
    drawText(QRectF(x, 192, 84, 24), day.DaysAfterOperation(), Tahoma, 13, Black, centre);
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
