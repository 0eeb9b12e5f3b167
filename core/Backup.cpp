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
#include <unistd.h>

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

// Why a file could not be written into the folder, as the user can act on it.
QString systemReason(int error, const QString& folder) {
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("没有写入该文件夹的权限");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR:
        // A folder of the system (/proc, /sys) is there but makes no files.
        return QFileInfo(folder).isDir() ? QStringLiteral("该文件夹不能写入") : QStringLiteral("文件夹不存在");
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST: return QStringLiteral("已有同名的文件夹占用了备份文件名");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString sqliteReason(int rc, const QString& text) {
    switch (rc & 0xff) {
    case SQLITE_FULL: return QStringLiteral("磁盘空间不足");
    case SQLITE_READONLY:
    case SQLITE_PERM: return QStringLiteral("没有写入该文件夹的权限");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开数据库文件或备份文件");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("数据库文件已损坏");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("数据库正被其他程序独占");
    default: return text;
    }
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

QString Backup::ResultText() const {
    if (succeeded_) return QStringLiteral("操作成功");
    return QStringLiteral("操作失败：未能把数据库备份到文件夹“%1”。\n原因：%2")
        .arg(QDir::toNativeSeparators(QFileInfo(destination_).absolutePath()), reason_);
}

void Backup::run() {
    succeeded_ = Execute();
    const bool ok = succeeded_;
    const QString text = ResultText();
    // A failed copy must not stand as a full bar under its box; nothing was kept of it.
    if (!ok && reportProgress_) BackupProgress(0);
    QMetaObject::invokeMethod(
        qApp,
        [ok, text] {
            ui::MessageBox::platform(ok ? QStringLiteral("提示：") : QStringLiteral("错误："), text,
                                     ok ? ui::BoxIcon::Information : ui::BoxIcon::Critical);
        },
        Qt::BlockingQueuedConnection);
}

QString Backup::PartFile(const QString& destination) { return destination + QStringLiteral(".backup.part"); }

void Backup::RemoveStaleParts(const QString& folder) {
    // Only what a backup names so, and this user's: other programs (the updater in the
    // program folder) keep their own ".part" files there.
    const QString suffix = PartFile(QString());
    const QDir dir(folder);
    const auto ours = [](const QFileInfo& f) { return f.isFile() && !f.isSymLink() && f.ownerId() == ::geteuid(); };
    for (const QFileInfo& part : dir.entryInfoList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden)) {
        const QString path = part.absoluteFilePath();
        if (!ours(part) || isBeingWritten(path)) continue;
        QFile::remove(path);
        const QFileInfo journal(path + QStringLiteral("-journal"));
        if (ours(journal)) QFile::remove(journal.absoluteFilePath());
    }
    // A journal whose copy is gone already.
    for (const QFileInfo& journal :
         dir.entryInfoList({QLatin1Char('*') + suffix + QStringLiteral("-journal")}, QDir::Files | QDir::Hidden)) {
        const QString path = journal.absoluteFilePath();
        if (ours(journal) && !QFileInfo::exists(path.chopped(int(qstrlen("-journal"))))) QFile::remove(path);
    }
}

bool Backup::Execute() {
    if (!QFileInfo(source_).isFile()) {
        error_ = QStringLiteral("source file missing");
        reason_ = QStringLiteral("数据库文件“%1”不存在").arg(QDir::toNativeSeparators(source_));
        return false;
    }
    // Backups killed on the way left their ".part" behind; automatic backups are named by
    // date, so nothing else would ever take them away.
    RemoveStaleParts(QFileInfo(destination_).absolutePath());
    const QString partial = PartFile(destination_);
    // A copy of the records is the owner's alone and never more open than what it copies;
    // made anew, so a link planted under its name is not followed.
    if (!os::createPrivateFile(partial, source_, &error_)) {
        reason_ = systemReason(errno, QFileInfo(destination_).absolutePath());
        return false;
    }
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
    if (rc != SQLITE_OK) {
        error_ = sqliteError(to ? to : from, rc);
        reason_ = sqliteReason(rc, error_);
    }
    sqlite3_close(to);
    sqlite3_close(from);
    if (rc != SQLITE_OK) {
        QFile::remove(partial);
        return false;
    }
    // The complete copy replaces an old backup of that name in one step: at every moment
    // one of the two is there whole.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination_).constData()) != 0) {
        const int why = errno;
        error_ = QStringLiteral("cannot write ") + destination_ + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(why));
        reason_ = systemReason(why, QFileInfo(destination_).absolutePath());
        QFile::remove(partial);
        return false;
    }
    return true;
}
