// One keystroke in the sub-template search box of the main window (tree and list rebuilt)
// with 2,000 sub-templates over the three scopes, 20 business items and four sections, on
// SQLite and on PostgreSQL (skipped without a test server).
// Run by hand: build/bench/bench_subtemplate_search

#include "core/TDMod.h"
#include "core/TDataBase.h"
#include "doctor/Tfm_main.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBoxHook.h"
#include "references/ReferenceGrid.h"
#include "tests/core/CoreTestDb.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

namespace {

constexpr int rows = 2000;

std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine, true);
    if (!dbo) return nullptr;
    const bool pg = engine == db::Engine::Postgres;
    // Kind by i % 3 (department, personal, hospital-wide); a sixth of the personal ones
    // are the user's; half of them filed under one of four sections.
    const QString values = QStringLiteral(
        "'S' || i, i % 3, '子模板' || i, case when i % 6 = 1 then '张明' else '李红' end, '段落' || (i % 4), i % 2,"
        " case when i % 3 = 2 then '' else '内科' end, '' || (i % 20 + 1), '项目' || (i % 20 + 1), 'ZMB' || i");
    const QString insert = QStringLiteral(
        "insert into EMR_SUBMB (SUBMBBH, Kind, SUBMBMC, Zhxgr, Doc, DocEnable, ksName, ywyNo, ywy, Py) select ");
    const QString sql = pg ? insert + values + QStringLiteral(" from generate_series(1, %1) as g(i)")
                           : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ") +
                                 insert + values + QStringLiteral(" from n");
    db::Query q(&dbo->MainConnection);
    q.setSql(sql.arg(rows));
    if (!q.exec()) return nullptr;
    q.setSql(pg ? QStringLiteral("analyze EMR_SUBMB") : QStringLiteral("analyze"));
    if (!q.exec()) return nullptr;
    auto mod = std::make_unique<TDMod>();
    DMod = mod.get();
    mod->db = std::move(dbo);
    mod->ConKind = pg ? 1 : 2;
    if (!mod->person.Load(QStringLiteral("1001"))) return nullptr;
    return mod;
}

void BM_SearchKeystroke(benchmark::State& state, db::Engine engine) {
    if (!coretest::moduleFor(engine, module)) {
        state.SkipWithError("no database");
        return;
    }
    // No look library beside the benchmark: its notice is answered.
    ui::MessageBoxHook boxes;
    Tfm_main window(nullptr);
    window.SubTemplateFilter = QStringLiteral("7");
    window.AdvEdit1->setText(QStringLiteral("子模板1"));
    bool back = false;
    for (auto _ : state) {
        // One key: a digit typed, then taken back by the next key.
        if (back)
            QTest::keyClick(window.AdvEdit1, Qt::Key_Backspace);
        else
            QTest::keyClick(window.AdvEdit1, Qt::Key_2);
        back = !back;
    }
    int nodes = 0;
    for (QTreeWidgetItemIterator it(window.TreeView2); *it; ++it) ++nodes;
    state.counters["tree nodes"] = nodes;
    state.counters["list rows"] = window.DBGridEh1->rowCount();
}

BENCHMARK_CAPTURE(BM_SearchKeystroke, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);

}  // namespace
