/*
 * Checks what the data module does from construction to destruction: starting the runner, choosing
 * the SQL dialect, reading and storing the hospital name, and setting tree icons. Most tests are
 * tables of cases. Each case gets a fresh program folder with its own settings file, then a TDMod
 * whose program starter only notes what it was asked to run. The folder has to be ready before the
 * TDMod is built, and its destruction is part of what is tested, so its scope matters.
 */
#include "core/ConfigManage.h"
#include "core/TAccessDateBase.h"
#include "core/TDMod.h"
#include "core/TSqlDateBase.h"
#include "core/TUISet.h"
#include "core/TreeIcons.h"
#include "platform/db/DbQuery.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/SingleInstanceLock.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/fixtures/SchemaFixture.h"
#include "tests/fixtures/TestEnv.h"

#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Points the program at a new folder, writes the settings there and then drops the settings held
// in memory, so the next reader takes this file and not that of the previous case. It returns a
// value, so it can only use EXPECT, not ASSERT.
QString folderWithIni(const QString& ini) {
    const QString folder = fixtures::scratchDir();
    os::setProgramFolderForTesting(folder);
    QFile f(folder + QStringLiteral("/ConfigEMR.ini"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    f.close();
    ConfigManage::ResetForTesting();
    TUISet::ResetForTesting();
    return folder;
}

// The list is kept by pointer and must outlive the data module that gets these options.
TDMod::Options noting(TDMod::Options options, QStringList* started) {
    options.startProgram = [started](const QString& program) {
        *started << program;
        return true;
    };
    return options;
}

// The runner starts on every start of the nurse data module, in networked mode too, unless
// a runner holds its lock; the doctor's data module never starts it.
TEST(NurseStartup, TheRunnerStartsUnlessItsLockIsHeld) {
    struct Case {
        const char* name;
        bool nurse;
        QString ini;
        bool lockHeld;
        bool started;
    } cases[] = {
        {"local file", true, QStringLiteral("[SQL_LINK]\nConKind=2\n"), false, true},
        {"networked", true, QStringLiteral("[SQL_LINK]\nConKind=1\nServer=127.0.0.1,1\n"), false, true},
        {"runner up", true, QStringLiteral("[SQL_LINK]\nConKind=2\n"), true, false},
        {"doctor", false, QStringLiteral("[SQL_LINK]\nConKind=2\n"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folderWithIni(c.ini);
        // Built for every case but taken only where the case asks for it, playing a runner that is
        // already up.
        os::SingleInstanceLock runner(TDMod::RunnerLockName());
        if (c.lockHeld) {
            ASSERT_TRUE(runner.tryLock());
        }
        QStringList started;
        {
            // Construction alone is enough to start the runner; DataModuleCreate() is not called
            // here.
            TDMod dm(noting(c.nurse ? TDMod::Options::Nurse() : TDMod::Options::Doctor(), &started));
            EXPECT_EQ(started, c.started ? QStringList{QStringLiteral("SqlServer2000Sp4/MSSQL2000")} : QStringList{});
        }
        // The probe left the lock as it found it.
        runner.unlock();
        os::SingleInstanceLock after(TDMod::RunnerLockName());
        // A fresh lock object can take the lock only if the data module, already gone by now, did
        // not keep it.
        EXPECT_TRUE(after.tryLock());
    }
}

// Only kind 2 gives the Access dialect; 0, 1 and the out-of-line value 5 all give the SQL Server
// one.
TEST(NurseStartup, TheDialectFollowsTheDatabaseKind) {
    struct Case {
        int kind;
        bool access;
    } cases[] = {{2, true}, {0, false}, {1, false}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        folderWithIni(QStringLiteral("[SQL_LINK]\nConKind=%1\nServer=127.0.0.1,1\n").arg(c.kind));
        // Has to exist before DataModuleCreate(), so that a message about the failed connection
        // does not wait for a user.
        ui::MessageBoxHook boxes;
        QStringList started;
        TDMod dm(noting(TDMod::Options::Nurse(), &started));
        // The nurse module shows a failed connection and goes on to the login.
        EXPECT_TRUE(dm.DataModuleCreate());
        // Both casts are checked, so an object of neither type, or a null one, fails the case.
        EXPECT_EQ(dynamic_cast<TAccessDateBase*>(dm.db.get()) != nullptr, c.access);
        EXPECT_EQ(dynamic_cast<TSqlDateBase*>(dm.db.get()) != nullptr, !c.access);
        EXPECT_EQ(dm.VersionText, QStringLiteral("5.9.3"));
        EXPECT_EQ(dm.ProductNo, 1);
    }
}

// At the end the name read at start goes only into an empty table: a name stored meanwhile
// stays.
TEST(NurseStartup, TheHospitalNameGoesOnlyIntoAnEmptyTable) {
    struct Case {
        const char* name;
        QStringList before;      // rows at start
        QString storedMeanwhile; // set by another program while the module runs
        QStringList after;
    } cases[] = {
        {"empty table", {}, QString(), {QString()}},
        {"stored row", {QStringLiteral("示范医院")}, QString(), {QStringLiteral("示范医院")}},
        {"changed meanwhile", {QStringLiteral("示范医院")}, QStringLiteral("第二人民医院"),
         {QStringLiteral("第二人民医院")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = folderWithIni(QStringLiteral("[SQL_LINK]\nConKind=2\n"));
        // Each case works on its own copy and leaves the shared schema database untouched. The
        // file is SQLite in spite of its ending.
        ASSERT_TRUE(QFile::copy(fixtures::schemaSqliteDb().file, folder + QStringLiteral("/emr.mdb")));
        db::ConnectionParams p;
        p.engine = db::Engine::Sqlite;
        p.file = folder + QStringLiteral("/emr.mdb");
        // Opens its own connection on each call, so it reads what is in the file and not what the
        // data module remembers. A null name becomes an empty text.
        const auto rows = [&p] {
            db::Connection conn;
            EXPECT_TRUE(conn.open(p));
            db::Query q(&conn);
            q.setSql(QStringLiteral("select hospital from EMR_HOSPITALSET order by row_id"));
            EXPECT_TRUE(q.open());
            QStringList names;
            for (bool more = q.first(); more && !q.eof(); more = q.next())
                names << (q.field(0).isNull() ? QString() : q.field(0).toString());
            return names;
        };
        // Writes through a separate connection, like another program would while the module is
        // running.
        const auto exec = [&p](const QString& sql, const QVariantList& values = {}) {
            db::Connection conn;
            ASSERT_TRUE(conn.open(p));
            db::Query q(&conn);
            q.setSql(sql);
            q.setValues(values);
            ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
        };
        // Removes the names that the copied database may bring along, so the table holds just the
        // rows of the case.
        exec(QStringLiteral("delete from EMR_HOSPITALSET"));
        for (const QString& name : c.before)
            exec(QStringLiteral("insert into EMR_HOSPITALSET (hospital) values (?)"), {name});
        QStringList started;
        {
            TDMod dm(noting(TDMod::Options::Nurse(), &started));
            ASSERT_TRUE(dm.DataModuleCreate());
            // value(0) of an empty list is an empty text, which is the name expected from an empty
            // table.
            EXPECT_EQ(dm.HospitalName, c.before.value(0));
            // Traced for the third case: 示范医院 is read at start, the row then becomes 第二人民医院, and
            // the end of this block must not write the old name back.
            if (!c.storedMeanwhile.isNull())
                exec(QStringLiteral("update EMR_HOSPITALSET set hospital = ?"), {c.storedMeanwhile});
        }
        // Read only after the block, because the name is stored when the data module is destroyed.
        // In the first case this adds one row with an empty name.
        EXPECT_EQ(rows(), c.after);
    }
}

// The images go by depth: 11 for the root and 8 for its children. From the third level on there is
// no state image (-1) and the selected image is 0; the fourth node shows that this does not stop
// at the third level.
TEST(NurseStartup, TreeStateIcons) {
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("root")});
    auto* child = new QTreeWidgetItem(root, {QStringLiteral("child")});
    auto* grandchild = new QTreeWidgetItem(child, {QStringLiteral("grandchild")});
    auto* deeper = new QTreeWidgetItem(grandchild, {QStringLiteral("deeper")});
    TDMod::SetTreeStateIcons(&tree);
    EXPECT_EQ(TreeIcons::Image(root, TreeIcons::StateImageRole), 11);
    EXPECT_EQ(TreeIcons::Image(child, TreeIcons::StateImageRole), 8);
    for (const QTreeWidgetItem* node : {grandchild, deeper}) {
        EXPECT_EQ(TreeIcons::Image(node, TreeIcons::StateImageRole), -1);
        EXPECT_EQ(TreeIcons::Image(node, TreeIcons::SelectedImageRole), 0);
    }
    EXPECT_FALSE(root->icon(0).isNull());
    EXPECT_GE(TreeIcons::ico16().size(), 15);
}

}  // namespace
