#include "platform/db/DbQuery.h"
#include "platform/os/CloseRequest.h"
#include "platform/os/FileReplace.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/update/FakeProgram.h"
#include "tests/update/UpdateTestBase.h"
#include "update/ProgramSignature.h"
#include "update/TForm1.h"
#include "update/TUpdate_Base.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QProcess>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kInstalled = QStringLiteral("6.3.4.0");
const QString kNewer = QStringLiteral("6.3.5.0");

class UpdateProgram : public updatetest::UpdateTestBase {
protected:
    void SetUp() override {
        UpdateTestBase::SetUp();
        if (HasFatalFailure()) return;
        image = updatetest::fakeProgram(kNewer, QByteArray(3 << 20, 'n'));   // several write chunks
    }

    mode_t mode(const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QByteArray image;
};

TEST_F(UpdateProgram, InstallsASignedImageWholeAndKeepsTheFileMode) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QByteArray old = install(QStringLiteral("emr"), kInstalled);
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("emr"))).constData(), 0750), 0);
    publishSigned(0, kNewer, image);
    // A running copy reads on from the file it was started from.
    QFile running(path(QStringLiteral("emr")));
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));

    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_TRUE(updater.UpdateProgram(updater.Updates[0]));
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == image);
    EXPECT_EQ(mode(path(QStringLiteral("emr"))), mode_t(0750));
    EXPECT_EQ(TUpdateInterface::ExeFileVersion(path(QStringLiteral("emr"))), kNewer);
    EXPECT_TRUE(running.readAll() == old);
    EXPECT_TRUE(strayFiles().isEmpty()) << qPrintable(strayFiles().join(' '));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(UpdateProgram, AnythingUnverifiedOrAFailedWriteLeavesTheInstalledFileAsItWas) {
    EMR_NEED_PG(pg);
    (void)pg;
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    const QByteArray good = sign(0, kNewer, image);
    QByteArray flipped = good;
    flipped[10] = char(flipped[10] ^ 0x01);
    QByteArray tampered = image;
    tampered[tampered.size() / 2] = 'x';
    const QByteArray older = updatetest::fakeProgram(QStringLiteral("6.3.3.0"), "older release");
    const QString keyFile = TUpdate_Base::PublicKeyFile();
    const QByteArray key = fileBytes(keyFile);

    const QString notVerified = QStringLiteral("签名验证未通过");
    const QString unsigned_ = QStringLiteral("发布的程序没有签名");
    const QString noImage = QStringLiteral("发布记录中没有程序文件");
    const QString notWritten = QStringLiteral("程序文件无法写入：");
    const QString otherVersion = QStringLiteral("签名的版本与发布的版本不符");
    const struct {
        const char* name;
        QByteArray published;          // the image in the row
        QVariant signature;            // invalid: null
        std::function<void()> before;  // after the check, before the update
        QString reason;                // what the memo line says after "失败!" (the start of it)
    } cases[] = {
        {"bad signature", image, flipped, nullptr, notVerified},
        {"image changed after signing", tampered, good, nullptr, QStringLiteral("程序文件与签名不符")},
        {"no signature", image, QVariant(), nullptr, unsigned_},
        {"empty signature", image, QByteArray(""), nullptr, unsigned_},
        {"the bare signature of the image", image, good.left(ProgramSignature::kSignatureBytes), nullptr, notVerified},
        {"signature of another key", image,
         ProgramSignature::Sign(ReleaseStatement::Of(QStringLiteral("emr"), kNewer, image), otherSecret), nullptr,
         notVerified},
        {"the statement of another program", image, sign(1, kNewer, image), nullptr, QStringLiteral("签名不属于该程序")},
        {"an older release published as the newer version", older, sign(0, QStringLiteral("6.3.3.0"), older), nullptr,
         otherVersion},
        {"no public key file", image, good, [&] { QFile::remove(keyFile); }, QStringLiteral("缺少公钥文件data/update.pub")},
        {"public key file of another key", image, good,
         [&] {
             QFile::remove(keyFile);
             ProgramSignature::WriteKey(keyFile, otherPublic, false);
         },
         notVerified},
        {"empty image", QByteArray(""), sign(0, kNewer, QByteArray("")), nullptr, noImage},
        {"no image", QByteArray(), QVariant(), nullptr, noImage},
        {"a write failing part-way", image, good, [] { os::failFileWritesAfterForTesting(1 << 20); }, notWritten},
        {"a write failing at once", image, good, [] { os::failFileWritesAfterForTesting(0); }, notWritten},
        {"the row made older since the check", image, good,
         [&] { fixtures::runSql(*db, {QStringLiteral("update ver set ver = '6.3.4.0'")}); }, otherVersion},
        {"the row gone since the check", image, good,
         [&] { fixtures::runSql(*db, {QStringLiteral("delete from ver")}); }, QStringLiteral("发布记录已不存在")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        QFile::remove(keyFile);
        {
            QFile k(keyFile);
            ASSERT_TRUE(k.open(QIODevice::WriteOnly));
            k.write(key);
        }
        const QByteArray old = install(QStringLiteral("emr"), kInstalled);
        publish(0, kNewer, c.published, c.signature);

        TForm1 form;
        form.tmr1Timer();
        ASSERT_EQ(form.Memo1->toPlainText().count(QLatin1Char('\n')), 1) << "checked and listed";
        if (c.before) c.before();
        form.Button1Click();
        os::failFileWritesAfterForTesting(-1);
        const QStringList memo = form.Memo1->toPlainText().split(QLatin1Char('\n'));
        EXPECT_TRUE(memo.value(3).startsWith(QStringLiteral("更新") + path(QStringLiteral("emr")) + QStringLiteral("失败!（") +
                                             c.reason))
            << qPrintable(memo.value(3));
        EXPECT_TRUE(memo.value(3).endsWith(QStringLiteral("）")));
        EXPECT_EQ(form.AdvListView1->topLevelItem(0)->text(1), kInstalled);
        EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == old);
        EXPECT_EQ(mode(path(QStringLiteral("emr"))), mode_t(0755));
        EXPECT_TRUE(strayFiles().isEmpty()) << qPrintable(strayFiles().join(' '));
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

TEST_F(UpdateProgram, TheStatementMustSpeakOfThisProgramANewerVersionAndTheseBytes) {
    using Refusal = TUpdate_Base::Refusal;
    TExeDate installed;
    installed.Path = path(QStringLiteral("caredesk"));
    installed.Product = 1;
    installed.Version = QStringLiteral("5.9.3.0");
    const QByteArray newer = updatetest::fakeProgram(QStringLiteral("5.9.10.0"));
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    const auto statement = [&](const char* product, const char* version, const QByteArray& bytes) {
        return ProgramSignature::Sign(ReleaseStatement::Of(QLatin1String(product), QLatin1String(version), bytes), secretKey);
    };
    const struct {
        const char* name;
        QString rowVersion;
        QByteArray image, signedForm, key;
        Refusal expected;
    } cases[] = {
        {"this program, newer by its numbers, these bytes", "5.9.10.0", newer, statement("caredesk", "5.9.10.0", newer),
         publicKey, Refusal::None},
        {"the row's version written shorter", "5.9.10", newer, statement("caredesk", "5.9.10.0", newer), publicKey,
         Refusal::None},
        {"no statement", "5.9.10.0", newer, QByteArray(), publicKey, Refusal::NoSignature},
        {"no public key", "5.9.10.0", newer, statement("caredesk", "5.9.10.0", newer), QByteArray(), Refusal::NoPublicKey},
        {"a public key of the wrong size", "5.9.10.0", newer, statement("caredesk", "5.9.10.0", newer),
         publicKey.left(31), Refusal::NoPublicKey},
        {"signed with another key", "5.9.10.0", newer, statement("caredesk", "5.9.10.0", newer), otherPublic,
         Refusal::BadSignature},
        {"another program's statement", "5.9.10.0", newer, statement("emr", "5.9.10.0", newer), publicKey,
         Refusal::OtherProgram},
        {"a statement of another version than the row", "5.9.11.0", newer, statement("caredesk", "5.9.10.0", newer),
         publicKey, Refusal::OtherVersion},
        {"the installed version again", "5.9.3.0", newer, statement("caredesk", "5.9.3.0", newer), publicKey,
         Refusal::NotNewer},
        {"an older version", "5.9.2.0", newer, statement("caredesk", "5.9.2.0", newer), publicKey, Refusal::NotNewer},
        {"other bytes than the statement's", "5.9.10.0", newer + "x", statement("caredesk", "5.9.10.0", newer), publicKey,
         Refusal::OtherImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TUpdate_Base::CheckRelease(installed, c.rowVersion, c.image, c.signedForm, c.key), c.expected);
    }
    // A statement is bound to the installed file's own name as well.
    installed.Path = path(QStringLiteral("emr"));
    EXPECT_EQ(TUpdate_Base::CheckRelease(installed, QStringLiteral("5.9.10.0"), newer,
                                         statement("caredesk", "5.9.10.0", newer), publicKey),
              Refusal::OtherProgram);
}

TEST_F(UpdateProgram, AReadOnlyFolderLeavesTheInstalledFileAsItWas) {
    EMR_NEED_PG(pg);
    (void)pg;
    if (::geteuid() == 0) GTEST_SKIP() << "the super-user writes into a read-only folder";
    const QByteArray old = install(QStringLiteral("emr"), kInstalled);
    publishSigned(0, kNewer, image);
    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    EXPECT_FALSE(updater.UpdateProgram(updater.Updates[0]));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == old);
}

TEST_F(UpdateProgram, AProgramGoneSinceTheCheckFailsAtOnce) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), kInstalled);
    publishSigned(0, kNewer, image);
    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("emr"))));
    EXPECT_FALSE(updater.UpdateProgram(updater.Updates[0]));
    EXPECT_TRUE(boxes.shown().isEmpty()) << "no box that asks to close a program that is not there";
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("emr"))));
}

TEST_F(UpdateProgram, ARunningProgramIsReplacedOnceTheUserHasClosedIt) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/update_running_program");
    ASSERT_TRUE(QFile::copy(helper, path(QStringLiteral("emr"))));
    publishSigned(0, kNewer, image);
    QProcess running;
    running.start(path(QStringLiteral("emr")), {});
    ASSERT_TRUE(running.waitForStarted());

    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    EXPECT_EQ(updater.Updates[0].Version, QStringLiteral("1.0.0.0"));
    EXPECT_TRUE(TUpdateInterface::IsFileLocked(path(QStringLiteral("emr"))));
    int asked = 0;
    boxes.setAnswerer([&](ui::BoxRequest&) {
        // First "重试" while it still runs, then the user closes it and tries again.
        if (++asked == 2) {
            running.kill();
            running.waitForFinished();
        }
        return int(ui::Retry);
    });
    EXPECT_TRUE(updater.UpdateProgram(updater.Updates[0]));
    ASSERT_EQ(boxes.shown().size(), 2);
    const ui::BoxRequest& box = boxes.shown()[0];
    EXPECT_EQ(box.kind, ui::BoxKind::RetryCancel);
    EXPECT_EQ(box.caption, QStringLiteral("提示"));
    EXPECT_EQ(box.text, QStringLiteral("请关闭emr后重试!"));
    EXPECT_EQ(box.icon, ui::BoxIcon::Critical);
    ASSERT_EQ(box.buttons.size(), 2);
    EXPECT_EQ(box.buttons[0].text, QStringLiteral("重试"));
    EXPECT_EQ(box.buttons[1].text, QStringLiteral("取消"));
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == image);
}

// A refused row is not offered at the next login's check, until the row or the
// installation's key changes.
TEST_F(UpdateProgram, ARefusedRowWaitsForANewerOne) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), kInstalled);
    const qint64 id = publish(0, kNewer, image, QVariant());
    const auto offered = [] {
        TUpdate_Base updater;
        return updater.CheckUpdates() ? updater.Updates[0].NewVersion : QString();
    };
    const auto refuse = [&] {
        TUpdate_Base updater;
        if (!updater.CheckUpdates()) return QString();
        EXPECT_FALSE(updater.UpdateProgram(updater.Updates[0]));
        return updater.LastFailure;
    };
    ASSERT_EQ(refuse(), QStringLiteral("发布的程序没有签名"));
    EXPECT_EQ(offered(), QString()) << "kept out";
    EXPECT_TRUE(offered().isEmpty()) << "and again";

    // The same row now signed wrongly: offered, refused, kept out.
    QByteArray flipped = sign(0, kNewer, image);
    flipped[3] = char(flipped[3] ^ 0x01);
    const auto setSignature = [&](const QByteArray& signature) {
        db::Query q(db.get());
        q.setSql(QStringLiteral("update ver set productsig = ? where id = ?"));
        q.setValues({signature, id});
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    };
    setSignature(flipped);
    EXPECT_EQ(offered(), kNewer);
    ASSERT_EQ(refuse(), QStringLiteral("签名验证未通过"));
    EXPECT_TRUE(offered().isEmpty());

    // Another key file on the installation: offered again.
    const QString keyFile = TUpdate_Base::PublicKeyFile();
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    ASSERT_TRUE(QFile::remove(keyFile));
    ASSERT_TRUE(ProgramSignature::WriteKey(keyFile, otherPublic, false));
    EXPECT_EQ(offered(), kNewer);
    ASSERT_EQ(refuse(), QStringLiteral("签名验证未通过"));
    EXPECT_TRUE(offered().isEmpty());
    ASSERT_TRUE(QFile::remove(keyFile));
    ASSERT_TRUE(ProgramSignature::WriteKey(keyFile, publicKey, false));

    // A newer row comes, signed: offered and installed.
    const QString newest = QStringLiteral("6.3.6.0");
    const QByteArray newestImage = updatetest::fakeProgram(newest, "newest");
    publishSigned(0, newest, newestImage);
    EXPECT_EQ(offered(), newest);
    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    EXPECT_TRUE(updater.UpdateProgram(updater.Updates[0])) << qPrintable(updater.LastFailure);
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == newestImage);
    // The refusals are the installation's own.
    EXPECT_EQ(QFile::permissions(folder + QStringLiteral("/data/update.refused")) & 0x0077, QFileDevice::Permissions());
}

// A workstation that waits at its login is asked to end, the new file is installed, and the
// program is started again; a refused row brings back the program as it was.
TEST_F(UpdateProgram, TheProgramWaitingAtItsLoginIsClosedAndStartedAgain) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QString tests = QCoreApplication::applicationDirPath();
    const QByteArray newImage = fileBytes(tests + QStringLiteral("/update_closable_program_2_0_0_0"));
    const QString log = folder + QStringLiteral("/starts.log");
    const auto starts = [&] {
        const QString text = QString::fromUtf8(fileBytes(log));
        return text == QLatin1String("<missing>") ? QStringList() : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const struct {
        const char* name;
        bool signedRow;
        QString expectedStart;   // the version that runs afterwards
    } cases[] = {
        {"a signed release", true, QStringLiteral("2.0.0.0")},
        {"an unsigned release", false, QStringLiteral("1.0.0.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        QFile::remove(path(QStringLiteral("emr")));
        QFile::remove(log);
        ASSERT_TRUE(QFile::copy(tests + QStringLiteral("/update_closable_program_1_0_0_0"), path(QStringLiteral("emr"))));
        publish(0, QStringLiteral("2.0.0.0"), newImage,
                c.signedRow ? QVariant(sign(0, QStringLiteral("2.0.0.0"), newImage)) : QVariant());
        QProcess running;
        running.start(path(QStringLiteral("emr")), {});
        ASSERT_TRUE(running.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !starts().isEmpty(); }, 5000));
        ASSERT_EQ(starts(), QStringList{QStringLiteral("1.0.0.0 listening")});

        TUpdate_Base updater;
        ASSERT_TRUE(updater.CheckUpdates());
        EXPECT_EQ(updater.UpdateProgram(updater.Updates[0]), c.signedRow) << qPrintable(updater.LastFailure);
        EXPECT_TRUE(boxes.shown().isEmpty()) << "nobody is asked to close it";
        EXPECT_TRUE(running.waitForFinished(5000)) << "the program ended when asked";
        ASSERT_TRUE(QTest::qWaitFor([&] { return starts().size() == 2; }, 5000)) << qPrintable(starts().join('|'));
        EXPECT_EQ(starts().value(1), c.expectedStart + QStringLiteral(" listening"));
        EXPECT_EQ(TUpdateInterface::ExeFileVersion(path(QStringLiteral("emr"))), c.expectedStart);
        // The program started again ends when asked, too.
        EXPECT_TRUE(os::RequestClose(path(QStringLiteral("emr"))));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !TUpdateInterface::IsFileLocked(path(QStringLiteral("emr"))); }, 5000));
    }
}

}  // namespace
