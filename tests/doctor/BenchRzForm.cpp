// How the operation log viewer holds up on a log of 1,000,000 rows over a year: opening it
// (the four lists of distinct values), its first query (today's entries) and a month's
// query (with the read alone), on SQLite and on PostgreSQL (skipped without a test server).
// Run by hand: build/bench/bench_rzform

#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "doctor/TFRM_RZ.h"
#include "platform/db/DbQuery.h"
#include "platform/querygrid/QueryGrid.h"
#include "tests/core/CoreTestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <benchmark/benchmark.h>

namespace {

// Substituted for %1 as the upper bound of the row generator, so i runs from 1 to this number.
constexpr int rows = 1000000;

// Builds a filled database for one engine and hands back the module that owns it. A schema that
// can't be made or a statement that fails gives null, which the benchmarks turn into a skip.
std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine);
    if (!dbo) return nullptr;
    const bool pg = engine == db::Engine::Postgres;
    // Three workstations, 20 modules, 6 kinds, 50 operators; entries spread over 365 days.
    const QString values = QStringLiteral(
        "'工作站' || (i % 3), '模块' || (i % 20), '类型' || (i % 6), '日志内容 ' || i, '操作员' || (i % 50),"
        " '' || (i % 50), ");
    // Each column is derived from i, so every run stores the same mix. Row 400 gets 工作站1, 模块0, 类型4
    // and 操作员0, dated 35 days and 400 seconds before now. One day holds about 1,000,000 / 365, or
    // 2,740, rows.
    const QString sql =
        pg ? QStringLiteral("insert into EMR_RZ (YJFL, EJFL, CZLX, RZRL, CZR, CZRNO, CZSJ) select ") + values +
                 QStringLiteral("date_trunc('second', now()) - (i % 365) * interval '1 day' - (i % 86400) * interval '1 second'"
                                " from generate_series(1, %1) as g(i)")
           : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                            " insert into EMR_RZ (YJFL, EJFL, CZLX, RZRL, CZR, CZRNO, CZSJ) select ") + values +
                 QStringLiteral("datetime('now', 'localtime', '-' || (i % 365) || ' days', '-' || (i % 86400) || ' seconds')"
                                " from n");
    db::Query q(&dbo->MainConnection);
    // arg() fills %1 alone: the modulo signs in the text are followed by a space, so they are not
    // place markers.
    q.setSql(sql.arg(rows));
    if (!q.exec()) return nullptr;
    // Refreshes the planner's statistics after the bulk insert, so that the timed queries are
    // planned for the full table.
    q.setSql(pg ? QStringLiteral("analyze EMR_RZ") : QStringLiteral("analyze"));
    if (!q.exec()) return nullptr;
    auto mod = std::make_unique<TDMod>();
    DMod = mod.get();
    // Moving the unique_ptr leaves the TDataBase where it is, so the connection q points to stays
    // valid until q goes out of scope.
    mod->db = std::move(dbo);
    mod->ConKind = pg ? 1 : 2;
    return mod;
}

TDMod* moduleFor(db::Engine engine) { return coretest::moduleFor(engine, module); }

void BM_Open(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    // Construction and destruction of the form are both timed; it is not shown here.
    for (auto _ : state) {
        TFRM_RZ form(nullptr);
        benchmark::DoNotOptimize(form.cb_CZR->count());
    }
}

void BM_OpenAndFirstQuery(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        TFRM_RZ form(nullptr);
        form.show();
        form.RunQuery();
        // Handles the events left pending by show() and RunQuery(), so the work they cause falls
        // inside the timed iteration.
        QApplication::processEvents();
        state.counters["rows"] = double(form.DBGridEh1->rowCount());
    }
}

// A month's entries, about 80,000 rows: the query and the grid until it shows.
void BM_MonthQuery(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    // The form is built and shown before the loop, so its opening cost stays out of the figure.
    TFRM_RZ form(nullptr);
    form.show();
    form.AdvDateTimePicker1->setDate(form.AdvDateTimePicker2->date().addDays(-30));
    for (auto _ : state) {
        form.RunQuery();
        QApplication::processEvents();
        state.counters["rows"] = double(form.DBGridEh1->rowCount());
    }
}

// The same month read alone, without the grid.
void BM_MonthRead(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    // Midnight at the start of tomorrow as the upper bound takes in the whole of today.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    for (auto _ : state) {
        db::Query q;
        DMod->db->Query(q,
                        QStringLiteral("select YJFL, EJFL, CZLX, RZRL, CZR, CZSJ from EMR_RZ where CZSJ >= ? and CZSJ <= ?"),
                        true, {tomorrow.addDays(-30).startOfDay(), tomorrow.startOfDay()});
        // Can be set against the row counter of BM_MonthQuery, to see that both handled a like
        // amount.
        state.counters["rows"] = double(q.recordCount());
    }
}

// The second macro argument becomes the suffix of the name, as in BM_Open/Sqlite, which
// --benchmark_filter can select.
BENCHMARK_CAPTURE(BM_Open, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndFirstQuery, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndFirstQuery, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthQuery, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthRead, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthQuery, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthRead, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);

}  // namespace
