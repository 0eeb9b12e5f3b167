#pragma once
// What still refers to a row of master data (a department, ward, bed, position or rights
// group): each use is a query that finds the rows referring to it. A row still in use is not
// deleted, so no user, stay or setting is left holding a code that points nowhere.

#include <QList>
#include <QString>
#include <QVariantList>

namespace admin {

struct DataUse {
    QString what;   // named in the refusal: 用户, 病人, …
    QString sql;    // finds the referring rows
    QVariantList values;

    // Shows "<subject>还有用户、病人，不能删除！" when any use finds a row, and when a check
    // cannot be run (the database object has said why); true when the deletion must stop.
    static bool Refuse(const QString& caption, const QString& subject, const QList<DataUse>& uses);
    static QString RefusalText(const QString& subject, const QStringList& found);
};

}  // namespace admin
