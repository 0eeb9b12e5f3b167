#include "core/ExchangeFile.h"

#include "core/TDMod.h"
#include "platform/db/UntrustedFile.h"
#include "outside/Vaultmint/Vaultmint.h"
#include "platform/os/OutsideLibrary.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ProgramInfo.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProgressBar>

bool ExchangeFile::CreateEmpty(const QString& path) {
    os::OutsideLibrary vaultmint(QStringLiteral("Vaultmint"));
    const auto createDb =
        vaultmint.load() ? reinterpret_cast<VaultmintCreateDb>(vaultmint.resolve(VAULTMINT_CREATE_DB)) : nullptr;
    if (!createDb) {
        ui::MessageBox::platform(QGuiApplication::applicationDisplayName(), QStringLiteral("未能找到Vaultmint.dll文件"));
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    createDb(file.constData(), int(file.size()));
    return true;
}

bool ExchangeFile::Open(const QString& path, bool untrusted) {
    DMod->ADO_Acs.close();
    if (untrusted) return db::UntrustedFile::Open(DMod->ADO_Acs, path);
    db::ConnectionParams params;
    params.engine = db::Engine::Sqlite;
    params.file = path;
    return DMod->ADO_Acs.open(params);
}

QString ExchangeFile::Folder(const QString& name) {
    const QString folder = os::programFile(name);
    if (QDir(folder).exists() || os::makePrivateFolder(folder, false)) return folder;
    DMod->ErrorBox.ShowError(QStringLiteral("错误："), QStringLiteral("创建目录失败！"));
    return {};
}

void ExchangeFile::ResetProgress(QProgressBar* progress, int maximum) {
    if (!progress) return;
    // A maximum of 0 would turn the bar into a busy indicator.
    if (maximum >= 0) progress->setMaximum(qMax(maximum, 1));
    progress->setValue(0);
}

void ExchangeFile::Advance(QProgressBar* progress) {
    if (progress) progress->setValue(progress->value() + 1);
}
