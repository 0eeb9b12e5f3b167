#include "tests/update/UpdateTestBase.h"

#include "core/ConfigManage.h"
#include "platform/db/DbQuery.h"
#include "platform/os/FileReplace.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/update/FakeProgram.h"
#include "update/ProgramSignature.h"
#include "update/ReleaseKey.h"
#include "update/TUpdate_Base.h"

#include <QDir>
#include <QFile>

namespace updatetest {

namespace {

void writeIni(const QString& folder, const QString& server, const QString& database, const QString& user,
              const QString& password) {
    QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // ConKind 2 is never read by the updater: it always asks the server.
    ini.write(QStringLiteral("[SQL_LINK]\nConKind=2\nServer=%1\nDatabase=%2\nUser=%3\nPassword=%4\n")
                  .arg(server, database, user, password)
                  .toUtf8());
}

}  // namespace

void UpdateTestBase::SetUp() {
    folder = fixtures::scratchDir();
    os::setProgramFolderForTesting(folder);
    ConfigManage::ResetForTesting();
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(ProgramSignature::MakeKeyPair(&publicKey, &secretKey));
    ReleaseKey::SetForTesting(publicKey);
    if (const auto server = fixtures::pgServer()) {
        const auto params = fixtures::schemaPgDb();
        ASSERT_TRUE(params);
        db = std::make_unique<db::Connection>();
        ASSERT_TRUE(db->open(*params)) << qPrintable(db->lastError());
        ASSERT_TRUE(fixtures::runSql(*db, {QStringLiteral("delete from ver")}));
        useDatabase(*params);
        havePg = true;
    } else {
        useUnreachableServer();
    }
}

void UpdateTestBase::TearDown() {
    os::failFileWritesAfterForTesting(-1);
    ReleaseKey::ResetForTesting();
    os::setProgramFolderForTesting(QString());
    ConfigManage::ResetForTesting();
}

void UpdateTestBase::useUnreachableServer() {
    // Port 1 on this machine: the connection is refused at once.
    writeIni(folder, QStringLiteral("127.0.0.1,1"), QStringLiteral("emr"), QStringLiteral("emr"), QStringLiteral("x"));
}

void UpdateTestBase::useDatabase(const db::ConnectionParams& params) {
    writeIni(folder, QStringLiteral("%1,%2").arg(params.host).arg(params.port), params.database, params.user,
             params.password);
}

QByteArray UpdateTestBase::install(const QString& program, const QString& version, const QByteArray& body) {
    const QByteArray bytes = fakeProgram(version, body);
    EXPECT_TRUE(writeProgram(path(program), bytes));
    return bytes;
}

qint64 UpdateTestBase::publish(const QVariant& product, const QString& version, const QByteArray& image,
                               const QVariant& signature) {
    db::Query q(db.get());
    q.setSql(QStringLiteral("insert into ver (ver, product, productexe, productsig, updateDate) values (?, ?, ?, ?, now())"
                            " returning id"));
    const QVariant nullBytes(QMetaType::fromType<QByteArray>());
    q.setValues({version, product.isValid() ? product : QVariant(QMetaType::fromType<int>()),
                 image.isNull() ? nullBytes : QVariant(image), signature.isValid() ? signature : nullBytes});
    EXPECT_TRUE(q.open()) << qPrintable(q.lastError());
    return q.isEmpty() ? -1 : q.field(0).toInt64();
}

void UpdateTestBase::changeRow(qint64 id, const QVariant& image, const QVariant& signature) {
    db::Query q(db.get());
    q.setSql(QStringLiteral("update ver set productexe = ?, productsig = ? where id = ?"));
    const QVariant nullBytes(QMetaType::fromType<QByteArray>());
    q.setValues({image.isValid() ? image : nullBytes, signature.isValid() ? signature : nullBytes, id});
    EXPECT_TRUE(q.exec()) << qPrintable(q.lastError());
}

QByteArray UpdateTestBase::sign(int product, const QString& version, const QByteArray& image) const {
    QString name;
    for (const TUpdateInterface::Program& p : TUpdateInterface::KnownPrograms())
        if (p.product == product) name = QLatin1String(p.file);
    return ProgramSignature::Sign(ReleaseStatement::Of(name, version, image), secretKey);
}

QByteArray UpdateTestBase::fileBytes(const QString& file) const {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList UpdateTestBase::strayFiles() const {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name.endsWith(QLatin1String(".part"))) out << name;
    return out;
}

}  // namespace updatetest
