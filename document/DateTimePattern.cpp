/*
 * Turns date-times into text by a letter pattern, reads them back from numeric text, and picks a
 * named part such as the year out of a date-time string. The three functions share no state and do
 * not call one another. Formatting and parsing report failure with an empty optional, while the
 * part picker hands back the text it was given.
 */
#include "document/DateTimePattern.h"

#include <QLocale>
#include <QRegularExpression>

namespace DateTimePattern {

namespace {

// How many times the letter at `i` repeats (case-insensitive).
int runOf(const QString& p, int i) {
    // Counting starts at 1, so the result is never 0 and the loop in format always moves forward.
    int n = 1;
    while (i + n < p.size() && p[i + n].toLower() == p[i].toLower()) ++n;
    return n;
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

// Walks the pattern once, taking a quoted text, a half-day marker or a run of one repeated letter
// at each step. The run's length picks the form: for 5 March, "d" gives "5" and "dd" gives "05".
std::optional<QString> format(const QDateTime& value, const QString& p) {
    if (!value.isValid()) return std::nullopt;
    // The default is not empty, so this calls itself only once.
    if (p.isEmpty()) return format(value, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    const QDate d = value.date();
    const QTime t = value.time();
    const QLocale zh(QLocale::Chinese, QLocale::China);
    QString out;
    bool afterHour = false;  // "m" right after an hour means minutes
    for (int i = 0; i < p.size();) {
        const QChar c = p[i];
        const QChar l = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = p.indexOf(c, i + 1);
            // Without a closing quote the rest of the pattern is literal, and i then passes the
            // end and stops the loop.
            const int end = close < 0 ? p.size() : close;
            out += p.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Tested before the letter runs, which would otherwise read the "m" of the marker as a
        // month or minute.
        if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
            i += 5;
            continue;
        }
        if (p.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        const int n = runOf(p, i);
        if (l == QLatin1Char('y')) {
            // 2005 gives "05" for "y" or "yy" and "2005" for three or more letters.
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
        } else if (l == QLatin1Char('m')) {
            if (afterHour && n <= 2) out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += two(d.month());
            else out += zh.monthName(d.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (l == QLatin1Char('d')) {
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += two(d.day());
            else out += zh.dayName(d.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (l == QLatin1Char('h')) {
            out += n == 1 ? QString::number(t.hour()) : two(t.hour());
        } else if (l == QLatin1Char('n')) {
            out += n == 1 ? QString::number(t.minute()) : two(t.minute());
        } else if (l == QLatin1Char('s')) {
            out += n == 1 ? QString::number(t.second()) : two(t.second());
        } else if (l == QLatin1Char('z')) {
            // 7 ms gives "007" for "zzz" but "7" for "z" or "zz".
            out += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) : QString::number(t.msec());
        } else {
            out += p.mid(i, n);
        }
        // Separators leave the flag alone, so in "hh:mm" the colon does not stop "mm" from meaning
        // minutes. Any other letter run clears it, so in "hh:nn mm" the "mm" is the month.
        if (l == QLatin1Char('h')) afterHour = true;
        else if (l.isLetter()) afterHour = false;
        i += n;
    }
    return out;
}

// The time may be missing, but an hour needs its minutes; seconds and a fraction are optional.
std::optional<QDateTime> parse(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that did not match are empty and convert to 0, so a date alone gets midnight. The
    // fraction is filled on the right: ".5" becomes "500", which is 500 ms and not 5.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                  m.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
    // The expression checks only digit counts; a text such as "2023-02-30" matches it and is
    // rejected here.
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return QDateTime(d, t);
}

QString datePart(const QString& part, const QString& dateTime) {
    const QString name = part.trimmed();
    const QString text = dateTime.trimmed();
    if (name.isEmpty() || text.isEmpty()) return dateTime;
    // Each further format is tried only while the value is still invalid.
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) t = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!t.isValid()) return dateTime;  // not a date: shown as the data gives it
    if (name == QStringLiteral("年")) return QString::number(t.date().year());
    if (name == QStringLiteral("月")) return QString::number(t.date().month());
    if (name == QStringLiteral("日")) return QString::number(t.date().day());
    if (name == QStringLiteral("时")) return QString::number(t.time().hour());
    if (name == QStringLiteral("分")) return QString::number(t.time().minute());
    if (name == QStringLiteral("秒")) return QString::number(t.time().second());
    if (name == QStringLiteral("时:分"))
        return QString::number(t.time().hour()) + QLatin1Char(':') + QString::number(t.time().minute());
    if (name == QStringLiteral("上/下午")) return t.time().hour() < 13 ? QStringLiteral("上") : QStringLiteral("下");
    // Any other part name gives the whole date without the time.
    return t.date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace DateTimePattern
