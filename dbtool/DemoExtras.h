#pragma once
// Everything of the demo database that is made with the document model, written after the
// demo seeds: the record templates, sub-templates, typical cases and stays' data groups and
// element groups, so a newcomer finds every panel filled.

#include "platform/db/DbConnection.h"

#include <QString>

class DemoExtras {
public:
    // On an open connection, inside the caller's transaction if any; false with the reason.
    static bool Write(db::Connection& connection, QString* error);
};
