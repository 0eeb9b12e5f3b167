/*
 * Runs the four demo writers one after another and stops at the first that fails, leaving its
 * reason in error.
 */
#include "dbtool/DemoExtras.h"

#include "dbtool/DemoDataGroups.h"
#include "dbtool/DemoElementGroups.h"
#include "dbtool/DemoSubTemplates.h"
#include "dbtool/DemoTemplates.h"

bool DemoExtras::Write(db::Connection& connection, QString* error) {
    return DemoTemplates::Write(connection, error) && DemoSubTemplates::Write(connection, error) &&
           DemoDataGroups::Write(connection, error) && DemoElementGroups::Write(connection, error);
}
