/*
 * Checks how the updater finds installed programs, chooses which published rows to offer and
 * refuses rows whose signature does not hold. Constructing TUpdate_Base scans the folder into
 * Programs, so files have to be installed before that. CheckUpdates then compares them with the
 * ver table, filling Updates with what can be installed and PassedOver with the newer rows it
 * refused. UpdateProgram takes one such record and replaces the program's file. The fixture
 * supplies the folder, the database, the signing and the record of message boxes shown.
 */
#include "platform/db/DbQuery.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/update/FakeProgram.h"
#include "tests/update/UpdateTestBase.h"
#include "update/ProgramSignature.h"
#include "update/ReleaseKey.h"
#include "update/TUpdate_Base.h"

#include <QDir>
#include <QFile>

namespace {

using CheckUpdates = updatetest::UpdateTestBase;

// emr is product 0 and archivedesk product 3. They are installed the other way round, and
// archivedesk also comes first by name, so only ordering by product gives the expected list.
TEST_F(CheckUpdates, FindsTheMarkedProgramsBesideTheUpdaterInProductOrder) {
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    // Not one of the programs, a program without a mark, and a folder of a program's name.
    install(QStringLiteral("Update"), QStringLiteral("6.3.4.0"));
    // Name and execute permission are both right here, so the missing mark is what has to keep
    // caredesk out.
    ASSERT_TRUE(updatetest::writeProgram(path(QStringLiteral("caredesk")), "#!/bin/sh\n"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("admindesk")));

    TUpdate_Base updater;
    ASSERT_EQ(updater.Programs.size(), 2);
    EXPECT_EQ(updater.Programs[0]->Product, 0);
    EXPECT_EQ(updater.Programs[0]->Path, path(QStringLiteral("emr")));
    EXPECT_EQ(updater.Programs[0]->Version, QStringLiteral("6.3.4.0"));
    EXPECT_EQ(updater.Programs[1]->Product, 3);
    EXPECT_EQ(updater.Programs[1]->Path, path(QStringLiteral("archivedesk")));
    EXPECT_EQ(updater.Programs[1]->Version, QStringLiteral("5.0.0.0"));
    EXPECT_TRUE(updater.Programs[1]->NewVersion.isEmpty());
}

TEST_F(CheckUpdates, ListsExactlyTheNewerPublishedVersions) {
    EMR_NEED_PG(pg);
    (void)pg;
    struct Row {
        QVariant product;   // invalid: null
        QString version;
    };
    const struct {
        const char* name;
        QString installed;
        QList<Row> rows;
        QString expected;   // empty: not listed
        // Counts from 0 in the order of rows; cases that leave it out mean the first row.
        int chosenRow = 0;  // which of the rows the update is to write
    } cases[] = {
        {"equal", QStringLiteral("6.3.4.0"), {{0, QStringLiteral("6.3.4.0")}}, QString()},
        {"last part", QStringLiteral("6.3.4.0"), {{0, QStringLiteral("6.3.4.1")}}, QStringLiteral("6.3.4.1")},
        {"two digits after one", QStringLiteral("6.3.9.0"), {{0, QStringLiteral("6.3.10.0")}}, QStringLiteral("6.3.10.0")},
        {"ten after nine", QStringLiteral("9.0.0.0"), {{0, QStringLiteral("10.0.0.0")}}, QStringLiteral("10.0.0.0")},
        {"below the installed one", QStringLiteral("6.3.10.0"), {{0, QStringLiteral("6.3.9.0")}}, QString()},
        {"the greatest of several rows",
         QStringLiteral("6.3.4.0"),
         {{0, QStringLiteral("6.3.5.0")}, {0, QStringLiteral("6.3.10.0")}, {0, QStringLiteral("6.3.9.0")},
          {1, QStringLiteral("7.0.0.0")}},
         QStringLiteral("6.3.10.0"),
         1},
        {"of equal greatest rows the first",
         QStringLiteral("6.3.4.0"),
         {{0, QStringLiteral("6.3.3.0")}, {0, QStringLiteral("6.3.6.0")}, {0, QStringLiteral("6.3.6")}},
         QStringLiteral("6.3.6.0"),
         1},
        {"several rows, none newer", QStringLiteral("6.3.4.0"),
         {{0, QStringLiteral("6.3.4.0")}, {0, QStringLiteral("5.9.9.9")}}, QString()},
        {"the first row without product", QStringLiteral("6.3.4.0"), {{QVariant(), QStringLiteral("1")},
                                                                      {QVariant(), QStringLiteral("99.0.0.0")}}, QString()},
        {"another product's row", QStringLiteral("6.3.4.0"), {{3, QStringLiteral("7.0.0.0")}}, QString()},
        {"three published parts against four", QStringLiteral("5.9.3.0"), {{0, QStringLiteral("5.9.3")}}, QString()},
        {"no row at all", QStringLiteral("6.3.4.0"), {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        install(QStringLiteral("emr"), c.installed);
        QList<qint64> ids;
        for (const Row& r : c.rows)
            ids << publish(r.product, r.version, "image", sign(r.product.isValid() ? r.product.toInt() : 0, r.version, "image"));
        TUpdate_Base updater;
        // The result is true exactly when something is listed, so an empty expected version also
        // means false here.
        EXPECT_EQ(updater.CheckUpdates(), !c.expected.isEmpty());
        EXPECT_TRUE(boxes.shown().isEmpty());
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(updater.Updates.isEmpty());
            continue;
        }
        ASSERT_EQ(updater.Updates.size(), 1);
        EXPECT_EQ(updater.Updates[0].Product, 0);
        EXPECT_EQ(updater.Updates[0].Version, c.installed);
        EXPECT_EQ(updater.Updates[0].NewVersion, c.expected);
        EXPECT_EQ(updater.Updates[0].VerId, ids[c.chosenRow]);
    }
}

TEST_F(CheckUpdates, KeepsProductOrderAndSkipsWhatIsNotNewer) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    install(QStringLiteral("caredesk"), QStringLiteral("5.9.3.0"));
    install(QStringLiteral("admindesk"), QStringLiteral("5.9.0.0"));
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    // Rows go in with the highest product first, so the order of Updates cannot come from the
    // order of the table.
    publishSigned(3, QStringLiteral("5.0.1.0"), "a");
    publishSigned(1, QStringLiteral("5.9.3"), "c");
    publishSigned(0, QStringLiteral("6.4.0.0"), "e");
    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_EQ(updater.Updates.size(), 2);
    EXPECT_EQ(updater.Updates[0].Product, 0);
    EXPECT_EQ(updater.Updates[1].Product, 3);
    EXPECT_EQ(updater.Updates[1].NewVersion, QStringLiteral("5.0.1.0"));
    EXPECT_EQ(updater.Programs.size(), 4) << "the programs stay as scanned";
    EXPECT_TRUE(updater.Programs[1]->NewVersion.isEmpty());
}

// Rows that do not verify, newer or not, keep no row that does from being offered: the
// newest of those is, and the window says why each newer one was not.
TEST_F(CheckUpdates, OffersTheNewestRowThatVerifiesWhateverStandsAboveIt) {
    EMR_NEED_PG(pg);
    (void)pg;
    install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    // A second key pair gives signatures that are well formed but do not belong to the release
    // key.
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    const QByteArray genuine = updatetest::fakeProgram(QStringLiteral("6.3.9.0"), "genuine");
    // The mark inside each image agrees with its row's version, so a refusal comes from the
    // signature or the missing file, not from a wrong mark.
    const auto image = [](const char* version) { return updatetest::fakeProgram(QLatin1String(version), "some"); };
    publishSigned(0, QStringLiteral("6.3.5.0"), image("6.3.5.0"));
    publish(0, QStringLiteral("99.0.0.0"), image("99.0.0.0"), QVariant());
    // The statement is right in product, version and bytes; only the key is foreign.
    publish(0, QStringLiteral("8.0.0.0"), image("8.0.0.0"),
            ProgramSignature::Sign(ReleaseStatement::Of(QStringLiteral("emr"), QStringLiteral("8.0.0.0"), image("8.0.0.0")),
                                   otherSecret));
    // Here the key, product and version are right, but the signature covers different bytes from
    // those published.
    publish(0, QStringLiteral("7.0.0.0"), image("7.0.0.0"), sign(0, QStringLiteral("7.0.0.0"), "other bytes"));
    // The signature is made over the same empty bytes, so the absent program file has to be
    // noticed for itself.
    publish(0, QStringLiteral("6.5.0.0"), QByteArray(), sign(0, QStringLiteral("6.5.0.0"), QByteArray()));
    // Signed with product 1, which is caredesk, to show that a good signature for one program
    // cannot be used for another.
    publish(0, QStringLiteral("6.4.0.0"), image("6.4.0.0"), sign(1, QStringLiteral("6.4.0.0"), image("6.4.0.0")));
    const qint64 id = publishSigned(0, QStringLiteral("6.3.9.0"), genuine);
    publish(0, QStringLiteral("6.3.3.0"), image("6.3.3.0"), QVariant());

    TUpdate_Base updater;
    ASSERT_TRUE(updater.CheckUpdates());
    ASSERT_EQ(updater.Updates.size(), 1);
    EXPECT_EQ(updater.Updates[0].NewVersion, QStringLiteral("6.3.9.0"));
    EXPECT_EQ(updater.Updates[0].VerId, id);
    EXPECT_EQ(updater.PassedOver, (QStringList{QStringLiteral("emr 99.0.0.0（发布的程序没有签名）"),
                                               QStringLiteral("emr 8.0.0.0（签名验证未通过）"),
                                               QStringLiteral("emr 7.0.0.0（程序文件与签名不符）"),
                                               QStringLiteral("emr 6.5.0.0（发布记录中没有程序文件）"),
                                               QStringLiteral("emr 6.4.0.0（签名不属于该程序：签名属于caredesk 6.4.0.0）")}));
    EXPECT_TRUE(updater.UpdateProgram(updater.Updates[0])) << qPrintable(updater.LastFailure);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binaries.
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == genuine);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The key is the updater's own: a key file put into the installation, where the programs
// write, changes nothing.
TEST_F(CheckUpdates, AKeyFileInTheInstallationIsIgnored) {
    EMR_NEED_PG(pg);
    (void)pg;
    const QByteArray installed = install(QStringLiteral("emr"), QStringLiteral("6.3.4.0"));
    QByteArray otherPublic, otherSecret;
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&otherPublic, &otherSecret));
    for (const QString& file : {QStringLiteral("data/update.pub"), QStringLiteral("update.pub")})
        ASSERT_TRUE(ProgramSignature::WriteKey(folder + QLatin1Char('/') + file, otherPublic, false));
    const QByteArray forged = updatetest::fakeProgram(QStringLiteral("6.3.6.0"), "forged");
    // This row would verify against the key files just written, since it is signed with the
    // matching secret. Its refusal shows that they are not consulted.
    const qint64 forgedId = publish(
        0, QStringLiteral("6.3.6.0"), forged,
        ProgramSignature::Sign(ReleaseStatement::Of(QStringLiteral("emr"), QStringLiteral("6.3.6.0"), forged), otherSecret));
    {
        TUpdate_Base updater;
        EXPECT_FALSE(updater.CheckUpdates());
        EXPECT_EQ(updater.PassedOver, QStringList{QStringLiteral("emr 6.3.6.0（签名验证未通过）")});
        // Nor does the installation take it when the row is handed to it.
        TExeDate record = *updater.Programs[0];
        // CheckUpdates listed nothing, so the record is filled in by hand from the scanned
        // program. UpdateProgram therefore has to verify the row itself and not rely on an earlier
        // check.
        record.NewVersion = QStringLiteral("6.3.6.0");
        record.VerId = forgedId;
        EXPECT_FALSE(updater.UpdateProgram(record));
        EXPECT_EQ(updater.LastFailure, QStringLiteral("签名验证未通过"));
        // A refused update must leave the installed file byte for byte as it was.
        EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == installed);
    }
    // Built without a release key, the updater installs nothing at all.
    ReleaseKey::SetForTesting(QByteArray());
    // Even a properly signed row cannot be accepted now, as there is no public key to verify it
    // with.
    publishSigned(0, QStringLiteral("6.3.5.0"), updatetest::fakeProgram(QStringLiteral("6.3.5.0")));
    TUpdate_Base updater;
    EXPECT_FALSE(updater.CheckUpdates());
    EXPECT_EQ(updater.PassedOver, (QStringList{QStringLiteral("emr 6.3.6.0（更新程序中没有发布公钥）"),
                                               QStringLiteral("emr 6.3.5.0（更新程序中没有发布公钥）")}));
    EXPECT_TRUE(fileBytes(path(QStringLiteral("emr"))) == installed);
}

TEST_F(CheckUpdates, AFreshDatabaseOffersNothingForTheProgramsBuiltWithIt) {
    EMR_NEED_PG(pg);
    (void)pg;
    // The rows a new database has for the four programs, against the programs as built.
    const auto fresh = fixtures::schemaPgDb();
    ASSERT_TRUE(fresh);
    useDatabase(*fresh);
    // emr's version is read from the built binary and follows it by itself. The other three are
    // written out here and have to be changed by hand.
    install(QStringLiteral("emr"), TUpdateInterface::ExeFileVersion(fixtures::binDir() + QStringLiteral("/emr")));
    install(QStringLiteral("caredesk"), QStringLiteral("5.9.3.0"));
    install(QStringLiteral("admindesk"), QStringLiteral("5.9.0.0"));
    install(QStringLiteral("archivedesk"), QStringLiteral("5.0.0.0"));
    TUpdate_Base updater;
    EXPECT_EQ(updater.Programs.size(), 4);
    EXPECT_FALSE(updater.CheckUpdates());
}

// A failed connection looks to the caller like having no updates: false, an empty list and no
// message box. RunQuery is where the failure shows, as -1.
TEST_F(CheckUpdates, AnUnreachableServerFindsNothingAndSaysNothing) {
    useUnreachableServer();
    install(QStringLiteral("emr"), QStringLiteral("1.0.0.0"));
    TUpdate_Base updater;
    EXPECT_FALSE(updater.CheckUpdates());
    EXPECT_TRUE(updater.Updates.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
    db::Query q;
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("select 1"), true), -1);
}

TEST_F(CheckUpdates, RunQueryAnswersMinusOneOnAnyError) {
    EMR_NEED_PG(pg);
    (void)pg;
    TUpdate_Base updater;
    ASSERT_FALSE(updater.CheckUpdates());   // connects; nothing installed
    db::Query q;
    // No row matches product 7, and an empty result is 0, not an error. Callers have to keep 0 and
    // -1 apart.
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("select * from ver where product = ?"), true, {7}), 0);
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("select * from no_such_table"), true), -1);
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("update no_such_table set x = 1"), false), -1);
    // A valid update that touches no row also answers 0.
    EXPECT_EQ(updater.RunQuery(q, QStringLiteral("update ver set oldver = oldver where 1 = 0"), false), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

}  // namespace
