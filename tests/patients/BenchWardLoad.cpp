// One PostgreSQL server under the doctors of a hospital: N simulated workstations, each a
// thread with its own two connections as the doctor workstation opens them (the system's
// database and the HIS's), do a ward's mix for a fixed time: the patient list, a record
// opened, a record saved, a chart day and an order, each with the statements, locks and
// transactions of the program. Printed per N: saves a second, the 50th and 99th
// percentile of each action, every failure, and the saves lost (a committed save whose
// text the record no longer holds at the end).
//
// Run by hand against the test server (the EMR_TEST_PG_* settings, as the tests take them):
//   build/bench/bench_ward_load [--workstations 10,50,100,300] [--seconds 30] [--think-ms 1000]
//                               [--ramp-seconds 0]
// With --ramp-seconds the workstations start one after another over that time (as a ward's
// morning), the load running --seconds after the last; without, all connect at once. The
// connection waits (a busy server tried again) are printed with the failures.
// The server needs a connection for each workstation's system database and each one's HIS
// database (here a second database of the same server), plus a few: see the README.

#include "chart/TwdDayWriter.h"
#include "core/KeyTransaction.h"
#include "orders/Tfm_YiZhu.h"
#include "patients/BrListOptions.h"
#include "patients/PatientQuery.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/richtext/Compression.h"
#include "core/TDataBase.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/his/HisFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

enum Action { PatientList, OpenRecord, SaveRecord, ChartDay, Order, Actions };
const char* const actionNames[Actions] = {"patient list", "open record", "save record", "chart day", "order"};
// Out of 100 actions of a ward's day at a workstation.
const int actionWeights[Actions] = {20, 35, 25, 10, 10};

constexpr int departments = 10;
constexpr int staysPerWorkstation = 5;
constexpr int recordsPerStay = 4;
constexpr int dischargedStays = 20000;   // the rest of the hospital's stays, in the same table

struct Settings {
    std::vector<int> workstations{10, 50, 100, 300};
    int seconds = 30;
    int thinkMs = 1000;   // the mean pause of a user between two actions
    int rampSeconds = 0;  // the workstations start spread over this time
};

QString stayNumber(int workstation, int stay) {
    return QStringLiteral("W%1S%2").arg(workstation, 4, 10, QLatin1Char('0')).arg(stay);
}
QString department(int workstation) { return QStringLiteral("%1").arg(1 + workstation % departments, 2, 10, QLatin1Char('0')); }
QString doctor(int workstation) { return QStringLiteral("D%1").arg(workstation, 4, 10, QLatin1Char('0')); }

// A record's body as stored: about 20 KB of text compressed, much as a few pages.
QByteArray recordBody(int seed) {
    QByteArray text;
    QRandomGenerator rng{quint32(seed)};
    while (text.size() < 60 * 1024)
        text += QStringLiteral("患者今日体温%1℃，心率%2次/分，病情平稳，继续目前治疗。").arg(36 + rng.bounded(30) / 10.0).arg(60 + rng.bounded(40)).toUtf8();
    return richtext::Compression::compress(text);
}

bool run(db::Connection& c, const QString& sql, const QVariantList& values = {}, QString* error = nullptr) {
    db::Query q(&c);
    q.setSql(sql);
    q.setValues(values);
    if (q.exec()) return true;
    if (error) *error = q.lastError();
    std::fprintf(stderr, "setup: %s\n  %s\n", qPrintable(sql.left(200)), qPrintable(q.lastError()));
    return false;
}

// The system's database and the HIS, made once for the largest N.
struct Databases {
    db::ConnectionParams emr, his;
};

std::optional<Databases> makeDatabases(int most) {
    const std::unique_ptr<TDataBase> made = coretest::schemaDataBase(db::Engine::Postgres);
    const auto his = fixtures::hisPgDb();
    if (!made || !his) return std::nullopt;
    const db::ConnectionParams emr = made->MainConnection.params();
    db::Connection& c = made->MainConnection;
    // The hospital's discharged stays, then each workstation's doctor with the stays of
    // his ward in hospital and their records.
    if (!run(c, QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, Sex, PeopleEmrState,"
                               " ChuangHao, TagReciveUnitID, ZhuZhiYiShengUid, RuYuanDate, ChuYuanDate, GuiDang)"
                               " select 'H' || i, 1, '病人' || i, '男', '出院', '' || (i % 50), lpad('' || (1 + i % 10), 2, '0'),"
                               " 'D0000', timestamp '2023-01-01' + i * interval '10 minutes',"
                               " timestamp '2023-01-08' + i * interval '10 minutes', 0 from generate_series(1, %1) as g(i)")
                    .arg(dischargedStays)))
        return std::nullopt;
    if (!c.begin()) return std::nullopt;
    const QByteArray body = recordBody(1);
    for (int w = 0; w < most; ++w) {
        if (!run(c, QStringLiteral("insert into EMR_YHB (GZKH, XM, KBBH, zt, DoctorWorkStation) values (?, ?, ?, 1, 1)"),
                 {doctor(w), QStringLiteral("医生%1").arg(w), department(w)}))
            return std::nullopt;
        for (int s = 0; s < staysPerWorkstation; ++s) {
            if (!run(c, QStringLiteral("insert into EMR_DOC_EMR_INFO (ZhuYuanNo, RuYuanCount, PeopleName, Sex, PeopleEmrState,"
                                       " ChuangHao, TagReciveUnitID, ZhuZhiYiShengUid, ZhuZhiYiShengName, RuYuanDate, GuiDang)"
                                       " values (?, 1, ?, '女', '在院', ?, ?, ?, ?, now(), 0)"),
                     {stayNumber(w, s), QStringLiteral("住院%1").arg(w * 10 + s), QString::number(w * 10 + s), department(w),
                      doctor(w), QStringLiteral("医生%1").arg(w)}))
                return std::nullopt;
            for (int r = 0; r < recordsPerStay; ++r)
                if (!run(c, QStringLiteral("insert into EMR_BGBLB (ZYH, RuYuanCount, BLMC, BLNR, ZSK, YwyNo, GSBH, ZHXGR)"
                                           " values (?, 1, ?, ?, ?, '1', 0, 'start')"),
                         {stayNumber(w, s), QStringLiteral("病程记录%1").arg(r), body, QByteArray(400, 'x')}))
                    return std::nullopt;
        }
    }
    if (!c.commit() || !run(c, QStringLiteral("analyze"))) return std::nullopt;
    db::Connection h;
    if (!h.open(*his) || !h.begin()) return std::nullopt;
    for (int w = 0; w < most; ++w)
        for (int s = 0; s < staysPerWorkstation; ++s)
            if (!run(h, QStringLiteral("insert into ZYDJB_JX (ZYH, LOGNO, XSEBZ) values (?, 1, '0')"), {stayNumber(w, s)}))
                return std::nullopt;
    if (!h.commit()) return std::nullopt;
    return Databases{emr, *his};
}

struct Failure {
    int action;
    QString text;
};

// What one workstation did.
struct Outcome {
    std::vector<double> ms[Actions];
    double startMs = -1;    // opening both connections as the program does
    int connectTries = 0;   // of both connections
    std::vector<Failure> failures;
    QMap<qint64, QString> saved;   // record key → the text of its last committed save
};

class Workstation {
public:
    Workstation(int number, const Databases& dbs, Outcome& outcome) : n_(number), dbs_(dbs), out_(outcome),
        rng_(quint32(number) * 7919u + 1) {}

    // Opens the connections as the program does at its start; false after noting why.
    bool start() {
        QElapsedTimer t;
        t.start();
        const bool emr = emr_.open(dbs_.emr);
        out_.connectTries = emr_.connectAttempts();
        if (!emr) return fail(-1, QStringLiteral("connect: ") + emr_.lastError());
        const bool his = his_.open(dbs_.his);
        out_.connectTries += his_.connectAttempts();
        if (!his) return fail(-1, QStringLiteral("connect HIS: ") + his_.lastError());
        out_.startMs = double(t.nsecsElapsed()) / 1e6;
        db::Query q(&emr_);
        q.setSql(QStringLiteral("select BH from EMR_BGBLB where ZYH like ? order by BH"));
        q.setValues({QStringLiteral("W%1S%").arg(n_, 4, 10, QLatin1Char('0'))});
        if (!q.open()) return fail(-1, QStringLiteral("records: ") + q.lastError());
        for (bool more = q.first(); more; more = q.next()) records_.push_back(q.field(0).toInt64());
        body_ = recordBody(n_);
        return true;
    }

    void act() {
        int pick = int(rng_.bounded(100));
        int action = 0;
        while (pick >= actionWeights[action]) pick -= actionWeights[action++];
        QElapsedTimer t;
        t.start();
        bool ok = false;
        switch (action) {
        case PatientList: ok = patientList(); break;
        case OpenRecord: ok = openRecord(); break;
        case SaveRecord: ok = saveRecord(); break;
        case ChartDay: ok = chartDay(); break;
        case Order: ok = order(); break;
        }
        if (ok) out_.ms[action].push_back(double(t.nsecsElapsed()) / 1e6);
    }

    int think(int meanMs) { return meanMs <= 0 ? 0 : int(rng_.bounded(2 * meanMs)); }

private:
    bool fail(int action, const QString& text) {
        out_.failures.push_back({action, text});
        if (emr_.inTransaction()) emr_.rollback();
        if (his_.inTransaction()) his_.rollback();
        return false;
    }

    QString stay() { return stayNumber(n_, int(rng_.bounded(staysPerWorkstation))); }
    qint64 record() { return records_[size_t(rng_.bounded(int(records_.size())))]; }

    // The doctor's list as it first fills: his department's stays in hospital.
    bool patientList() {
        PatientFilter f;
        f.state = QStringLiteral("在院");
        f.departmentId = department(n_);
        const TDataBase::Statement s = PatientQuery(BrListOptions::Doctor(), false).MainStatement(f);
        db::Query q(&emr_);
        q.setSql(s.sql);
        q.setValues(s.values);
        if (!q.open()) return fail(PatientList, q.lastError());
        if (q.recordCount() < staysPerWorkstation) return fail(PatientList, QStringLiteral("the list lacks stays"));
        return true;
    }

    // The stay's record tree, then one record's body as the editor reads it.
    bool openRecord() {
        db::Query q(&emr_);
        q.setSql(QStringLiteral("select BH, BLMC, YwyNo, ZHXGRQ from EMR_BGBLB where ZYH = ? and RuYuanCount = ? order by BH"));
        q.setValues({stay(), 1});
        if (!q.open()) return fail(OpenRecord, q.lastError());
        q.setSql(QStringLiteral("select BLNR, ZSK, iszip, ZHXGRQ, ZHXGR from EMR_BGBLB where BH = ?"));
        q.setValues({record()});
        if (!q.open() || q.isEmpty()) return fail(OpenRecord, q.isEmpty() ? QStringLiteral("no record") : q.lastError());
        bool inflated = false;
        richtext::Compression::inflate(q.field(0).toBytes(), &inflated);
        return inflated || fail(OpenRecord, QStringLiteral("the body does not inflate"));
    }

    // As the record window saves: in one transaction, the archive check, the row read for
    // update (another save of it waits), the server's time, the write and the read back.
    bool saveRecord() {
        const qint64 no = record();
        const QString mark = QStringLiteral("w%1-%2").arg(n_).arg(++saves_);
        if (!emr_.beginWriting()) return fail(SaveRecord, emr_.lastError());
        db::Query q(&emr_);
        const auto step = [&](const QString& sql, const QVariantList& values, bool rows) {
            q.setSql(sql);
            q.setValues(values);
            return rows ? q.open() : q.exec();
        };
        if (!step(QStringLiteral("select GuiDang from EMR_DOC_EMR_INFO I join EMR_BGBLB B on B.ZYH = I.ZhuYuanNo"
                                 " and B.RuYuanCount = I.RuYuanCount where B.BH = ?"), {no}, true) ||
            !step(QStringLiteral("select BLNR, ZSK, ZHXGRQ, ZHXGR from EMR_BGBLB where BH = ? for update"), {no}, true) ||
            !step(QStringLiteral("select now()"), {}, true))
            return fail(SaveRecord, q.lastError());
        const QDateTime now = q.field(0).toDateTime();
        if (!step(QStringLiteral("update EMR_BGBLB set ZHXGR = ?, ZHXGRQ = ?, BLNR = ?, ZSK = ? where BH = ?"),
                  {mark, now, body_, QByteArray(400, 'y'), no}, false) ||
            q.rowsAffected() != 1 ||
            !step(QStringLiteral("select BLNR, ZSK, ZHXGRQ, ZHXGR from EMR_BGBLB where BH = ? for update"), {no}, true))
            return fail(SaveRecord, q.lastError().isEmpty() ? QStringLiteral("no row written") : q.lastError());
        if (!emr_.commit()) return fail(SaveRecord, emr_.lastError());
        out_.saved[no] = mark;
        return true;
    }

    // A day of the vital-sign chart with its six slots, correcting the day written before.
    bool chartDay() {
        const QString zyh = stay();
        TwdDayWriter writer(emr_);
        QList<Ttwdatesub> times;
        for (int h = 4; h <= 24; h += 4) {
            Ttwdatesub s;
            s.htime = QString::number(h);
            s.kb = QStringLiteral("36.%1").arg(rng_.bounded(10));
            s.mb = QString::number(60 + rng_.bounded(40));
            s.hx = QStringLiteral("18");
            times << s;
        }
        TwdDayWriter::Day day;
        day.zyh = zyh;
        day.ruyuancount = 1;
        day.date = QDate::currentDate();
        day.columns = QStringList{QStringLiteral("date")};
        day.values = QVariantList{day.date.toString(QStringLiteral("yyyy-MM-dd"))};
        day.times = times;
        day.cooling = false;
        if (!writer.Save(day, days_.value(zyh))) return fail(ChartDay, writer.Error());
        days_.insert(zyh, writer.Id());
        return true;
    }

    // A long-term order written to the HIS as the order sheet writes it.
    bool order() {
        const QString zyh = stay();
        QString error;
        if (!his_.begin()) return fail(Order, his_.lastError());
        const int hh = Tfm_YiZhu::NextRowNumber(his_, QStringLiteral("CQYZD"), zyh, 1, &error);
        if (hh < 0) return fail(Order, error);
        db::Query q(&his_);
        q.setSql(QStringLiteral("select XSEBZ from ZYDJB_JX where ZYH = ? and LOGNO = ?"));
        q.setValues({zyh, 1});
        if (!q.open()) return fail(Order, q.lastError());
        const QVariant xsebz = q.isEmpty() ? QVariant(QString()) : q.field(0).value();
        q.setSql(QStringLiteral("select FLRQ from CQYZD where ZYH = ? and LOGNO = ? and HH = ?"));
        q.setValues({zyh, 1, hh});
        if (!q.open()) return fail(Order, q.lastError());
        q.setSql(QStringLiteral("insert into CQYZD (ZYH, LOGNO, XSEBZ, KSSJ, KSYS, YZXM, YP, YF, JL, JLDW, HH)"
                                " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.setValues({zyh, 1, xsebz, QDateTime::currentDateTime(), doctor(n_), QStringLiteral("1"),
                     QStringLiteral("阿莫西林胶囊"), QStringLiteral("口服"), 0.5, QStringLiteral("g"), hh});
        if (!q.exec()) return fail(Order, q.lastError());
        if (!his_.commit()) return fail(Order, his_.lastError());
        return true;
    }

    int n_;
    const Databases& dbs_;
    Outcome& out_;
    QRandomGenerator rng_;
    db::Connection emr_, his_;
    std::vector<qint64> records_;
    QByteArray body_;
    QHash<QString, QString> days_;   // the chart day this workstation wrote last, by stay
    int saves_ = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

int serverConnections(const Databases& dbs) {
    db::Connection c;
    if (!c.open(dbs.emr)) return -1;
    db::Query q(&c);
    q.setSql(QStringLiteral("select count(*) from pg_stat_activity where backend_type = 'client backend'"));
    return q.open() ? q.field(0).toInt() - 1 : -1;
}

// The saves that committed but whose text the record does not hold.
int lostSaves(const Databases& dbs, const std::vector<Outcome>& outcomes) {
    db::Connection c;
    if (!c.open(dbs.emr)) return -1;
    db::Query q(&c);
    q.setSql(QStringLiteral("select BH, ZHXGR from EMR_BGBLB where ZYH like 'W%'"));
    if (!q.open()) return -1;
    QHash<qint64, QString> stored;
    for (bool more = q.first(); more; more = q.next()) stored.insert(q.field(0).toInt64(), q.field(1).toString());
    int lost = 0;
    for (const Outcome& o : outcomes)
        for (auto it = o.saved.cbegin(); it != o.saved.cend(); ++it)
            if (stored.value(it.key()) != it.value()) ++lost;
    return lost;
}

void runLoad(const Databases& dbs, int count, const Settings& settings) {
    auto outcomes = std::vector<Outcome>(size_t(count));
    std::atomic<int> ready{0}, started{0};
    std::atomic<bool> go{false}, stop{false};
    std::atomic<int> peak{0};
    std::vector<std::thread> threads;
    threads.reserve(size_t(count));
    for (int w = 0; w < count; ++w)
        threads.emplace_back([&, w] {
            Workstation station(w, dbs, outcomes[size_t(w)]);
            ++ready;
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(qint64(settings.rampSeconds) * 1000 * w / count));
            const bool up = station.start();
            if (up) ++started;
            if (!up) return;
            // Not all at the same moment: each user starts within the first pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(station.think(settings.thinkMs)));
            while (!stop) {
                station.act();
                const int pause = station.think(settings.thinkMs);
                for (int slept = 0; slept < pause && !stop; slept += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, pause - slept)));
            }
        });
    while (ready < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    go = true;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(settings.seconds + settings.rampSeconds) * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        peak = std::max(peak.load(), serverConnections(dbs));
    }
    stop = true;
    for (std::thread& t : threads) t.join();
    const double seconds = double(clock.elapsed()) / 1000;

    size_t saves = 0, done = 0;
    std::vector<double> all[Actions];
    QMap<QString, int> failures;
    int failed = 0;
    for (const Outcome& o : outcomes) {
        for (int a = 0; a < Actions; ++a) all[a].insert(all[a].end(), o.ms[a].begin(), o.ms[a].end());
        for (const Failure& f : o.failures) {
            ++failed;
            ++failures[QStringLiteral("%1: %2").arg(f.action < 0 ? "start" : actionNames[f.action], f.text.left(160))];
        }
    }
    std::vector<double> starts;
    int waited = 0, tries = 0;
    for (const Outcome& o : outcomes) {
        if (o.startMs >= 0) starts.push_back(o.startMs);
        if (o.connectTries > 2) ++waited;
        tries += o.connectTries;
    }
    saves = all[SaveRecord].size();
    for (const auto& a : all) done += a.size();
    std::printf("N=%d workstations (%d started, ramped over %d s), %.0f s, server connections at peak %d\n", count,
                started.load(), settings.rampSeconds, seconds, peak.load());
    std::printf("  start (both connections) p50 %.0f ms  p99 %.0f ms  max %.0f ms; %d workstations waited for the"
                " server (%d tries for %d connections)\n",
                percentile(starts, 0.50), percentile(starts, 0.99), percentile(starts, 1.0), waited, tries, 2 * count);
    std::printf("  actions %zu (%.1f/s), saves %zu (%.1f/s), failures %d, lost saves %d\n", done, double(done) / seconds,
                saves, double(saves) / seconds, failed, lostSaves(dbs, outcomes));
    for (int a = 0; a < Actions; ++a)
        std::printf("  %-13s %6zu  p50 %7.1f ms  p99 %7.1f ms\n", actionNames[a], all[a].size(), percentile(all[a], 0.50),
                    percentile(all[a], 0.99));
    for (auto it = failures.cbegin(); it != failures.cend(); ++it) std::printf("  failed %5d× %s\n", it.value(), qPrintable(it.key()));
    std::fflush(stdout);
}

Settings settingsOf(const QStringList& args) {
    Settings s;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--workstations")) {
            s.workstations.clear();
            for (const QString& n : args[i + 1].split(QLatin1Char(','))) s.workstations.push_back(n.toInt());
        } else if (args[i] == QLatin1String("--seconds")) {
            s.seconds = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--think-ms")) {
            s.thinkMs = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--ramp-seconds")) {
            s.rampSeconds = std::max(0, args[i + 1].toInt());
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Settings settings = settingsOf(app.arguments());
    const int most = *std::max_element(settings.workstations.begin(), settings.workstations.end());
    const auto dbs = makeDatabases(most);
    if (!dbs) {
        std::fprintf(stderr, "no PostgreSQL test server (EMR_TEST_PG_HOST, …) or the databases could not be made\n");
        return 1;
    }
    db::Connection probe;
    if (probe.open(dbs->emr)) {
        db::Query q(&probe);
        q.setSql(QStringLiteral("show max_connections"));
        if (q.open()) std::printf("server max_connections %s; each workstation holds 2 connections\n", qPrintable(q.field(0).toString()));
    }
    probe.close();
    for (int n : settings.workstations) runLoad(*dbs, n, settings);
    return 0;
}
