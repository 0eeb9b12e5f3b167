#include "core/DatabaseRestore.h"

#include "core/Backup.h"
#include "core/VersionText.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <sqlite3.h>

namespace {

// Tables every database of this system has.
const char* const kTables[] = {"ver", "EMR_DOC_EMR_INFO", "EMR_BGBLB", "EMR_YHB", "Emr_BlGSNew"};
// Pages copied between two looks at the step callback.
constexpr int kChunkPages = 256;

struct Pending {
    bool on = false;
    QString file, version;
    int product = 0;
};

Pending& scheduled() {
    static Pending s;
    return s;
}

QString named(const QString& file) { return QStringLiteral("“") + QDir::toNativeSeparators(file) + QStringLiteral("”"); }

// A read-only handle that runs nothing the file's schema brings along.
sqlite3* openToRead(const QString& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    return db;
}

// The rows of a one-column statement; false when it did not run.
bool texts(sqlite3* db, const char* sql, QStringList& out, const QString& bound = {}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    const QByteArray value = bound.toUtf8();
    if (!bound.isNull()) sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

QString problemOf(sqlite3* db, const QString& file, int productNo, const QString& programVersion) {
    QStringList check;
    if (!texts(db, "PRAGMA quick_check", check) || check != QStringList{QStringLiteral("ok")})
        return named(file) + QStringLiteral("已损坏，不能用来还原。");
    QStringList tables;
    if (!texts(db, "select lower(name) from sqlite_master where type = 'table'", tables))
        return named(file) + QStringLiteral("已损坏，不能用来还原。");
    QStringList missing;
    for (const char* t : kTables)
        if (!tables.contains(QString::fromLatin1(t).toLower())) missing << QString::fromLatin1(t);
    if (!missing.isEmpty())
        return named(file) + QStringLiteral("不是本系统的数据库（没有表 ") + missing.join(QStringLiteral("、")) +
               QStringLiteral("），不能用来还原。");
    QStringList columns, versions;
    texts(db, "select lower(name) from pragma_table_info('ver')", columns);
    const bool byProduct = columns.contains(QStringLiteral("product"));
    const bool read = byProduct ? texts(db, "select ver from ver where product = ?1 order by id", versions,
                                        QString::number(productNo))
                                : texts(db, "select ver from ver order by id", versions);
    if (!read) return named(file) + QStringLiteral("已损坏，不能用来还原。");
    const QString stored = versions.value(0).trimmed();
    // An older database is upgraded at the next start, as any other; a newer one this
    // program cannot read.
    if (VersionText::Below(programVersion, stored))
        return named(file) + QStringLiteral("由较新版本（") + stored + QStringLiteral("）的程序保存，本程序（") +
               programVersion + QStringLiteral("）不能读取，不能用来还原。");
    return {};
}

}  // namespace

QString DatabaseRestore::Check(const QString& file, int productNo, const QString& programVersion) {
    const QFileInfo info(file);
    if (file.trimmed().isEmpty() || !info.isFile()) return QStringLiteral("找不到备份文件") + named(file) + QStringLiteral("。");
    if (info.canonicalFilePath() == QFileInfo(os::programFile(QStringLiteral("emr.mdb"))).canonicalFilePath())
        return named(file) + QStringLiteral("是正在使用的数据库，不能用它还原自己。");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("不能读取备份文件") + named(file) + QStringLiteral("。");
    if (f.read(16) != QByteArray("SQLite format 3", 16))
        return named(file) + QStringLiteral("不是数据库文件，不能用来还原。");
    f.close();
    sqlite3* db = openToRead(file);
    if (!db) return named(file) + QStringLiteral("打不开，不能用来还原。");
    const QString problem = problemOf(db, file, productNo, programVersion);
    sqlite3_close(db);
    return problem;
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
    sqlite3* from = openToRead(backup);
    sqlite3* to = nullptr;
    // The live file as it is: opened, never made.
    int rc = from ? sqlite3_open_v2(QFile::encodeName(live).constData(), &to, SQLITE_OPEN_READWRITE, nullptr)
                  : SQLITE_CANTOPEN;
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

void DatabaseRestore::Schedule(const QString& file, int productNo, const QString& programVersion) {
    scheduled() = {true, file, programVersion, productNo};
}

bool DatabaseRestore::Scheduled() { return scheduled().on; }

void DatabaseRestore::Cancel() { scheduled() = {}; }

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
    const Pending s = scheduled();
    Cancel();
    if (!s.on) return false;
    const QString caption = QStringLiteral("还原数据库");
    // The file may have changed while the program closed.
    const QString problem = Check(s.file, s.product, s.version);
    if (!problem.isEmpty()) {
        ui::MessageBox::error(caption, problem + QStringLiteral("\n当前数据库没有改变。"));
        return false;
    }
    const QString live = os::programFile(QStringLiteral("emr.mdb"));
    const QString kept = KeptCopyName(live);
    QString error;
    if (!Replace(live, s.file, kept, &error)) {
        QString text = QStringLiteral("还原数据库失败：") + error + QStringLiteral("。\n当前数据库没有改变");
        if (QFileInfo::exists(kept)) text += QStringLiteral("，它的副本保存在") + named(kept);
        ui::MessageBox::error(caption, text + QStringLiteral("。"));
        return false;
    }
    ui::MessageBox::information(caption, QStringLiteral("数据库已从") + named(s.file) +
                                             QStringLiteral("还原。\n原来的数据库保存在") + named(kept) +
                                             QStringLiteral("。\n请重新启动程序。"));
    return true;
}
