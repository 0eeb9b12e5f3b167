// How the record search holds up with 5,000 stays, on SQLite and on PostgreSQL (skipped
// without a test server): listing every stay, one department filter, and one move of the
// grid's row, whose 4009 rebuilds the main window's tree of a stay with 40 records.
// Run by hand: build/bench/bench_recordsoffice

#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "records/Tfm_BrInfo.h"
#include "records/Tfm_main.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/patients/PatientFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int stays = 5000;
constexpr int records = 40;

// Builds the module the benchmarks run in and answers null as soon as the database, the stays or a
// record cannot be made. The data is written before the module takes the database over. DMod gets
// a plain pointer only, so it is valid just as long as the returned owner keeps the module.
std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine, true);
    if (!dbo) return nullptr;
    // The query keeps the address of MainConnection. Moving dbo into the module further down hands
    // over the pointer and leaves the object where it is, so that address still holds when q is
    // destroyed.
    db::Query q(&dbo->MainConnection);
    // Stays already in the table would add to the row counters, so the grid's rows must come from
    // manyStays alone.
    q.setSql(QStringLiteral("delete from EMR_DOC_EMR_INFO"));
    if (!q.exec() || !pattest::insertStays(dbo->MainConnection, pattest::manyStays(stays))) return nullptr;
    // 40 records in ten items of four categories for each of the first two stays.
    static const char* items[] = {"1", "2", "10", "11", "12", "13", "20", "22", "30", "40"};
    q.setSql(QStringLiteral("insert into EMR_BGBLB (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values (?, ?, ?, 1, 0)"));
    for (const QString& zyh : {QStringLiteral("B000000"), QStringLiteral("B000001")})
        for (int r = 0; r < records; ++r) {
            // r % 10 deals the records out over the items in turn: r = 3, 13, 23 and 33 all go to
            // item "11", which makes four records for each item.
            q.setValues({QString::fromLatin1(items[r % 10]), QStringLiteral("病历%1").arg(r), zyh});
            if (!q.exec()) return nullptr;
        }
    // The main window's skin library lies beside the programs, not beside the benchmarks.
    os::setProgramFolderForTesting(fixtures::binDir());
    TDMod::Options options = TDMod::Options::RecordsOffice();
    // Answers success without starting a process, so no other program runs beside the measurement.
    options.startProgram = [](const QString&) { return true; };
    auto mod = std::make_unique<TDMod>(options);
    DMod = mod.get();
    mod->db = std::move(dbo);
    // The kind has to go with the engine: 2 is the single machine on SQLite, 1 the networked
    // database.
    mod->ConKind = engine == db::Engine::Sqlite ? 2 : 1;
    mod->VersionText = options.fixedVersionText;
    mod->person.Load(QStringLiteral("9001"));
    return mod;
}

// Null means that there is no database for the engine; each benchmark tests for it before it makes
// a window.
TDMod* moduleFor(db::Engine engine) { return coretest::moduleFor(engine, module); }

// The events are handled here so that the work of opening the window is done before a benchmark's
// timed loop begins.
std::unique_ptr<records::Tfm_main> window() {
    auto w = std::make_unique<records::Tfm_main>(nullptr);
    w->show();
    QApplication::processEvents();
    return w;
}

void BM_ListAll(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) return state.SkipWithError("no database");
    auto w = window();
    for (auto _ : state) {
        w->BrInfo()->ListStays();
        QApplication::processEvents();
        // Each round overwrites the counter, so the report carries the last listing's rows. 5000
        // is the figure to expect; any other means that something else was measured.
        state.counters["rows"] = double(w->BrInfo()->dbgrdh1->rowCount());
    }
}

void BM_OneFilter(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) return state.SkipWithError("no database");
    auto w = window();
    for (auto _ : state) {
        // This call and the setting of the text below stand inside the timed loop, so the figure
        // covers the whole round of btn2Click, filter text and btn1Click and not the search alone.
        w->BrInfo()->btn2Click();
        w->BrInfo()->AdvComboBox6->setEditText(QStringLiteral("在院"));
        w->BrInfo()->btn1Click();
        QApplication::processEvents();
        state.counters["rows"] = double(w->BrInfo()->dbgrdh1->rowCount());
    }
}

void BM_RowMove(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) return state.SkipWithError("no database");
    auto w = window();
    QTableWidget* grid = w->BrInfo()->dbgrdh1;
    int row = 0;
    for (auto _ : state) {
        // Steps 1, 0, 1 and so on. Setting the cell that is already current changes nothing in a
        // QTableWidget, so a fixed row would time a single rebuild and then idle rounds.
        row = 1 - row;
        grid->setCurrentCell(row, 0);
        QApplication::processEvents();
        // Counts the leaves under 住院病历 by going down from root to category to item to record. 40
        // shows that the row belongs to one of the two stays with records and that the tree was
        // rebuilt within the round. The count itself is part of the time.
        int documents = 0;
        for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i)
            if (w->TreeView1->topLevelItem(i)->text(0) == QStringLiteral("住院病历"))
                for (int c = 0; c < w->TreeView1->topLevelItem(i)->childCount(); ++c)
                    for (int it = 0; it < w->TreeView1->topLevelItem(i)->child(c)->childCount(); ++it)
                        documents += w->TreeView1->topLevelItem(i)->child(c)->child(it)->childCount();
        state.counters["documents"] = double(documents);
    }
}

// The second argument becomes part of the reported name, as in BM_ListAll/sqlite, which can be
// used to pick one engine by filter; the third is handed to the function as its engine.
BENCHMARK_CAPTURE(BM_ListAll, sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListAll, postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneFilter, sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneFilter, postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowMove, sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowMove, postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);

}  // namespace
