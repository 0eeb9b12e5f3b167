#pragma once
// The demo database's sub-templates: one for the whole hospital, some of 内科 for the
// progress notes (one filed under a document section) and a personal one of 张明, so the
// record page's "插入子模板" panel has something under each of its roots.

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>

class DemoSubTemplates {
public:
    // Writes the rows of EMR_SUBMB on an open connection; false with the reason in error.
    static bool Write(db::Connection& connection, QString* error);
    static QStringList Names();
};
