/*
 * Tests compacting the local database file through the main window's command. The fixture copies
 * the test database to the path the command works on, reopens the main connection there and fills
 * a table with enough text for the file size to tell. Each test then prepares the file's state,
 * triggers the command and checks the message boxes, the waiting window and the files left on
 * disk. One run succeeds, one meets another connection's open transaction and one finds the file
 * gone.
 */
#include "doctor/Tfm_Waiting.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

// The main window's "压缩数据库" on the local file: the test's database moves to the
// program folder's "emr.mdb", as the workstation opens it.
class CompactTest : public doctortest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        live = folder + QStringLiteral("/emr.mdb");
        const QString from = dmod->db->MainConnection.params().file;
        // Closed before the copy, so that this connection isn't writing to the file while it is
        // read.
        dmod->db->MainConnection.close();
        ASSERT_TRUE(QFile::copy(from, live));
        db::ConnectionParams p;
        p.file = live;
        ASSERT_TRUE(dmod->db->MainConnection.open(p));
        run({QStringLiteral("create table bulk (id integer primary key, body text)")});
        // One transaction around the 3,000 inserts; otherwise SQLite would commit each of them
        // separately.
        ASSERT_TRUE(dmod->db->MainConnection.begin());
        // 400 characters of three UTF-8 bytes make 1,200 bytes a row, about 3.6 MB in all. Cutting
        // the table to 100 rows leaves some 120 KB of it in use.
        for (int i = 0; i < 3000; ++i)
            run({QStringLiteral("insert into bulk (body) values (?)")}, {QString(400, QChar(u'病'))});
        ASSERT_TRUE(dmod->db->MainConnection.commit());
        // Compacting is a system-management command.
        run({QStringLiteral("update EMR_YHB set SysManager = 1 where GZKH = ?")}, {dmod->person.GZKH});
        waiting = std::make_unique<Tfm_Waiting>();
        // The global must point at the waiting window before a test triggers the command.
        fm_Waiting = waiting.get();
        open();
    }
    // The global is cleared before the window it points to is destroyed, and both go before the
    // main window's fixture is torn down.
    void TearDown() override {
        fm_Waiting = nullptr;
        waiting.reset();
        MainWindowFixture::TearDown();
    }
    // The whole content, for a byte-by-byte comparison; empty if the file can't be opened.
    QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString live;
    std::unique_ptr<Tfm_Waiting> waiting;
};

TEST_P(CompactTest, ShrinksTheFileInPlaceKeepingItsRowsAndTheOldContentInTheBackup) {
    run({QStringLiteral("delete from bulk where id > 100")});
    // Removes an older backup, so the one examined below must come from this run. The emrzip.mdb
    // placed next is a leftover that the command has to cope with and clear away.
    QFile::remove(live + QStringLiteral(".bak"));
    ASSERT_TRUE(QFile(live).copy(folder + QStringLiteral("/emrzip.mdb")));
    // Measured after the delete: SQLite keeps freed pages in the file, so this is still about the
    // size with 3,000 rows.
    const qint64 before = QFileInfo(live).size();
    const int users = count(QStringLiteral("select count(*) from EMR_YHB"));

    // A connection opened before the compaction goes on working after it.
    db::Connection earlier;
    db::ConnectionParams p;
    p.file = live;
    ASSERT_TRUE(earlier.open(p));

    window->N5->trigger();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("压缩完成")});
    EXPECT_EQ(boxes->shown().value(0).caption, QStringLiteral("提示"));
    EXPECT_EQ(waiting->Label1->text(), QStringLiteral("正在压缩数据库，请稍候.."));
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_LT(QFileInfo(live).size(), before / 2);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/emrzip.mdb")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from bulk")), 100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_YHB")), users);
    run({QStringLiteral("insert into bulk (body) values ('after')")});

    db::Query q(&earlier);
    q.setSql(QStringLiteral("select count(*) from bulk"));
    ASSERT_TRUE(q.open()) << qPrintable(q.lastError());
    // 100 rows kept plus the one inserted after compacting: the earlier connection reads the new
    // content, not the old file.
    EXPECT_EQ(q.field(0).toInt(), 101);

    // The backup is the file as it was: the deleted rows' pages still there.
    db::Connection bak;
    p.file = live + QStringLiteral(".bak");
    ASSERT_TRUE(bak.open(p));
    db::Query b(&bak);
    b.setSql(QStringLiteral("select count(*) from bulk"));
    ASSERT_TRUE(b.open());
    EXPECT_EQ(b.field(0).toInt(), 100);
    EXPECT_GE(QFileInfo(live + QStringLiteral(".bak")).size(), before);
}

TEST_P(CompactTest, AnotherConnectionsTransactionMakesItFailLeavingTheFileAsItWas) {
    run({QStringLiteral("delete from bulk where id > 100")});
    db::Connection other;
    db::ConnectionParams p;
    p.file = live;
    ASSERT_TRUE(other.open(p));
    // Holds the write transaction open across the command, which is what makes compacting fail.
    ASSERT_TRUE(other.beginWriting());
    const QByteArray before = bytes(live);

    window->N5->trigger();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("错误："));
    EXPECT_TRUE(boxes->shown().first().text.startsWith(QStringLiteral("压缩数据库失败："))) << qPrintable(boxTexts().join('|'));
    EXPECT_FALSE(waiting->isVisible());
    // Compared byte for byte, so even a partial rewrite would show.
    EXPECT_EQ(bytes(live), before);
    other.rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from bulk")), 100);
}

TEST_P(CompactTest, AMissingFileIsReported) {
    // Moved away under the open connection, which still answers the check of the right.
    ASSERT_TRUE(QFile::rename(live, live + QStringLiteral(".moved")));
    window->N5->trigger();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().first().caption, QStringLiteral("错误："));
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("压缩完成")));
    EXPECT_FALSE(waiting->isVisible());
    // With no source file there is nothing to back up, and no stray backup may appear.
    EXPECT_FALSE(QFile::exists(live + QStringLiteral(".bak")));
}

// SQLite alone, since the command is tested on a local file.
INSTANTIATE_TEST_SUITE_P(LocalFile, CompactTest, ::testing::Values(db::Engine::Sqlite), doctortest::engineName);

}  // namespace
