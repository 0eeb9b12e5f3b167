// The import from the HIS interface database: 5,000 users and 20,000 patient stays, on
// SQLite (the HIS a second file) and on PostgreSQL (the HIS a second database; skipped
// without a test server), each with "清空" (everything appended again) and without (every
// row updated by its key). The users' variant with passwords hashes each one.
// Run by hand: build/bench/bench_admin_import

#include "admin/THisInterface.h"
#include "core/TDMod.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/BenchSql.h"
#include "tests/fixtures/TestEnv.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

// Both fill loops and the reported rows counter take their size from these two constants, so a
// changed size stays consistent between them.
constexpr int kUsers = 5000;
constexpr int kStays = 20000;

// Where one engine's HIS database is, and the ini text that points the import at it.
struct His {
    db::ConnectionParams params;
    // On PostgreSQL Server_s carries host and port in one value, such as "localhost,5432", and
    // Database_s the database name. On SQLite the server stays empty and Database_s is the file
    // path. All values go into one arg call, which substitutes in a single pass, so a "%1" inside
    // a password is not replaced again.
    QString iniText() const {
        const bool pg = params.engine == db::Engine::Postgres;
        // The users' import makes the super-administrator when missing, which needs its password.
        return QStringLiteral("[SQL_LINK]\nServer_s=%1\nDatabase_s=%2\nUser_s=%3\nPassword_s=%4\n[Option]\nOutsideDriver=%5\n"
                              "[Login]\nSuperAccountPassword=Bench-Super-9\n")
            .arg(pg ? params.host + QLatin1Char(',') + QString::number(params.port) : QString(),
                 pg ? params.database : params.file, params.user, params.password,
                 pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    }
};

// One slot per engine, alive for the whole process. module() fills the slot and moduleFor() reads
// it on later calls too, when the module already exists.
His& hisOf(db::Engine engine) {
    static His his[2];
    return his[engine == db::Engine::Postgres ? 1 : 0];
}

// Creates the two HIS tables and fills them in one transaction, so that 25,000 inserts are not
// committed one by one. The first failing statement ends it with false, before the commit.
bool fillHis(db::Connection& h) {
    if (!fixtures::benchExec(h, QStringLiteral("create table his_user (gh varchar(20), xm varchar(50), xb varchar(10), ks varchar(20), "
                                "mm varchar(50))")) ||
        !fixtures::benchExec(h, QStringLiteral("create table his_brxx (zyh varchar(20), cs integer, xm varchar(40), xb varchar(10), "
                                "ks varchar(20), ys varchar(40), ch varchar(30), ryrq timestamp, cyrq timestamp)")) ||
        !h.begin())
        return false;
    // The keys are padded to a fixed width and unique: i = 7 gives U00007, 用户7, 男 (odd numbers),
    // department 8 and password pw7.
    for (int i = 0; i < kUsers; ++i)
        if (!fixtures::benchExec(h, QStringLiteral("insert into his_user values (?, ?, ?, ?, ?)"),
                  {QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("用户%1").arg(i),
                   i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QString::number(1 + i % 20),
                   QStringLiteral("pw%1").arg(i)}))
            return false;
    const QDateTime admitted(QDate(2024, 3, 1), QTime(8, 0));
    // Stays are admitted one minute apart, from 2024-03-01 08:00 up to 2024-03-15 05:19 for i =
    // 19999. They spread over departments 1 to 20 and beds 0 to 59, and the null discharge date
    // leaves each patient in hospital.
    for (int i = 0; i < kStays; ++i)
        if (!fixtures::benchExec(h, QStringLiteral("insert into his_brxx values (?, 1, ?, '男', ?, 'D01', ?, ?, null)"),
                  {QStringLiteral("Z%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("病人%1").arg(i),
                   QString::number(1 + i % 20), QString::number(i % 60), admitted.addSecs(i * 60)}))
            return false;
    return h.commit();
}

// Builds the HIS first, then the program's own database and the module on top of it. Null means
// that some step failed or that there is no PostgreSQL server; importing() turns that into a skip.
std::unique_ptr<TDMod> module(db::Engine engine) {
    His& his = hisOf(engine);
    if (engine == db::Engine::Postgres) {
        const auto p = fixtures::emptyPgDb();
        if (!p) return nullptr;
        his.params = *p;
    } else {
        his.params = fixtures::emptySqliteDb();
        // Only the file name is replaced, which puts the HIS into a second file beside the
        // program's database.
        his.params.file = fixtures::scratchDir() + QStringLiteral("/his.db");
    }
    // The flag is set on a copy, so the parameters kept in the slot stay as they were.
    db::ConnectionParams make = his.params;
    make.createIfMissing = true;
    db::Connection h;
    if (!h.open(make) || !fillHis(h)) return nullptr;
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine);
    if (!dbo) return nullptr;
    // Each row is the program's table, its column and the HIS column that feeds it. MM is left out
    // on purpose of the mapping here, because setPasswords() switches it per benchmark.
    const char* map[][3] = {{"EMR_YHB", "GZKH", "gh"},           {"EMR_YHB", "XM", "xm"},
                            {"EMR_YHB", "XB", "xb"},             {"EMR_YHB", "KBBH", "ks"},
                            {"EMR_DOC_EMR_INFO", "ZhuYuanNo", "zyh"}, {"EMR_DOC_EMR_INFO", "RuYuanCount", "cs"},
                            {"EMR_DOC_EMR_INFO", "PeopleName", "xm"}, {"EMR_DOC_EMR_INFO", "Sex", "xb"},
                            {"EMR_DOC_EMR_INFO", "TagReciveUnitID", "ks"}, {"EMR_DOC_EMR_INFO", "ZhuZhiYiShengUid", "ys"},
                            {"EMR_DOC_EMR_INFO", "ChuangHao", "ch"}, {"EMR_DOC_EMR_INFO", "RuYuanDate", "ryrq"},
                            {"EMR_DOC_EMR_INFO", "ChuYuanDate", "cyrq"}};
    for (const auto& m : map)
        if (!fixtures::benchExec(dbo->MainConnection,
                  QStringLiteral("update Emr_HisInterfaceSet set yourtable = ?, yourfiled = ? where emrtable = ? and filedname = ?"),
                  {QString::fromLatin1(m[0]) == QLatin1String("EMR_YHB") ? QStringLiteral("his_user") : QStringLiteral("his_brxx"),
                   QLatin1String(m[2]), QLatin1String(m[0]), QLatin1String(m[1])}))
            return nullptr;
    TDMod::Options options = TDMod::Options::Administration();
    // Reports success without starting a program.
    options.startProgram = [](const QString&) { return true; };
    auto mod = std::make_unique<TDMod>(options);
    // DMod is a plain pointer to the object returned below, so it is valid only as long as the
    // caller keeps that object. setPasswords() reaches the database through it.
    DMod = mod.get();
    mod->db = std::move(dbo);
    mod->ConKind = engine == db::Engine::Sqlite ? 2 : 1;
    return mod;
}

// The ini is written on every call, not only when the module is built, so it names the HIS of the
// engine about to run. It has to come after coretest::moduleFor, since module() fills the slot it
// reads.
TDMod* moduleFor(db::Engine engine) {
    TDMod* mod = coretest::moduleFor(engine, module);
    if (mod) coretest::programFolderWithIni(hisOf(engine).iniText());
    return mod;
}

// Off binds null for both the table and the column, which unmaps MM. It writes through DMod, so
// moduleFor() must have run first.
void setPasswords(bool on) {
    fixtures::benchExec(DMod->db->MainConnection,
         QStringLiteral("update Emr_HisInterfaceSet set yourtable = ?, yourfiled = ? where emrtable = 'EMR_YHB' and filedname = 'MM'"),
         {on ? QVariant(QStringLiteral("his_user")) : QVariant(), on ? QVariant(QStringLiteral("mm")) : QVariant()});
}

void importing(benchmark::State& state, db::Engine engine, int kind, bool clear, bool passwords) {
    if (!moduleFor(engine)) return state.SkipWithError("no database");
    ui::MessageBoxHook boxes;
    setPasswords(passwords);
    admin::THisInterface his;
    // Without "清空" every timed round finds the rows of the round before.
    if (!clear && !his.ImportTable(kind, false)) return state.SkipWithError("import failed");
    for (auto _ : state)
        if (!his.ImportTable(kind, clear)) return state.SkipWithError(qPrintable(boxes.shown().last().text));
    // Kind 2 is the users' import and kind 3 the patients'.
    state.counters["rows"] = kind == 2 ? kUsers : kStays;
    state.counters["boxes"] = double(boxes.shown().size());
    // The mapping lives in the database shared by later benchmarks, so it is put back to the state
    // without passwords.
    setPasswords(false);
}

void BM_ImportUsers(benchmark::State& state, db::Engine engine, bool clear) { importing(state, engine, 2, clear, false); }
void BM_ImportUsersWithPasswords(benchmark::State& state, db::Engine engine, bool clear) {
    importing(state, engine, 2, clear, true);
}
void BM_ImportPatients(benchmark::State& state, db::Engine engine, bool clear) { importing(state, engine, 3, clear, false); }

// Registers four variants of one function. Extra arguments are chained onto each registration, and
// the last one has no semicolon because the caller writes it.
#define EMR_IMPORT_BENCH(fn, ...)                                                                             \
    BENCHMARK_CAPTURE(fn, sqlite_update, db::Engine::Sqlite, false)->Unit(benchmark::kMillisecond) __VA_ARGS__; \
    BENCHMARK_CAPTURE(fn, sqlite_clear, db::Engine::Sqlite, true)->Unit(benchmark::kMillisecond) __VA_ARGS__;   \
    BENCHMARK_CAPTURE(fn, pg_update, db::Engine::Postgres, false)->Unit(benchmark::kMillisecond) __VA_ARGS__;   \
    BENCHMARK_CAPTURE(fn, pg_clear, db::Engine::Postgres, true)->Unit(benchmark::kMillisecond) __VA_ARGS__

EMR_IMPORT_BENCH(BM_ImportUsers);
EMR_IMPORT_BENCH(BM_ImportPatients);
// Dominated by the hashing (one PBKDF2 per user), so once per engine.
BENCHMARK_CAPTURE(BM_ImportUsersWithPasswords, sqlite_update, db::Engine::Sqlite, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// With clear there is no untimed import beforehand, so this one imports once; sqlite_update above
// imports twice and times the second.
BENCHMARK_CAPTURE(BM_ImportUsersWithPasswords, pg_clear, db::Engine::Postgres, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
