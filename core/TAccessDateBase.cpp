/*
 * Rebuilds the temperature chart table Emr_TWDMAIN from the readings in VIEW_TWDB, one row for a
 * date and one column for a measure or time window, and hands the SQL spellings of the local file
 * to the base class. kMeasures drives the rebuild: for a date and an entry, a select for each
 * window finds a reading, columnValue converts it, and an update writes it into the date's row.
 * The table holds one stay at a time, because a rebuild empties it first.
 */
#include "core/TAccessDateBase.h"

#include "platform/db/DbValue.h"

namespace {

enum class Windows { Six, Two, Day };
enum class Kind { Number, Text, DateTime };

// The windows decide how many columns an entry fills: KB with Six goes to KB1 to KB6, XY with Two
// to XY1 and XY2, and TZ with Day to TZ itself.
struct Measure {
    const char* name;     // CLMC; null for the ward and bed of any reading
    const char* source;   // the view column read
    const char* column;   // the column written, or the stem of the numbered ones
    Windows windows;
    Kind kind;
};

// In the order the chart takes them; the names are those of the measure kinds in EMR_TWDLXB.
const Measure kMeasures[] = {
    {"口表", "CLSZ", "KB", Windows::Six, Kind::Number},      {"肛表", "CLSZ", "GB", Windows::Six, Kind::Number},
    {"腋表", "CLSZ", "YB", Windows::Six, Kind::Number},      {"脉搏", "CLSZ", "MB", Windows::Six, Kind::Number},
    {"心率", "CLSZ", "XL", Windows::Six, Kind::Number},      {"呼吸", "CLSZ", "HX", Windows::Six, Kind::Number},
    {"血压", "CLSZ", "XY", Windows::Two, Kind::Text},        {"总入液量", "CLSZ", "ZRYL", Windows::Day, Kind::Number},
    {"排出大便", "CLSZ", "PCDB", Windows::Day, Kind::Text},  {"排出尿量", "CLSZ", "PCNL", Windows::Day, Kind::Number},
    {"排出其他", "CLSZ", "PCQT", Windows::Day, Kind::Number}, {"体重", "CLSZ", "TZ", Windows::Day, Kind::Number},
    {"皮试", "CLSZ", "PS", Windows::Day, Kind::Text},        {"其他", "CLSZ", "QT", Windows::Day, Kind::Text},
    {"手术", "JLRQSJ", "SSRQ", Windows::Day, Kind::DateTime}, {"转科", "QTSM", "ZKLR", Windows::Day, Kind::Text},
    {"转床", "QTSM", "ZCLR", Windows::Day, Kind::Text},      {"分娩", "QTSM", "FMLR", Windows::Day, Kind::Text},
    {"死亡", "QTSM", "SWLR", Windows::Day, Kind::Text},      {"出院", "JLRQSJ", "CYRQ", Windows::Day, Kind::DateTime},
    {nullptr, "BQMC", "BQMC", Windows::Day, Kind::Text},     {nullptr, "CW", "CW", Windows::Day, Kind::Text},
};

// Times of day compared as text, both ends included.
const char* const kSixWindows[] = {
    "SJ < '05:00:00'",
    "SJ between '05:00:00' and '08:59:59'",
    "SJ between '09:00:00' and '12:59:59'",
    "SJ between '13:00:00' and '16:59:59'",
    "SJ between '17:00:00' and '20:59:59'",
    "SJ between '21:00:00' and '23:59:59'",
};
// The text comparison needs two-digit hours: "09:30:00" falls in the first half, while "9:30:00"
// would sort above both ranges and match neither.
const char* const kTwoWindows[] = {"SJ < '13:00:00'", "SJ between '13:00:00' and '23:59:59'"};

// A null reading stays null. The trimmed text serves only the conversions, so " 36.5 " becomes the
// number 36.5, while a Text value is returned as it was read, blanks included.
QVariant columnValue(const QVariant& read, Kind kind) {
    if (read.isNull()) return read;
    const QString text = read.toString().trimmed();
    switch (kind) {
    case Kind::Number: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? d : 0.0;   // a text that holds no number counts 0
    }
    case Kind::DateTime: {
        const QDateTime dt = db::DbValue::parseDateTime(text);
        // A text that is no date becomes a null of the date-time type, so the column is cleared
        // and no unreadable text gets into it.
        return dt.isValid() ? QVariant(dt) : QVariant(QMetaType::fromType<QDateTime>());
    }
    case Kind::Text: break;
    }
    return read;
}

// The %1 and %2 are places for SQL expressions. withoutLast2 and nullAs use %1 more than once, so
// an expression put there is repeated in the statement.
TDialectDataBase::Spelling fileSpelling() {
    TDialectDataBase::Spelling s;
    s.textOf = QStringLiteral("CStr(%1)");
    s.prefix7 = QStringLiteral("Mid(CStr(%1), 1, 7)");
    s.withoutLast2 = QStringLiteral("Mid(%1, 1, len(%1) - 2)");
    s.nullAs = QStringLiteral("iif(%1 is null, %2, %1)");
    s.switchFunction = true;
    s.contains = QStringLiteral("like");
    s.numberOrder = QStringLiteral("Cint(%1) desc");
    // date() + time() would add two numbers here; now() is the same moment as one text.
    s.serverTime = QStringLiteral("select now() as dt");
    return s;
}

}  // namespace

TAccessDateBase::TAccessDateBase(const Options& options) : TDialectDataBase(options, fileSpelling()) {}

TAccessDateBase::~TAccessDateBase() = default;

void TAccessDateBase::OpenTemperatureChart(db::Query& query) {
    BuildTemperatureChart(*this, query, StayNo(), StayCount());
}

void TAccessDateBase::BuildTemperatureChart(TDataBase& database, db::Query& query, const QString& zyh,
                                            const QString& ruyuancount) {
    const QVariant count = CountValue(ruyuancount);
    // One transaction: a second program rebuilding the same file waits for this one.
    db::Connection& c = database.MainConnection;
    // own is true only when this call began the transaction; inside a caller's transaction the
    // commit or rollback at the end is left to the caller.
    const bool own = !c.inTransaction() && c.beginWriting();
    db::Query statement, value, dates;
    // Every row goes, whatever its stay. The updates below find their row by RQ alone and depend
    // on this.
    database.Query(statement, QStringLiteral("delete from Emr_TWDMAIN"), false);
    database.Query(statement,
                   QStringLiteral("insert into Emr_TWDMAIN (RQ) select RQ from VIEW_TWDB"
                                  " where ZYH = ? and ZYCS = ? group by RQ"),
                   false, {zyh, count});
    database.Query(dates, QStringLiteral("select distinct RQ from Emr_TWDMAIN where RQ is not null and RQ <> ''"), true);
    for (bool more = !dates.isEmpty(); more; more = dates.next()) {
        const QVariant rq = dates.value(QStringLiteral("RQ"));
        // One date takes 53 selects: six measures of six windows, one of two, and fifteen for the
        // whole day.
        for (const Measure& m : kMeasures) {
            const int n = m.windows == Windows::Six ? 6 : m.windows == Windows::Two ? 2 : 1;
            for (int w = 0; w < n; ++w) {
                QString sql = QStringLiteral("select %1 as v from VIEW_TWDB where RQ = ? and ZYH = ? and ZYCS = ?")
                                  .arg(QLatin1String(m.source));
                QVariantList values{rq, zyh, count};
                if (m.name) {
                    sql += QStringLiteral(" and CLMC = ?");
                    values << QString::fromUtf8(m.name);
                }
                if (m.windows != Windows::Day)
                    sql += QStringLiteral(" and ") +
                           QLatin1String(m.windows == Windows::Six ? kSixWindows[w] : kTwoWindows[w]);
                // Without a reading in the window the column keeps what the insert left there.
                if (database.Query(value, sql + QStringLiteral(" limit 1"), true, values) <= 0) continue;
                const QString column = m.windows == Windows::Day ? QLatin1String(m.column)
                                                             : QLatin1String(m.column) + QString::number(w + 1);
                // Only the column name, which comes from kMeasures, is put into the text; the
                // value and the date are bound.
                database.Query(statement, QStringLiteral("update Emr_TWDMAIN set %1 = ? where RQ = ?").arg(column),
                               false, {columnValue(value.value(QStringLiteral("v")), m.kind), rq});
            }
        }
    }
    // The select comes after the transaction has ended, so after a rollback it shows the rows from
    // before the rebuild.
    if (own && !c.commit()) c.rollback();
    database.Query(query, QStringLiteral("select * from Emr_TWDMAIN"), true);
}
