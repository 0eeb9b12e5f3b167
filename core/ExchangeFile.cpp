/*
 * Creates, opens and explains exchange files, and moves the progress bar of a copy. The three open
 * methods all work on the one shared connection DMod->ADO_Acs, so opening a file ends whatever was
 * being read from the one before. DownloadRefused asks that same connection for its last refusal,
 * so call it before the connection goes on to another file.
 */
#include "core/ExchangeFile.h"

#include "core/TDMod.h"
#include "platform/db/UntrustedFile.h"
#include "outside/Vaultmint/Vaultmint.h"
#include "platform/db/UntrustedSqlite.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>

bool ExchangeFile::CreateEmpty(const QString& path) {
    os::OutsideLibrary vaultmint(QStringLiteral("Vaultmint"));
    // resolve is reached only when the library loaded, so a missing library and a missing function
    // both end as a null pointer and show the same box.
    const auto createDb =
        vaultmint.load() ? reinterpret_cast<VaultmintCreateDb>(vaultmint.resolve(VAULTMINT_CREATE_DB)) : nullptr;
    if (!createDb) {
        ui::MessageBox::platform(ui::MessageBox::programTitle(), QStringLiteral("未能找到Vaultmint.dll文件"));
        return false;
    }
    // The path is handed over in the file system's encoding, with its length in bytes, not in
    // characters.
    const QByteArray file = QFile::encodeName(path);
    createDb(file.constData(), int(file.size()));
    return true;
}

bool ExchangeFile::Open(const QString& path) {
    DMod->ADO_Acs.close();
    db::ConnectionParams params;
    params.engine = db::Engine::Sqlite;
    params.file = path;
    return DMod->ADO_Acs.open(params);
}

bool ExchangeFile::OpenToRead(const QString& path, const QStringList& tables, const QString& kind, QString* problem) {
    const QString name = QStringLiteral("文件“%1”").arg(QDir::toNativeSeparators(path));
    db::FileState state = db::FileState::Whole;
    if (db::openUntrustedSqlite(DMod->ADO_Acs, path, &state)) {
        const QStringList present = DMod->ADO_Acs.tables();
        // SQLite ignores case in table names, so the comparison does too; the first table not
        // found is the one named in the message.
        for (const QString& t : tables)
            if (!present.contains(t, Qt::CaseInsensitive)) {
                // The file did open, so it must be closed here, or the refused file would stay on
                // the shared connection.
                DMod->ADO_Acs.close();
                *problem = name + QStringLiteral("不是%1（其中没有数据表%2），不能读取。").arg(kind, t);
                return false;
            }
        return true;
    }
    switch (state) {
    case db::FileState::Missing: *problem = QStringLiteral("无法打开") + name + QStringLiteral("。"); break;
    case db::FileState::NotSqlite: *problem = name + QStringLiteral("不是%1，不能读取。").arg(kind); break;
    case db::FileState::Truncated:
        *problem = name + QStringLiteral("不完整（复制或下载时可能中断了），不能读取。");
        break;
    // Also covers a failed open that left the state at its initial Whole.
    default: *problem = Damaged(path); break;
    }
    return false;
}

bool ExchangeFile::OpenDownloaded(const QString& path, qint64 maxBytes) {
    db::UntrustedFile::Limits limits;
    limits.maxValueBytes = maxBytes;
    limits.maxReadBytes = maxBytes;
    return db::UntrustedFile::Open(DMod->ADO_Acs, path, limits);
}

QString ExchangeFile::DownloadRefused(const QString& path, const QString& error, qint64 maxBytes) {
    const QString name = QStringLiteral("文件“%1”").arg(QDir::toNativeSeparators(path));
    // Rounds the limit up to whole megabytes, so that a small limit is not shown as 0: 1048576
    // bytes give 1, and 1048577 give (1048577 + 1048575) >> 20 = 2.
    const QString cap = QString::number((maxBytes + (1 << 20) - 1) >> 20);
    switch (db::UntrustedFile::LastRefusal(DMod->ADO_Acs)) {
    case db::UntrustedFile::Refusal::ComputedColumns:
        return name + QStringLiteral("含有计算列或虚拟表，不是模板文件，已拒绝。");
    case db::UntrustedFile::Refusal::ValueTooLarge:
        return name + QStringLiteral("中有超过%1MB的内容，已拒绝。").arg(cap);
    case db::UntrustedFile::Refusal::ReadTooLarge:
        return name + QStringLiteral("读出的内容超过%1MB，已拒绝。").arg(cap);
    case db::UntrustedFile::Refusal::TooSlow: return QStringLiteral("读取") + name + QStringLiteral("超时，已拒绝。");
    default: break;
    }
    // Reached for a refusal without a text of its own and for ordinary errors; the connection's
    // error is added when it is not blank.
    return error.trimmed().isEmpty() ? name + QStringLiteral("不能读取。") : name + QStringLiteral("不能读取：") + error;
}

QString ExchangeFile::Damaged(const QString& path) {
    return QStringLiteral("文件“%1”已损坏，不能读取。").arg(QDir::toNativeSeparators(path));
}

QString ExchangeFile::Folder(const QString& name) {
    const QString folder = os::programFile(name);
    if (QDir(folder).exists() || os::makePrivateFolder(folder, false)) return folder;
    DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("创建目录失败！"));
    return {};
}

// A negative maximum keeps the bar's present one: -1 only rewinds, 0 becomes 1, 40 stays 40.
void ExchangeFile::ResetProgress(QProgressBar* progress, int maximum) {
    if (!progress) return;
    // A maximum of 0 would turn the bar into a busy indicator.
    if (maximum >= 0) progress->setMaximum(qMax(maximum, 1));
    progress->setValue(0);
}

void ExchangeFile::Advance(QProgressBar* progress) {
    if (progress) progress->setValue(progress->value() + 1);
}

void ExchangeFile::FinishProgress(QProgressBar* progress, bool done) {
    if (!progress) return;
    progress->setValue(done ? progress->maximum() : 0);
}
