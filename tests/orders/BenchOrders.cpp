// Opening the order sheet of a stay with 300 long-term and 300 temporary orders, every kind
// mixed, on SQLite and on PostgreSQL (skipped without a test server). Each loaded row costs
// a few HIS queries. Run by hand: build/bench/bench_orders

#include "core/TAccessDateBase.h"
#include "core/TDMod.h"
#include "core/TSqlDateBase.h"
#include "orders/Tfm_YiZhu.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/his/HisFixture.h"

#include <benchmark/benchmark.h>

namespace {

// Serves as the number of orders per list and also as the grid row of the last order, since orders
// start at row 1.
constexpr int ordersPerSheet = 300;
const QString kStay = QStringLiteral("2024000105");

// Copies the orders of the fixture's full stay until the sheet holds enough.
bool fillStay(db::Connection& his) {
    // The parameters are the target stay, the new HH and the HH to copy. ZT and EMR are fixed
    // instead of copied, so the copies do not inherit the differing states of the source orders.
    const QString longTerm = QStringLiteral(
        "insert into CQYZD (ZYH, LOGNO, HH, KSSJ, KSYS, FLRQ, FLHS, YZXM, HLJB, YS, BQ, ZL, ZKZL, ZXKS, YP, YF, YL, JL,"
        " JLDW, DSYHH, QT, BZ, JJBZ, ZBBZ, ZT, SYDS, EMR) select ?, LOGNO, ?, KSSJ, KSYS, FLRQ, FLHS, YZXM, HLJB, YS, BQ,"
        " ZL, ZKZL, ZXKS, YP, YF, YL, JL, JLDW, DSYHH, QT, BZ, JJBZ, ZBBZ, 'N', SYDS, 1 from CQYZD"
        " where ZYH = '2024000101' and HH = ?");
    const QString temporary = QStringLiteral(
        "insert into LSYZD (ZYH, LOGNO, HH, KYZSJ, KYZYS, FLRQ, FLHS, YZXM, HYXM, TSJC, YLZL, ZL, ZKZL, ZXKS, QT, PS, YP,"
        " YF, YL, JL, JLDW, YPZL, KCDW, DSYHH, JRL, BZ, JJBZ, ZBBZ, ZT, SYDS, EMR) select ?, LOGNO, ?, KYZSJ, KYZYS,"
        " FLRQ, FLHS, YZXM, HYXM, TSJC, YLZL, ZL, ZKZL, ZXKS, QT, PS, YP, YF, YL, JL, JLDW, YPZL, KCDW, DSYHH, JRL, BZ,"
        " JJBZ, ZBBZ, ZT, SYDS, 1 from LSYZD where ZYH = '2024000101' and HH = ?");
    // All 600 inserts share one transaction; a failing one returns before the commit.
    if (!his.begin()) return false;
    db::Query q(&his);
    for (int hh = 1; hh <= ordersPerSheet; ++hh) {
        q.setSql(longTerm);
        // Cycles through the source orders 1 to 13: 13 copies 13, 14 starts again at 1, and 300
        // copies 1. A source that does not exist would insert nothing and raise no error; the
        // counts checked in BM_OpenSheet catch that.
        q.setValues({kStay, hh, (hh - 1) % 13 + 1});
        if (!q.exec()) return false;
        q.setSql(temporary);
        q.setValues({kStay, hh, (hh - 1) % 14 + 1});
        if (!q.exec()) return false;
    }
    return his.commit();
}

// Null stands for a database that could not be opened, loaded or filled, and ends as a skipped
// benchmark.
std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo;
    std::optional<db::ConnectionParams> emr, his;
    if (engine == db::Engine::Postgres) {
        emr = fixtures::schemaPgDb(true);
        his = fixtures::hisPgDb();
        dbo = std::make_unique<TSqlDateBase>();
    } else {
        emr = fixtures::schemaSqliteDb(true);
        his = fixtures::hisSqliteDb();
        dbo = std::make_unique<TAccessDateBase>();
    }
    // The optionals are tested first because the open call dereferences emr.
    if (!emr || !his || !dbo->MainConnection.open(*emr)) return nullptr;
    auto mod = std::make_unique<TDMod>(TDMod::Options::Doctor());
    mod->db = std::move(dbo);
    mod->ConKind = engine == db::Engine::Postgres ? 1 : 2;
    // Evaluated left to right, so the HIS connection is open before fillStay writes through it.
    if (!mod->person.Load(QStringLiteral("1001")) || !mod->ADoCon_Interface.open(*his) ||
        !fillStay(mod->ADoCon_Interface))
        return nullptr;
    return mod;
}

TDMod* moduleFor(db::Engine engine) { return coretest::moduleFor(engine, module); }

void BM_OpenSheet(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        // SkipWithError does not leave the function by itself, so the return is needed.
        return;
    }
    ui::MessageBoxHook boxes;
    for (auto _ : state) {
        Tfm_YiZhu form(nullptr, 1, kStay);
        // A sheet that failed to load would finish quickly and pass for a good time, so each
        // iteration checks the counts and the message boxes. Building and destroying the form are
        // both timed.
        if (form.LongTermCount != ordersPerSheet || form.TemporaryCount != ordersPerSheet || !boxes.shown().isEmpty()) {
            state.SkipWithError("the sheet did not load");
            return;
        }
        benchmark::DoNotOptimize(form.AdvStringGrid1->cell(2, ordersPerSheet));
    }
}

BENCHMARK_CAPTURE(BM_OpenSheet, sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_OpenSheet, postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
