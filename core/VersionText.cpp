/*
 * Orders dotted version texts and fetches the one stored in a database. Compare walks both texts
 * part by part through partValue, and the first unequal pair decides. ReadStored returns an empty
 * text when it finds nothing, which Compare ranks lowest, so callers can pass its result straight
 * on.
 */
#include "core/VersionText.h"

#include "core/TDataBase.h"

#include <QStringList>

namespace {

// The number a part starts with; a part without digits counts as 0.
qint64 partValue(const QString& part) {
    qint64 value = 0;
    for (const QChar c : part.trimmed()) {
        // Reading stops at the first character that is no digit: "10b" gives 10, "b10" gives 0.
        if (!c.isDigit()) break;
        value = value * 10 + c.digitValue();
        // Stops before a long run of digits can overflow: the value is at most 1000000000 before
        // the last step, so it stays near ten thousand million, well inside qint64.
        if (value > 1'000'000'000) break;
    }
    return value;
}

}  // namespace

int VersionText::Compare(const QString& a, const QString& b) {
    const QString ta = a.trimmed(), tb = b.trimmed();
    // The difference of the two flags gives the order: both empty 0, only a empty -1, only b empty
    // 1.
    if (ta.isEmpty() || tb.isEmpty()) return int(!ta.isEmpty()) - int(!tb.isEmpty());
    const QStringList pa = ta.split(QLatin1Char('.')), pb = tb.split(QLatin1Char('.'));
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 va = i < pa.size() ? partValue(pa[i]) : 0;
        const qint64 vb = i < pb.size() ? partValue(pb[i]) : 0;
        // For 4.10.0 against 4.6.2 the first parts are equal, then 10 against 6 returns 1; the
        // third parts are not looked at.
        if (va != vb) return va < vb ? -1 : 1;
    }
    return 0;
}

QString VersionText::ReadStored(TDataBase& db, int productNo) {
    // Tested first, so the other overload is not reached for a database without the table.
    if (!db.TableExists(QStringLiteral("ver"))) return {};
    return ReadStored(db.MainConnection, productNo);
}

QString VersionText::ReadStored(db::Connection& c, int productNo) {
    // Column lists come from the connection, so a broken table shows no box here.
    const QStringList columns = c.columns(QStringLiteral("ver"));
    if (columns.isEmpty()) return {};
    const bool hasProduct = columns.contains(QStringLiteral("product"), Qt::CaseInsensitive);
    db::Query q(&c);
    if (hasProduct) {
        // The order by id makes the answer definite when several rows match: the lowest id wins.
        q.setSql(QStringLiteral("select ver from ver where product = ? order by id"));
        q.setValues({productNo});
    } else {
        q.setSql(QStringLiteral("select ver from ver order by id"));
    }
    if (!q.open() || q.isEmpty()) return {};
    return q.field(0).toString();
}
