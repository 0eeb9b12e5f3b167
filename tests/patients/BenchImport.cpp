// The HIS synchroniser and the patient exchange file on PostgreSQL (skipped without a test
// server). Small sizes by default, so a run takes seconds; EMR_BENCH_FULL=1 gives the full
// ones: 50,000 stays with 500 new HIS stays and 200 in hospital; 100 stays of 20 records of
// about 200 KB each exported and imported.
// Run by hand: build/bench/bench_patient_import

#include "core/ConfigManage.h"
#include "core/OutsideConnection.h"
#include "core/TIniFile.h"
#include "patients/StayFilterPanel.h"
#include "patients/StayList.h"
#include "patients/THisInterface.h"
#include "patients/Tfm_BrDCR.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/Compression.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/StoredForm.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/BenchSql.h"
#include "tests/fixtures/ProgramEnd.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/patients/PatientFixture.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <cmath>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

// The amounts of test data. The newHis stays exist at first only in the HIS table, the inHospital
// ones in both databases.
struct Sizes {
    int stays, newHis, inHospital;           // the synchroniser
    int fileStays, records, recordBytes;     // the exchange file
};

const Sizes& sizes() {
    static const Sizes full{50000, 500, 200, 100, 20, 200 * 1024};
    static const Sizes quick{2000, 50, 20, 10, 5, 20 * 1024};
    // An unset variable, 0 or a text that is no number gives the quick sizes.
    return qEnvironmentVariableIntValue("EMR_BENCH_FULL") ? full : quick;
}

// Pads to six digits, so 7 gives B000007. The equal width makes comparison as text agree with
// comparison as numbers, which the delete and update statements below rely on.
QString number(int i) { return QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')); }

// ---- the synchroniser ------------------------------------------------------------------

// Stays B000000…: the first `inHospital` in hospital in department 01, the rest
// discharged elsewhere. The HIS knows those in hospital and `newHis` more of 01.
std::unique_ptr<TDMod> hisModule(db::Engine engine) {
    // Builds both databases and the connection between them. Any step that fails returns null, and
    // the benchmark is then skipped.
    const Sizes& s = sizes();
    coretest::programFolderWithIni(QString());
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine);
    if (!dbo) return nullptr;
    std::vector<pattest::Stay> stays;
    stays.reserve(s.stays);
    for (int i = 0; i < s.stays; ++i) {
        // The others go to departments 02 to 10 by i % 9, so none of them falls into 01: stay 20
        // gets 2 + 2, "04".
        const bool in = i < s.inHospital;
        stays.push_back({number(i), 1, QStringLiteral("病人%1").arg(i), QStringLiteral("男"),
                         in ? QStringLiteral("在院") : QStringLiteral("出院"), QString::number(i % 60),
                         in ? QStringLiteral("01") : QStringLiteral("%1").arg(2 + i % 9, 2, 10, QLatin1Char('0')),
                         QStringLiteral("D01"), QStringLiteral("2024-03-01 08:00:00"),
                         in ? QString() : QStringLiteral("2024-03-10 08:00:00"), false, QString(), QString(),
                         QString(), 40, 0, 0, QString()});
    }
    if (!pattest::insertStays(dbo->MainConnection, stays)) return nullptr;
    // The HIS is a second, empty database, so the import crosses a real connection as it would
    // between two systems.
    const auto his = fixtures::emptyPgDb();
    if (!his) return nullptr;
    db::Connection h;
    if (!h.open(*his) ||
        !fixtures::benchExec(h, QStringLiteral("create table his_brxx (zyh varchar(20), cs integer, xm varchar(40), xb varchar(10), "
                                "ks varchar(20), ys varchar(40), ch varchar(30), zt varchar(10), cyrq timestamp)")) ||
        !h.begin())
        return nullptr;
    for (int i = 0; i < s.inHospital + s.newHis; ++i) {
        // The first numbers repeat stays already known. The rest start above every stored one:
        // with the quick sizes i = 20 gives B002020 and the last, i = 69, gives B002069.
        const int at = i < s.inHospital ? i : s.stays + i;
        if (!fixtures::benchExec(h, QStringLiteral("insert into his_brxx values (?, 1, ?, '1', '01', 'D01', ?, '0', null)"),
                  {number(at), QStringLiteral("病人%1").arg(at), QString::number(at % 60)}))
            return nullptr;
    }
    if (!h.commit()) return nullptr;
    // Pairs each field of the patient table with the HIS column that fills it. The synchroniser
    // gets its column names from these rows, so they must match the table created above.
    const char* map[][2] = {{"ZhuYuanNo", "zyh"}, {"RuYuanCount", "cs"}, {"PeopleName", "xm"}, {"Sex", "xb"},
                            {"TagReciveUnitID", "ks"}, {"ZhuZhiYiShengUid", "ys"}, {"ChuangHao", "ch"},
                            {"PeopleEmrState", "zt"}, {"ChuYuanDate", "cyrq"}};
    for (const auto& m : map)
        if (!fixtures::benchExec(dbo->MainConnection,
                  QStringLiteral("insert into Emr_HisInterfaceSet (emrtable, filedname, yourtable, yourfiled) "
                                 "values ('EMR_DOC_EMR_INFO', ?, 'his_brxx', ?)"),
                  {QLatin1String(m[0]), QLatin1String(m[1])}))
            return nullptr;
    // Ownership of the database moves into the module here, so the mapping rows have to be written
    // through dbo before this.
    auto mod = pattest::dataModule(std::move(dbo), false);
    QString error;
    // Host and port go in as one text with a comma between them.
    if (!OutsideConnection::Open(mod->ADoCon_Interface, his->host + QLatin1Char(',') + QString::number(his->port),
                                 his->database, his->user, his->password, &error, QStringLiteral("QPSQL")))
        return nullptr;
    return mod;
}

// Made on first use and freed before the application object, which it must not outlive.
TDMod* kept(std::unique_ptr<TDMod>& mod, const std::function<std::unique_ptr<TDMod>()>& make) {
    // A failed attempt leaves mod empty, so the next call tries again; a successful one is reused,
    // however often the benchmark function is run.
    if (!mod) {
        mod = make();
        if (mod) fixtures::atProgramEnd([&mod] {
            // The global is cleared only if it still points at this module, since the other one
            // may have taken its place.
            if (DMod == mod.get()) DMod = nullptr;
            mod.reset();
        });
    }
    // Set on every call, because the HIS and the file benchmarks use different modules and switch
    // between them through this global. It becomes null when the module could not be made.
    DMod = mod.get();
    return DMod;
}

TDMod* hisFor() {
    // Must be static: the clean-up at program end holds a reference to it.
    static std::unique_ptr<TDMod> his;
    return kept(his, [] { return hisModule(db::Engine::Postgres); });
}

void BM_HisImport(benchmark::State& state) {
    if (!hisFor()) return state.SkipWithError("no PostgreSQL test server");
    ui::MessageBoxHook boxes;
    QProgressBar bar;
    for (auto _ : state) {
        // Removing the patients of the round before is not part of the measured time.
        state.PauseTiming();
        // Every new number lies above this limit and every original stay below it, so each round
        // finds the same newHis patients to import.
        fixtures::benchExec(DMod->db->MainConnection, QStringLiteral("delete from EMR_DOC_EMR_INFO where ZhuYuanNo >= ?"),
             {number(sizes().stays)});
        state.ResumeTiming();
        THisInterface his;
        if (!his.ImportNewPatients(QStringLiteral("01"), &bar)) return state.SkipWithError("import failed");
    }
    state.counters["new"] = sizes().newHis;
    state.counters["stays"] = sizes().stays;
    // Counts the boxes caught during the whole run, over all its rounds; the hook answers them so
    // that none waits for a user.
    state.counters["boxes"] = boxes.shown().size();
}

void BM_HisRefresh(benchmark::State& state) {
    if (!hisFor()) return state.SkipWithError("no PostgreSQL test server");
    ui::MessageBoxHook boxes;
    QProgressBar bar;
    // A connection of its own to the HIS, opened with the module's parameters, so the changes come
    // from outside the module.
    db::Connection his;
    if (!his.open(DMod->ADoCon_Interface.params())) return state.SkipWithError("no HIS");
    // Switches between bed X and bed Y, so that each round after the first has a real change to
    // carry over.
    bool odd = false;
    for (auto _ : state) {
        state.PauseTiming();
        // A tenth of the stays in hospital change their bed each round.
        odd = !odd;
        // With the quick sizes this touches B000000 and B000010, two of the 20 stays in hospital.
        fixtures::benchExec(his, QStringLiteral("update his_brxx set ch = ? where ks = '01' and zyh < ? and zyh like '%0'"),
             {odd ? QStringLiteral("X") : QStringLiteral("Y"), number(sizes().inHospital)});
        state.ResumeTiming();
        THisInterface h;
        if (!h.RefreshPatients(QStringLiteral("01"), &bar)) return state.SkipWithError("refresh failed");
    }
    state.counters["inHospital"] = sizes().inHospital;
    state.counters["boxes"] = boxes.shown().size();
}

// ---- the exchange file -----------------------------------------------------------------

std::unique_ptr<TDMod> fileModule(db::Engine engine) {
    // Builds the stays and their records for the exchange file. As with the HIS data, a failed
    // step gives null.
    const Sizes& s = sizes();
    const QString folder = coretest::programFolderWithIni(QString());
    QFile::copy(fixtures::binDir() + QStringLiteral("/libVaultmint.so"), folder + QStringLiteral("/libVaultmint.so"));
    std::unique_ptr<TDataBase> dbo = coretest::schemaDataBase(engine);
    if (!dbo) return nullptr;
    std::vector<pattest::Stay> stays;
    for (int i = 0; i < s.fileStays; ++i)
        stays.push_back({number(i), 1, QStringLiteral("病人%1").arg(i), QStringLiteral("女"), QStringLiteral("在院"),
                         QString::number(i), QStringLiteral("01"), QStringLiteral("D01"),
                         QStringLiteral("2024-03-01 08:00:00"), QString(), false, QString(), QString(), QString(), 40,
                         0, 0, QString()});
    if (!pattest::insertStays(dbo->MainConnection, stays)) return nullptr;
    db::Connection& c = dbo->MainConnection;
    // All records go in under one transaction, which saves a commit for each insert.
    if (!c.begin()) return nullptr;
    // A record as the editor stores it: some text and a picture of noise, of about that size
    // compressed (the import reads every body whole before it takes a stay).
    richtext::Document doc;
    QTextCursor cursor(doc.part(richtext::Part::Body));
    doc.insertText(cursor, QStringLiteral("主诉：发热三天。"), 0);
    // Three bytes of colour for each pixel: 20480 / 3 is about 6827, whose root cut to 82 gives a
    // picture of 82 by 82 with 20172 bytes of colour.
    const int side = int(std::sqrt(s.recordBytes / 3.0));
    QImage noise(side, side, QImage::Format_RGB32);
    // A fixed seed gives the same picture in every run, so timings and file sizes can be compared.
    // Noise hardly gets smaller under compression, which keeps the body near the wanted size.
    QRandomGenerator rng(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) noise.setPixel(x, y, rng.generate());
    doc.insertPicture(cursor, noise, QStringLiteral(".BMP"), richtext::VAlign::Middle, QString());
    // The body is made once and stored in every record, so the setup pays for saving and
    // compressing it only once.
    const QByteArray body = richtext::Compression::compress(richtext::StoredForm::save(doc));
    for (int i = 0; i < s.fileStays; ++i)
        for (int r = 0; r < s.records; ++r)
            if (!fixtures::benchExec(c, QStringLiteral("insert into EMR_BGBLB (ZYH, RuYuanCount, BLMC, BLNR, ZSK) values (?, 1, ?, ?, ?)"),
                      {number(i), QStringLiteral("病程%1").arg(r), body, body.left(2000)}))
                return nullptr;
    if (!c.commit()) return nullptr;
    return pattest::dataModule(std::move(dbo), false);
}

TDMod* fileFor() {
    static std::unique_ptr<TDMod> file;
    return kept(file, [] { return fileModule(db::Engine::Postgres); });
}

QString exchangePath() {
    // Static, so that export, import and the size counter all use the same file.
    static const QString path = fixtures::scratchDir() + QStringLiteral("/bench.br");
    return path;
}

// Drives the export form without showing it: query, tick all stays, export. The caller must have a
// MessageBoxHook alive and a file chooser hook that returns exchangePath(), because the outcome is
// read from the boxes shown.
bool exportAll() {
    Tfm_BrDCR form(nullptr, 0);
    form.Panel3->ComboBox1->setCurrentIndex(0);
    form.Panel3->cbbgzkh->setCurrentIndex(0);
    form.btnqueryClick();
    form.ListView1->SetAllChecked(true);
    // The old file goes first, so the export does not meet one and the size read later is that of
    // the last export.
    QFile::remove(exchangePath());
    form.suiButton3Click();
    const auto& shown = ui::MessageBoxHook::active()->shown();
    // The last box decides. On failure all the texts are printed, since the benchmark itself
    // reports only that the export failed.
    if (!shown.isEmpty() && shown.last().text == QStringLiteral("导出成功！")) return true;
    for (const ui::BoxRequest& b : shown) qWarning("%s", qPrintable(b.text));
    return false;
}

void BM_ExportFile(benchmark::State& state) {
    if (!fileFor()) return state.SkipWithError("no PostgreSQL test server");
    ui::MessageBoxHook boxes;
    // Answers the file dialog, which would otherwise wait for a user.
    ui::FileChooser::setHook([](const ui::FileChooser::Request&) { return QStringList{exchangePath()}; });
    for (auto _ : state)
        if (!exportAll()) return state.SkipWithError("export failed");
    state.counters["stays"] = sizes().fileStays;
    state.counters["MB"] = double(QFile(exchangePath()).size()) / (1024 * 1024);
    // The hook is global and would stay in force for whatever runs next.
    ui::FileChooser::setHook(nullptr);
}

void BM_ImportFile(benchmark::State& state) {
    if (!fileFor()) return state.SkipWithError("no PostgreSQL test server");
    // Every stay exists: "全部" replaces them all.
    ui::MessageBoxHook boxes([](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNoAll ? int(ui::All) : int(ui::Ok); });
    ui::FileChooser::setHook([](const ui::FileChooser::Request&) { return QStringList{exchangePath()}; });
    // Writes its own file before timing starts, so this benchmark also works when it is run alone.
    if (!exportAll()) return state.SkipWithError("export failed");
    for (auto _ : state) {
        // A new form for each round, so no listing or ticks are carried over from the last one.
        // The time therefore includes making the form and reading the list of stays.
        Tfm_BrDCR form(nullptr, 1);
        form.suiButton5Click();
        // The stays listed from the file are expected to be ticked already. A smaller number would
        // make the import look faster than it is, so the run stops.
        if (form.ListView1->Checked().size() != sizes().fileStays) return state.SkipWithError("listing failed");
        form.suiButton3Click();
        // The boxes pile up over the rounds, so the last one belongs to the newest step.
        if (boxes.shown().last().text != QStringLiteral("导入成功！")) return state.SkipWithError("import failed");
    }
    state.counters["stays"] = sizes().fileStays;
    // The total for one round: 10 stays of 5 records give 50 with the quick sizes.
    state.counters["records"] = sizes().fileStays * sizes().records;
    ui::FileChooser::setHook(nullptr);
}

// Milliseconds suit these runs, since one round covers a whole import, refresh or export and not a
// single call.
BENCHMARK(BM_HisImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HisRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFile)->Unit(benchmark::kMillisecond);

}  // namespace
