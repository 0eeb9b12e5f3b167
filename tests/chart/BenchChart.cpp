// How long a chart page takes: a full page (seven days, six slots each, events, cooling)
// at 100 % and 200 %, on SQLite and on PostgreSQL (skipped without a test server), and
// its two halves apart: the database reads (the days, their slots, the stay header) and
// the drawing (frame, values, curves, the copy onto the host).
// Run by hand: build/bench/bench_chart

#include "chart/TTWD.h"
#include "chart/TwdImage.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "tests/core/CoreTestDb.h"

#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// Key of the one stay in the benchmark database. fill stores it and Chart opens it, so both must
// use the same constant.
const QString Stay = QStringLiteral("B0001");

// Reports failure through the return value, so fill can stop at the first insert that does not go
// through.
bool exec(db::Connection& c, const QString& sql, const QVariantList& values) {
    db::Query q(&c);
    q.setSql(sql);
    q.setValues(values);
    return q.exec();
}

// A stay of seven full chart days.
bool fill(db::Connection& c) {
    // The stay row names ward '1' in TagReciveUnitID, which is the BH of the ward row inserted
    // here.
    if (!exec(c, QStringLiteral("insert into EMR_KB (BH, KSMC) values ('1', '内科')"), {}) ||
        !exec(c, QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, PeopleName, RuYuanCount, ChuangHao, RuYuanDate,"
                                " TagReciveUnitID) values (?, '测试', 1, '12', ?, '1')"),
              {Stay, QDateTime(QDate(2024, 3, 1), QTime(9, 0))}))
        return false;
    // Hour labels in the order of the slot index s. Midnight is written "0" and stands last, as
    // the sixth slot of its day.
    const char* hours[] = {"4", "8", "12", "16", "20", "0"};
    for (int d = 0; d < 7; ++d) {
        // The day number is padded to three digits, so d = 0 gives 2024030100001 and d = 6 gives
        // 2024030100007. The same id links the slot rows to their day through twdno.
        const QString id = QStringLiteral("2024030100%1").arg(d + 1, 3, 10, QLatin1Char('0'));
        if (!exec(c, QStringLiteral("insert into Emr_TwdDate (idNo, Zyh, ruyuancount, date, xy1, xy2, edt_Ryl, edt_YSL,"
                                    " edt_CLLL, edt_DB, edt_TZ, edt_SSTS, edt_zyts) values (?, ?, 1, ?, '130/80',"
                                    " '120/76', '1800', '1500', '1300', '1', '65', ?, ?)"),
                  {id, Stay, QDate(2024, 3, 1).addDays(d).toString(QStringLiteral("yyyy-MM-dd")), QString::number(d),
                   QString::number(d + 1)}))
            return false;
        for (int s = 0; s < 6; ++s) {
            // Events fall in the 8 o'clock slot (s = 1) of the first and the fourth day. The other
            // 40 of the 42 slots get a null string.
            const QString event = s == 1 ? (d == 0 ? QStringLiteral("入院") : d == 3 ? QStringLiteral("手术") : QString())
                                         : QString();
            // The yb values run from 36.5 to 38.0 in steps of 0.3: d = 3, s = 4 gives 7 % 6 = 1
            // and so 36.8. The pulse climbs from 76 to 86 within each day. kb, xl and wljw are
            // filled in one slot a day each. An event time is a bare 10:25 on 1899-12-30, and a
            // slot without an event binds a null of the date-time type.
            if (!exec(c, QStringLiteral("insert into Erm_TwdSub (twdno, htime, kb, yb, gb, mb, hx, xl, event, eventtime,"
                                        " wljw) values (?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?)"),
                      {id, QString::fromLatin1(hours[s]), s == 0 ? QStringLiteral("37.1") : QString(),
                       QStringLiteral("%1").arg(36.5 + 0.3 * ((d + s) % 6), 0, 'f', 1), QString::number(76 + 2 * s),
                       QStringLiteral("18"), s == 3 ? QStringLiteral("90") : QString(), event,
                       event.isEmpty() ? QVariant(QMetaType::fromType<QDateTime>())
                                       : QVariant(QDateTime(QDate(1899, 12, 30), QTime(10, 25))),
                       s == 2 ? QStringLiteral("37.0") : QString()}))
                return false;
        }
    }
    return true;
}

// Builds the database, fills it and hands it over to a new TDMod. A null result stands for no
// database or a failed insert, and the benchmarks turn it into a skip.
std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine);
    if (!dbo || !fill(dbo->MainConnection)) return nullptr;
    auto mod = std::make_unique<TDMod>();
    mod->db = std::move(dbo);
    mod->ConKind = engine == db::Engine::Postgres ? 1 : 2;
    return mod;
}

TDMod* moduleFor(db::Engine engine) { return coretest::moduleFor(engine, module); }

// The members are destroyed in reverse order: twd goes first, while the host it was given still
// exists, and parent last, taking its child host with it. Build a Chart after moduleFor has
// succeeded, since the constructor already shows a page.
struct Chart {
    QWidget parent;
    TwdImage* host;
    std::unique_ptr<TTWD> twd;
    Chart() {
        parent.resize(1200, 900);
        host = new TwdImage(&parent);
        host->resize(793, 1122);
        twd = std::make_unique<TTWD>(host, Stay, 1);
        twd->ShowPage(1, 100, true);   // fonts and statements warm, outside the timing
    }
};

// SkipWithError does not leave the function, so the return after it is needed to keep Chart from
// being built without a database.
void BM_ShowPage(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    Chart chart;
    const int zoom = int(state.range(0));
    for (auto _ : state) chart.twd->ShowPage(1, zoom, true);
    // Reported beside the times as a check on the data: a filled page should count 7 days.
    state.counters["days"] = double(chart.twd->Days().size());
}

// Times the two reads without any drawing call, and is therefore registered without a zoom
// argument.
void BM_Reads(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    Chart chart;
    for (auto _ : state) {
        chart.twd->LoadPage();
        chart.twd->ReadStayHeader();
    }
}

// The loop calls neither LoadPage nor ReadStayHeader, so it draws from what ShowPage loaded in
// Chart's constructor.
void BM_Drawing(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) {
        state.SkipWithError("no database");
        return;
    }
    Chart chart;
    const int zoom = int(state.range(0));
    for (auto _ : state) {
        // The rectangle returned here is where CopyToHost puts the finished page, so the fitting
        // comes first and its cost is part of the measured time.
        const QRect target = chart.twd->FitToZoom(zoom);
        chart.twd->DrawTitleBlock();
        chart.twd->DrawGrid();
        chart.twd->DrawPageData();
        chart.twd->CopyToHost(target);
    }
}

// Each Arg is a zoom in percent and gives a run of its own, read back through state.range(0).
BENCHMARK_CAPTURE(BM_ShowPage, Sqlite, db::Engine::Sqlite)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reads, Sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Drawing, Sqlite, db::Engine::Sqlite)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowPage, Postgres, db::Engine::Postgres)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reads, Postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Drawing, Postgres, db::Engine::Postgres)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
