#pragma once
// One import of exchange-file rows into the template or sub-template table, however many
// calls it takes: one transaction under the table's key lock for all of them, and the
// names stored already read once, not looked up again for every row (which made an
// import cost a scan of the table per row). New rows are written ten to a statement:
// one statement a row cost most of an import's time.

#include "core/KeyTransaction.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {
class Connection;
}

class TemplateImport {
public:
    // The table, its key, name and business-item columns.
    TemplateImport(db::Connection& connection, const QString& table, const QString& key, const QString& name,
                   const QString& item);

    bool Begin();   // false with Error()
    bool Commit();  // false with Error(); writes what is pending first
    void Rollback();

    // The key of the stored row of that name and item (the first by key), invalid when
    // none. A NULL name or item has no namesake, as "=" in SQL finds none.
    QVariant Namesake(const QVariant& name, const QVariant& item) const;
    // A row written by this import, found by the rows after it; a replaced row that took a
    // new key (a sub-template's new number) stands under that key from now on.
    void Note(const QVariant& name, const QVariant& item, const QVariant& key, bool replaced = false);
    // The next sub-template number: six digits, one above the largest stored or given out.
    QString NextNumber();

    // A new row (`columns` with `values`; the key among them, or left to the database) of
    // that name and item, written with the next few; noted once written. False with Error()
    // when the statement that wrote it (and those before it) failed.
    bool Insert(const QStringList& columns, const QVariantList& values, const QVariant& name, const QVariant& item);
    // Whether a row of that name and item waits to be written: Flush() before asking its
    // Namesake.
    bool Pending(const QVariant& name, const QVariant& item) const;
    bool Flush();   // false with Error()

    QString Error() const { return error_; }

private:
    static QString keyOf(const QVariant& name, const QVariant& item);

    db::Connection& c_;
    KeyTransaction transaction_;
    QString table_, key_, name_, item_;
    QHash<QString, QVariant> stored_;
    qint64 largest_ = 0;
    QStringList pendingColumns_;
    QVariantList pendingValues_;
    QSet<QString> pending_;
    int pendingRows_ = 0;
    QString error_;
};
