// The ICD-10 editor of the administration workstation with 2,000 kinds under 20 big kinds
// (a fifth of them top kinds, the others in chains of five levels) and 30,000 codes: the
// tree built, and the codes searched by a name part and listed whole, on SQLite and on
// PostgreSQL (skipped without a test server).
// Run by hand: build/bench/bench_admin_dictionaries

#include "admin/Tfm_ICD10.h"
#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBoxHook.h"
#include "references/ReferenceGrid.h"
#include "tests/core/CoreTestDb.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

namespace {

// The statements below also rely on this number: 5 levels of 400 kinds, and codes spread by i %
// 2000, which gives 15 codes to a kind.
constexpr int kinds = 2000;
constexpr int codes = 30000;

// Fills an empty schema with the generated rows and wraps it in a data module. Null means that
// there is no database or that a statement failed; the benchmarks then skip with an error.
std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine, false);
    if (!dbo) return nullptr;
    const bool pg = engine == db::Engine::Postgres;
    // Completes a statement so that it runs once for each i from 1 to n. PostgreSQL has
    // generate_series for this; on SQLite a recursive query put in front counts up, and its i < n
    // test makes n the last value.
    const auto series = [pg](const QString& select, int n) {
        return pg ? select + QStringLiteral(" from generate_series(1, %1) as g(i)").arg(n)
                  : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n) +
                        select + QStringLiteral(" from n");
    };
    // A kind's parent is the one 400 before it, so kind 1650 hangs under 1250, 850, 450 and 50,
    // and its level is 1649 / 400 + 1 = 5 in whole numbers. As 400 is a multiple of 20, a whole
    // chain shares one big kind. The tables are emptied first, and analyze comes last so that the
    // planner's statistics cover the new rows.
    const QStringList statements{
        QStringLiteral("delete from EMR_ICD10BIGKIND"), QStringLiteral("delete from EMR_ICD10kind"),
        QStringLiteral("delete from EMR_ICD10"),
        series(QStringLiteral("insert into EMR_ICD10BIGKIND (bigkindcode, bigkindNAME) select 'B' || i, '大类' || i"), 20),
        // Kinds 1-400 hang under their big kind, each later one under the kind 400 before it.
        series(QStringLiteral("insert into EMR_ICD10kind (id, parentid, KindName, kindheadpy, ICDRANGE, Bigkindcode, thelevel)"
                              " select i, case when i <= 400 then '-1' else '' || (i - 400) end, '类别' || i, 'LB' || i,"
                              " 'R' || i, 'B' || (i % 20 + 1), (i - 1) / 400 + 1"),
               kinds),
        series(QStringLiteral("insert into EMR_ICD10 (ID, ICD10, ICD10Name, ICD10HeadPY, KindID, BigKindCode)"
                              " select i, 'A' || i, '疾病' || i, 'JB' || i, i % 2000 + 1, 'B' || (i % 20 + 1)"),
               codes),
        QStringLiteral("analyze")};
    for (const QString& sql : statements) {
        db::Query q(&dbo->MainConnection);
        q.setSql(sql);
        if (!q.exec()) return nullptr;
    }
    auto mod = std::make_unique<TDMod>();
    // The global only points at the module; the returned pointer owns it, so the caller must keep
    // that alive while windows use DMod.
    DMod = mod.get();
    mod->db = std::move(dbo);
    mod->ConKind = pg ? 1 : 2;
    return mod;
}

void BM_BuildKindTree(benchmark::State& state, db::Engine engine) {
    if (!coretest::moduleFor(engine, module)) {
        state.SkipWithError("no database");
        return;
    }
    // Declared before the window and so destroyed after it: the hook is in place for the window's
    // whole life.
    ui::MessageBoxHook boxes;
    admin::Tfm_ICD10 window(nullptr);
    // Only the rebuilding is timed; making the window and counting the nodes stay outside the
    // loop.
    for (auto _ : state) window.LoadKindTree();
    int nodes = 0;
    // The iterator visits nodes of every depth, so the counter covers the whole tree left by the
    // last pass.
    for (QTreeWidgetItemIterator it(window.TreeView1); *it; ++it) ++nodes;
    state.counters["tree nodes"] = nodes;
}

void BM_SearchCodes(benchmark::State& state, db::Engine engine, const char* name) {
    if (!coretest::moduleFor(engine, module)) {
        state.SkipWithError("no database");
        return;
    }
    ui::MessageBoxHook boxes;
    admin::Tfm_ICD10 window(nullptr);
    // Set once before the timing, so each pass repeats the same search.
    window.AdvEdit2->setText(QString::fromUtf8(name));
    for (auto _ : state) window.SearchCodes();
    state.counters["rows"] = window.DBGridEh1->rowCount();
}

BENCHMARK_CAPTURE(BM_BuildKindTree, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildKindTree, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
// Of the 30,000 names 111 contain this part: number 123, 1230 to 1239 and 12300 to 12399.
BENCHMARK_CAPTURE(BM_SearchCodes, SqliteNamePart, db::Engine::Sqlite, "病123")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchCodes, PostgresNamePart, db::Engine::Postgres, "病123")->Unit(benchmark::kMillisecond);
// The empty name part stands for the full listing, the case with the most rows to fetch and show.
BENCHMARK_CAPTURE(BM_SearchCodes, SqliteAll, db::Engine::Sqlite, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchCodes, PostgresAll, db::Engine::Postgres, "")->Unit(benchmark::kMillisecond);

}  // namespace
