// The renderer: the time slots of a page (respiration, temperature and pulse marks with
// their curves, the cooling circle, events with their times in Chinese numerals). A
// reading above the scale stands at its top edge with an arrow and its value.
#include "chart/TTWD.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor Black(0, 0, 0), Red(255, 0, 0), Blue(0, 0, 255);
const QString Song = QStringLiteral("宋体"), Tahoma = QStringLiteral("Tahoma");
constexpr int Oral = 0, Axillary = 1, Rectal = 2, Pulse = 3, HeartRate = 4;

bool none(const QPointF& p) { return p.x() == -1 && p.y() == -1; }

// The number a value text reads as; false for an empty text or one that is no number.
bool number(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

}  // namespace

int TTWD::SlotColumn(const QString& htime, int day) const {
    bool ok = false;
    int hour = htime.trimmed().toInt(&ok);
    if (!ok) return -1;
    // Midnight at the end of the day: "0" from this form, "24" from the older ones.
    if (hour == 0) hour = 24;
    const int c = options_.olderPage ? hour / 4 - 1 : (hour - 4) / 4;
    if (c < 0 || c > 5) return -1;
    return c + 6 * day;
}

QRectF TTWD::TemperatureBox(double value, int column) const {
    // Whole degrees and the tenths digit; two tenths to a grid row.
    const int tenths = int(std::floor(value * 10 + 1e-6));
    const int t = tenths / 10, d = tenths % 10;
    const int r = 5 * (42 - t) - d / 2;
    if (tenths < 0 || r < 0 || r > 45) return {};
    const QRectF cell = GridCell(column, r);
    const double top = cell.y() - 4 - (d % 2 ? 5.5 : 0);
    return QRectF(cell.x() + 3, top, 8, 8);
}

QRectF TTWD::PulseBox(double value, int column) const {
    if (value < 0) return {};
    const int p = int(value);
    const int r = 45 - p / 4;
    if (r < 0) return {};
    const QRectF cell = GridCell(column, r);
    // A quarter of the row height for each beat above the row's line.
    return QRectF(cell.x() + 3, cell.y() - 4 - (p % 4) * 2.75, 8, 8);
}

bool TTWD::joins(const QPointF& previous, int column) const {
    if (none(previous)) return false;
    // A mark's centre is 7 pixels into its slot column, six columns a day. The curve runs
    // over slots and days entered without a mark of its kind, but not across a day of the
    // week that was never entered: that day stays empty.
    const int previousDay = int(std::floor((previous.x() - X0() - 7) / 14 + 0.5)) / 6;
    for (int day = previousDay + 1; day < column / 6; ++day)
        if (std::none_of(days_.begin(), days_.end(), [day](const TTwdDate& d) { return d.column == day; }))
            return false;
    return true;
}

void TTWD::DrawSlot(int day, const Ttwdatesub& slot) {
    const int c = SlotColumn(slot.htime, day);
    if (c < 0) return;
    if (!slot.hx.isEmpty()) {
        const int align = respirations_ % 2 == 0 ? Qt::AlignTop : Qt::AlignBottom;
        drawText(QRectF(X0() + 14.0 * c, 735, 14, 28), slot.hx, Song, 10, Blue, Qt::AlignHCenter | align);
        ++respirations_;
    }
    if (!slot.kb.isEmpty()) plotTemperature(slot.kb, c, previous_[Oral], Oral, {});
    if (!slot.yb.isEmpty())
        plotTemperature(slot.yb, c, previous_[Axillary], Axillary, options_.olderPage ? QString() : slot.wljw);
    if (!slot.gb.isEmpty()) plotTemperature(slot.gb, c, previous_[Rectal], Rectal, {});
    if (!slot.mb.isEmpty()) plotPulse(slot.mb, c, previous_[Pulse], Pulse, {}, slot.yb);
    if (!slot.xl.isEmpty()) {
        const QPointF pulse = previous_[Pulse];
        plotPulse(slot.xl, c, previous_[HeartRate], HeartRate, pulse, slot.yb);
    }
    if (!slot.event.isEmpty()) drawEvent(c, slot);
}

void TTWD::offScale(const QPointF& centre, const QString& value, const QColor& colour, int kind) {
    // Under the mark at the top edge: an arrow pointing up, past the edge, and the value as
    // stored; the pulse's and heart rate's lower, so two readings of a slot stay apart.
    const double x = centre.x(), top = centre.y() + 5 + (kind == Pulse ? 22 : kind == HeartRate ? 44 : 0);
    line(x, top, x, top + 9, colour);
    line(x, top, x - 3, top + 4, colour);
    line(x, top, x + 3, top + 4, colour);
    drawText(QRectF(x - 10, top + 9, 20, 11), value.trimmed(), Tahoma, 9, colour, Qt::AlignHCenter | Qt::AlignTop);
}

void TTWD::plotTemperature(const QString& value, int column, QPointF& previous, int kind, const QString& cooling) {
    double v = 0;
    if (!number(value, v)) return;
    // Above the scale's top (42 °C) at its edge, marked as off the scale.
    const bool above = v > 42;
    const QRectF box = TemperatureBox(above ? 42 : v, column);
    if (box.isEmpty()) return;
    const QPointF centre = box.center();
    switch (kind) {
    case Oral: ellipse(box, Black, true); break;
    case Axillary:
        line(box.left(), box.top(), box.left() + 8, box.top() + 8, Blue);
        line(box.left() + 8, box.top(), box.left(), box.top() + 8, Blue);
        break;
    default: ellipse(box, Black, false); break;
    }
    if (above) offScale(centre, value, kind == Axillary ? Blue : Black, kind);
    double w = 0;
    if (kind == Axillary && number(cooling, w)) {
        const QRectF circle = TemperatureBox(std::min(w, 42.0), column);
        if (!circle.isEmpty()) {
            ellipse(circle, Red, false);
            line(centre.x(), centre.y(), circle.center().x(), circle.center().y(), Red, 1.5, Qt::DashLine);
            if (w > 42 && !above) offScale(circle.center(), cooling, Red, kind);
        }
    }
    if (joins(previous, column)) line(previous.x(), previous.y(), centre.x(), centre.y(), Blue);
    previous = centre;
}

void TTWD::plotPulse(const QString& value, int column, QPointF& previous, int kind, const QPointF& pulsePoint,
                     const QString& axillary) {
    double v = 0;
    if (!number(value, v)) return;
    // Above the scale's top (180) at its edge, marked as off the scale.
    const bool above = v > 180;
    const QRectF box = PulseBox(above ? 180 : v, column);
    if (box.isEmpty()) return;
    const int p = int(v);
    const QPointF centre = box.center();
    if (kind == Pulse) {
        // A pulse where the slot's own axillary temperature stands (37 °C with 80, 38 °C with
        // 100) is a circle so the temperature's cross still shows; otherwise a dot.
        double a = 0;
        const bool coincides = number(axillary, a) && 20 * (int(a) - 33) == p;
        ellipse(box, Red, !coincides);
    } else {
        ellipse(box, Red, false);
    }
    if (above) offScale(centre, value, Red, kind);
    if (joins(previous, column)) line(previous.x(), previous.y(), centre.x(), centre.y(), Red);
    previous = centre;
    if (kind == HeartRate && joins(pulsePoint, column))
        line(pulsePoint.x(), pulsePoint.y(), centre.x(), centre.y(), Red);
}

void TTWD::drawEvent(int column, const Ttwdatesub& slot) {
    const double x = X0() + 14.0 * column;
    const bool low = slot.event == QStringLiteral("体温不升") || slot.event == QStringLiteral("脉搏不清");
    if (low && !options_.olderPage) {
        drawVertical(QRectF(x, 680, 14, 120), slot.event, Song, 11, Red);
        return;
    }
    drawVertical(QRectF(x, 240, 14, 40), slot.event, Song, 11, Red);
    line(x + 7, 264, x + 7, 280, Red);
    drawVertical(QRectF(x, 284, 14, 120), EventTimeText(slot.eventtime), Song, 11, Red);
}

QString TTWD::EventTimeText(const QDateTime& time) {
    const QTime t = time.isValid() ? time.time() : QTime(0, 0);
    return ChineseNumber(t.hour()) + QStringLiteral("时") + ChineseNumber(t.minute()) + QStringLiteral("分");
}

QString TTWD::ChineseNumber(int n) {
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    n = std::clamp(n, 0, 99);
    QString s;
    if (n < 10) {
        s = digits[n];
    } else {
        s = QString(digits[n / 10]) + QStringLiteral("十");
        if (n % 10) s += digits[n % 10];
    }
    return s;
}
