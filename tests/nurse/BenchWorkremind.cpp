// How the work reminders open for a nurse with 50 stays against 30 nursing rules, among
// 500 stays, with ten of the thirty documents written for each of her stays (half in the
// inpatient, half in the nursing record table); on SQLite and on PostgreSQL (skipped
// without a test server). The nurse logs in as the nurse workstation loads her: her
// department's ward holds 50 of the stays, and before timing the rows shown are checked
// against the 20 missing documents of each of those stays.
// Run by hand: build/bench/bench_nurse

#include "core/TDataBase.h"
#include "nurse/Tfm_Workremind.h"
#include "platform/db/DbQuery.h"
#include "tests/core/CoreTestDb.h"
#include "tests/patients/PatientFixture.h"

#include <QApplication>
#include <QSet>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int stays = 500;   // ten attending doctors of 50 stays each
constexpr int rules = 30;
constexpr int written = 10;
const QString nurseCard = QStringLiteral("N01");
// Her department 01 has the ward of the stays of department index 0 (every tenth).
const QString ward = QStringLiteral("病区0");

// The rule a stay's d-th document is written under: ten distinct rules per stay.
int writtenRule(int stay, int d) { return (stay + d * 3) % rules; }

bool fill(db::Connection& c) {
    db::Query q(&c);
    const auto exec = [&q](const QString& sql, const QVariantList& values = {}) {
        q.setSql(sql);
        q.setValues(values);
        return q.exec();
    };
    const std::vector<pattest::Stay> all = pattest::manyStays(stays);
    if (!exec(QStringLiteral("delete from EMR_DOC_EMR_INFO")) || !exec(QStringLiteral("delete from Emr_ZhiKong")) ||
        !exec(QStringLiteral("delete from EMR_NURSEBRLIST where NurseGZKH = ?"), {nurseCard}) ||
        !exec(QStringLiteral("delete from EMR_KB where BH = '01'")) ||
        !exec(QStringLiteral("insert into EMR_KB (BH, KSMC, BQMC) values ('01', '内科', ?)"), {ward}) ||
        !exec(QStringLiteral("delete from EMR_YHB where GZKH = ?"), {nurseCard}) ||
        !exec(QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, zt) values (?, '护士', '01', 1)"), {nurseCard}) ||
        !pattest::insertStays(c, all))
        return false;
    for (int r = 0; r < rules; ++r) {
        const QString code = QStringLiteral("EMR0609%1").arg(r, 2, 10, QLatin1Char('0'));
        if (!exec(QStringLiteral("insert into Emr_ywhdMx (id, bh, mc, Enable, sort) values (?, ?, ?, 1, ?)"),
                  {700 + r, code, QStringLiteral("护理文书%1").arg(r), r}) ||
            !exec(QStringLiteral("insert into Emr_ZhiKong (idNo, zkkindNo, zkkind, zkdocNo, zkdoc, event, eventDay,"
                                 " eventHour, eventKind) values (?, 'EMR0609', '护理文书', ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("%1").arg(r + 1, 6, 10, QLatin1Char('0')), code, QStringLiteral("护理文书%1").arg(r),
                   r % 2 ? QStringLiteral("出院") : QStringLiteral("入院"), r % 3, r % 24, 1 + r % 3}))
            return false;
    }
    for (int s = 0; s < stays; ++s) {
        const pattest::Stay& stay = all[size_t(s)];
        for (int d = 0; d < written; ++d) {
            const QString table = d % 2 ? QStringLiteral("EMR_NURSEHULI") : QStringLiteral("EMR_BGBLB");
            if (!exec(QStringLiteral("insert into %1 (YwyNo, BLMC, ZYH, RuYuanCount, GSBH) values (?, '记录', ?, ?, 0)")
                          .arg(table),
                      {QString::number(700 + writtenRule(s, d)), stay.zyh, stay.count}))
                return false;
        }
    }
    return true;
}

std::unique_ptr<TDMod> module(db::Engine engine) {
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine, true);
    if (!dbo || !fill(dbo->MainConnection)) return nullptr;
    auto mod = std::make_unique<TDMod>(TDMod::Options::Nurse());
    DMod = mod.get();
    mod->db = std::move(dbo);
    mod->ConKind = engine == db::Engine::Sqlite ? 2 : 1;
    // As the nurse workstation's login loads her: card, department and so her ward.
    if (!mod->person.Load(nurseCard)) return nullptr;
    return mod;
}

TDMod* moduleFor(db::Engine engine) { return coretest::moduleFor(engine, module); }

// "number/count|document" of every reminder the nurse should see: each stay of her ward
// with every rule not written for it.
QStringList expectedRows() {
    QStringList out;
    const std::vector<pattest::Stay> all = pattest::manyStays(stays);
    for (int s = 0; s < stays; ++s) {
        const pattest::Stay& stay = all[size_t(s)];
        if (stay.ward != ward) continue;
        QSet<int> done;
        for (int d = 0; d < written; ++d) done.insert(writtenRule(s, d));
        for (int r = 0; r < rules; ++r)
            if (!done.contains(r))
                out << QStringLiteral("%1/%2|护理文书%3").arg(stay.zyh).arg(stay.count).arg(r);
    }
    out.sort();
    return out;
}

QStringList shownRows(const nurse::Tfm_Workremind& form) {
    QStringList out;
    const QTableWidget* t = form.AdvListView1;
    for (int r = 0; r < t->rowCount(); ++r)
        out << QStringLiteral("%1/%2|%3")
                   .arg(t->item(r, nurse::Tfm_Workremind::NumberColumn)->text())
                   .arg(t->item(r, nurse::Tfm_Workremind::NameColumn)->data(nurse::Tfm_Workremind::CountRole).toInt())
                   .arg(t->item(r, nurse::Tfm_Workremind::DocumentColumn)->text());
    out.sort();
    return out;
}

// Null when the form shows what the nurse should see; else what differs.
const char* wrongRows(const nurse::Tfm_Workremind& form) {
    static const QStringList expected = expectedRows();
    if (form.sickList.size() != size_t(stays / 10)) return "the nurse's ward does not hold 50 stays";
    if (shownRows(form) != expected) return "the reminders shown are not the nurse's";
    return nullptr;
}

void BM_Open(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) return state.SkipWithError("no database");
    {
        nurse::Tfm_Workremind form(nullptr);
        if (const char* wrong = wrongRows(form)) return state.SkipWithError(wrong);
    }
    for (auto _ : state) {
        nurse::Tfm_Workremind form(nullptr);
        state.counters["stays"] = double(form.sickList.size());
        state.counters["rules"] = double(form.yqList.size());
        state.counters["rows"] = double(form.AdvListView1->rowCount());
    }
}

void BM_Refresh(benchmark::State& state, db::Engine engine) {
    if (!moduleFor(engine)) return state.SkipWithError("no database");
    nurse::Tfm_Workremind form(nullptr);
    if (const char* wrong = wrongRows(form)) return state.SkipWithError(wrong);
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.RzBmpButton1Click();
        QApplication::processEvents();
        state.counters["rows"] = double(form.AdvListView1->rowCount());
    }
}

BENCHMARK_CAPTURE(BM_Open, sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refresh, sqlite, db::Engine::Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Refresh, postgres, db::Engine::Postgres)->Unit(benchmark::kMillisecond);

}  // namespace
