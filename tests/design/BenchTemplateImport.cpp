// How long an import of 12,000 templates from one exchange file takes through the template
// exchange dialog (every row ticked, "确  定"), into a table already holding 12,000 other
// templates, on SQLite and on PostgreSQL (skipped without a test server). The import is one
// transaction with one look-up of the names stored, so its time grows with the count, not
// with its square. EMR_BENCH_COUNT gives another count.
// Run by hand: build/bench/bench_template_import

#include "core/TDMod.h"
#include "core/TSqlDateBase.h"
#include "design/Tfm_MbDaoCR.h"
#include "editor/CEmr.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/core/CoreTestDb.h"
#include "tests/document/DocTestBase.h"
#include "tests/fixtures/BenchSql.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

int templates() {
    const int n = qEnvironmentVariableIntValue("EMR_BENCH_COUNT");
    return n > 0 ? n : 12000;
}

// Rows of Emr_BlGSNew named `prefix`0… with a small encoded page each.
bool fill(db::Connection& c, const QString& prefix, int n) {
    const QByteArray body = doctest::encodedBody(doctest::textBody(QStringLiteral("主诉：\n现病史：\n既往史：")));
    if (!c.begin()) return false;
    for (int i = 0; i < n; ++i)
        if (!fixtures::benchExec(c, QStringLiteral("insert into Emr_BlGSNew (GsMc, YWHDNO, kind, SexFiter, IsSingle, MustFiter, GsRL, XML, BZ)"
                                    " values (?, ?, 0, ?, 1, 0, ?, ?, '')"),
                  {prefix + QString::number(i), doctest::knownItem(i), i % 3, body,
                   QByteArray("<emrdoc/>")}))
            return false;
    return c.commit();
}

struct Setup {
    QString file;
    std::unique_ptr<ui::MessageBoxHook> boxes;
};

Setup& setup() {
    static Setup s;
    if (s.file.isEmpty()) {
        const QString folder = coretest::programFolderWithIni(QString());
        for (const char* lib : {"libPlexcodec.so", "libVaultmint.so"})
            QFile::copy(fixtures::binDir() + QLatin1Char('/') + QLatin1String(lib), folder + QLatin1Char('/') + QLatin1String(lib));
        s.file = folder + QStringLiteral("/模板.emr");
        s.boxes = std::make_unique<ui::MessageBoxHook>([](ui::BoxRequest&) { return int(ui::Ok); });
        ui::FileChooser::setHook([](const ui::FileChooser::Request&) { return QStringList{setup().file}; });
    }
    return s;
}

std::unique_ptr<TDMod> module(db::Engine engine) {
    const Setup& s = setup();
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine);
    if (!dbo || !fill(dbo->MainConnection, QStringLiteral("本院模板"), templates())) return nullptr;
    auto mod = std::make_unique<TDMod>();
    mod->db = std::move(dbo);
    mod->ConKind = engine == db::Engine::Postgres ? 1 : 2;
    mod->person.XM = QStringLiteral("张明");
    DMod = mod.get();
    // The file: the table a ".emr" file holds, with the templates to import.
    if (!QFile::exists(s.file)) {
        db::Connection file;
        db::ConnectionParams p;
        p.file = s.file;
        p.createIfMissing = true;
        if (!file.open(p)) return nullptr;
        mod->ADO_Acs.close();
        mod->ADO_Acs.open(p);
        CEmr emr;
        if (!emr.CreateExchangeTable() || !fill(mod->ADO_Acs, QStringLiteral("外院模板"), templates())) return nullptr;
        mod->ADO_Acs.close();
    }
    return mod;
}

void BM_ImportThroughTheDialog(benchmark::State& state, db::Engine engine) {
    TDMod* mod = coretest::moduleFor(engine, module);
    if (!mod) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fixtures::benchExec(mod->db->MainConnection, QStringLiteral("delete from Emr_BlGSNew where GsMc like '外院模板%'"));
        auto dialog = std::make_unique<Tfm_MbDaoCR>(nullptr, QString(), true);
        dialog->suiButton5Click();   // the listing, outside the timing
        state.ResumeTiming();
        dialog->suiButton3Click();
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    db::Query q(&mod->db->MainConnection);
    q.setSql(QStringLiteral("select count(*) from Emr_BlGSNew"));
    state.counters["rows"] = q.open() ? q.field(0).toDouble() : -1;
}

BENCHMARK_CAPTURE(BM_ImportThroughTheDialog, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ImportThroughTheDialog, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
