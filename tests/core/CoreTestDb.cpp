/*
 * Sets up what the core tests stand on: a scratch program folder with its settings file, a fresh
 * schema database behind the object of the matching dialect, and a lasting data module per engine.
 * Folder and module reach the rest of the program through process-wide state, so a later call
 * changes what code already running against them sees.
 */
#include "tests/core/CoreTestDb.h"

#include "core/ConfigManage.h"
#include "core/TAccessDateBase.h"
#include "core/TDMod.h"
#include "core/TSqlDateBase.h"
#include "core/TUISet.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/ProgramEnd.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace coretest {

bool run(db::Connection& connection, const QStringList& statements) {
    return fixtures::runSql(connection, statements);
}

QString programFolderWithIni(const QString& iniText) {
    const QString folder = fixtures::scratchDir();
    os::setProgramFolderForTesting(folder);
    // A null text leaves the folder without a settings file, while an empty one that is not null
    // still creates it.
    if (!iniText.isNull()) {
        QFile f(folder + QStringLiteral("/ConfigEMR.ini"));
        if (f.open(QIODevice::WriteOnly)) f.write(iniText.toUtf8());
    }
    // These shared objects may hold what an earlier folder gave them, so they are reset once the
    // new folder and file are in place.
    ConfigManage::ResetForTesting();
    TUISet::ResetForTesting();
    return folder;
}

std::unique_ptr<TDataBase> schemaDataBase(db::Engine engine, bool demo) {
    std::unique_ptr<TDataBase> dbo;
    db::ConnectionParams params;
    if (engine == db::Engine::Postgres) {
        auto p = fixtures::schemaPgDb(demo);
        if (!p) return nullptr;
        params = *p;
        dbo = std::make_unique<TSqlDateBase>();
    } else {
        params = fixtures::schemaSqliteDb(demo);
        dbo = std::make_unique<TAccessDateBase>();
    }
    if (!dbo->MainConnection.open(params)) return nullptr;
    return dbo;
}

TDMod* moduleFor(db::Engine engine, const std::function<std::unique_ptr<TDMod>(db::Engine)>& make) {
    // Static slots, 0 for SQLite and 1 for PostgreSQL, so the reference captured by the clean-up
    // below stays valid after this call returns.
    static std::unique_ptr<TDMod> mods[2];
    std::unique_ptr<TDMod>& m = mods[engine == db::Engine::Postgres ? 1 : 0];
    // A failed make leaves the slot null and registers no clean-up, so the next call tries again.
    if (!m) {
        m = make(engine);
        // Freed before the application object: its connections and widgets need it.
        if (m) fixtures::atProgramEnd([&m] {
            // The other engine's module may be the current one by then, and its pointer must stay.
            if (DMod == m.get()) DMod = nullptr;
            m.reset();
        });
    }
    // Set on each call, not just the first, so switching engines also switches the program's
    // module.
    if (m) DMod = m.get();
    return m.get();
}

}  // namespace coretest
