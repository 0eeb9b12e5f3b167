/*
 * Gives each test a new database and an open connection, on the engine named by the test
 * parameter. A suite derives from DbEngineTest, works through con and the helpers, and is
 * registered for both engines with the macro at the end.
 */
#pragma once
// Runs a test on a fresh empty database of each engine.

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDateTime& t, std::ostream* os) { *os << t.toString(Qt::ISODateWithMs).toStdString(); }

// Members are ready once SetUp has passed; a failed open ends the test with the driver's message.
class DbEngineTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::Sqlite) {
            params = fixtures::emptySqliteDb();
        } else {
            EMR_NEED_PG(pg);
            (void)pg;
            auto p = fixtures::emptyPgDb();
            ASSERT_TRUE(p.has_value());
            params = *p;
        }
        ASSERT_TRUE(con.open(params)) << con.lastError().toStdString();
    }

    bool isPg() const { return GetParam() == db::Engine::Postgres; }

    // Runs a statement, failing the test when it fails.
    void exec(const QString& sql, const QVariantList& values = {}) {
        db::Query q(&con);
        q.setSql(sql);
        q.setValues(values);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().toStdString();
    }

    // A DDL text per engine: counters and types are spelt differently.
    void create(const QString& sqlite, const QString& pg) { exec(isPg() ? pg : sqlite); }

    // Returns the first column of the first record. ASSERT cannot be used in a function that
    // returns a value, so after a failed open the test is marked as failed but goes on.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        db::Query q(&con);
        q.setSql(sql);
        q.setValues(values);
        EXPECT_TRUE(q.open()) << sql.toStdString() << ": " << q.lastError().toStdString();
        return q.field(0).value();
    }

    db::ConnectionParams params;
    db::Connection con;
};

// Becomes the last part of the test name, so a failure shows its engine.
inline std::string engineName(const ::testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::Sqlite ? "Sqlite" : "Postgres";
}

// Needed once per suite: TEST_P bodies are not run until their suite is instantiated.
#define EMR_BOTH_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres), engineName)
