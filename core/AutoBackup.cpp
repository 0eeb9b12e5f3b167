#include "core/AutoBackup.h"

#include "core/Backup.h"
#include "core/TDataBase.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/PrivateFile.h"

#include <QDir>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

bool AutoBackup::Run(TDataBase& db, int conKind, const std::function<void(bool)>& showWaiting) {
    if (conKind != 2) return false;
    db::Query q;
    if (db.Query(q, QStringLiteral("select * from Emr_Backup order by id"), true) <= 0) return false;
    const bool on = q.field(QStringLiteral("isautobackup")).toBool();
    const int period = q.field(QStringLiteral("autobackuptimes")).toInt();
    const QDateTime begin = q.field(QStringLiteral("autobackupbegintime")).toDateTime();
    const QDateTime now = QDateTime::currentDateTime();
    // Whole days since the period began; a period never begun has passed.
    const qint64 days = begin.isValid() ? begin.secsTo(now) / 86400 : period;
    if (!on || days < period) return false;

    const QVariant id = q.field(QStringLiteral("id")).value();
    const QString folder = Backup::ResolveFolder(q.field(QStringLiteral("backupdbpath")).toString());
    if (folder.isEmpty()) return false;
    os::makePrivateFolder(folder);
    if (showWaiting) showWaiting(true);
    Backup copy(true, os::programFile(QStringLiteral("emr.mdb")),
                folder + QLatin1Char('/') + Backup::SafeName(now.date().toString(QStringLiteral("yyyy-MM-dd"))) +
                    QStringLiteral(".mdb"));
    // The copy reports through this thread, so keep serving events until it ends. Not a
    // nested event loop: that returns at once when the application is already leaving,
    // and the copy's progress calls would then wait for ever.
    copy.start();
    while (!copy.wait(QDeadlineTimer(20))) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (showWaiting) showWaiting(false);
    if (!copy.Succeeded()) return false;
    db.Query(q, QStringLiteral("update Emr_Backup set autobackupbegintime = ? where id = ?"), false,
             {now, id});
    return true;
}
