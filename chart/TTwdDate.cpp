/*
 * Looks up a chart day's values by column name, ignoring case, and joins the paired columns of the
 * two kinds of form. Value finds a column's partner with TwinOf, reads both through Stored and
 * returns the one that is filled.
 */
#include "chart/TTwdDate.h"

#include <utility>

namespace {

// The pairs of columns that hold one value: the doctor's form's, then the older forms'.
const std::pair<const char*, const char*> Twins[] = {
    {"edt_ryl", "zryl"}, {"edt_db", "pc_db"}, {"edt_clll", "pc_nl"}, {"edt_clqt", "pc_qt"},
    {"edt_qt", "qt"},    {"edt_tz", "tz"},    {"edt_ssts", "ssts"},
};

}  // namespace

// Works in both directions. The input is lowered before comparing, so names in Twins must be lower
// case.
QString TTwdDate::TwinOf(const QString& column) {
    const QString c = column.toLower();
    for (const auto& [doctor, older] : Twins) {
        if (c == QLatin1String(doctor)) return QString::fromLatin1(older);
        if (c == QLatin1String(older)) return QString::fromLatin1(doctor);
    }
    return {};
}

// An unlisted name gives empty text, just like an empty column, so a new day column must be added
// to this table in lower case.
QString TTwdDate::Stored(const QString& column) const {
    const QString c = column.toLower();
    const std::pair<const char*, const QString*> columns[] = {
        {"xy1", &xy1},           {"xy2", &xy2},         {"edt_zyts", &edt_zyts}, {"edt_ryl", &edt_Ryl},
        {"edt_ysl", &edt_YSL},   {"edt_rlqt", &edt_RLQT}, {"edt_clll", &edt_CLLL}, {"edt_clyll", &edt_CLYLL},
        {"edt_clqt", &edt_CLQT}, {"edt_db", &edt_DB},   {"edt_tz", &edt_TZ},     {"edt_ssts", &edt_SSTS},
        {"edt_qt", &edt_QT},     {"edt_hight", &edt_Hight}, {"zryl", &zryl},     {"pc_db", &pc_db},
        {"pc_nl", &pc_nl},       {"pc_qt", &pc_qt},     {"tz", &tz},             {"ps", &ps},
        {"qt", &qt},             {"ssts", &ssts},       {"date", &date},
    };
    for (const auto& [name, value] : columns)
        if (c == QLatin1String(name)) return *value;
    return {};
}

QString TTwdDate::Value(const QString& column) const {
    const QString twin = TwinOf(column);
    if (twin.isEmpty()) return Stored(column);
    // One order for every desk: the doctor's column first, then the older one.
    const bool doctorsColumn = column.toLower().startsWith(QLatin1String("edt_"));
    // Asked for "pc_db" or "edt_DB", it tries edt_DB first; if that is blank and pc_db holds "2",
    // both return "2".
    const QString first = Stored(doctorsColumn ? column : twin), second = Stored(doctorsColumn ? twin : column);
    return first.trimmed().isEmpty() ? second : first;
}
