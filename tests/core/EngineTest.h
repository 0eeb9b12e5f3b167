#pragma once
// A test run once on SQLite and once on PostgreSQL: a scratch program folder, a database
// object of the engine's dialect connected to a fresh database of the base schema,
// and the box hook.

#include "core/TDataBase.h"
#include "platform/ui/MessageBoxHook.h"

#include <gtest/gtest.h>
#include <memory>

namespace coretest {

class EngineTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool pg() const { return GetParam() == db::Engine::Postgres; }
    // Another connection to the same database.
    bool openAgain(db::Connection& connection) const { return connection.open(params_); }

    std::unique_ptr<TDataBase> dbo;
    std::unique_ptr<ui::MessageBoxHook> boxes;
    QString folder;
    db::ConnectionParams params_;
};

std::string engineName(const ::testing::TestParamInfo<db::Engine>& info);

}  // namespace coretest

#define EMR_BOTH_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, \
                             ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres), coretest::engineName)
