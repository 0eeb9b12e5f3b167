#pragma once
// The auto-save worker of an open stored record: every configured number of minutes it
// writes a copy of the page's body into Emr_BLBCLIST, keeping at most ten copies a record
// (the oldest is overwritten). It works on its own database connection and shows nothing.
//
// The body belongs to the user interface thread, so the worker never reads it: it asks
// that thread for the stored form and waits; a stop request wakes it at once, and the
// answer of a page that is closing is dropped. Stop() is called by the page before the
// body goes away and returns only when the worker has ended.

#include "platform/db/DbConnection.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <atomic>
#include <memory>

namespace db {
class Query;
}
namespace richtext {
class PageView;
}

class thread_BlAutoSave : public QThread {
    Q_OBJECT
public:
    // Built from the connection settings of "ConfigEMR.ini"; the connection itself is
    // opened by the worker, which must own it. `runAtOnce` starts the worker.
    thread_BlAutoSave(bool runAtOnce, const QString& recordNo, richtext::PageView* editor,
                      QObject* parent = nullptr);
    ~thread_BlAutoSave() override;

    // Asks the worker to end, wakes it and waits until it has ended. Safe to call twice.
    void Stop();

    const QString& RecordNo() const { return recordNo_; }
    int Interval() const { return interval_; }  // minutes, as read by the worker
    int SnapshotsWritten() const;

    // Closes the query, binds it to the worker's connection and runs the text; open mode
    // answers the record count, execute mode 0; any error answers 0 without a message.
    int RunQuery(db::Query& query, const QString& sql, bool open, const QVariantList& values = {});

    // The length of a "minute" and of the idle tick, in milliseconds (tests shorten them).
    static void SetTimingForTesting(int minuteMs, int tickMs);
    static constexpr int MaxSnapshots = 10;

protected:
    void run() override;  // the loop

private:
    struct Handoff;
    bool takeSnapshot();
    bool fetchBody(QByteArray& body);
    bool sleepTick();

    QString recordNo_;
    richtext::PageView* editor_;  // not owned; outlives the worker (see Stop)
    db::ConnectionParams params_;
    db::Connection connection_;
    QElapsedTimer clock_;
    quint64 lastTick_ = 0;
    std::atomic<int> interval_{0};
    std::shared_ptr<Handoff> handoff_;
};
