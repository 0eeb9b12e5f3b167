#pragma once
// Writes of the administration dialogs that must happen whole: the statements run in one
// transaction holding the named key lock, and a failure rolls them all back and is shown
// ("数据库错误"). The statements are made inside the transaction, so a number read for them
// stays free until the commit.

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <utility>

namespace db {
class Query;
}

namespace admin {

using Statements = QList<std::pair<QString, QVariantList>>;

bool WriteAll(const QString& lockName, const std::function<Statements()>& statements);

// A statement run through the database object failed: shown unless the object showed it
// already, so one failure is one box.
void ShowStatementError(const db::Query& failed);

// Inserts a row whose integer key is the table's largest plus one (1 in an empty table),
// read under the table's key lock, so it agrees with the explicit keys other programs
// write. The insert's first marker takes the key, `values` the others; a failure is shown
// as above. `newKey` gets the key written.
bool InsertNextKey(const QString& table, const QString& keyColumn, const QString& insert, const QVariantList& values,
                   int* newKey = nullptr);

}  // namespace admin
