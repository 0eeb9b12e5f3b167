#include "editor/thread_BlAutoSave.h"

#include "core/ConfigManage.h"
#include "core/TDataBase.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/StoredForm.h"

#include <QMutex>
#include <QWaitCondition>

namespace {

std::atomic<int> minuteMs{60000};
std::atomic<int> tickMs{1000};

// The connection the data module would open, from the same settings.
db::ConnectionParams configuredParams() {
    const ConfigManage* config = ConfigManage::Instance();
    if (config->ConKind == 1)
        return TDataBase::ServerParams(config->Server, config->Database, config->User, config->Password);
    db::ConnectionParams p;
    p.engine = db::Engine::Sqlite;
    if (config->ConKind == 2) p.file = os::programFile(QStringLiteral("emr.mdb"));
    return p;
}

}  // namespace

// What the worker and the user interface thread share: the stop flag, the wake-up, and
// the body handed over for the snapshot under way.
struct thread_BlAutoSave::Handoff {
    QMutex mutex;
    QWaitCondition wake;
    bool stopping = false;
    bool asked = false;
    bool answered = false;
    QByteArray body;
    int written = 0;
};

thread_BlAutoSave::thread_BlAutoSave(bool runAtOnce, const QString& recordNo, richtext::PageView* editor,
                                     QObject* parent)
    : QThread(parent), recordNo_(recordNo), editor_(editor), params_(configuredParams()),
      handoff_(std::make_shared<Handoff>()) {
    clock_.start();
    lastTick_ = quint64(clock_.elapsed());
    if (runAtOnce) start();
}

thread_BlAutoSave::~thread_BlAutoSave() { Stop(); }

void thread_BlAutoSave::SetTimingForTesting(int minute, int tick) {
    minuteMs = minute > 0 ? minute : 60000;
    tickMs = tick > 0 ? tick : 1000;
}

int thread_BlAutoSave::SnapshotsWritten() const {
    QMutexLocker lock(&handoff_->mutex);
    return handoff_->written;
}

void thread_BlAutoSave::Stop() {
    {
        QMutexLocker lock(&handoff_->mutex);
        handoff_->stopping = true;
        handoff_->wake.wakeAll();
    }
    requestInterruption();
    if (isRunning()) wait();
}

int thread_BlAutoSave::RunQuery(db::Query& query, const QString& sql, bool open, const QVariantList& values) {
    query.close();
    query.setConnection(&connection_);
    query.setSql(sql);
    query.setValues(values);
    if (open) return query.open() ? query.recordCount() : 0;
    query.exec();
    return 0;
}

// Waits one tick; false when the page asked the worker to end.
bool thread_BlAutoSave::sleepTick() {
    QMutexLocker lock(&handoff_->mutex);
    if (!handoff_->stopping) handoff_->wake.wait(&handoff_->mutex, QDeadlineTimer(tickMs.load()));
    return !handoff_->stopping;
}

// The body's stored form, made on the user interface thread between two of its events,
// so it is never read half changed. False when the page is closing or gone.
bool thread_BlAutoSave::fetchBody(QByteArray& body) {
    richtext::PageView* editor = editor_;
    if (!editor) return false;
    const std::shared_ptr<Handoff> h = handoff_;
    {
        QMutexLocker lock(&h->mutex);
        if (h->stopping) return false;
        h->asked = true;
        h->answered = false;
    }
    // Queued to the editor, so it runs on its thread between two events; a request still
    // queued when the editor goes is dropped with it.
    QMetaObject::invokeMethod(
        editor,
        [h, editor] {
            QMutexLocker lock(&h->mutex);
            if (h->stopping || !h->asked) return;
            lock.unlock();
            QByteArray bytes = richtext::StoredForm::save(*editor->document());
            lock.relock();
            h->body = std::move(bytes);
            h->answered = true;
            h->wake.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&h->mutex);
    while (!h->answered && !h->stopping) h->wake.wait(&h->mutex);
    h->asked = false;
    if (h->stopping) return false;
    body = std::move(h->body);
    h->body.clear();
    return true;
}

bool thread_BlAutoSave::takeSnapshot() {
    QByteArray body;
    if (!fetchBody(body)) return false;

    // Both engines know now(): the local file has it among its registered functions.
    db::Query q;
    RunQuery(q, QStringLiteral(" select now() as mytime "), true);
    const QVariant now = q.field(QStringLiteral("mytime")).value();

    RunQuery(q, QStringLiteral("select count(1) as num from Emr_BLBCLIST where BLNO = ?"), true, {recordNo_});
    const int num = q.field(QStringLiteral("num")).toInt();
    bool good;
    if (num < MaxSnapshots) {
        RunQuery(q, QStringLiteral("select * from Emr_BLBCLIST where 1 = 2"), true);
        good = q.isOpen() && q.append();
    } else {
        // Ties in the time (several snapshots in one second) go by the older row.
        RunQuery(q, QStringLiteral("select * from Emr_BLBCLIST where BLNO = ? order by bcsj, id limit 1"), true,
                 {recordNo_});
        good = q.isOpen() && !q.isEmpty() && q.edit();
    }
    good = good && q.setValue(QStringLiteral("blno"), recordNo_) && q.setValue(QStringLiteral("rvfdate"), body) &&
           q.setValue(QStringLiteral("bcsj"), now) && q.post();
    if (!good) {
        q.cancel();
        return false;
    }
    QMutexLocker lock(&handoff_->mutex);
    ++handoff_->written;
    return true;
}

void thread_BlAutoSave::run() {
    if (params_.file.isEmpty() && params_.engine == db::Engine::Sqlite) return;
    if (!connection_.open(params_)) return;
    db::Query q;
    if (RunQuery(q, QStringLiteral(" select * from Emr_GConfig "), true) > 0)
        interval_ = q.field(QStringLiteral("blzdbcsj")).toInt();
    q.close();
    while (interval_ > 0 && !isInterruptionRequested()) {
        const quint64 t = quint64(clock_.elapsed());
        if (t - lastTick_ >= quint64(interval_.load()) * quint64(minuteMs.load())) {
            // A snapshot that cannot be written ends auto-save for this page.
            if (!takeSnapshot()) break;
            lastTick_ = t;
        }
        if (!sleepTick()) break;
    }
    connection_.close();
}
