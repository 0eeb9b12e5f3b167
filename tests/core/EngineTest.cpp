/*
 * Opens a fresh database for the engine under test before each case and lets go of it afterwards,
 * with the scratch program folder set first and the box hook installed last.
 */
#include "tests/core/EngineTest.h"

#include "core/TAccessDateBase.h"
#include "core/TSqlDateBase.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

namespace coretest {

void EngineTest::SetUp() {
    folder = programFolderWithIni(QStringLiteral(""));
    if (pg()) {
        EMR_NEED_PG(server);
        (void)server;
        auto p = fixtures::schemaPgDb();
        ASSERT_TRUE(p.has_value());
        params_ = *p;
        dbo = std::make_unique<TSqlDateBase>();
    } else {
        params_ = fixtures::schemaSqliteDb();
        dbo = std::make_unique<TAccessDateBase>();
    }
    ASSERT_TRUE(dbo->MainConnection.open(params_)) << qPrintable(dbo->MainConnection.lastError());
    // Reached only when the database opened, so a derived SetUp must check for a skip or fatal
    // failure before using dbo or boxes.
    boxes = std::make_unique<ui::MessageBoxHook>();
}

void EngineTest::TearDown() {
    boxes.reset();
    dbo.reset();
}

// Becomes the suffix of each test's name, where googletest accepts only letters, digits and
// underscores.
std::string engineName(const ::testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::Postgres ? "Postgres" : "Sqlite";
}

}  // namespace coretest
