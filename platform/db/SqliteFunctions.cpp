/*
 * Gives an SQLite connection C++ versions of Jet's scalar functions. registerAll enters them in
 * the connection, and SQLite calls them back while a statement runs, passing the arguments as
 * sqlite3_value and taking the answer through the context. They share a few helpers: textOf reads
 * an argument as text, truthy as a condition, dateOf as a date, and resultText hands text back. No
 * state is kept between calls, and the functions belong to one connection, so each new connection
 * needs its own registerAll.
 */
#include "platform/db/SqliteFunctions.h"

#include "platform/db/DbValue.h"

#include <QDateTime>
#include <QString>
#include <cmath>
#include <sqlite3.h>

namespace db {

namespace {

QString textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // The length is asked after the text, because fetching may convert the value to UTF-8 and the
    // length must be that of the converted text.
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLite must copy the bytes here, as u is freed on return.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

bool truthy(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0.0;
    default: {
        const QString t = textOf(v).trimmed();
        // Text counts as true when it reads "true" or as a nonzero number: '-1' is true, '0' and
        // 'yes' are false.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && d != 0.0;
    }
    }
}

// Jet formats a whole double without a fraction ("2", not "2.0").
QString numberText(double d) { return QString::number(d, 'g', 15); }

void fnIif(sqlite3_context* ctx, int, sqlite3_value** a) {
    // SQLite has evaluated both branches by now; the chosen one is passed on with its own type.
    sqlite3_result_value(ctx, truthy(a[0]) ? a[1] : a[2]);
}

void fnSwitch(sqlite3_context* ctx, int n, sqlite3_value** a) {
    // Arguments come in pairs of condition and value, and the first true condition wins: switch(0,
    // 'a', 1, 'b') gives 'b'. A last argument without a partner is not looked at.
    for (int i = 0; i + 1 < n; i += 2)
        if (truthy(a[i])) {
            sqlite3_result_value(ctx, a[i + 1]);
            return;
        }
    sqlite3_result_null(ctx);
}

void fnCstr(sqlite3_context* ctx, int, sqlite3_value** a) {
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_FLOAT: resultText(ctx, numberText(sqlite3_value_double(a[0]))); return;
    default: resultText(ctx, textOf(a[0]));
    }
}

QDateTime dateOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        // A Jet date number: days since 1899-12-30, the fraction being the time of day.
        const double d = sqlite3_value_double(v);
        // 45292.75 splits into day 45292, which is 2024-01-01, and 0.75 of 86400 seconds, which is
        // 18:00. Rounding to whole seconds keeps a fraction stored slightly low from losing one.
        const double day = std::floor(d);
        return QDateTime(QDate(1899, 12, 30).addDays(qint64(day)), QTime(0, 0))
            .addSecs(qint64(std::llround((d - day) * 86400.0)));
    }
    default: return DbValue::parseDateTime(textOf(v));
    }
}

void fnCdate(sqlite3_context* ctx, int, sqlite3_value** a) {
    const QDateTime dt = dateOf(a[0]);
    if (dt.isValid()) resultText(ctx, dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    else sqlite3_result_null(ctx);
}

// Jet counts the boundaries of the interval crossed between the two dates, not whole
// intervals: datediff('d', '2024-01-01 23:00', '2024-01-02 01:00') is 1.
void fnDatediff(sqlite3_context* ctx, int, sqlite3_value** a) {
    const QString unit = textOf(a[0]).trimmed().toLower();
    const QDateTime x = dateOf(a[1]), y = dateOf(a[2]);
    if (!x.isValid() || !y.isValid()) { sqlite3_result_null(ctx); return; }
    const qint64 days = x.date().daysTo(y.date());
    // Plain division rounds toward zero, which would put the days just before the base in the same
    // week as those after it; this gives -1 for -1 and 7.
    const auto floorDiv = [](qint64 n, qint64 m) { return n >= 0 ? n / m : -((-n + m - 1) / m); };
    // Dividing these before subtracting counts clock boundaries: 10:59 to 11:01 is 11 - 10 = 1
    // hour.
    const qint64 secsX = x.time().msecsSinceStartOfDay() / 1000, secsY = y.time().msecsSinceStartOfDay() / 1000;
    qint64 r;
    if (unit == QLatin1String("yyyy")) r = y.date().year() - x.date().year();
    else if (unit == QLatin1String("q"))
        r = (y.date().year() - x.date().year()) * 4 + (y.date().month() - 1) / 3 - (x.date().month() - 1) / 3;
    else if (unit == QLatin1String("m")) r = (y.date().year() - x.date().year()) * 12 + y.date().month() - x.date().month();
    else if (unit == QLatin1String("d") || unit == QLatin1String("y")) r = days;
    else if (unit == QLatin1String("w")) r = days / 7;
    else if (unit == QLatin1String("ww")) {
        // Sundays crossed: weeks counted from a Sunday base.
        const QDate base(1899, 12, 31);   // a Sunday
        // Saturday 2024-01-06 is day 45296 from the base and Sunday 2024-01-07 day 45297, so the
        // weeks are 6470 and 6471 and the answer is 1.
        r = floorDiv(base.daysTo(y.date()), 7) - floorDiv(base.daysTo(x.date()), 7);
    } else if (unit == QLatin1String("h")) r = days * 24 + secsY / 3600 - secsX / 3600;
    else if (unit == QLatin1String("n")) r = days * 1440 + secsY / 60 - secsX / 60;
    else if (unit == QLatin1String("s")) r = days * 86400 + secsY - secsX;
    else {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, r);
}

void fnCint(sqlite3_context* ctx, int, sqlite3_value** a) {
    double d = 0;
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    // Kept out of double, which cannot hold every integer above 2^53.
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, sqlite3_value_int64(a[0])); return;
    case SQLITE_FLOAT: d = sqlite3_value_double(a[0]); break;
    default: {
        bool ok = false;
        // Parsed in the C locale, so '2.5' is a number and '2,5' gives null.
        d = textOf(a[0]).trimmed().toDouble(&ok);
        if (!ok) { sqlite3_result_null(ctx); return; }
    }
    }
    // Jet rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
    sqlite3_result_int64(ctx, qint64(std::nearbyint(d)));
}

void fnMid(sqlite3_context* ctx, int n, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    // Split into code points, so a character outside the basic plane counts as one and is not cut
    // in half.
    const QList<uint> s = textOf(a[0]).toUcs4();
    const qsizetype start = qMax<qsizetype>(1, sqlite3_value_int64(a[1])) - 1;
    qsizetype len = n > 2 ? qsizetype(sqlite3_value_int64(a[2])) : s.size();
    if (start >= s.size() || len <= 0) { resultText(ctx, QString()); return; }
    // Mid('abcdef', 3, 10) has start 2 and four characters left, so the length becomes 4 and the
    // answer 'cdef'.
    len = qMin(len, s.size() - start);
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(s.constData() + start), len));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int64(ctx, textOf(a[0]).toUcs4().size());
}

void fnUcase(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    // Folds letters beyond ASCII too, which SQLite's built-in upper leaves alone by default.
    resultText(ctx, textOf(a[0]).toUpper());
}

void fnLcase(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, textOf(a[0]).toLower());
}

// SQLite's own date('now') and time('now') answer UTC; the Jet texts want the local clock.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    // Only the call without arguments is replaced; date('now') still reaches SQLite's own
    // function.
    resultText(ctx, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Def {
    const char* name;
    int args;
    Fn fn;
    // Lets SQLite reuse an answer for equal arguments, which the clock functions must not promise.
    bool deterministic;
};

}  // namespace

bool SqliteFunctions::registerAll(sqlite3* handle) {
    if (!handle) return false;
    // SQLite function names ignore case, so "cstr" also serves "CStr". Left and Right cannot
    // be had: SQLite's grammar reserves both words for joins; the texts use Mid there.
    static const Def defs[] = {
        {"iif", 3, fnIif, true},     {"switch", -1, fnSwitch, true}, {"cstr", 1, fnCstr, true},
        {"cdate", 1, fnCdate, true}, {"cint", 1, fnCint, true},      {"datediff", 3, fnDatediff, true},      {"mid", 2, fnMid, true},
        {"mid", 3, fnMid, true},     {"len", 1, fnLen, true},        {"ucase", 1, fnUcase, true},
        {"lcase", 1, fnLcase, true},
        {"now", 0, fnNow, false},    {"date", 0, fnDate, false},     {"time", 0, fnTime, false},
    };
    bool ok = true;
    for (const Def& d : defs) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The call stands before ok in the &&, so one refusal does not keep later functions from
        // being registered, yet the result stays false.
        ok = sqlite3_create_function_v2(handle, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr, nullptr) ==
                 SQLITE_OK &&
             ok;
    }
    return ok;
}

}  // namespace db
