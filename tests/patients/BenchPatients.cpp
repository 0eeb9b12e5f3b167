// How the patient list holds up with 5,000 stays: the first filling and one filter change,
// on SQLite and on PostgreSQL (skipped without a test server).
// Run by hand: build-pat/bench/bench_patients

#include "core/TDataBase.h"
#include "patients/PatientQuery.h"
#include "patients/Tfm_BrList.h"
#include "platform/db/DbQuery.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/patients/PatientFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

constexpr int stays = 5000;

// One database per engine, filled once with stays over ten departments.
std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine);
    if (!dbo) return nullptr;
    if (!pattest::insertStays(dbo->MainConnection, pattest::manyStays(stays))) return nullptr;
    db::Query q(&dbo->MainConnection);
    q.setSql(QStringLiteral("insert into EMR_KB (BH, KSMC) values (?, ?)"));
    for (int d = 1; d <= 10; ++d) {
        const QString bh = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
        q.setValues({bh, QStringLiteral("科室") + bh});
        if (!q.exec()) return nullptr;
    }
    auto mod = pattest::dataModule(std::move(dbo), engine == db::Engine::Sqlite);
    // A user who sees every department: the whole table is in reach of the filters.
    mod->person.KBBH = QStringLiteral("01");
    mod->person.viewkb = {"02", "03", "04", "05", "06", "07", "08", "09", "10"};
    return mod;
}

TDMod* moduleFor(db::Engine engine) { return coretest::moduleFor(engine, module); }

// A page over every stay in reach: state "全部", every doctor.
std::unique_ptr<Tfm_BrList> page() {
    auto p = std::make_unique<Tfm_BrList>(nullptr, nullptr, BrListOptions::Doctor());
    p->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(0);
    p->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentIndex(0);
    p->resize(1280, 800);
    return p;
}

void settle(Tfm_BrList& p) {
    p.CardView()->doItemsLayout();
    QApplication::processEvents();
    benchmark::DoNotOptimize(p.CardView()->viewport()->grab());
}

void BM_Load(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    {
        auto warm = page();   // fonts, pictures and the statement cache, outside the timing
        warm->show();
        settle(*warm);
    }
    for (auto _ : state) {
        auto p = page();
        p->show();   // the first filling runs here
        settle(*p);
        state.counters["cards"] = double(p->Cards().size());
    }
}

void BM_FilterChange(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    auto p = page();
    p->show();
    settle(*p);
    QLineEdit* name = p->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        name->setText(narrow ? QStringLiteral("王") : QString());
        QTest::keyClick(name, Qt::Key_Return);
        settle(*p);
        state.counters["cards"] = double(p->Cards().size());
    }
}

// The load's statements alone, without the page. With cards: the cards made of their rows,
// so what the load spends beyond this is the page's own; without: only the main
// statement's rows as the database layer reads them.
void BM_Query(benchmark::State& state, db::Engine engine, bool cards) {
    TDMod* mod = moduleFor(engine);
    if (!mod) {
        state.SkipWithError("no database");
        return;
    }
    const BrListOptions options = BrListOptions::Doctor();
    const PatientQuery query(options, engine == db::Engine::Sqlite);
    const PatientFilter filter = page()->CurrentFilter();
    for (auto _ : state) {
        if (cards) {
            state.counters["cards"] = double(query.Run(*mod->db, filter, mod->person.GZKH).cards.size());
        } else {
            db::Query q;
            state.counters["rows"] = double(mod->db->Query(q, query.MainStatement(filter), true));
        }
    }
}

BENCHMARK_CAPTURE(BM_Load, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterChange, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, Sqlite, db::Engine::Sqlite, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, Sqlite_rows, db::Engine::Sqlite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterChange, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, Postgres, db::Engine::Postgres, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, Postgres_rows, db::Engine::Postgres, false)->Unit(benchmark::kMillisecond);

}  // namespace
