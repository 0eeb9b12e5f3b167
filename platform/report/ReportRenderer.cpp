/*
 * Turns a layout and its data into painted pages. Positions are reckoned in millimetres, and
 * paintPage converts them to pixels just before it draws. Texts pass through fill, which finds a
 * name with value and formats it with textOf. In a continuation, fullPage, rowSlots and paintPage
 * all go by firstPageOffset, so frames, reported slots and printed texts agree on the rows already
 * on paper. rowsPerPage is a divisor here and must be above zero.
 */
#include "platform/report/ReportRenderer.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QRegularExpression>

namespace report {

namespace {

// Text is tried with a space between date and time first, then in ISO form. The result is invalid
// when neither fits, and textOf tests for that.
QDateTime asTime(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    const QString text = v.toString();
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}

QString textOf(const QVariant& v, const QString& format) {
    if (v.isNull() || !v.isValid()) return {};
    if (!format.isEmpty()) {
        // A format counts only for a value that reads as a time; anything else prints as its plain
        // text.
        const QDateTime t = asTime(v);
        return t.isValid() ? t.toString(format) : v.toString();
    }
    switch (v.metaType().id()) {
    case QMetaType::Double:
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 2.0 as 2.
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default: return v.toString();
    }
}

Qt::Alignment alignment(const QString& align) {
    if (align == QLatin1String("center")) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (align == QLatin1String("right")) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

QVariant ReportRenderer::value(const Values& values, const QString& name) {
    // The exact name wins. Only when it is missing are the keys scanned without regard to case,
    // and the first match in key order is taken.
    const auto it = values.find(name);
    if (it != values.end()) return *it;
    for (auto i = values.begin(); i != values.end(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0) return *i;
    return {};
}

ReportRenderer::ReportRenderer(ReportLayout layout, ReportData data, Continuation continuation)
    : layout_(std::move(layout)), data_(std::move(data)), continuation_(continuation) {}

QString ReportRenderer::fill(const QString& pattern, const Values& values) {
    // The name ends at the first colon and the format runs to the closing brace, so "{t:HH:mm}"
    // gives the name t and the format HH:mm. An empty pair of braces does not match and stays in
    // the text.
    static const QRegularExpression part(QStringLiteral("\\{([^}:]+)(?::([^}]*))?\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = part.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += pattern.mid(at, m.capturedStart() - at);
        out += textOf(value(values, m.captured(1).trimmed()), m.captured(2));
        at = m.capturedEnd();
    }
    return out + pattern.mid(at);
}

int ReportRenderer::firstPageOffset() const {
    // With 25 rows printed and 21 a page the offset is 4, so slots 0 to 3 are on paper already.
    // With 42 it is 0 and the first page prints in full.
    return continuation_.on ? continuation_.printed % layout_.rowsPerPage : 0;
}

int ReportRenderer::pageCount() const {
    const int rows = int(data_.rows.size());
    // Rounds up: 22 rows at 21 a page give (22 + 20) / 21 = 2 pages.
    const int pages = (rows + layout_.rowsPerPage - 1) / layout_.rowsPerPage;
    return continuation_.on ? qMax(1, pages) : pages;   // a continuation prints even when empty
}

QSizeF ReportRenderer::pageSize() const { return {layout_.pageWidth, layout_.pageHeight}; }

bool ReportRenderer::fullPage(int page) const { return page > 0 || firstPageOffset() == 0; }

QRectF ReportRenderer::rowRect(int slot) const {
    const double width = layout_.pageWidth - layout_.left - layout_.right;
    // With top 10, header 28, captions 12 and rows of 11, slot 2 starts at 10 + 28 + 12 + 22 = 72
    // mm.
    return QRectF(layout_.left, layout_.top + layout_.headerHeight + layout_.columnHeaderHeight + slot * layout_.rowHeight,
                  width, layout_.rowHeight);
}

QList<ReportRenderer::Slot> ReportRenderer::rowSlots() const {
    QList<Slot> out;
    const int offset = firstPageOffset();
    // Row 0 of the data takes slot 0 of the first page in a continuation too, so the data must
    // also hold that page's rows already on paper, or the later ones would move up.
    for (int row = 0; row < data_.rows.size(); ++row) {
        Slot s;
        s.row = row;
        s.page = row / layout_.rowsPerPage;
        s.slot = row % layout_.rowsPerPage;
        s.printed = !(s.page == 0 && s.slot < offset);
        s.rect = rowRect(s.slot);
        out << s;
    }
    return out;
}

void ReportRenderer::paintPage(QPainter& painter, int page) const {
    // About 3.78 pixels a millimetre, so a 210 mm page is about 794 pixels wide. Font sizes stay
    // in points, which the painter's device scales.
    const double mm = 96 / 25.4;
    const auto px = [mm](const QRectF& r) { return QRectF(r.x() * mm, r.y() * mm, r.width() * mm, r.height() * mm); };
    const bool full = fullPage(page);
    QFont font(layout_.fontFamily);
    font.setPointSizeF(layout_.fontSize);
    painter.save();
    painter.setFont(font);
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * mm);
    painter.setPen(pen);
    const double width = layout_.pageWidth - layout_.left - layout_.right;

    if (full) {
        for (const ReportText& t : layout_.header) {
            QFont f = font;
            if (t.size > 0) f.setPointSizeF(t.size);
            f.setBold(t.bold);
            painter.setFont(f);
            painter.drawText(px(QRectF(layout_.left, layout_.top + t.top, width, t.height)),
                             int(alignment(t.align)), fill(t.text, data_.fields));
        }
        painter.setFont(font);
        double x = layout_.left;
        const double y = layout_.top + layout_.headerHeight;
        for (const ReportColumn& c : layout_.columns) {
            const QRectF cell = px(QRectF(x, y, c.width, layout_.columnHeaderHeight));
            painter.drawRect(cell);
            painter.drawText(cell, Qt::AlignCenter, c.caption);
            x += c.width;
        }
    }
    // The page's rows: data where there is some, empty ruled rows after them on a full page.
    const int offset = page == 0 ? firstPageOffset() : 0;
    for (int slot = 0; slot < layout_.rowsPerPage; ++slot) {
        const int row = page * layout_.rowsPerPage + slot;
        const bool hasData = row < data_.rows.size();
        if (!hasData && !full) break;
        double x = layout_.left;
        const QRectF band = rowRect(slot);
        for (const ReportColumn& c : layout_.columns) {
            const QRectF cell = px(QRectF(x, band.y(), c.width, band.height()));
            if (full) painter.drawRect(cell);
            if (hasData && slot >= offset) {
                // Line breaks and runs of spaces become single spaces, so the text wraps by the
                // cell's width alone.
                const QString text = fill(c.value, data_.rows[row]).simplified();
                painter.drawText(cell.adjusted(0.8 * mm, 0, -0.8 * mm, 0),
                                 int(alignment(c.align)) | Qt::TextWordWrap, text);
            }
            x += c.width;
        }
    }
    painter.restore();
}

}  // namespace report
