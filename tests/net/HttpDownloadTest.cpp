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

QByteArray content(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) bytes += char(i * 7);
    return bytes;
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(HttpDownload, WritesTheFileWholeWithProgressAndNoPartLeft) {
    fixtures::FakeSite site;
    const QByteArray bytes = content(20000);
    site.setFile("/files/a.emr", bytes);
    site.setSlow(4000, 30);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.emr"));
    net::HttpDownload download;
    QList<QPair<qint64, qint64>> progress;
    bool partSeen = false;
    QObject::connect(&download, &net::HttpDownload::Progress, [&](qint64 received, qint64 total) {
        progress.append({received, total});
        partSeen = partSeen || QFile::exists(net::HttpDownload::PartialFile(file));
        EXPECT_FALSE(QFile::exists(file));
    });
    QSignalSpy finished(&download, &net::HttpDownload::Finished);
    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/files/a.emr")), file));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(download.Succeeded());
    EXPECT_EQ(read(file), bytes);
    EXPECT_FALSE(QFile::exists(net::HttpDownload::PartialFile(file)));
    EXPECT_TRUE(partSeen);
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
    ASSERT_TRUE(progress.wait(3000));
    download.Abort();
    QTest::qWait(200);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(download.IsRunning());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(download.Start(site.url(QStringLiteral("/gone")), file));
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_FALSE(finished.last().first().toBool());
    EXPECT_FALSE(download.Error().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Nobody there.
    const QString closed = site.url(QStringLiteral("/big"));
    site.close();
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
    for (const QString& address : {QStringLiteral("file://") + secret.fileName(), secret.fileName(),
                                   QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("http://"), QString()}) {
        EXPECT_FALSE(download.Start(address, dir.filePath(QStringLiteral("copy")))) << qPrintable(address);
        EXPECT_FALSE(download.IsRunning());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy.part"))));
    }
}

}  // namespace
