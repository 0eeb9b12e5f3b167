/*
 * Checks how the program's settings come out of ConfigEMR.ini, how passwords are sealed and
 * opened, and how TIniFile reads and writes the file. A test first makes a program folder with the
 * text it wants, then asks ConfigManage::Instance() for the settings or ConfigManage::IniFile()
 * for the file itself. The order matters, because Instance() keeps what it read while IniFile()
 * follows the file. The key file and the settings instance are shared by the whole process, so the
 * fixture sets the key path before each test and resets both afterwards.
 */
#include "core/ConfigManage.h"
#include "core/ConfigSecret.h"
#include "core/TIniFile.h"
#include "platform/os/ProgramInfo.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The values that hold when the file says nothing; a case names only what its own text changes.
struct Expected {
    QString server = QStringLiteral(".");
    QString database = QStringLiteral("emr");
    QString user = QStringLiteral("sa");
    QString password;
    QString password_s;
    int conKind = 0;
    bool his = false;
    bool isAuto = true;
    int hisType = 0;
};

struct IniCase {
    const char* name;
    // Null and empty are different cases here: QString() leaves the folder without the file,
    // QStringLiteral("") puts an empty file there. Both must end in the defaults.
    QString ini;   // null: no file at all
    Expected expected;
};

class ConfigManageTest : public ::testing::Test {
protected:
    // Keys go to the scratch folder, so a run does not touch the key of the user who starts it.
    // This has to come before the first Protect call.
    void SetUp() override { ConfigSecret::SetKeyFileForTesting(fixtures::scratchDir() + QStringLiteral("/cfg/key")); }
    void TearDown() override {
        ConfigSecret::SetKeyFileForTesting(QString());
        ConfigManage::ResetForTesting();
    }
};

TEST_F(ConfigManageTest, TableOfFiles) {
    // Sealed at run time, because the text depends on the key; the cases below open it with the
    // same key file.
    const QString sealed = ConfigSecret::Protect(QStringLiteral("秘密 pw=1"));
    ASSERT_TRUE(sealed.startsWith(QStringLiteral("enc:")));
    const QString sealedHis = ConfigSecret::Protect(QStringLiteral("his-secret"));

    auto with = [](auto change) {
        Expected e;
        change(e);
        return e;
    };
    // Text that is no integer falls back to the default of its own key, so "yes" leaves
    // HisInterface false and "no" leaves IsAuto true. In the last case six characters at the end
    // of the sealed text are replaced: Password must then come out empty, not as the sealed text.
    const std::vector<IniCase> cases = {
        {"no file: every default", QString(), Expected{}},
        {"empty file", QStringLiteral(""), Expected{}},
        {"keys of other sections only", QStringLiteral("[Login]\nServer=x\nConKind=2\n"), Expected{}},
        {"values read, Chinese kept",
         QStringLiteral("[SQL_LINK]\nServer=db1,5433\nDatabase=电子病历\nUser=医生\nConKind=2\n"),
         with([](Expected& e) {
             e.server = QStringLiteral("db1,5433");
             e.database = QStringLiteral("电子病历");
             e.user = QStringLiteral("医生");
             e.conKind = 2;
         })},
        {"names ignore case, blanks and quotes dropped",
         QStringLiteral("; hand written\r\n[sql_link]\r\n  server = \" host a \" \r\nCONKIND = 1\r\n"),
         with([](Expected& e) {
             // Blanks outside the quotes go, those inside stay.
             e.server = QStringLiteral(" host a ");
             e.conKind = 1;
         })},
        {"ConKind not an integer", QStringLiteral("[SQL_LINK]\nConKind=two\n"), Expected{}},
        {"booleans as integers",
         QStringLiteral("[Option]\nHisInterface=1\nHisDatabaseType=3\n[IsAutoShowEmrInfo]\nIsAuto=0\n"),
         with([](Expected& e) {
             e.his = true;
             e.isAuto = false;
             e.hisType = 3;
         })},
        {"any other integer is true", QStringLiteral("[Option]\nHisInterface=-5\n"),
         with([](Expected& e) { e.his = true; })},
        {"a word is the default", QStringLiteral("[Option]\nHisInterface=yes\n[IsAutoShowEmrInfo]\nIsAuto=no\n"),
         Expected{}},
        {"clear passwords used unchanged", QStringLiteral("[SQL_LINK]\nPassword=p@ss;word\nPassword_s=\n"),
         with([](Expected& e) { e.password = QStringLiteral("p@ss;word"); })},
        {"protected passwords opened",
         QStringLiteral("[SQL_LINK]\nPassword=%1\nPassword_s=%2\n").arg(sealed, sealedHis),
         with([](Expected& e) {
             e.password = QStringLiteral("秘密 pw=1");
             e.password_s = QStringLiteral("his-secret");
         })},
        {"altered protected password gives nothing",
         QStringLiteral("[SQL_LINK]\nPassword=%1\n").arg(sealed.left(sealed.size() - 6) + QStringLiteral("AAAAAA")),
         Expected{}},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before Instance() in each round, so that the settings come from this case's file
        // and not from the one before.
        const QString folder = coretest::programFolderWithIni(c.ini);
        const ConfigManage* m = ConfigManage::Instance();
        const Expected& e = c.expected;
        EXPECT_EQ(m->Server, e.server);
        EXPECT_EQ(m->Database, e.database);
        EXPECT_EQ(m->User, e.user);
        EXPECT_EQ(m->Password, e.password);
        // No case sets these three, so they stay at their defaults even where Server, Database and
        // User are read from the file.
        EXPECT_EQ(m->Server_s, QStringLiteral("."));
        EXPECT_EQ(m->Database_s, QStringLiteral("emr"));
        EXPECT_EQ(m->User_s, QStringLiteral("sa"));
        EXPECT_EQ(m->Password_s, e.password_s);
        EXPECT_EQ(m->ConKind, e.conKind);
        EXPECT_EQ(m->HisInterface, e.his);
        EXPECT_EQ(m->IsAuto, e.isAuto);
        EXPECT_EQ(m->HisDatabaseType, e.hisType);
        EXPECT_EQ(ConfigManage::IniFile()->FileName(), folder + QStringLiteral("/ConfigEMR.ini"));
    }
}

TEST_F(ConfigManageTest, ProtectedPasswordNeedsThisUsersKey) {
    // Not base64 text, so the sealed form cannot hold it by chance.
    const QString kClear = QStringLiteral("口令-pw");
    const QString sealed = ConfigSecret::Protect(kClear);
    const QFileInfo key(ConfigSecret::KeyFile());
    ASSERT_TRUE(key.exists());
    // Masks out the read and write bits of group and others; none of them may be set. The owner's
    // bits are not looked at.
    EXPECT_EQ(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_FALSE(sealed.contains(kClear));
    EXPECT_NE(ConfigSecret::Protect(kClear), sealed);   // a fresh nonce each time

    bool ok = false;
    EXPECT_EQ(ConfigSecret::Reveal(sealed, &ok), kClear);
    EXPECT_TRUE(ok);
    // Another machine or user has another key: the value cannot be opened there.
    ConfigSecret::SetKeyFileForTesting(fixtures::scratchDir() + QStringLiteral("/other/key"));
    // Called for its use of the key at the new path, so that Reveal below works with a different
    // key; the result is not needed.
    ConfigSecret::Protect(QStringLiteral("x"));
    EXPECT_EQ(ConfigSecret::Reveal(sealed, &ok), QString());
    // The flag was true from the Reveal before, so false shows that this call set it.
    EXPECT_FALSE(ok);
}

// The settings are a snapshot: after ConKind goes from 2 to 1 in the file, Instance() still
// answers 2 while IniFile() reads 1. A value changed through IniFile() therefore does not reach
// the settings already loaded.
TEST_F(ConfigManageTest, SettingsReadOncePerRun) {
    const QString folder = coretest::programFolderWithIni(QStringLiteral("[SQL_LINK]\nConKind=2\n"));
    EXPECT_EQ(ConfigManage::Instance()->ConKind, 2);
    ConfigManage::IniFile()->WriteInteger(QStringLiteral("SQL_LINK"), QStringLiteral("ConKind"), 1);
    EXPECT_EQ(ConfigManage::Instance()->ConKind, 2);
    EXPECT_EQ(ConfigManage::IniFile()->ReadInteger(QStringLiteral("SQL_LINK"), QStringLiteral("ConKind"), 0), 1);
}

TEST_F(ConfigManageTest, WritesKeepTheRestOfTheFile) {
    const QString folder = coretest::programFolderWithIni(
        QStringLiteral("; 注释\n[Login]\nLastUser=0001\n\n[Option]\nHisInterface=1\n"));
    TIniFile* ini = ConfigManage::IniFile();
    // Written in lower case on purpose: the entry already there must be found and keep its
    // spelling, with no second section or key added.
    ini->WriteString(QStringLiteral("login"), QStringLiteral("lastuser"), QStringLiteral("张三"));
    ini->WriteBool(QStringLiteral("Login"), QStringLiteral("Tip"), false);
    ini->WriteString(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"), QStringLiteral("0"));

    EXPECT_EQ(ini->ReadString(QStringLiteral("Login"), QStringLiteral("LastUser"), QString()), QStringLiteral("张三"));
    // The default is the opposite of the stored value, here and in the next line, so a missing key
    // would show.
    EXPECT_FALSE(ini->ReadBool(QStringLiteral("Login"), QStringLiteral("Tip"), true));
    EXPECT_TRUE(ini->ReadBool(QStringLiteral("Option"), QStringLiteral("HisInterface"), false));
    EXPECT_EQ(ini->ReadSection(QStringLiteral("Login")), QStringList({QStringLiteral("LastUser"), QStringLiteral("Tip")}));

    QFile f(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("; 注释")));
    EXPECT_EQ(text.count(QStringLiteral("[Login]")), 1);
    // New lines end in CR LF although the text the test began with used LF alone.
    EXPECT_TRUE(text.contains(QStringLiteral("[IsAutoShowEmrInfo]\r\nIsAuto=0")));
}

// A value reads back as it was written, whatever its ends hold; one that would break its
// line is refused and changes nothing.
TEST_F(ConfigManageTest, ValuesReadBackAsWritten) {
    const QString folder = coretest::programFolderWithIni(QStringLiteral("[Login]\nLastUser=0001\n"));
    TIniFile* ini = ConfigManage::IniFile();
    // Mostly values that a plain line would not give back, since reading drops outer blanks and
    // one pair of quotes: "quoted" would return without its quotes. The null string stands for an
    // empty value, which must still differ from a missing key.
    const QString cases[] = {QStringLiteral("\"\"abc"),       QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
                             QStringLiteral("\"\""),          QStringLiteral("\fform feed"), QStringLiteral("  blanks  "),
                             QStringLiteral("tab\t"),          QStringLiteral("a\"b"),        QStringLiteral("\"a\" and \"b\""),
                             QStringLiteral("plain 张三"),      QString()};
    for (const QString& v : cases) {
        SCOPED_TRACE(v.toStdString());
        ASSERT_TRUE(ini->WriteString(QStringLiteral("Test"), QStringLiteral("Value"), v));
        EXPECT_EQ(ini->ReadString(QStringLiteral("Test"), QStringLiteral("Value"), QStringLiteral("<none>")), v);
        // Read afresh from the file, as the next start reads it.
        TIniFile again(folder + QStringLiteral("/ConfigEMR.ini"));
        EXPECT_EQ(again.ReadString(QStringLiteral("Test"), QStringLiteral("Value"), QStringLiteral("<none>")), v);
    }
    // A plain value is written as it stands, as other programs expect it.
    ini->WriteString(QStringLiteral("Test"), QStringLiteral("Value"), QStringLiteral("1001"));
    QFile f(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Value=1001\r\n"));
    f.close();
    // Written as it stands, the first text would add a line of its own and so a key Server to the
    // section; a lone CR is refused as well.
    for (const QString& broken : {QStringLiteral("a\nServer=other"), QStringLiteral("a\rb")}) {
        EXPECT_FALSE(ini->WriteString(QStringLiteral("Test"), QStringLiteral("Value"), broken));
        EXPECT_EQ(ini->ReadString(QStringLiteral("Test"), QStringLiteral("Value"), QString()), QStringLiteral("1001"));
        EXPECT_FALSE(ini->ValueExists(QStringLiteral("Test"), QStringLiteral("Server")));
    }
}

// The file is read once and again only when it changes on disk: a 40 MB file (an
// administrator's log pasted into it, say) no longer costs seconds at every start.
TEST_F(ConfigManageTest, ALargeFileIsReadOnceAndAgainWhenItChanges) {
    // One setting stands before the bulk and one after it, so both can be right only if the file
    // is read to its end. Each filler line is 97 bytes, which makes about 432,000 lines.
    QByteArray big = "[SQL_LINK]\r\nConKind=2\r\n[Notes]\r\n";
    const QByteArray line = "note=" + QByteArray(90, 'x') + "\r\n";
    while (big.size() < 40 * 1024 * 1024) big += line;
    big += "[Option]\r\nHisInterface=1\r\n";
    // Sets up the folder without a file; the test then writes the bytes itself, before anything
    // asks for the settings.
    const QString folder = coretest::programFolderWithIni(QString());
    QFile f(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big);
    f.close();

    QElapsedTimer timer;
    timer.start();
    const ConfigManage* config = ConfigManage::Instance();
    TIniFile* ini = ConfigManage::IniFile();
    ini->ReadString(QStringLiteral("Login"), QStringLiteral("LastUser"), QString());
    // restart() also sets the timer back to zero, so the check after the loop covers the 30 reads
    // alone.
    const qint64 first = timer.restart();
    EXPECT_LT(first, 10000);
    // Measured against the first read, so a busy machine does not decide it.
    for (int i = 0; i < 30; ++i) ini->ReadString(QStringLiteral("Login"), QStringLiteral("LastUser"), QString());
    // A quarter of the first read, but at least 50 ms: a first read of 400 ms allows 100 ms, one
    // of 120 ms allows 50 and not 30.
    EXPECT_LT(timer.elapsed(), std::max<qint64>(first / 4, 50));
    EXPECT_EQ(config->ConKind, 2);
    EXPECT_TRUE(config->HisInterface);

    // Another program changes the file: the next read sees it.
    QFile small(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly | QIODevice::Truncate));
    small.write("[SQL_LINK]\r\nConKind=1\r\n");
    // Closed before the read, so that the buffered bytes are on disk.
    small.close();
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("SQL_LINK"), QStringLiteral("ConKind"), 0), 1);
    // The old contents must be dropped as a whole, not merged with the new ones.
    EXPECT_FALSE(ini->SectionExists(QStringLiteral("Notes")));
}

}  // namespace
