/*
 * Runs the updater from its check to its installation against a table of published releases and a
 * folder of installed programs. A test puts an old file in place, publishes a row, lets
 * CheckUpdates fill Updates, then hands an entry to UpdateProgram, which must judge the row and
 * the file afresh because either can change in between. What a refusal leaves behind is tested
 * through new updater objects, so it can only reach them from disk. The recorded message boxes,
 * the key pair and the switch that makes file writes fail are shared state; the switch must be set
 * back to -1 after use.
 */
#include "platform/db/DbQuery.h"
#include "platform/os/CloseRequest.h"
#include "platform/os/FileReplace.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/update/FakeProgram.h"
#include "tests/update/UpdateTestBase.h"
#include "update/ProgramSignature.h"
#include "update/ReleaseKey.h"
#include "update/TForm1.h"
#include "update/TUpdate_Base.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Adds to the common fixture a large release image, marked with the newer version, and a way to
// read a file's permission bits.
class UpdateProgram : public updatetest::UpdateTestBase {
protected:
    void SetUp() override {
        UpdateTestBase::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // looked for here before going on.
        if (HasFatalFailure()) return;
        // The body is 3 << 20 = 3145728 bytes, so a write made to fail after 1 << 20 = 1048576
        // bytes stops inside the image and not after it.
        image = updatetest::fakeProgram(kNewer, QByteArray(3 << 20, 'n'));   // several write chunks
    }

    mode_t mode(const QString& file) {
        struct stat st {};
        // A file that cannot be examined gives 0, which differs from the modes expected below, so
        // a missing file fails the comparison.
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QByteArray image;
};

TEST_F(UpdateProgram, InstallsASignedImageWholeAndKeepsTheFileMode) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QByteArray old = install(QStringLiteral("emr"), kInstalled);
    // 0750 is not the 0755 that an installed file otherwise has here, so an update that gave the
    // new file a standard mode would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("emr"))).constData(), 0750), 0);
    publishSigned(0, kNewer, image);
    // A running copy reads on from the file it was started from.
    QFile running(path(QStringLiteral("emr")));
    // Opened before the update but read only after it. The old bytes come out only if the new
    // image arrived as another file under the same name; overwriting in place would change what
    // this handle reads.
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));

    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_TRUE(updater.UpdateProgram(updater.Updates[0]));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of image.
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == image);
    EXPECT_EQ(mode(path(QStringLiteral("emr"))), mode_t(0750));
    EXPECT_EQ(TUpdateInterface::ExeFileVersion(path(QStringLiteral("emr"))), kNewer);
    EXPECT_TRUE(running.readAll() == old);
    EXPECT_TRUE(strayFiles().isEmpty()) << qPrintable(strayFiles().join(' '));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A row that does not verify is not offered; the others are not listed at all.
TEST_F(UpdateProgram, ARowThatDoesNotVerifyIsNotOffered) {
    EMR_NEED_PG(pg);
    (void)pg;
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    const QByteArray good = sign(0, kNewer, image);
    QByteArray flipped = good;
    // Turns over one bit and keeps the length, so the row still has a signature of the usual size
    // that no longer verifies.
    flipped[10] = char(flipped[10] ^ 0x01);
    QByteArray tampered = image;
    // The middle of the image lies in the filling of 'n' bytes, so 'x' is a real change while the
    // size stays the same.
    tampered[tampered.size() / 2] = 'x';
    const QByteArray older = updatetest::fakeProgram(QStringLiteral("6.3.3.0"), "older release");

    const QString notVerified = QStringLiteral("签名验证未通过");
    const QString unsigned_ = QStringLiteral("发布的程序没有签名");
    const QString noImage = QStringLiteral("发布记录中没有程序文件");
    // QVariant() and QByteArray() stand for null, QByteArray("") for a value that is present but
    // empty; both must give the same reason. The empty image has a statement that matches its zero
    // bytes, so a matching signature does not make up for a missing program.
    const struct {
        const char* name;
        QByteArray published;   // the image in the row
        QVariant signature;     // invalid: null
        QString reason;
    } cases[] = {
        {"bad signature", image, flipped, notVerified},
        {"image changed after signing", tampered, good, QStringLiteral("程序文件与签名不符")},
        {"no signature", image, QVariant(), unsigned_},
        {"empty signature", image, QByteArray(""), unsigned_},
        {"the bare signature of the image", image, good.left(ProgramSignature::kSignatureBytes), notVerified},
        {"signature of another key", image,
         ProgramSignature::Sign(ReleaseStatement::Of(QStringLiteral("emr"), kNewer, image), otherSecret), notVerified},
        {"the statement of another program", image, sign(1, kNewer, image),
         QStringLiteral("签名不属于该程序：签名属于caredesk ") + kNewer},
        {"an older release published as the newer version", older, sign(0, QStringLiteral("6.3.3.0"), older),
         QStringLiteral("签名的版本与发布的版本不符")},
        {"empty image", QByteArray(""), sign(0, kNewer, QByteArray("")), noImage},
        {"no image", QByteArray(), sign(0, kNewer, image), noImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PassedOver is compared as a whole list below, so a row left by the case before would add
        // an entry and fail this one.
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        const QByteArray old = install(QStringLiteral("emr"), kInstalled);
        publish(0, kNewer, c.published, c.signature);
        TUpdate_Base updater;
        EXPECT_FALSE(updater.CheckUpdates());
        EXPECT_EQ(updater.PassedOver, QStringList{QStringLiteral("emr ") + kNewer + QStringLiteral("（") + c.reason +
                                                  QStringLiteral("）")});
        EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == old);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

// What changes between the check and the installation, and a failed write, leave the
// installed file as it was, with the reason in the memo.
TEST_F(UpdateProgram, AnythingUnverifiedAtTheInstallationOrAFailedWriteLeavesTheInstalledFileAsItWas) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QByteArray good = sign(0, kNewer, image);
    QByteArray flipped = good;
    flipped[10] = char(flipped[10] ^ 0x01);
    QByteArray tampered = image;
    tampered[tampered.size() / 2] = 'x';
    const QString otherVersion = QStringLiteral("签名的版本与发布的版本不符");
    const QString notWritten = QStringLiteral("程序文件无法写入：");
    // The lambdas in the table capture this by reference. It gets its value when a round publishes
    // its row, which must happen before that round's `before` runs.
    qint64 id = -1;
    const struct {
        const char* name;
        std::function<void()> before;  // after the check, before the update
        QString reason;                // what the memo line says after "失败!" (the start of it)
    } cases[] = {
        {"the image changed since the check", [&] { changeRow(id, tampered, good); }, QStringLiteral("程序文件与签名不符")},
        {"the signature changed since the check", [&] { changeRow(id, image, flipped); }, QStringLiteral("签名验证未通过")},
        {"the signature gone since the check", [&] { changeRow(id, image, QVariant()); }, QStringLiteral("发布的程序没有签名")},
        {"the image gone since the check", [&] { changeRow(id, QVariant(), good); }, QStringLiteral("发布记录中没有程序文件")},
        {"a write failing part-way", [] { os::failFileWritesAfterForTesting(1 << 20); }, notWritten},
        {"a write failing at once", [] { os::failFileWritesAfterForTesting(0); }, notWritten},
        {"the row made older since the check",
         [&] { fixtures::runSql(*db, {QStringLiteral("update ver set ver = '6.3.4.0'")}); }, otherVersion},
        {"the row gone since the check", [&] { fixtures::runSql(*db, {QStringLiteral("delete from ver")}); },
         QStringLiteral("发布记录已不存在")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        // Rounds end in a refusal that is remembered in this file. Left there, it could keep the
        // next round's row from being offered, and the form would have nothing to update.
        QFile::remove(folder + QStringLiteral("/data/update.refused"));
        const QByteArray old = install(QStringLiteral("emr"), kInstalled);
        id = publish(0, kNewer, image, good);

        TForm1 form;
        // Called directly, so the check runs at once without waiting for a timer. One line break
        // means two memo lines so far.
        form.tmr1Timer();
        ASSERT_EQ(form.Memo1->toPlainText().count(QLatin1Char('\n')), 1) << "checked and listed";
        if (c.before) c.before();
        form.Button1Click();
        // Reset in every round, also where it was not armed, and before the checks below: the
        // setting outlives the round and would spoil later writes.
        os::failFileWritesAfterForTesting(-1);
        const QStringList memo = form.Memo1->toPlainText().split(QLatin1Char('\n'));
        // The fourth memo line is the outcome, such as "更新", the path, then "失败!（签名验证未通过）". A
        // write failure adds more after its colon, so only the start and the closing bracket are
        // compared. value(3) gives an empty string if the line is absent, which fails the test
        // instead of reading past the list.
        EXPECT_TRUE(memo.value(3).startsWith(QStringLiteral("更新") + path(QStringLiteral("emr")) + QStringLiteral("失败!（") +
                                             c.reason))
            << qPrintable(memo.value(3));
        EXPECT_TRUE(memo.value(3).endsWith(QStringLiteral("）")));
        // The version column must go on showing what is really installed after a failed update.
        EXPECT_EQ(form.AdvListView1->topLevelItem(0)->text(1), kInstalled);
        EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == old);
        EXPECT_EQ(mode(path(QStringLiteral("emr"))), mode_t(0755));
        EXPECT_TRUE(strayFiles().isEmpty()) << qPrintable(strayFiles().join(' '));
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

// Once installed, the same row is neither installed again nor its program closed for it.
TEST_F(UpdateProgram, AnInstalledRowIsNotInstalledAgain) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), kInstalled);
    publishSigned(0, kNewer, image);
    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_TRUE(updater.UpdateProgram(updater.Updates[0])) << qPrintable(updater.LastFailure);
    // Set after the first installation, so that a second one could not pass unseen by restoring
    // the mode the file had before.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("emr"))).constData(), 0700), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("emr"))).constData(), &before), 0);
    // The entry is left over from the check made before the installation, so the updater must look
    // at the file as it is now and not rely on what the entry recorded.
    EXPECT_FALSE(updater.UpdateProgram(updater.Updates[0]));
    EXPECT_EQ(updater.LastFailure, QStringLiteral("已安装") + kNewer);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("emr"))).constData(), &after), 0);
    // The same image written twice has the same bytes, so content proves nothing here; a
    // replacement by a new file would show as another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not written again";
    EXPECT_EQ(mode(path(QStringLiteral("emr"))), mode_t(0700));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/data/update.refused"))) << "nothing was refused";
    // Nor is it offered at the next check.
    TUpdate_Base next;
    // A row that is already installed is simply not news: it is neither offered nor listed among
    // those passed over.
    EXPECT_FALSE(next.CheckUpdates());
    EXPECT_TRUE(next.PassedOver.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// CheckRelease takes everything it judges as arguments, so this test needs no published row and no
// installed file.
TEST_F(UpdateProgram, TheStatementMustSpeakOfThisProgramANewerVersionAndTheseBytes) {
    using Refusal = TUpdate_Base::Refusal;
    TExeDate installed;
    installed.Path = path(QStringLiteral("caredesk"));
    installed.Product = 1;
    installed.Version = QStringLiteral("5.9.3.0");
    const QByteArray newer = updatetest::fakeProgram(QStringLiteral("5.9.10.0"));
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    // Signs for a freely chosen program, version and image with the secret key that belongs to
    // publicKey, so a statement can be genuine and still not fit the row.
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
    // Only the path has changed; Product is still 1. The file name alone must be enough to refuse
    // caredesk's statement.
    EXPECT_EQ(TUpdate_Base::CheckRelease(installed, QStringLiteral("5.9.10.0"), newer,
                                         statement("caredesk", "5.9.10.0", newer), publicKey),
              Refusal::OtherProgram);
}

TEST_F(UpdateProgram, AReadOnlyFolderLeavesTheInstalledFileAsItWas) {
    EMR_NEED_PG(pg);
    (void)pg;
    // Permission bits do not hold the super-user back, so the update would succeed and the test
    // would fail for no fault of the updater.
    if (::geteuid() == 0) GTEST_SKIP() << "the super-user writes into a read-only folder";
    const QByteArray old = install(QStringLiteral("emr"), kInstalled);
    publishSigned(0, kNewer, image);
    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    // Takes away the right to create or rename files in the folder, while the program file stays
    // writable for its owner. An updater that overwrote the file in place would get through and be
    // caught by the comparison below.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // An EXPECT, not an ASSERT, so that the folder is made writable again in either case.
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
    // The check has already listed the program, so UpdateProgram meets a path that no longer
    // exists. It must fail without taking the absent file for one in use, and without creating it
    // from the good image.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("emr"))));
    EXPECT_FALSE(updater.UpdateProgram(updater.Updates[0]));
    EXPECT_TRUE(boxes.shown().isEmpty()) << "no box that asks to close a program that is not there";
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("emr"))));
}

TEST_F(UpdateProgram, ARunningProgramIsReplacedOnceTheUserHasClosedIt) {
    EMR_NEED_PG(pg);
    (void)pg;
    // The helper is copied under the program's name, so the running process holds the very file to
    // be replaced and the helper itself stays untouched.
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
    // The first "重试" meets a program still running and brings up a second box; at the second one
    // the process is killed and the next try succeeds, hence exactly two boxes. Waiting for the
    // process to finish matters, since until then its file is still in use.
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

// A row refused at its installation is not offered at the next login's check, until the
// row or the release key changes; it keeps no other row of the program from being offered.
TEST_F(UpdateProgram, ARefusedRowWaitsForANewerOneAndHidesNoOther) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), kInstalled);
    // The id is kept so that the same row can be changed in place further down.
    const qint64 id = publishSigned(0, kNewer, image);
    // Makes a new updater on each call, as a new login would, and gives the version offered or an
    // empty string when there is none.
    const auto offered = [this] {
        TUpdate_Base updater;
        const QString version = updater.CheckUpdates() ? updater.Updates[0].NewVersion : QString();
        EXPECT_TRUE(updater.PassedOver.isEmpty()) << "said at the refusal";
        return version;
    };
    // Forces a refusal of a good row by letting its write fail at the first byte. If nothing is
    // offered it returns an empty string, so the caller's startsWith fails instead of Updates[0]
    // being read from an empty list.
    const auto refuse = [&] {
        TUpdate_Base updater;
        if (!updater.CheckUpdates()) return QString();
        os::failFileWritesAfterForTesting(0);
        EXPECT_FALSE(updater.UpdateProgram(updater.Updates[0]));
        os::failFileWritesAfterForTesting(-1);
        return updater.LastFailure;
    };
    ASSERT_TRUE(refuse().startsWith(QStringLiteral("程序文件无法写入：")));
    EXPECT_EQ(offered(), QString()) << "kept out";
    EXPECT_TRUE(offered().isEmpty()) << "and again";
    EXPECT_TRUE(fileBytes(folder + QStringLiteral("/LOG.DATE"))
                    .contains("Update: emr " + kNewer.toUtf8() + " not offered: refused at its installation here before"))
        << "the log says why nothing is installed";

    // The same row published again with another image: offered, refused, kept out.
    const QByteArray again = updatetest::fakeProgram(kNewer, "built again");
    // Id and version stay the same and only image and signature change, so a refusal remembered by
    // id or version alone would wrongly keep this row out.
    changeRow(id, again, sign(0, kNewer, again));
    EXPECT_EQ(offered(), kNewer);
    ASSERT_TRUE(refuse().startsWith(QStringLiteral("程序文件无法写入：")));
    EXPECT_TRUE(offered().isEmpty());

    // Another release key: offered again.
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    secretKey = otherSecret;
    // The public key has to change together with secretKey, and before the row is signed again;
    // with only one of them changed the row would not verify and would be passed over.
    ReleaseKey::SetForTesting(otherPublic);
    changeRow(id, again, sign(0, kNewer, again));
    EXPECT_EQ(offered(), kNewer);
    ASSERT_TRUE(refuse().startsWith(QStringLiteral("程序文件无法写入：")));
    EXPECT_TRUE(offered().isEmpty());

    // An older row, signed, is not hidden by the refused one; nor is a newer one.
    const QString older = QStringLiteral("6.3.4.5");
    publishSigned(0, older, updatetest::fakeProgram(older, "older"));
    EXPECT_EQ(offered(), older);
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

// The list of refusals is written as a file of its own: a link put in its place is left as
// it is, and what it points to is neither read nor changed.
TEST_F(UpdateProgram, ALinkAtTheRefusalsPathIsLeftAlone) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), kInstalled);
    publishSigned(0, kNewer, image);
    const QString list = folder + QStringLiteral("/data/update.refused");
    const QString target = folder + QStringLiteral("/victim.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's text\n");
    }
    // Given rights for group and others on purpose: if the list's narrower permissions were
    // applied through the link, the mode check below would show it.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    // The link is in place before the updater first writes a refusal, so that write has to deal
    // with it.
    ASSERT_TRUE(QFile::link(target, list));

    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    os::failFileWritesAfterForTesting(0);
    // A failed write is a refusal worth remembering, which leads the updater to the path where the
    // link stands.
    EXPECT_FALSE(updater.UpdateProgram(updater.Updates[0]));
    os::failFileWritesAfterForTesting(-1);
    EXPECT_EQ(QFileInfo(list).symLinkTarget(), target) << "the link stays a link";
    EXPECT_TRUE(fileBytes(target) == "someone's text\n");
    EXPECT_EQ(mode(target), mode_t(0644));
    EXPECT_TRUE(strayFiles().isEmpty());
    // A list first written under a temporary name must not leave that file behind when it cannot
    // take its place.
    EXPECT_TRUE(QDir(folder + QStringLiteral("/data")).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());

    // Its target holding the row's refusal is not read either: the row is still offered.
    ASSERT_TRUE(QFile::remove(list));
    {
        // With the link gone, the updater writes a genuine list, whose content serves as the bait
        // below.
        TUpdate_Base u;
        ASSERT_TRUE(u.CheckUpdates());
        os::failFileWritesAfterForTesting(0);
        EXPECT_FALSE(u.UpdateProgram(u.Updates[0]));
        os::failFileWritesAfterForTesting(-1);
    }
    // Holds the whole content of the list. Checking its start makes sure a refusal was recorded;
    // with an empty list the last check would pass without proving anything.
    const QByteArray fingerprint = fileBytes(list);
    ASSERT_TRUE(fingerprint.startsWith("0 "));
    ASSERT_TRUE(QFile::remove(list));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(fingerprint);
    }
    ASSERT_TRUE(QFile::link(target, list));
    TUpdate_Base next;
    // Had the link been followed, the row would count as refused and nothing would be offered.
    EXPECT_TRUE(next.CheckUpdates());
}

// A workstation that waits at its login is asked to end, the new file is installed, and the
// program is started again; a refused row brings back the program as it was.
TEST_F(UpdateProgram, TheProgramWaitingAtItsLoginIsClosedAndStartedAgain) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QString tests = QCoreApplication::applicationDirPath();
    // A real program and not a fake ELF file, because the updater has to start it after installing
    // it.
    const QByteArray newImage = fileBytes(tests + QStringLiteral("/update_closable_program_2_0_0_0"));
    const QString log = folder + QStringLiteral("/starts.log");
    // fileBytes gives "<missing>" when there is no file; that becomes an empty list, so no start
    // is counted before the log exists.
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
        {"a release whose signature went since the check", false, QStringLiteral("1.0.0.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        // QFile::copy does not overwrite, so the file of the round before must go first; the log
        // is removed so that starts are counted from none.
        QFile::remove(path(QStringLiteral("emr")));
        QFile::remove(log);
        ASSERT_TRUE(QFile::copy(tests + QStringLiteral("/update_closable_program_1_0_0_0"), path(QStringLiteral("emr"))));
        const qint64 id = publishSigned(0, QStringLiteral("2.0.0.0"), newImage);
        QProcess running;
        running.start(path(QStringLiteral("emr")), {});
        ASSERT_TRUE(running.waitForStarted());
        // The helper writes its log line after it has begun to listen, so once the line is there a
        // request to close cannot come too early. A line ending in "deaf" would mean that
        // listening failed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !starts().isEmpty(); }, 5000));
        ASSERT_EQ(starts(), QStringList{QStringLiteral("1.0.0.0 listening")});

        TUpdate_Base updater;
        ASSERT_TRUE(updater.CheckUpdates());
        if (!c.signedRow) changeRow(id, newImage, QVariant());
        EXPECT_EQ(updater.UpdateProgram(updater.Updates[0]), c.signedRow) << qPrintable(updater.LastFailure);
        EXPECT_TRUE(boxes.shown().isEmpty()) << "nobody is asked to close it";
        // The updater may have waited for it in an event loop, which already saw it end.
        EXPECT_TRUE(running.state() == QProcess::NotRunning || running.waitForFinished(5000))
            << "the program ended when asked";
        // The new process was started by the updater, so there is no QProcess here to watch; its
        // second line in the log is the sign that it came up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return starts().size() == 2; }, 5000)) << qPrintable(starts().join('|'));
        EXPECT_EQ(starts().value(1), c.expectedStart + QStringLiteral(" listening"));
        EXPECT_EQ(TUpdateInterface::ExeFileVersion(path(QStringLiteral("emr"))), c.expectedStart);
        // The program started again ends when asked, too.
        EXPECT_TRUE(os::RequestClose(path(QStringLiteral("emr"))));
        // Without a process object, the file no longer being in use shows that the program has
        // ended. This also leaves nothing running from that path when the next round replaces the
        // file.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !TUpdateInterface::IsFileLocked(path(QStringLiteral("emr"))); }, 5000));
    }
}

}  // namespace
