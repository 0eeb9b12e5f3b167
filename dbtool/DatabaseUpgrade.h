#pragma once
// `emr-dbtool upgrade`: the schema comparison of the programs' upgrade, without a window,
// for a database that is to come up to the programs' schema before the ward starts. A dry
// run (check) prints what it would add; a database written by newer programs is refused.

#include "platform/db/DbConnection.h"

#include <QTextStream>

class DatabaseUpgrade {
public:
    // 0 when the database has the schema afterwards (or, checking, nothing is missing
    // or would fail to read); 1 on a failure or a piece refused, with the reason on err.
    static int Run(const db::ConnectionParams& params, const QString& where, bool check, QTextStream& out,
                   QTextStream& err);
};
