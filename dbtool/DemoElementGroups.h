#pragma once
// The demo database's element groups: designed blocks of elements filed under their data
// groups (体格检查, 过敏史, 个人史, 诊疗计划), offered in the designers' element-group trees.

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>

class DemoElementGroups {
public:
    // Writes the rows of Emr_Groups on an open connection; false with the reason in error.
    static bool Write(db::Connection& connection, QString* error);
    static QStringList Names();
};
