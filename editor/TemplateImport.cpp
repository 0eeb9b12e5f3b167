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
        const qint64 n = key.toString().trimmed().toLongLong(&isNumber);
        if (isNumber && n > largest_) largest_ = n;
    }
    return true;
}

bool TemplateImport::Commit() {
    if (transaction_.Commit()) return true;
    error_ = transaction_.Error();
    return false;
}

void TemplateImport::Rollback() { transaction_.Rollback(); }

QString TemplateImport::keyOf(const QVariant& name, const QVariant& item) {
    if (name.isNull() || item.isNull()) return {};
    return name.toString() + QChar(0x1f) + item.toString();
}

QVariant TemplateImport::Namesake(const QVariant& name, const QVariant& item) const {
    const QString k = keyOf(name, item);
    return k.isNull() ? QVariant() : stored_.value(k);
}

void TemplateImport::Note(const QVariant& name, const QVariant& item, const QVariant& key, bool replaced) {
    const QString k = keyOf(name, item);
    if (!k.isNull() && (replaced || !stored_.contains(k))) stored_.insert(k, key);
}

QString TemplateImport::NextNumber() { return QString::number(++largest_).rightJustified(6, QLatin1Char('0')); }
