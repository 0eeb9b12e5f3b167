#include "core/DatabaseRestore.h"

#include "core/Backup.h"
#include "core/VersionText.h"
#include "platform/db/DbQuery.h"
#include "platform/db/UntrustedFile.h"
#include "platform/db/UntrustedSqlite.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"
#include "schema/SchemaCatalog.h"
#include "schema/SchemaDdl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <QWidget>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tables every database of this system has.
const char* const kTables[] = {"ver", "EMR_DOC_EMR_INFO", "EMR_BGBLB", "EMR_YHB", "Emr_BlGSNew"};
// Pages copied between two looks at the step callback.
constexpr int kChunkPages = 256;
// The backup is read in pieces of this size, with the progress told after each.
constexpr qint64 kReadChunk = qint64(1) << 20;
// The share of the progress the copy takes; the check has the rest.
constexpr int kCopyPercent = 80;
// A statement of the check may take this long on a large backup; the user may stop sooner.
constexpr int kStatementLimitMs = 10 * 60 * 1000;
// No value in a database of this system comes near this size.
constexpr qint64 kMaxValueBytes = qint64(256) << 20;

struct Pending {
    bool on = false;
    DatabaseRestore::Checked checked;
};

Pending& scheduled() {
    static Pending s;
    return s;
}

std::function<void()>& stepHook() {
    static std::function<void()> hook;
    return hook;
}

QString named(const QString& file) { return QStringLiteral("“") + QDir::toNativeSeparators(file) + QStringLiteral("”"); }

QString damaged(const QString& file) { return named(file) + QStringLiteral("已损坏，不能用来还原。"); }

QString ownerName(uid_t uid) {
    const passwd* p = ::getpwuid(uid);
    return p && p->pw_name ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

// Tells the progress; true when the caller stopped.
struct Reporter {
    const DatabaseRestore::Progress& progress;
    int percent = 0;
    bool stopped = false;
    bool tell(int now) {
        percent = now;
        if (stepHook()) stepHook()();
        if (progress && progress(percent)) stopped = true;
        return stopped;
    }
};

// Reads the open backup into a new private file beside the database: the copy is the one
// file checked and restored. Empty with the copy's name set, or what went wrong.
QString copyOpenFile(int fd, qint64 size, const QString& file, QString* copy, Reporter& reporter) {
    const QString folder = QFileInfo(os::programFile(QStringLiteral("emr.mdb"))).absolutePath();
    QTemporaryFile out(folder + QStringLiteral("/emr-还原中-XXXXXX.mdb"));
    if (!out.open())
        return QStringLiteral("未能在") + named(folder) + QStringLiteral("中复制备份文件：") + out.errorString() +
               QStringLiteral("。");
    QByteArray chunk(int(kReadChunk), Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return QStringLiteral("不能读取备份文件") + named(file) + QStringLiteral("。");
        if (n == 0) break;
        if (out.write(chunk.constData(), n) != n)
            return QStringLiteral("未能在") + named(folder) + QStringLiteral("中复制备份文件（磁盘空间不足？）：") +
                   out.errorString() + QStringLiteral("。");
        done += n;
        if (reporter.tell(size > 0 ? int(qMin<qint64>(done, size) * kCopyPercent / size) : 0)) return {};
    }
    if (!out.flush()) return QStringLiteral("未能复制备份文件：") + out.errorString() + QStringLiteral("。");
    out.setAutoRemove(false);
    *copy = out.fileName();
    return {};
}

// What a refused statement on the copy means for the user.
QString refused(const db::Connection& c, const QString& file, Reporter& reporter) {
    switch (db::UntrustedFile::LastRefusal(c)) {
    case db::UntrustedFile::Refusal::Stopped: reporter.stopped = true; return {};
    case db::UntrustedFile::Refusal::ComputedColumns:
        return named(file) + QStringLiteral("含有计算列或虚拟表，不是本系统的数据库，不能用来还原。");
    case db::UntrustedFile::Refusal::TooSlow:
        return named(file) + QStringLiteral("检查超时，不能用来还原。");
    case db::UntrustedFile::Refusal::ValueTooLarge:
        return named(file) + QStringLiteral("含有过大的数据，不是本系统的数据库，不能用来还原。");
    default: return damaged(file);
    }
}

// The rows of a statement on the copy as texts; false when it was refused.
bool rowsOf(db::Connection& c, const QString& sql, QList<QStringList>& out, const QVariantList& values = {}) {
    db::Query q(&c);
    q.setSql(sql);
    q.setValues(values);
    if (!q.open()) return false;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i) row << q.value(r, i).toString();
        out << row;
    }
    return true;
}

QString normalised(const QString& sql) { return sql.simplified().toLower(); }

// Every object of the file's schema must be one this system makes: its tables, its views
// as it writes them, plain indexes; and no trigger.
QString foreignObjects(db::Connection& c, const QString& file, Reporter& reporter) {
    QList<QStringList> objects;
    if (!rowsOf(c, QStringLiteral("select type, name, sql from sqlite_master"), objects))
        return refused(c, file, reporter);
    QSet<QString> tables;
    QStringList triggers, views, unknown;
    const schema::SchemaCatalog& catalog = schema::SchemaCatalog::builtIn();
    QSet<QString> known;
    for (const schema::Table& t : catalog.tables()) known.insert(t.name.toLower());
    QHash<QString, QString> ownViews;
    for (const schema::View& v : catalog.views(db::Engine::Sqlite))
        ownViews.insert(v.name.toLower(), normalised(schema::SchemaDdl::createView(v)));
    for (const QStringList& o : objects) {
        const QString type = o.value(0), name = o.value(1), lower = o.value(1).toLower();
        if (type == QLatin1String("table")) {
            tables.insert(lower);
            // The engine's own: the counters and the statistics of ANALYZE.
            if (!known.contains(lower) && lower != QLatin1String("sqlite_sequence") &&
                !lower.startsWith(QLatin1String("sqlite_stat")))
                unknown << name;
        } else if (type == QLatin1String("trigger")) {
            triggers << name;
        } else if (type == QLatin1String("view")) {
            if (ownViews.value(lower) != normalised(o.value(2))) views << name;
        }
    }
    QStringList missing;
    for (const char* t : kTables)
        if (!tables.contains(QString::fromLatin1(t).toLower())) missing << QString::fromLatin1(t);
    const QString list = QStringLiteral("、");
    if (!missing.isEmpty())
        return named(file) + QStringLiteral("不是本系统的数据库（没有表 ") + missing.join(list) +
               QStringLiteral("），不能用来还原。");
    if (!triggers.isEmpty())
        return named(file) + QStringLiteral("含有触发器（") + triggers.join(list) +
               QStringLiteral("），本系统的数据库没有触发器，不能用来还原。");
    if (!views.isEmpty())
        return named(file) + QStringLiteral("含有本系统没有的视图（") + views.join(list) + QStringLiteral("），不能用来还原。");
    if (!unknown.isEmpty())
        return named(file) + QStringLiteral("含有本系统没有的表（") + unknown.join(list) + QStringLiteral("），不能用来还原。");
    // An index on an expression or on some rows only computes as rows are written.
    QList<QStringList> indexes;
    if (!rowsOf(c,
                QStringLiteral("select il.name from sqlite_master m join pragma_index_list(m.name) il"
                               " where m.type = 'table' and (il.partial"
                               " or exists (select 1 from pragma_index_xinfo(il.name) x where x.cid = -2))"),
                indexes))
        return refused(c, file, reporter);
    if (!indexes.isEmpty()) {
        QStringList names;
        for (const QStringList& i : indexes) names << i.value(0);
        return named(file) + QStringLiteral("含有本系统没有的索引（") + names.join(list) + QStringLiteral("），不能用来还原。");
    }
    return {};
}

// The private copy checked as a file from outside.
QString problemOfCopy(const QString& copy, const QString& file, int productNo, const QString& programVersion,
                      Reporter& reporter) {
    switch (db::inspectSqliteFile(copy)) {
    case db::FileState::Whole: break;
    case db::FileState::NotSqlite: return named(file) + QStringLiteral("不是数据库文件，不能用来还原。");
    case db::FileState::Missing: return QStringLiteral("不能读取备份文件") + named(file) + QStringLiteral("。");
    default: return damaged(file);
    }
    if (!schema::SchemaCatalog::builtIn().error().isEmpty())
        return QStringLiteral("本程序读不到本系统的数据库结构，不能检查备份文件。");
    db::UntrustedFile::Limits limits;
    limits.statementMs = kStatementLimitMs;
    limits.maxValueBytes = kMaxValueBytes;
    limits.stop = [&reporter] { return reporter.tell(reporter.percent); };
    db::Connection c;
    if (reporter.tell(kCopyPercent)) return {};
    if (!db::UntrustedFile::Open(c, copy, limits)) return refused(c, file, reporter);
    const QString foreign = foreignObjects(c, file, reporter);
    if (!foreign.isEmpty() || reporter.stopped) return foreign;
    if (reporter.tell(kCopyPercent + 5)) return {};
    QList<QStringList> check;
    if (!rowsOf(c, QStringLiteral("pragma quick_check"), check)) return refused(c, file, reporter);
    if (check != QList<QStringList>{{QStringLiteral("ok")}}) return damaged(file);
    if (reporter.tell(kCopyPercent + 15)) return {};
    QList<QStringList> columns, versions;
    if (!rowsOf(c, QStringLiteral("select lower(name) from pragma_table_info('ver')"), columns))
        return refused(c, file, reporter);
    const bool byProduct = columns.contains(QStringList{QStringLiteral("product")});
    const bool read = byProduct ? rowsOf(c, QStringLiteral("select ver from ver where product = ? order by id"), versions,
                                         {QString::number(productNo)})
                                : rowsOf(c, QStringLiteral("select ver from ver order by id"), versions);
    if (!read) return refused(c, file, reporter);
    const QString stored = versions.value(0).value(0).trimmed();
    // An older database is upgraded at the next start, as any other; a newer one this
    // program cannot read.
    if (VersionText::Below(programVersion, stored))
        return named(file) + QStringLiteral("由较新版本（") + stored + QStringLiteral("）的程序保存，本程序（") +
               programVersion + QStringLiteral("）不能读取，不能用来还原。");
    reporter.tell(100);
    return {};
}

}  // namespace

DatabaseRestore::Checked DatabaseRestore::Prepare(const QString& file, int productNo, const QString& programVersion,
                                                  const Progress& progress) {
    Checked checked;
    checked.file = file;
    Reporter reporter{progress};
    if (file.trimmed().isEmpty()) {
        checked.problem = QStringLiteral("找不到备份文件") + named(file) + QStringLiteral("。");
        return checked;
    }
    // One handle for every look at the file and for its copy: a name swapped meanwhile
    // points elsewhere, the handle does not.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool missing = fd >= 0 || errno == ENOENT || errno == ENOTDIR;
        if (fd >= 0) ::close(fd);
        checked.problem = missing ? QStringLiteral("找不到备份文件") + named(file) + QStringLiteral("。")
                                  : QStringLiteral("不能读取备份文件") + named(file) + QStringLiteral("。");
        return checked;
    }
    struct stat live {};
    char head[16] = {};
    if (::stat(QFile::encodeName(os::programFile(QStringLiteral("emr.mdb"))).constData(), &live) == 0 &&
        live.st_dev == st.st_dev && live.st_ino == st.st_ino) {
        checked.problem = named(file) + QStringLiteral("是正在使用的数据库，不能用它还原自己。");
    } else if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        // Whoever owns it may have written into it what they like (a password of their own).
        checked.problem = named(file) + QStringLiteral("属于其他用户（") + ownerName(st.st_uid) +
                          QStringLiteral("），不能用来还原。");
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        checked.problem = named(file) + QStringLiteral("其他用户也可以修改，不能用来还原（请只让备份的所有者可写）。");
    } else if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) ||
               std::memcmp(head, "SQLite format 3", sizeof head) != 0) {
        checked.problem = named(file) + QStringLiteral("不是数据库文件，不能用来还原。");
    } else {
        checked.problem = copyOpenFile(fd, qint64(st.st_size), file, &checked.copy, reporter);
    }
    ::close(fd);
    if (checked.problem.isEmpty() && !reporter.stopped)
        checked.problem = problemOfCopy(checked.copy, file, productNo, programVersion, reporter);
    checked.stopped = reporter.stopped && checked.problem.isEmpty();
    if (!checked.problem.isEmpty() || checked.stopped) Discard(checked);
    return checked;
}

void DatabaseRestore::Discard(Checked& checked) {
    if (!checked.copy.isEmpty()) QFile::remove(checked.copy);
    checked.copy.clear();
}

QString DatabaseRestore::Check(const QString& file, int productNo, const QString& programVersion) {
    Checked checked = Prepare(file, productNo, programVersion);
    Discard(checked);
    return checked.problem;
}

QString DatabaseRestore::KeptCopyName(const QString& live) {
    return QFileInfo(live).absolutePath() + QStringLiteral("/emr-还原前-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".mdb");
}

bool DatabaseRestore::Replace(const QString& live, const QString& backup, const QString& keptCopy, QString* error,
                              const Step& step) {
    QString why;
    // First the copy of what is there: without it nothing is replaced.
    if (!Backup::CopyNow(live, keptCopy, &why)) {
        if (error) *error = QStringLiteral("未能保存当前数据库的副本") + named(keptCopy) + QStringLiteral("：") + why;
        return false;
    }
    // Pages are copied as they are: nothing of the backup's schema runs.
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(backup).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    // The live file as it is: opened, never made.
    if (rc == SQLITE_OK) rc = sqlite3_open_v2(QFile::encodeName(live).constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_backup* copy = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(to, 5000);
        copy = sqlite3_backup_init(to, "main", from, "main");
        if (!copy) rc = sqlite3_errcode(to);
    }
    bool stopped = false;
    if (copy) {
        // The destination stays locked, its changes in one transaction of the engine, from
        // the first step to the end: stopping before the end leaves it as it was.
        int busy = 0;
        do {
            rc = sqlite3_backup_step(copy, kChunkPages);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++busy > 250) break;
                QThread::msleep(20);
                continue;
            }
            if ((rc == SQLITE_OK || rc == SQLITE_DONE) && step &&
                !step(sqlite3_backup_remaining(copy), sqlite3_backup_pagecount(copy)))
                stopped = rc != SQLITE_DONE;
        } while (!stopped && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED));
        const int finish = sqlite3_backup_finish(copy);
        if (rc == SQLITE_DONE) rc = finish;
    }
    if (stopped) why = QStringLiteral("还原中途停止");
    else if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) why = QStringLiteral("数据库正被其他程序使用");
    else if (rc != SQLITE_OK) why = QString::fromUtf8(to ? sqlite3_errmsg(to) : sqlite3_errstr(rc));
    sqlite3_close(to);
    sqlite3_close(from);
    if (stopped || rc != SQLITE_OK) {
        if (error) *error = why;
        return false;
    }
    return true;
}

void DatabaseRestore::Schedule(const Checked& checked) {
    if (scheduled().on && scheduled().checked.copy != checked.copy) Cancel();
    scheduled() = {true, checked};
}

bool DatabaseRestore::Scheduled() { return scheduled().on; }

void DatabaseRestore::Cancel() {
    Discard(scheduled().checked);
    scheduled() = {};
}

void DatabaseRestore::SetCheckStepHookForTesting(std::function<void()> hook) { stepHook() = std::move(hook); }

bool DatabaseRestore::CloseForRestore(QWidget* mainWindow) {
    if (!Scheduled()) return false;
    if (mainWindow) mainWindow->close();
    if (mainWindow && mainWindow->isVisible()) {
        Cancel();
        ui::MessageBox::information(QStringLiteral("提示"), QStringLiteral("程序没有关闭，数据库未还原。"));
        return false;
    }
    return true;
}

bool DatabaseRestore::RunScheduled() {
    Pending s = scheduled();
    scheduled() = {};
    if (!s.on) return false;
    const QString caption = QStringLiteral("还原数据库");
    const QString live = os::programFile(QStringLiteral("emr.mdb"));
    const QString kept = KeptCopyName(live);
    QString error;
    // The copy that was checked, which nobody else can have changed.
    const bool ok = QFileInfo::exists(s.checked.copy) && Replace(live, s.checked.copy, kept, &error);
    Discard(s.checked);
    if (!ok) {
        if (error.isEmpty()) error = QStringLiteral("检查过的备份副本不见了");
        QString text = QStringLiteral("还原数据库失败：") + error + QStringLiteral("。\n当前数据库没有改变");
        if (QFileInfo::exists(kept)) text += QStringLiteral("，它的副本保存在") + named(kept);
        ui::MessageBox::error(caption, text + QStringLiteral("。"));
        return false;
    }
    ui::MessageBox::information(caption, QStringLiteral("数据库已从") + named(s.checked.file) +
                                             QStringLiteral("还原。\n原来的数据库保存在") + named(kept) +
                                             QStringLiteral("。\n请重新启动程序。"));
    return true;
}
