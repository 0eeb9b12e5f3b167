/*
 * Runs the four demo writers in turn and then updates row 1 of Emr_GConfig; the && chain stops at
 * the first step that returns false, and what earlier steps wrote is not undone here.
 */
#include "schema/demotemplates/DemoExtras.h"

#include "schema/demotemplates/DemoDataGroups.h"
#include "schema/demotemplates/DemoElementGroups.h"
#include "schema/demotemplates/DemoRow.h"
#include "schema/demotemplates/DemoSubTemplates.h"
#include "schema/demotemplates/DemoTemplates.h"

bool DemoExtras::Write(db::Connection& connection, QString* error) {
    return DemoTemplates::Write(connection, error) && DemoSubTemplates::Write(connection, error) &&
           DemoDataGroups::Write(connection, error) && DemoElementGroups::Write(connection, error) &&
           demo::exec(connection, QStringLiteral("update Emr_GConfig set YHRZKG = 1, DLCWCSYZ = 5 where ID = 1"), {}, error);
}
