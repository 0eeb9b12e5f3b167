/*
 * Builds and removes the surroundings of one workstation test and gives it short ways to query its
 * database. SetUp prepares the program folder, opens a connection for the engine under test, hands
 * it to a new data module and last installs the box hook. The query helpers all go through that
 * module's main connection, so they work only between SetUp and TearDown. Single values are read
 * by first, on which value, count and dateTime build.
 */
#include "tests/doctor/DoctorTest.h"

#include "core/ConfigManage.h"
#include "core/TAccessDateBase.h"
#include "core/TSqlDateBase.h"
#include "core/TUISet.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/os/ProgramInfo.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/fixtures/ToolDemoDb.h"
#include "tests/fixtures/Typing.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

namespace doctortest {

void DoctorTest::SetUp() {
    folder = fixtures::scratchDir();
    os::setProgramFolderForTesting(folder);
    ConfigManage::ResetForTesting();
    TUISet::ResetForTesting();
    ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/libSkinbay.so"),
                            folder + QStringLiteral("/libSkinbay.so")));
    db::ConnectionParams params;
    std::unique_ptr<TDataBase> database;
    if (pg()) {
        // The Postgres variant depends on a server, so this comes before any database is
        // requested.
        EMR_NEED_PG(server);
        (void)server;
        auto p = toolDemo() ? fixtures::toolDemoDb(db::Engine::Postgres) : fixtures::schemaPgDb(true);
        ASSERT_TRUE(p.has_value());
        params = *p;
        database = std::make_unique<TSqlDateBase>();
    } else {
        if (toolDemo()) {
            auto p = fixtures::toolDemoDb(db::Engine::Sqlite, folder);
            ASSERT_TRUE(p.has_value());
            params = *p;
        } else {
            params = fixtures::schemaSqliteDb(true);
        }
        database = std::make_unique<TAccessDateBase>();
    }
    ASSERT_TRUE(database->MainConnection.open(params)) << qPrintable(database->MainConnection.lastError());
    // Kept so that openAgain can connect a second time to the same database.
    params_ = params;
    const TDMod::Options options = moduleOptions();
    dmod = std::make_unique<TDMod>(options);
    // Code under test reaches the module through the global DMod, so it must point at this
    // instance before the members are filled in.
    ASSERT_EQ(DMod, dmod.get());
    dmod->db = std::move(database);
    dmod->ConKind = pg() ? 1 : 2;
    dmod->VersionText = options.fixedVersionText.isEmpty() ? os::programVersion() : options.fixedVersionText;
    boxes = std::make_unique<ui::MessageBoxHook>();
}

// Also runs when SetUp stopped halfway; resetting a pointer that is still null does nothing.
void DoctorTest::TearDown() {
    boxes.reset();
    dmod.reset();
    TUISet::ResetForTesting();
}

// The same values are bound to each statement. A failure ends this function and skips the
// remaining statements, but the calling test goes on unless it checks for it.
void DoctorTest::run(const QStringList& statements, const QVariantList& values) {
    for (const QString& sql : statements) {
        db::Query q(&dmod->db->MainConnection);
        q.setSql(sql);
        q.setValues(values);
        ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    }
}

QVariant DoctorTest::first(const QString& sql, const QVariantList& values) {
    db::Query q(&dmod->db->MainConnection);
    q.setSql(sql);
    q.setValues(values);
    EXPECT_TRUE(q.open()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    // An empty result and a NULL column both come out as a null QVariant, which value turns into
    // an empty string and count into 0.
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

QString DoctorTest::value(const QString& sql, const QVariantList& values) {
    const QVariant v = first(sql, values);
    return v.isNull() ? QString() : v.toString();
}

QDateTime DoctorTest::dateTime(const QString& sql, const QVariantList& values) {
    return db::DbValue::toDateTime(first(sql, values));
}

int DoctorTest::count(const QString& sql, const QVariantList& values) { return value(sql, values).toInt(); }

QStringList DoctorTest::boxTexts() const {
    QStringList texts;
    for (const ui::BoxRequest& b : boxes->shown()) texts << b.text;
    return texts;
}

void DoctorTest::type(QWidget* widget, const QString& text) { fixtures::typeText(widget, text); }

// Test name suffixes may hold only letters, digits and underscores, and must differ between
// parameters.
std::string engineName(const ::testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::Postgres ? "Postgres" : "Sqlite";
}

}  // namespace doctortest
