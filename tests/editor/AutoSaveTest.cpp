// The auto-save worker of a record page: snapshots of the body into Emr_BLBCLIST on its own
// connection (at most ten a record, the oldest overwritten), the switch and the interval
// of Emr_GConfig, and a stop that is prompt and leaves nothing behind, on both engines.
#include "editor/Tfm_EditSub.h"
#include "editor/thread_BlAutoSave.h"
#include "core/ConfigManage.h"
#include "platform/richtext/StoredForm.h"
#include "tests/document/DocTestBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextCursor>

namespace {

using namespace doctest;

class AutoSave : public EngineDocTest {
protected:
    void SetUp() override {
        EngineDocTest::SetUp();
        if (!ready()) return;
        // The worker connects from the settings, as the program does: point them at the
        // database of this test.
        db::Connection& main = mod->db->MainConnection;
        const db::ConnectionParams params = main.params();
        QString ini;
        if (params.engine == db::Engine::Sqlite) {
            main.close();
            const QString file = folder + QStringLiteral("/emr.mdb");
            ASSERT_TRUE(QFile::copy(params.file, file));
            db::ConnectionParams local = params;
            local.file = file;
            ASSERT_TRUE(main.open(local)) << qPrintable(main.lastError());
            ini = QStringLiteral("[SQL_LINK]\nConKind=2\n");
        } else {
            ini = QStringLiteral("[SQL_LINK]\nConKind=1\nServer=%1,%2\nDatabase=%3\nUser=%4\nPassword=%5\n")
                      .arg(params.host.isEmpty() ? QStringLiteral(".") : params.host)
                      .arg(params.port)
                      .arg(params.database, params.user, params.password);
        }
        QFile f(folder + QStringLiteral("/ConfigEMR.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
        f.close();
        ConfigManage::ResetForTesting();
        thread_BlAutoSave::SetTimingForTesting(40, 5);

        QTextCursor c(editor->document()->part(richtext::Part::Body));
        editor->document()->insertText(c, QStringLiteral("主诉：头痛三天。"), 0);
    }

    void TearDown() override {
        thread_BlAutoSave::SetTimingForTesting(0, 0);
        EngineDocTest::TearDown();
    }

    void setConfig(bool on, const QVariant& minutes) {
        db::Query q(&mod->db->MainConnection);
        q.setSql(QStringLiteral("update Emr_GConfig set blzdbc = ?, blzdbcsj = ?"));
        q.setValues({on ? 1 : 0, minutes});
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    }

    // Old snapshots with times far in the past, one second apart, oldest first.
    void seedSnapshots(const QString& blno, int n) {
        for (int i = 0; i < n; ++i)
            putRow(QStringLiteral("Emr_BLBCLIST"),
                   {{"BLNO", blno},
                    {"rvfdate", QByteArray("old")},
                    {"bcsj", QDateTime(QDate(2020, 1, 1), QTime(0, 0, i))}});
    }

    int rowsOf(const QString& blno, const QString& extra = {}) {
        return value(QStringLiteral("select count(*) from Emr_BLBCLIST where BLNO = ?") + extra, {blno}).toInt();
    }

    // Runs the user interface thread (which answers the worker's body requests) until
    // `done` holds or two seconds have passed.
    static bool spinUntil(const std::function<bool()>& done, int ms = 2000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    QByteArray body() const { return richtext::StoredForm::save(*editor->document()); }
};

struct KeepCase {
    int seeded;  // old rows of the record before the page opened
    int wanted;  // snapshots to wait for
};

TEST_P(AutoSave, KeepsTenSnapshotsARecordOverwritingTheOldest) {
    if (!ready()) return;
    setConfig(true, 1);
    seedSnapshots(QStringLiteral("77"), 3);  // another record: never touched
    for (const KeepCase& kc : {KeepCase{0, 12}, KeepCase{8, 5}, KeepCase{12, 3}}) {
        SCOPED_TRACE(kc.seeded);
        const QString blno = QStringLiteral("5%1").arg(kc.seeded);
        seedSnapshots(blno, kc.seeded);
        thread_BlAutoSave worker(true, blno, editor.get());
        ASSERT_TRUE(spinUntil([&] { return worker.SnapshotsWritten() >= kc.wanted; }));
        worker.Stop();
        const int written = worker.SnapshotsWritten();
        EXPECT_EQ(worker.Interval(), 1);
        // New rows are made while there are fewer than ten; after that the oldest goes.
        const int made = std::max(0, std::min(written, 10 - kc.seeded));
        const int replaced = written - made;
        EXPECT_EQ(rowsOf(blno), std::max(kc.seeded, std::min(10, kc.seeded + written)));
        EXPECT_EQ(rowsOf(blno, QStringLiteral(" and bcsj < '2021-01-01'")), std::max(0, kc.seeded - replaced));
        if (kc.seeded > replaced) {
            // The old rows left are the newest of them.
            db::Query q(&mod->db->MainConnection);
            q.setSql(QStringLiteral("select bcsj from Emr_BLBCLIST where BLNO = ? order by bcsj"));
            q.setValues({blno});
            ASSERT_TRUE(q.open());
            EXPECT_EQ(q.field("bcsj").toDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0, replaced)));
        }
        EXPECT_EQ(value(QStringLiteral("select rvfdate from Emr_BLBCLIST where BLNO = ? and bcsj > '2021-01-01'"),
                        {blno})
                      .toByteArray(),
                  body());
    }
    EXPECT_EQ(rowsOf(QStringLiteral("77")), 3);
    EXPECT_EQ(rowsOf(QStringLiteral("77"), QStringLiteral(" and bcsj > '2021-01-01'")), 0);
}

TEST_P(AutoSave, NoIntervalEndsTheWorkerAtOnce) {
    if (!ready()) return;
    for (const QVariant& minutes : {QVariant(0), QVariant(-3), QVariant()}) {
        setConfig(true, minutes);
        thread_BlAutoSave worker(true, QStringLiteral("9"), editor.get());
        EXPECT_TRUE(worker.wait(2000));
        EXPECT_LE(worker.Interval(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("Emr_BLBCLIST")), 0);
}

TEST_P(AutoSave, FirstSnapshotComesOneIntervalAfterTheStart) {
    if (!ready()) return;
    setConfig(true, 2);
    thread_BlAutoSave::SetTimingForTesting(100, 5);
    QElapsedTimer t;
    t.start();
    thread_BlAutoSave worker(true, QStringLiteral("8"), editor.get());
    ASSERT_TRUE(spinUntil([&] { return worker.SnapshotsWritten() >= 1; }));
    EXPECT_GE(t.elapsed(), 190);
    worker.Stop();
}

TEST_P(AutoSave, StopIsPromptAndWritesNothingWhileTheBodyIsAsked) {
    if (!ready()) return;
    setConfig(true, 1);
    thread_BlAutoSave::SetTimingForTesting(20, 1000);
    auto worker = std::make_unique<thread_BlAutoSave>(true, QStringLiteral("6"), editor.get());
    // The worker sleeps in a long tick: the stop wakes it.
    QElapsedTimer t;
    t.start();
    worker->Stop();
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_TRUE(worker->isFinished());

    // Now the worker waits for the body the user interface thread does not give (no events
    // are run): the stop must not wait for it, and the late request is dropped.
    thread_BlAutoSave::SetTimingForTesting(20, 5);
    worker = std::make_unique<thread_BlAutoSave>(true, QStringLiteral("6"), editor.get());
    QThread::msleep(150);
    t.restart();
    worker->Stop();
    EXPECT_LT(t.elapsed(), 500);
    editor.reset();  // the page goes before its queued request is run
    QCoreApplication::processEvents();
    worker.reset();
    EXPECT_EQ(count(QStringLiteral("Emr_BLBCLIST")), 0);
}

// The page's part: only a stored record with auto-save switched on gets the worker, and
// closing the page ends it.
TEST_P(AutoSave, PageStartsTheWorkerOnlyForAStoredRecordWithTheSwitchOn) {
    if (!ready()) return;
    struct PageCase {
        bool on;
        int recordKind;
        bool worker;
    };
    for (const PageCase& pc : {PageCase{false, 0, false}, PageCase{true, 1, false}, PageCase{true, 0, true}}) {
        SCOPED_TRACE(pc.recordKind * 10 + pc.on);
        setConfig(pc.on, 1);
        Tfm_EditSub page(nullptr, nullptr, nullptr, nullptr, pc.recordKind, QStringLiteral("0101"),
                         QStringLiteral("42"), nullptr);
        EXPECT_EQ(page.m_autoSave != nullptr, pc.worker);
        if (!page.m_autoSave) continue;
        EXPECT_EQ(page.m_autoSave->RecordNo(), QStringLiteral("42"));
        thread_BlAutoSave* const first = page.m_autoSave;
        page.StartAutoSave();  // one worker a page
        EXPECT_EQ(page.m_autoSave, first);
        ASSERT_TRUE(spinUntil([&] { return page.m_autoSave->SnapshotsWritten() >= 1; }));
        QPointer<thread_BlAutoSave> worker(page.m_autoSave);
        QElapsedTimer t;
        t.start();
        page.FormClose();
        EXPECT_LT(t.elapsed(), 500);
        EXPECT_EQ(page.m_autoSave, nullptr);
        EXPECT_TRUE(worker.isNull());
        const int rows = rowsOf(QStringLiteral("42"));
        spinUntil([] { return false; }, 150);
        EXPECT_EQ(rowsOf(QStringLiteral("42")), rows);  // nothing after the page is gone
    }
}

EMR_DOC_BOTH_ENGINES(AutoSave);

}  // namespace
