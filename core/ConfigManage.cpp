/*
 * Reads the program's settings into one record and guards the database passwords kept among them.
 * IniFile() and Instance() each build their object on first call and hand out the same one
 * afterwards, and the default constructor fills the record through the shared ini object. Load()
 * passes both passwords through ConfigSecret, so the record holds them in the clear while the file
 * may hold them sealed. SealClearPasswords() and ConKindProblem() work on the file they are given
 * and leave the record alone.
 */
#include "core/ConfigManage.h"

#include "core/ConfigSecret.h"
#include "platform/os/ProgramInfo.h"

#include <QDir>
#include <QFileInfo>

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
    // The path is taken only when the object is made; later calls return that object until
    // ResetForTesting() drops it.
    if (!sharedIni()) sharedIni() = std::make_unique<TIniFile>(iniPath());
    return sharedIni().get();
}

ConfigManage* ConfigManage::Instance() {
    if (!instance()) instance() = std::make_unique<ConfigManage>();
    return instance().get();
}

void ConfigManage::ResetForTesting() {
    // Both objects are destroyed here, so pointers obtained earlier from Instance() or IniFile()
    // must not be used afterwards.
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
    // A sealed value that cannot be opened arrives as an empty password, since the ok flag is not
    // asked for.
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

bool ConfigManage::SealClearPasswords(TIniFile& file) {
    bool sealed = true;
    for (const QString& key : {QStringLiteral("Password"), QStringLiteral("Password_s")}) {
        const QString stored = file.ReadString(kLink, key, QString());
        // Empty and already sealed values are skipped and count as done, so a second run changes
        // nothing.
        if (stored.isEmpty() || ConfigSecret::IsProtected(stored)) continue;
        const QString protectedForm = ConfigSecret::Protect(stored);
        // Without a key file the clear value stays, so the program still connects.
        if (protectedForm.isEmpty() || !file.WriteString(kLink, key, protectedForm)) sealed = false;
    }
    return sealed;
}

// Tests run from the broadest cause to the narrowest, so the user reads the first one that
// applies: no file, empty file, no section, no key, bad value.
QString ConfigManage::ConKindProblem(const TIniFile& file) {
    const QString name = QDir::toNativeSeparators(file.FileName());
    const QString kinds = QStringLiteral("（1：网络数据库，2：本机数据库文件）");
    const QFileInfo info(file.FileName());
    if (!info.isFile()) return QStringLiteral("找不到设置文件“%1”。").arg(name);
    if (!file.ValueExists(kLink, QStringLiteral("ConKind"))) {
        // Passing the texts to one arg() call fills the markers in a single pass, so a "%2" inside
        // a file name stays as it is.
        if (info.size() == 0) return QStringLiteral("设置文件“%1”是空的，缺少[SQL_LINK]节的ConKind%2。").arg(name, kinds);
        if (!file.SectionExists(kLink))
            return QStringLiteral("设置文件“%1”中没有[SQL_LINK]节，缺少其中的ConKind%2。").arg(name, kinds);
        return QStringLiteral("设置文件“%1”的[SQL_LINK]节中缺少ConKind%2。").arg(name, kinds);
    }
    // Kept as text so that the message quotes what the file really says.
    const QString value = file.ReadString(kLink, QStringLiteral("ConKind"), QString());
    const int kind = file.ReadInteger(kLink, QStringLiteral("ConKind"), 0);
    if (kind == 1 || kind == 2) return {};
    return QStringLiteral("设置文件“%1”的[SQL_LINK]节中ConKind的值“%2”无效，应为1或2%3。").arg(name, value, kinds);
}
