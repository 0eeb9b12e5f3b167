/*
 * Sets up what the upgrade tests run on: a scratch program folder, an old SQLite database, a data
 * module opened on given parameters, and an update file with chosen steps. A test takes the
 * parameters from oldSqliteDb and hands them to dataModule, which opens a connection of its own;
 * run, count, text and shape then work on that connection. Where a helper reports a broken set-up
 * itself it uses EXPECT_TRUE or ADD_FAILURE, because gtest's ASSERT macros need a function that
 * returns void.
 */
#include "tests/upgrade/UpgradeTestDb.h"

#include "core/ConfigManage.h"
#include "core/ReleaseStatement.h"
#include "core/TAccessDateBase.h"
#include "core/TSqlDateBase.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/DbFixture.h"
#include "tests/fixtures/SqlHelpers.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace upgradetest {

bool run(db::Connection& c, const QStringList& statements) { return fixtures::runSql(c, statements); }

// Answers -1 when the query gives no value, a number no "select count(*)" can give, so a failed
// query is not taken for an empty table.
int count(db::Connection& c, const QString& sql, const QVariantList& values) {
    const QVariant v = fixtures::scalar(c, sql, values);
    return v.isValid() ? v.toInt() : -1;
}

QString text(db::Connection& c, const QString& sql, const QVariantList& values) {
    const QVariant v = fixtures::scalar(c, sql, values);
    return v.isValid() ? v.toString() : QStringLiteral("<none>");
}

QString programFolder(bool withUpdateMdb) {
    const QString folder = fixtures::scratchDir();
    os::setProgramFolderForTesting(folder);
    // The settings are reset only after the folder has changed, so that their next reading finds
    // the new folder and not the one of an earlier test.
    ConfigManage::ResetForTesting();
    if (withUpdateMdb) {
        EXPECT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/update.mdb"), folder + QStringLiteral("/update.mdb")));
    }
    return folder;
}

bool writeReleaseStatement(const QString& programFile, const QString& version) {
    QFile program(programFile);
    if (!program.open(QIODevice::ReadOnly)) return false;
    // The layout is that of libsodium's combined form, the signature bytes first and the
    // statement's text right behind them. The statement takes the bare file name without its
    // folder, and the bytes the program has now, so the program must be complete before this is
    // called.
    const QByteArray signedForm = QByteArray(ReleaseStatement::kSignatureBytes, '\x5a') +
                                  ReleaseStatement::Of(QFileInfo(programFile).fileName(), version, program.readAll()).Text();
    QFile signature(programFile + QStringLiteral(".sig"));
    return signature.open(QIODevice::WriteOnly | QIODevice::Truncate) && signature.write(signedForm) == signedForm.size();
}

// Leaves out the tables ver, emr_backup, Emr_TwdDate and Erm_TwdSub, so a test that finds one of
// them later knows that the upgrade made it. Fails on a database that already has one of these
// tables.
bool createOldTables(db::Connection& c) {
    return run(c, {
        QStringLiteral("create table EMR_DOC_EMR_INFO (ZYH varchar(50) not null primary key, XM varchar(50))"),
        QStringLiteral("create table Emr_BlGSNew (GSBH varchar(50) not null primary key, GSMC varchar(50))"),
        QStringLiteral("create table EMR_BGBLB (BH varchar(50) not null primary key, BLMC varchar(50))"),
        QStringLiteral("create table EMR_YHB (GZKH varchar(50) not null primary key, XM varchar(50), XB varchar(8),"
                       " CSNY varchar(50), KBBH varchar(50), ZWBH varchar(50), ZCBH varchar(50), LXDH varchar(50),"
                       " ZZ varchar(100), MM varchar(255), YHLB varchar(50), ZT integer)"),
        QStringLiteral("create table EMR_KB (BH varchar(50) not null primary key, KSMC varchar(100), BQMC varchar(100))"),
        QStringLiteral("create table EMR_ZW (BH varchar(50) not null primary key, MC varchar(50))"),
        QStringLiteral("create table EMR_ZC (BH varchar(50) not null primary key, MC varchar(50))"),
        QStringLiteral("insert into EMR_ZC (BH, MC) values ('02', '主治医师')"),
        QStringLiteral("insert into EMR_YHB (GZKH, XM, ZT) values ('1001', '张医生', 1)"),
    });
}

db::ConnectionParams oldSqliteDb(const QString& file) {
    db::ConnectionParams p = fixtures::emptySqliteDb();
    // Without a file name the one chosen by fixtures::emptySqliteDb stays.
    if (!file.isEmpty()) p.file = file;
    p.createIfMissing = true;
    db::Connection c;
    EXPECT_TRUE(c.open(p)) << qPrintable(c.lastError());
    EXPECT_TRUE(createOldTables(c));
    return p;
}

std::unique_ptr<TDMod> dataModule(const db::ConnectionParams& params, int conKind, const QString& version,
                                  int productNo) {
    auto dmod = std::make_unique<TDMod>(TDMod::Options::Doctor());
    dmod->ConKind = conKind;
    dmod->VersionText = version;
    dmod->ProductNo = productNo;
    // The engine alone picks the access class; conKind is passed on unchecked, so the caller has
    // to give a kind that fits the parameters, as the tests do with 2 for SQLite and 1 for the
    // server.
    if (params.engine == db::Engine::Sqlite)
        dmod->db = std::make_unique<TAccessDateBase>();
    else
        dmod->db = std::make_unique<TSqlDateBase>();
    EXPECT_TRUE(dmod->db->MainConnection.open(params)) << qPrintable(dmod->db->MainConnection.lastError());
    return dmod;
}

QMap<QString, QStringList> shape(db::Connection& c) {
    QMap<QString, QStringList> out;
    for (const QString& t : c.tables()) {
        QStringList cols;
        for (const QString& col : c.columns(t)) cols << col.toLower();
        out.insert(t.toLower(), cols);
    }
    // The prefix keeps a view apart from a table of the same name; its columns are not noted, so a
    // comparison of two shapes sees views come and go but not change.
    for (const QString& v : c.views()) out.insert(QStringLiteral("view ") + v.toLower(), {});
    return out;
}

bool writeUpdateMdb(const QString& folder, const QList<UpdateStep>& steps, const QStringList& extra) {
    const QString file = folder + QStringLiteral("/update.mdb");
    // A file left by programFolder(true) would already hold UpdateTable and make the "create
    // table" below fail.
    QFile::remove(file);
    db::Connection c;
    db::ConnectionParams p;
    p.file = file;
    p.createIfMissing = true;
    if (!c.open(p)) return false;
    if (!run(c, {QStringLiteral("create table UpdateTable (id varchar(50) not null primary key, 表名 varchar(255),"
                                " 建表 text, SQL建表 text, 类型 integer, 存在自增 integer, ver varchar(50),"
                                " sroucetable varchar(255))")}))
        return false;
    for (const UpdateStep& s : steps) {
        db::Query q(&c);
        q.setSql(QStringLiteral("insert into UpdateTable values (?, ?, ?, ?, ?, ?, ?, ?)"));
        // A QString never assigned becomes SQL null, while an empty text that was assigned stays
        // an empty text.
        const auto orNull = [](const QString& v) { return v.isNull() ? QVariant() : QVariant(v); };
        // The insert names no columns, so the values must keep the order of the "create table"
        // above. A second step with the same id fails on the primary key.
        q.setValues({s.id, s.table, orNull(s.sqlite), orNull(s.pg), s.kind, s.autoIncrement ? 1 : 0,
                     orNull(s.version), orNull(s.source)});
        if (!q.exec()) {
            ADD_FAILURE() << qPrintable(q.lastError());
            return false;
        }
    }
    // Runs last, so the further statements may also use UpdateTable and its rows.
    return run(c, extra);
}

}  // namespace upgradetest
