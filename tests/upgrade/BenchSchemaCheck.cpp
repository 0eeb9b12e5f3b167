// The schema comparison every start makes, on the demo database as emr-dbtool makes it
// (SQLite, and PostgreSQL when there is a test server): it finds nothing to add, and must
// not slow the start. Run by hand: build/bench/bench_schema_check

#include "core/SchemaCatchUp.h"
#include "tests/fixtures/ToolDemoDb.h"

#include <benchmark/benchmark.h>

namespace {

void check(benchmark::State& state, db::Engine engine) {
    const auto params = fixtures::toolDemoDb(engine);
    db::Connection c;
    if (!params || !c.open(*params)) {
        state.SkipWithError("no demo database");
        return;
    }
    for (auto _ : state)
        if (SchemaCatchUp::Lacks(c)) state.SkipWithError("the demo database lacks a piece of the schema");
}

BENCHMARK_CAPTURE(check, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);

}  // namespace
