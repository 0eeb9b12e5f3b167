// Under the usual umask 022 every file the programs make is still readable by its owner
// alone, and a copy is never more open than its source.
#include "core/Backup.h"
#include "core/ConfigManage.h"
#include "core/ConfigSecret.h"
#include "core/TIniFile.h"
#include "core/TLog.h"
#include "platform/db/DbQuery.h"
#include "platform/os/PrivateFile.h"
#include "platform/os/ProgramInfo.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link is judged by itself and not by its target. The mask drops the
// file type and keeps the permission and special bits. A path that cannot be read gives 07777,
// which equals none of the modes expected below, so a missing file fails the comparison.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

// Gives each test a scratch folder with a clear password in its settings, a key file inside that
// folder and a known umask.
class FileModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The umask belongs to the whole process, so the former value is kept for TearDown. Under
        // 022 an ordinary new file gets 0666 & ~022 = 0644, so a 0600 found later must come from
        // the code under test.
        old_ = ::umask(022);
        folder = coretest::programFolderWithIni(QStringLiteral("[SQL_LINK]\r\nConKind=2\r\nPassword=clear-pw\r\n"));
        ConfigSecret::SetKeyFileForTesting(folder + QStringLiteral("/cfg/key"));
    }
    void TearDown() override {
        ::umask(old_);
        // A null path or folder takes the test override back, so later tests in this process do
        // not point into this scratch folder.
        ConfigSecret::SetKeyFileForTesting(QString());
        ConfigManage::ResetForTesting();
        os::setProgramFolderForTesting(QString());
    }
    // Makes a database with one table and returns its path. It uses EXPECT because the ASSERT
    // macros return without a value and do not compile in a function that returns one.
    QString makeDatabase(const QString& name) {
        db::ConnectionParams p;
        p.file = folder + QLatin1Char('/') + name;
        p.createIfMissing = true;
        db::Connection c;
        EXPECT_TRUE(c.open(p)) << qPrintable(c.lastError());
        db::Query q(&c);
        q.setSql(QStringLiteral("create table t (id integer primary key, v text)"));
        EXPECT_TRUE(q.exec());
        return p.file;
    }
    QString folder;
    mode_t old_ = 022;
};

TEST_F(FileModesTest, SettingsDatabaseJournalLogAndBackupsAreTheOwnersAlone) {
    // The settings file, written through the shared object, and its password sealed in place.
    TIniFile* ini = ConfigManage::IniFile();
    // The fixture made this file with a plain QFile, hence as 0644; finding 0600 after the write
    // shows that the settings code narrowed it.
    ASSERT_TRUE(ini->WriteString(QStringLiteral("Option"), QStringLiteral("HisInterface"), QStringLiteral("0")));
    EXPECT_EQ(modeOf(ini->FileName()), mode_t(0600));
    ASSERT_TRUE(ConfigManage::SealClearPasswords(*ini));
    const QString stored = ini->ReadString(QStringLiteral("SQL_LINK"), QStringLiteral("Password"), QString());
    EXPECT_TRUE(ConfigSecret::IsProtected(stored)) << qPrintable(stored);
    EXPECT_EQ(ConfigSecret::Reveal(stored), QStringLiteral("clear-pw"));
    // Read as raw bytes, past the settings classes, to prove that the clear text has left the disk
    // and is not merely hidden by the reader.
    QFile raw(ini->FileName());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("clear-pw"));
    // A settings record built from the sealed file must still yield the clear password, so sealing
    // is invisible to its users.
    EXPECT_EQ(ConfigManage(*ini).Password, QStringLiteral("clear-pw"));
    EXPECT_EQ(modeOf(ini->FileName()), mode_t(0600));

    // The database file and the journal of a running transaction.
    const QString mdb = makeDatabase(QStringLiteral("emr.mdb"));
    EXPECT_EQ(modeOf(mdb), mode_t(0600));
    {
        db::ConnectionParams p;
        p.file = mdb;
        db::Connection c;
        ASSERT_TRUE(c.open(p));
        ASSERT_TRUE(c.beginWriting());
        db::Query q(&c);
        q.setSql(QStringLiteral("insert into t (v) values ('x')"));
        ASSERT_TRUE(q.exec());
        // Whether a journal file lies on disk during the transaction depends on SQLite's journal
        // mode, so its mode is checked only when it exists.
        if (QFile::exists(mdb + QStringLiteral("-journal"))) {
            EXPECT_EQ(modeOf(mdb + QStringLiteral("-journal")), mode_t(0600));
        }
        ASSERT_TRUE(c.commit());
    }

    // The log file beside the program.
    {
        // The inner scope destroys the log before the mode of its file is read.
        TLog log;
        ASSERT_TRUE(log.IsOpen());
    }
    EXPECT_EQ(modeOf(os::programFile(QStringLiteral("LOG.DATE"))), mode_t(0600));

    // A backup is the owner's, and no more open than a source kept closer still.
    ASSERT_TRUE(Backup::CopyNow(mdb, folder + QStringLiteral("/backup.mdb")));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/backup.mdb")), mode_t(0600));
    // Now the source is stricter than the usual 0600. The second backup must come out as 0400, so
    // a fixed 0600 for backups would fail here.
    ASSERT_EQ(::chmod(QFile::encodeName(mdb).constData(), 0400), 0);
    ASSERT_TRUE(Backup::CopyNow(mdb, folder + QStringLiteral("/backup2.mdb")));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/backup2.mdb")), mode_t(0400));
    ::chmod(QFile::encodeName(mdb).constData(), 0600);
}

TEST_F(FileModesTest, APrivateFileIsMadeAnewAndNeverThroughALink) {
    const QString target = folder + QStringLiteral("/elsewhere.txt");
    {
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
    }
    const QString path = folder + QStringLiteral("/copy.part");
    // The link occupies the very path about to be opened; an ordinary open for writing would
    // follow it and overwrite the target.
    ASSERT_TRUE(QFile::link(target, path));
    QFile f;
    ASSERT_TRUE(os::openPrivateFile(f, path));
    f.write("ours");
    f.close();
    // As modeOf does not follow links, 0600 here means that a file of its own has replaced the
    // link.
    EXPECT_EQ(modeOf(path), mode_t(0600));
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("someone else's"));
    // A folder made for the programs' files.
    ASSERT_TRUE(os::makePrivateFolder(folder + QStringLiteral("/a/b")));
    // The parent made on the way is checked too: with an ordinary mkdir under this umask it would
    // be 0755.
    EXPECT_EQ(modeOf(folder + QStringLiteral("/a")), mode_t(0700));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/a/b")), mode_t(0700));
}

}  // namespace
