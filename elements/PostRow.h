#pragma once
// Writes the fields of one row of an open query, a new one or its current one, and posts
// it; a failure leaves the row as it was and is shown in the "数据库错误" box.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace db {
class Query;
}

using RowValues = QList<QPair<QString, QVariant>>;

bool PostRow(db::Query& q, bool append, const RowValues& values);
