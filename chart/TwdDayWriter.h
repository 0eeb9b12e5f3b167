#pragma once
// One chart day written on a connection: the days it replaces go with their slots, the new
// day row takes the next key of the saving day and its six slots follow, all in one
// transaction. The transaction holds the table's key lock from its start (the file's write
// lock on SQLite, an advisory lock on PostgreSQL), so a second workstation saving at the
// same moment waits for this one instead of failing, and never takes the same key.

#include "chart/TTwdDate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace db {
class Connection;
}

class TwdDayWriter {
public:
    explicit TwdDayWriter(db::Connection& connection);

    // The next idNo: the saving day's "yyyyMMdd" and a counter of 5 digits over all stays.
    QString NextId();
    // Removes the days `gone` and their slots, then inserts the day (`columns` and `values`
    // without idNo) and its slots (`times`) in order, wljw only with `cooling`. False with
    // Error(); nothing has changed then. Inside a transaction of the caller's it joins that.
    bool Write(const QStringList& gone, const QStringList& columns, const QVariantList& values,
               const QList<Ttwdatesub>& times, bool cooling);
    QString Id() const { return id_; }       // the key of the day written
    QString Error() const { return error_; }

private:
    bool run(const QString& sql, const QVariantList& values);
    bool taken(const QString& id);

    db::Connection& c_;
    QString id_, error_;
};
