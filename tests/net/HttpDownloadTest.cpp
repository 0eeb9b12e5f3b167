// HTTP download into a file: progress and the end, the partial file renamed only when
// whole, abort, HTTP errors and addresses that are not fetched.
#include "platform/net/HttpDownload.h"
#include "tests/fixtures/FakeSite.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The values wrap at 256, so i = 37 gives 259, stored as 3. As 7 is odd, every byte value turns up
// within 256 steps, zero and line ends included, and a transfer that treated the body as text
// would show.
QByteArray content(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) bytes += char(i * 7);
    return bytes;
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(HttpDownload, WritesTheFileWholeWithProgressAndNoPartLeft) {
    fixtures::FakeSite site;
    const QByteArray bytes = content(20000);
    site.setFile("/files/a.emr", bytes);
    // The answer is slowed so that it arrives in pieces: the test needs more than one Progress
    // signal and a look at the disk while the transfer is still under way.
    site.setSlow(4000, 30);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.emr"));
    net::HttpDownload download;
    QList<QPair<qint64, qint64>> progress;
    bool partSeen = false;
    // The final name must be absent at every Progress signal, even the last one with 20000 of
    // 20000, so the rename has to come after it.
    QObject::connect(&download, &net::HttpDownload::Progress, [&](qint64 received, qint64 total) {
        progress.append({received, total});
        partSeen = partSeen || QFile::exists(net::HttpDownload::PartialFile(file));
        EXPECT_FALSE(QFile::exists(file));
    });
    // Set up before Start, so that no Finished signal can slip by.
    QSignalSpy finished(&download, &net::HttpDownload::Finished);
    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/files/a.emr")), file));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(download.Succeeded());
    EXPECT_EQ(read(file), bytes);
    EXPECT_FALSE(QFile::exists(net::HttpDownload::PartialFile(file)));
    EXPECT_TRUE(partSeen);
    // An assertion and not an expectation, because last() on an empty list is undefined.
    ASSERT_GT(progress.size(), 1);
    EXPECT_EQ(progress.last(), (QPair<qint64, qint64>{20000, 20000}));
}

TEST(HttpDownload, AnAbortOrAFailedTransferLeavesNoFile) {
    fixtures::FakeSite site;
    site.setFile("/big", content(50000));
    site.setFile("/gone", "not here", 404);
    site.setSlow(1000, 30);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t"));

    net::HttpDownload download;
    QSignalSpy finished(&download, &net::HttpDownload::Finished);
    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/big")), file));
    QSignalSpy progress(&download, &net::HttpDownload::Progress);
    // Waits for the first piece, so that the abort falls in the middle of the transfer, when a
    // partial file may already be on disk.
    ASSERT_TRUE(progress.wait(3000));
    download.Abort();
    // Keeps the event loop turning after the abort, so that a late Finished would be caught. An
    // abort is silent: the caller asked for it and gets no signal.
    QTest::qWait(200);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(download.IsRunning());
    // Listing the folder covers the final and the partial name at once.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // The same object starts again after the abort, so an aborted download must leave it ready for
    // use.
    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/gone")), file));
    ASSERT_TRUE(finished.wait(3000));
    // The spy gathers signals over all the downloads of this test, hence last() here and not
    // first().
    EXPECT_FALSE(finished.last().first().toBool());
    EXPECT_FALSE(download.Error().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Nobody there.
    const QString closed = site.url(QStringLiteral("/big"));
    site.close();
    // The address is well formed, so Start still accepts it. That nobody listens is known only
    // later and comes through Finished.
    ASSERT_TRUE(download.Start(closed, file));
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_FALSE(finished.last().first().toBool());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(HttpDownload, OnlyWebAddressesAreFetched) {
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("x");
    secret.close();
    net::HttpDownload download;
    // The file named by the first two addresses exists, so they are refused for their form and not
    // for a missing source. The others have a foreign scheme, no host, or no text at all.
    for (const QString& address : {QStringLiteral("file://") + secret.fileName(), secret.fileName(),
                                   QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("http://"), QString()}) {
        // The refusal is immediate: Start returns false and neither the target nor its partial
        // file is created.
        EXPECT_FALSE(download.Start(address, dir.filePath(QStringLiteral("copy")))) << qPrintable(address);
        EXPECT_FALSE(download.IsRunning());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy.part"))));
    }
}

}  // namespace

namespace {

TEST(HttpDownload, ThePartialFileIsMadeAnewForItsOwnerAndNeverFollowsALink) {
    fixtures::FakeSite site;
    site.setFile("/a.emr", content(3000));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.emr"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    {
        QFile other(elsewhere);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("kept");
    }
    // A link planted where the partial file goes.
    ASSERT_TRUE(QFile::link(elsewhere, net::HttpDownload::PartialFile(file)));
    net::HttpDownload download;
    QSignalSpy finished(&download, &net::HttpDownload::Finished);
    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/a.emr")), file));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(download.Succeeded());
    EXPECT_EQ(read(file), content(3000));
    // Had the partial file been opened through the link, the download would have replaced this
    // text.
    EXPECT_EQ(read(elsewhere), QByteArray("kept"));
    // With the owner's bits masked out nothing may remain: the finished file gives group and
    // others neither reading nor writing.
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());
}

TEST(HttpDownload, ATransferPastTheCapIsStoppedAndLeavesNoFile) {
    fixtures::FakeSite site;
    site.setFile("/big.emr", content(200000));
    site.setSlow(8000, 5);
    site.setFile("/small.emr", content(1000));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.emr"));
    net::HttpDownload download;
    // A quarter of the 200000 bytes of big.emr, and well above the 1000 of small.emr.
    download.SetMaxBytes(50000);
    QSignalSpy finished(&download, &net::HttpDownload::Finished);
    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/big.emr")), file));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.first().first().toBool());
    // TooLarge tells a stop at the cap from the other failures, which also end with
    // Finished(false).
    EXPECT_TRUE(download.TooLarge());
    EXPECT_TRUE(download.Error().contains(QStringLiteral("已停止下载"))) << qPrintable(download.Error());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(net::HttpDownload::PartialFile(file)));
    // Under the cap all goes as usual.
    finished.clear();
    // The cap stays set on the object, while TooLarge from the previous run has to be cleared by
    // the new Start.
    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/small.emr")), file));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(download.Succeeded());
    EXPECT_FALSE(download.TooLarge());
    EXPECT_EQ(read(file), content(1000));
}

}  // namespace
