/*
 * Brings a database up to the built-in schema from the command line, or lists what it lacks. Run
 * opens the connection, compares the stored version with the tool's own, and then either ends with
 * a comparison that only reports or takes the run's lock and lets SchemaCatchUp do the changes.
 * Progress and results go to out, reasons for failure to err.
 */
#include "dbtool/DatabaseUpgrade.h"

#include "core/SchemaCatchUp.h"
#include "core/UpgradeLock.h"
#include "core/VersionText.h"
#include "platform/os/ProgramInfo.h"
#include "schema/SchemaCatalog.h"
#include "schema/SchemaComparison.h"

int DatabaseUpgrade::Run(const db::ConnectionParams& params, const QString& where, bool check, QTextStream& out,
                         QTextStream& err) {
    db::Connection c;
    if (!c.open(params)) {
        err << "emr-dbtool: " << c.lastError() << "\n";
        return 1;
    }
    // The doctor workstation's row carries the version the database was last upgraded to.
    const QString stored = VersionText::ReadStored(c, 0);
    const QString ours = os::programVersion();
    // Equal versions pass, and so does a database with no stored version, because an empty text
    // sorts below every version.
    if (VersionText::Below(ours, stored)) {
        err << "emr-dbtool: " << where << " was upgraded by programs of version " << stored
            << ", newer than this tool (" << ours << "); it is left as it is\n";
        return 1;
    }
    // The dry run returns before the upgrade lock is created, so it does not wait for another
    // program's upgrade.
    if (check) {
        const schema::SchemaCatalog& catalog = schema::SchemaCatalog::builtIn();
        if (!catalog.error().isEmpty()) {
            err << "emr-dbtool: " << catalog.error() << "\n";
            return 1;
        }
        schema::SchemaComparison comparison(c, catalog);
        if (!comparison.compare()) {
            err << "emr-dbtool: " << comparison.error() << "\n";
            return 1;
        }
        for (const schema::SchemaAddition& a : comparison.additions()) out << "would add " << a.text() << "\n";
        for (const QString& d : comparison.differences()) out << "differs: " << d << "\n";
        if (comparison.additions().isEmpty()) out << where << " lacks nothing of the schema\n";
        // A comparison that ran to its end gives 0 whatever it printed; 1 means here that the
        // catalogue or the comparison failed.
        return 0;
    }
    // Declared after the connection, so it is destroyed first and can still unlock through it on
    // an early return.
    UpgradeLock lock(c);
    if (!lock.Acquire()) {
        err << "emr-dbtool: " << lock.error() << "\n";
        return 1;
    }
    // Of the callbacks only the one that receives a line of text is filled, and it prints to out;
    // the others stay empty because there is no window.
    SchemaCatchUp catchUp(c, lock, {{}, {}, [&out](const QString& line) { out << line << "\n"; }, {}, {}});
    const bool ok = catchUp.Run();
    // Released before the result is looked at, so success and failure both give the lock back at
    // the same point.
    lock.Release();
    if (!ok) {
        err << "emr-dbtool: " << catchUp.error() << "\n";
        return 1;
    }
    out << "upgraded " << where << ": " << catchUp.Added().size() << " added, " << catchUp.Refused().size()
        << " refused\n";
    // A run can finish and still have refused pieces; these also give 1, so a script notices them.
    return catchUp.Refused().isEmpty() ? 0 : 1;
}
