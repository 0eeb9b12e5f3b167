/*
 * Answers code look-ups from a cache kept per table, column and code column. To fill a sheet, the
 * caller runs beginNoting(), asks value() for each code and ignores the empty answers, runs
 * readNoted(), then asks again and gets the real values. Without that pass value() still works, at
 * the cost of one statement for each new code.
 */
#include "orders/CodeNames.h"

#include "core/TDMod.h"
#include "platform/db/DbQuery.h"

namespace {

// Well below SQLite's and PostgreSQL's limits of bound values in one statement.
constexpr int kCodesPerStatement = 500;

}  // namespace

CodeNames::Dictionary& CodeNames::dictionary(const QString& table, const QString& column, const QString& codeColumn) {
    const QString key = table + QLatin1Char('.') + column + QLatin1Char('.') + codeColumn;
    auto it = dictionaries_.find(key);
    if (it == dictionaries_.end()) it = dictionaries_.insert(key, Dictionary{table, column, codeColumn, {}, {}, {}});
    // The reference lasts only until the next insertion into dictionaries_, so finish with it
    // before asking for another dictionary.
    return *it;
}

std::optional<QString> CodeNames::readOne(const Dictionary& d, const QString& code) {
    db::Query q;
    if (!DMod || DMod->QueryHis(q, QStringLiteral("select %1 from %2 where %3 = ?").arg(d.column, d.table, d.codeColumn),
                                true, {code}) <= 0)
        return std::nullopt;
    return q.field(0).toString();
}

QString CodeNames::value(const QString& table, const QString& column, const QString& codeColumn, const QString& code) {
    Dictionary& d = dictionary(table, column, codeColumn);
    if (noting_) {
        d.noted.insert(code);
        return {};
    }
    const auto found = d.values.constFind(code);
    if (found != d.values.constEnd()) return *found;
    // A code already looked up without a row is answered here, so it costs one statement and not
    // one per sheet row.
    if (d.missing.contains(code)) return {};
    const std::optional<QString> one = readOne(d, code);
    if (one) d.values.insert(code, *one);
    else d.missing.insert(code);
    return one.value_or(QString());
}

void CodeNames::beginNoting() { noting_ = true; }

void CodeNames::readNoted() {
    // Switched off before the DMod check, so value() answers again even when nothing can be read.
    noting_ = false;
    if (!DMod) return;
    for (Dictionary& d : dictionaries_) {
        QStringList codes;
        for (const QString& code : std::as_const(d.noted))
            if (!d.values.contains(code) && !d.missing.contains(code)) codes << code;
        d.noted.clear();
        // Reads in slices: 1200 codes go out as statements of 500, 500 and 200.
        for (qsizetype from = 0; from < codes.size(); from += kCodesPerStatement) {
            const QStringList part = codes.mid(from, kCodesPerStatement);
            QVariantList values;
            for (const QString& code : part) values << code;
            db::Query q;
            const QString sql = QStringLiteral("select %1, %2 from %3 where %1 in (%4)")
                                    .arg(d.codeColumn, d.column, d.table,
                                         QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
            // The codes of a slice without rows enter neither values nor missing, so value() later
            // looks each up on its own.
            if (DMod->QueryHis(q, sql, true, values) <= 0) continue;
            // The first row of a code, as the look-up of one code takes it.
            for (bool more = q.first(); more && !q.eof(); more = q.next()) {
                const QString code = q.field(0).toString();
                if (!d.values.contains(code)) d.values.insert(code, q.field(1).toString());
            }
        }
    }
}
