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

namespace admin {

using Statements = QList<std::pair<QString, QVariantList>>;

bool WriteAll(const QString& lockName, const std::function<Statements()>& statements);

}  // namespace admin
