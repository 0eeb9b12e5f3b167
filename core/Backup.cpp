#include "core/Backup.h"

#include "core/EmrMessages.h"
#include "platform/ui/WindowMessage.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"
#include "platform/os/PrivateFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {

// How many progress messages a copy sends at most (more after the source changed under it).
constexpr int kChunks = 100;
// After this many restarts (the source written meanwhile) the rest is copied in one go.
constexpr int kRestartsBeforeOneGo = 3;

QWidget* progressWindow() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (qstrcmp(w->metaObject()->className(), "Tfm_Backup") == 0 &&
            w->windowTitle() == QStringLiteral("备份与还原"))
            return w;
    for (QWidget* w : windows)
        if (qstrcmp(w->metaObject()->className(), "Tfm_login") == 0) return w;
    return nullptr;
}

// Whether another backup is copying into this file now: SQLite holds the destination of
// an online backup locked from its first step to its end.
bool isBeingWritten(const QString& path) {
    sqlite3* handle = nullptr;
    bool locked = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 0);
        const int rc = sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        locked = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        if (rc == SQLITE_OK) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(handle);
    return locked;
}

QString sqliteError(sqlite3* handle, int rc) {
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
}

}  // namespace

Backup::Backup(bool createSuspended, const QString& source, const QString& destination, QObject* parent)
    : QThread(parent), source_(source), destination_(destination) {
    if (!createSuspended) start();
}

Backup::~Backup() { wait(); }

bool Backup::CopyNow(const QString& source, const QString& destination, QString* error) {
    Backup copy(true, source, destination);
    copy.reportProgress_ = false;
    const bool ok = copy.Execute();
    if (error) *error = copy.error_;
    return ok;
}

QString Backup::SafeName(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts;
    for (const QString& part : name.split(separators, Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (!p.isEmpty() && p != QLatin1String(".") && p != QLatin1String("..")) parts << p;
    }
    QString safe = parts.join(QLatin1Char('-'));
    while (safe.contains(QLatin1String(".."))) safe.replace(QLatin1String(".."), QLatin1String("."));
    while (safe.startsWith(QLatin1Char('.'))) safe.remove(0, 1);
    return safe.trimmed();
}

QString Backup::ResolveFolder(const QString& folder) {
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (f.isEmpty()) return {};
    if (QDir::isRelativePath(f)) f = os::programFolder() + f;
    return QDir::cleanPath(f);
}

void Backup::BackupProgress(int steps) {
    QMetaObject::invokeMethod(
        qApp,
        [steps] {
            if (QWidget* w = progressWindow())
                ui::WindowMessage::send(w, WM_EMR_BACKUPPROGRESS, 0, steps);
        },
        Qt::BlockingQueuedConnection);
}

void Backup::run() {
    succeeded_ = Execute();
    const bool ok = succeeded_;
    QMetaObject::invokeMethod(
        qApp,
        [ok] {
            ui::MessageBox::platform(ui::MessageBox::programTitle(),
                                     ok ? QStringLiteral("操作成功") : QStringLiteral("操作失败"),
                                     ok ? ui::BoxIcon::Information : ui::BoxIcon::Warning);
        },
        Qt::BlockingQueuedConnection);
}

void Backup::RemoveStaleParts(const QString& folder) {
    const QDir dir(folder);
    for (const QFileInfo& part : dir.entryInfoList({QStringLiteral("*.part")}, QDir::Files)) {
        const QString path = part.absoluteFilePath();
        if (isBeingWritten(path)) continue;
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    }
    // A journal whose copy is gone already.
    for (const QFileInfo& journal : dir.entryInfoList({QStringLiteral("*.part-journal")}, QDir::Files)) {
        const QString path = journal.absoluteFilePath();
        if (!QFileInfo::exists(path.chopped(int(qstrlen("-journal"))))) QFile::remove(path);
    }
}

bool Backup::Execute() {
    if (!QFileInfo(source_).isFile()) {
        error_ = QStringLiteral("source file missing");
        return false;
    }
    // Backups killed on the way left their ".part" behind; automatic backups are named by
    // date, so nothing else would ever take them away.
    RemoveStaleParts(QFileInfo(destination_).absolutePath());
    const QString partial = destination_ + QStringLiteral(".part");
    // A copy of the records is the owner's alone and never more open than what it copies;
    // made anew, so a link planted under its name is not followed.
    if (!os::createPrivateFile(partial, source_, &error_)) return false;
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(source_).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    sqlite3_backup* copy = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(from, 5000);
        copy = sqlite3_backup_init(to, "main", from, "main");
        if (!copy) rc = sqlite3_errcode(to);
    }
    if (copy) {
        rc = sqlite3_backup_step(copy, 0);   // learns the page count
        int chunk = qMax(1, sqlite3_backup_pagecount(copy) / kChunks);
        int restarts = 0;
        int lastRemaining = sqlite3_backup_remaining(copy);
        while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(copy, restarts >= kRestartsBeforeOneGo ? -1 : chunk);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                msleep(20);
                continue;
            }
            const int remaining = sqlite3_backup_remaining(copy);
            if (remaining > lastRemaining) ++restarts;
            lastRemaining = remaining;
            const int pages = sqlite3_backup_pagecount(copy);
            chunk = qMax(chunk, qMax(1, pages / kChunks));
            if (reportProgress_ && (rc == SQLITE_OK || rc == SQLITE_DONE)) BackupProgress(qMax(1, (pages + chunk - 1) / chunk));
        }
        const int finish = sqlite3_backup_finish(copy);
        if (rc == SQLITE_DONE) rc = finish;
    }
    if (rc != SQLITE_OK) error_ = sqliteError(to ? to : from, rc);
    sqlite3_close(to);
    sqlite3_close(from);
    if (rc != SQLITE_OK) {
        QFile::remove(partial);
        return false;
    }
    // The complete copy replaces an old backup of that name in one step: at every moment
    // one of the two is there whole.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination_).constData()) != 0) {
        error_ = QStringLiteral("cannot write ") + destination_ + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        return false;
    }
    return true;
}
