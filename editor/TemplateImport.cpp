/*
 * Writes imported rows into one table inside a single transaction, collecting new rows into
 * multi-row inserts. Begin loads the stored names and the largest number; Insert queues rows, and
 * Flush writes them and records their keys through Note. Call Begin first and end with Commit or
 * Rollback; a queued row is unknown to Namesake until it is flushed.
 */
#include "editor/TemplateImport.h"

#include "platform/db/DbQuery.h"

TemplateImport::TemplateImport(db::Connection& connection, const QString& table, const QString& key,
                               const QString& name, const QString& item)
    : c_(connection), transaction_(connection, table), table_(table), key_(key), name_(name), item_(item) {}

bool TemplateImport::Begin() {
    if (!transaction_.Begin()) {
        error_ = transaction_.Error();
        return false;
    }
    // Read under the lock, so no other import adds a namesake or takes a number meanwhile.
    db::Query q(&c_);
    // Ordering by key makes the first of several namesakes win below: with keys 000003 and 000007,
    // 000003 is kept.
    q.setSql(QStringLiteral("select %1, %2, %3 from %4 order by %1").arg(key_, name_, item_, table_));
    if (!q.open()) {
        error_ = q.lastError();
        Rollback();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next()) {
        const QVariant key = q.field(0).value();
        const QString k = keyOf(q.field(1).value(), q.field(2).value());
        if (!k.isNull() && !stored_.contains(k)) stored_.insert(k, key);
        bool isNumber = false;
        // Keys that are not numbers are skipped. An empty table leaves largest_ at 0, so numbering
        // starts at 000001.
        const qint64 n = key.toString().trimmed().toLongLong(&isNumber);
        if (isNumber && n > largest_) largest_ = n;
    }
    return true;
}

// Neither failure rolls back here; that is left to the caller.
bool TemplateImport::Commit() {
    if (!Flush()) return false;
    if (transaction_.Commit()) return true;
    error_ = transaction_.Error();
    return false;
}

void TemplateImport::Rollback() {
    pendingColumns_.clear();
    pendingValues_.clear();
    pending_.clear();
    pendingRows_ = 0;
    transaction_.Rollback();
}

QString TemplateImport::keyOf(const QVariant& name, const QVariant& item) {
    if (name.isNull() || item.isNull()) return {};
    // The separator keeps name "ab" with item "c" apart from "a" with "bc".
    return name.toString() + QChar(0x1f) + item.toString();
}

QVariant TemplateImport::Namesake(const QVariant& name, const QVariant& item) const {
    const QString k = keyOf(name, item);
    return k.isNull() ? QVariant() : stored_.value(k);
}

void TemplateImport::Note(const QVariant& name, const QVariant& item, const QVariant& key, bool replaced) {
    const QString k = keyOf(name, item);
    // An earlier entry wins unless `replaced` says its key has changed.
    if (!k.isNull() && (replaced || !stored_.contains(k))) stored_.insert(k, key);
}

// 41 gives "000042"; past 999999 the number grows to seven digits uncut.
QString TemplateImport::NextNumber() { return QString::number(++largest_).rightJustified(6, QLatin1Char('0')); }

namespace {

// Rows a statement: ten take most of the cost of one statement a row away (on PostgreSQL
// its round trips); more make SQLite's parsing of the statement the larger cost.
constexpr int kRowsPerStatement = 10;

}  // namespace

bool TemplateImport::Pending(const QVariant& name, const QVariant& item) const {
    const QString k = keyOf(name, item);
    return !k.isNull() && pending_.contains(k);
}

bool TemplateImport::Insert(const QStringList& columns, const QVariantList& values, const QVariant& name,
                            const QVariant& item) {
    // One statement has one column list, so rows with other columns force out the waiting ones
    // first.
    if (pendingRows_ > 0 && columns != pendingColumns_ && !Flush()) return false;
    pendingColumns_ = columns;
    pendingValues_ += values;
    const QString k = keyOf(name, item);
    if (!k.isNull()) pending_.insert(k);
    // The tenth row triggers the write, so false may concern earlier rows too.
    return ++pendingRows_ < kRowsPerStatement || Flush();
}

bool TemplateImport::Flush() {
    if (pendingRows_ == 0) return true;
    // Two columns give "(?,?)", repeated below once per row, matching the flat list of values.
    const QString row = QLatin1Char('(') + QStringList(pendingColumns_.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    db::Query q(&c_);
    // The new rows' keys come back with their names, so no order of the returned rows is
    // relied on.
    q.setSql(QStringLiteral("insert into %1 (%2) values %3 returning %4, %5, %6")
                 .arg(table_, pendingColumns_.join(QStringLiteral(", ")),
                      QStringList(pendingRows_, row).join(QLatin1Char(',')), key_, name_, item_));
    q.setValues(pendingValues_);
    // The queue is emptied before the outcome is known, so a failed batch is not sent again.
    pendingValues_.clear();
    pending_.clear();
    pendingRows_ = 0;
    if (!q.open()) {
        error_ = q.lastError();
        return false;
    }
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        Note(q.field(1).value(), q.field(2).value(), q.field(0).value());
    return true;
}
