#include "core/ConfigManage.h"

#include "core/ConfigSecret.h"
#include "platform/os/ProgramInfo.h"

#include <memory>

namespace {

QString& iniPath() {
    static QString path;
    return path;
}

std::unique_ptr<TIniFile>& sharedIni() {
    static std::unique_ptr<TIniFile> ini;
    return ini;
}

std::unique_ptr<ConfigManage>& instance() {
    static std::unique_ptr<ConfigManage> record;
    return record;
}

const QString kLink = QStringLiteral("SQL_LINK");

}  // namespace

TIniFile* ConfigManage::IniFile() {
    iniPath() = os::programFile(QStringLiteral("ConfigEMR.ini"));
    if (!sharedIni()) sharedIni() = std::make_unique<TIniFile>(iniPath());
    return sharedIni().get();
}

ConfigManage* ConfigManage::Instance() {
    if (!instance()) instance() = std::make_unique<ConfigManage>();
    return instance().get();
}

void ConfigManage::ResetForTesting() {
    instance().reset();
    sharedIni().reset();
}

ConfigManage::ConfigManage() { Load(*IniFile()); }

ConfigManage::ConfigManage(const TIniFile& file) { Load(file); }

ConfigManage::~ConfigManage() = default;

void ConfigManage::Load(const TIniFile& file) {
    Server = file.ReadString(kLink, QStringLiteral("Server"), QStringLiteral("."));
    Database = file.ReadString(kLink, QStringLiteral("Database"), QStringLiteral("emr"));
    User = file.ReadString(kLink, QStringLiteral("User"), QStringLiteral("sa"));
    Password = ConfigSecret::Reveal(file.ReadString(kLink, QStringLiteral("Password"), QString()));
    Server_s = file.ReadString(kLink, QStringLiteral("Server_s"), QStringLiteral("."));
    Database_s = file.ReadString(kLink, QStringLiteral("Database_s"), QStringLiteral("emr"));
    User_s = file.ReadString(kLink, QStringLiteral("User_s"), QStringLiteral("sa"));
    Password_s = ConfigSecret::Reveal(file.ReadString(kLink, QStringLiteral("Password_s"), QString()));
    ConKind = file.ReadInteger(kLink, QStringLiteral("ConKind"), 0);
    HisDatabaseType = file.ReadInteger(QStringLiteral("Option"), QStringLiteral("HisDatabaseType"), 0);
    HisInterface = file.ReadBool(QStringLiteral("Option"), QStringLiteral("HisInterface"), false);
    IsAuto = file.ReadBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"), true);
}
