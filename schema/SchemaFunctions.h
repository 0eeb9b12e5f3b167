#pragma once
// The stored functions of an engine (":/schema/functions/<sqlite|pg>/*.sql", one
// "create or replace function" a file, named after the function), created after the views.

#include "platform/db/DbConnection.h"

#include <QStringList>

namespace schema {

class SchemaFunctions {
public:
    // The texts of the engine's functions, in file-name order.
    static QStringList texts(db::Engine engine);
};

}  // namespace schema
