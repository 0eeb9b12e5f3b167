/*
 * Drives TDMod's start-up through prepared program folders and checks how far it gets and which
 * message boxes it raises. A table row becomes a settings file, perhaps an emr.mdb beside it, and
 * perhaps a lock held by another copy; then DataModuleCreate runs, and its return value, the login
 * callback and the recorded boxes are compared with the row. The lock is tried again while the
 * module lives and after it is destroyed, so the order in which these objects are built and
 * released matters. A second test covers the HIS connection made through a named driver.
 */
#include "core/TAccessDateBase.h"
#include "core/TDMod.h"
#include "platform/os/ProgramInfo.h"
#include "platform/os/SingleInstanceLock.h"
#include "platform/ui/MessageBoxHook.h"
#include "tests/core/CoreTestDb.h"
#include "tests/fixtures/SchemaFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Table rows fill these members by position and stop at the last one they need, leaving the rest
// at their defaults. A new member therefore belongs at the end; put in the middle, it would shift
// the values of the existing rows.
struct StartCase {
    const char* name;
    // A null QString() is the row without a settings file, which expects the box saying that the
    // file was not found.
    QString ini;
    bool mdb = true;          // an "emr.mdb" beside the program
    bool tables = true;       // with the core tables
    int runOne = -1;          // the Emr_GConfig row's RunOne; -1 no row
    bool otherCopy = false;   // another running copy holds the lock
    bool nurse = false;
    bool login = true;        // the start-up reaches the login
    QStringList boxes;        // texts of the boxes shown, in order ("…" marks a prefix, "*" a part)
    bool emptyFile = false;   // "emr.mdb" is a file of 0 bytes
};

// Ends while [SQL_LINK] is still the open section, so a row can append keys of that section, such
// as Server_s, directly and only then start [Option].
const QString kLocal = QStringLiteral("[SQL_LINK]\nConKind=2\n");
// Second and last box of the rows in which the main database cannot be used. The refused second
// copy and the unreachable HIS end the start without it.
const QString kEnd = QStringLiteral("数据库连接失败。程序将退出");

// Gives a fresh lock name per call, so neither an earlier row nor a test process running in
// parallel can hold it. In process 4711 the first two calls give emr-test-4711-1 and
// emr-test-4711-2.
QString lockName() {
    static int n = 0;
    return QStringLiteral("emr-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

// Builds emr.mdb in one of three states: 0 bytes, a database without the core tables, or a copy of
// the schema with Emr_GConfig set for the row. The ASSERT macros need a void function, and a
// failing one leaves this helper but not the test that called it.
void makeLocalFile(const QString& folder, const StartCase& c) {
    const QString file = folder + QStringLiteral("/emr.mdb");
    // Opening for writing is enough to create the file; nothing is written, so it stays at 0
    // bytes. This wins over the tables flag.
    if (c.emptyFile) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        return;
    }
    if (c.tables) {
        // Working on a copy keeps the update or delete below away from the fixture's own file.
        ASSERT_TRUE(QFile::copy(fixtures::schemaSqliteDb().file, file));
    }
    db::ConnectionParams p;
    p.engine = db::Engine::Sqlite;
    p.file = file;
    // Needed when tables is false, because no file has been copied and opening has to create it.
    p.createIfMissing = true;
    db::Connection conn;
    ASSERT_TRUE(conn.open(p));
    if (!c.tables) {
        // An unrelated table makes this a real database that merely lacks Emr_GConfig, unlike the
        // file of 0 bytes: here the start goes on after one box, there it ends.
        ASSERT_TRUE(coretest::run(conn, {QStringLiteral("create table other (id integer primary key)")}));
        return;
    }
    // The update changes rows but adds none, so the copied schema has to bring one. With -1 the
    // table stays and is emptied, which is a different case from a missing table.
    ASSERT_TRUE(coretest::run(conn, {c.runOne >= 0
                                         ? QStringLiteral("update Emr_GConfig set RunOne = %1").arg(c.runOne)
                                         : QStringLiteral("delete from Emr_GConfig")}));
}

// Two rows show the pattern: with the lock held by another copy, RunOne 0 reaches the login
// without a box, while RunOne 1 returns false after the single box "程序已运行".
TEST(TDModStartup, Cases) {
    const std::vector<StartCase> cases = {
        {"RunOne 0 runs beside another copy", kLocal, true, true, 0, true},
        {"RunOne 1, first copy", kLocal, true, true, 1, false},
        {"RunOne 1 refuses a second copy", kLocal, true, true, 1, true, false, false, {QStringLiteral("程序已运行")}},
        {"no Emr_Gconfig row", kLocal, true, true, -1, true},
        {"no Emr_Gconfig table: reported, start goes on", kLocal, true, false, -1, true, false, true,
         {QStringLiteral("…")}},
        {"missing emr.mdb", kLocal, false, false, -1, false, false, false,
         {QStringLiteral("无法找到系统所需的数据库文件，系统即将退出！"), kEnd}},
        // Each settings file that names no database says which file and which key.
        {"no settings file", QString(), false, false, -1, false, false, false,
         {QStringLiteral("*找不到设置文件“"), kEnd}},
        {"empty settings file", QStringLiteral(""), false, false, -1, false, false, false,
         {QStringLiteral("*”是空的，缺少[SQL_LINK]节的ConKind"), kEnd}},
        {"garbage settings file", QStringLiteral("\x01\x02PK\x03 not = settings\n[[[\n"), false, false, -1, false,
         false, false, {QStringLiteral("*”中没有[SQL_LINK]节，缺少其中的ConKind"), kEnd}},
        {"no database kind", QStringLiteral("[SQL_LINK]\nServer=.\nPassword=s3cret\n"), false, false, -1, false,
         false, false, {QStringLiteral("*”的[SQL_LINK]节中缺少ConKind"), kEnd}},
        {"a wrong database kind", QStringLiteral("[SQL_LINK]\nConKind=3\nPassword=s3cret\n"), false, false, -1, false,
         false, false, {QStringLiteral("*ConKind的值“3”无效，应为1或2"), kEnd}},
        {"an emr.mdb of 0 bytes", kLocal, true, false, -1, false, false, false,
         {QStringLiteral("*emr.mdb”中没有系统的数据表"), kEnd}, true},
        {"server unreachable", QStringLiteral("[SQL_LINK]\nConKind=1\nServer=127.0.0.1,1\n"), false, false, -1, false,
         false, false, {QStringLiteral("…无法链接系统所需的数据库,主要原因:"), kEnd}},
        // It says that it is the HIS that cannot be reached, and where, before the driver's text.
        {"HIS unreachable ends the start",
         kLocal + QStringLiteral("Server_s=127.0.0.1,1\nDatabase_s=his\n[Option]\nHisInterface=1\n"), true, true, 0, false,
         false, false, {QStringLiteral("…无法连接HIS数据库（服务器“127.0.0.1,1”上的数据库“his”），程序将退出。")}},
        {"nurse: missing file shown, start goes on", kLocal, false, false, -1, false, true, true,
         {QStringLiteral("…")}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = coretest::programFolderWithIni(c.ini);
        if (c.mdb) makeLocalFile(folder, c);
        TDMod::Options options = c.nurse ? TDMod::Options::Nurse() : TDMod::Options::Doctor();
        options.singleCopyName = lockName();
        // Lives until the end of the loop pass, so a lock taken here is held during the whole
        // start and still held when the lock is tried at the bottom.
        os::SingleInstanceLock other(options.singleCopyName);
        if (c.otherCopy) {
            ASSERT_TRUE(other.tryLock());
        }
        bool reached = false;
        // Stands in for the login and records that the start got that far. The global DMod must
        // already point to this module by then.
        options.runLogin = [&](TDMod& dm) {
            reached = true;
            EXPECT_EQ(&dm, DMod);
        };
        // In place before DataModuleCreate runs, so that boxes raised during the start are
        // recorded.
        ui::MessageBoxHook boxes;
        {
            // The inner block ends the module's life before the lock is tried again below.
            TDMod dm(options);
            EXPECT_EQ(dm.DataModuleCreate(), c.login);
            EXPECT_EQ(reached, c.login);
            // Fatal on purpose: the loop indexes both lists, so a differing count would read past
            // the end of one.
            ASSERT_EQ(boxes.shown().size(), c.boxes.size());
            for (int i = 0; i < c.boxes.size(); ++i) {
                const ui::BoxRequest& b = boxes.shown()[i];
                EXPECT_EQ(b.kind, ui::BoxKind::Platform);
                // Two rows put this password into the settings file next to a faulty ConKind, and
                // the message about the file must not repeat it.
                EXPECT_FALSE(b.text.contains(QStringLiteral("s3cret"))) << "no password is shown";
                // The marker is cut off before comparing. A lone "…" leaves an empty prefix, which
                // any text satisfies, so such a row demands a box but not its wording.
                if (c.boxes[i].startsWith(QStringLiteral("…"))) {
                    EXPECT_TRUE(b.text.startsWith(c.boxes[i].mid(1))) << qPrintable(b.text);
                } else if (c.boxes[i].startsWith(QLatin1Char('*'))) {
                    EXPECT_TRUE(b.text.contains(c.boxes[i].mid(1))) << qPrintable(b.text);
                } else {
                    EXPECT_EQ(b.text, c.boxes[i]);
                }
                if (b.text == QStringLiteral("程序已运行")) {
                    EXPECT_EQ(b.caption, QStringLiteral("提示"));
                }
            }
            if (c.runOne > 0 && c.login) {
                // The running copy holds the lock for the whole run.
                os::SingleInstanceLock later(options.singleCopyName);
                EXPECT_FALSE(later.tryLock());
            }
            if (c.login) {
                EXPECT_FALSE(dm.ADoCon_Interface.isOpen());   // HIS off: never opened
                // The nurse row reaches the login without a file, so the type of the database
                // object is checked only where emr.mdb exists.
                if (c.mdb) {
                    EXPECT_NE(dynamic_cast<TAccessDateBase*>(dm.db.get()), nullptr);
                }
            }
            // Checked outside the login condition: version and product number must be set even
            // when the start is refused.
            EXPECT_EQ(dm.VersionText, c.nurse ? QStringLiteral("5.9.3") : os::programVersion());
            EXPECT_EQ(dm.ProductNo, c.nurse ? 1 : 0);
        }
        // A copy that has ended leaves nothing behind.
        os::SingleInstanceLock after(options.singleCopyName);
        // With otherCopy set, the lock is still held by the object above, and a failed attempt
        // would say nothing about the module.
        if (!c.otherCopy) {
            EXPECT_TRUE(after.tryLock());
        }
    }
}

// The HIS opens with the driver [Option] OutsideDriver names: a SQLite file by its path.
TEST(TDModStartup, HisThroughTheOutsideDriver) {
    const QString his = fixtures::schemaSqliteDb().file;
    // The option text continues the [Option] section and may open [SQL_LINK] a second time, so the
    // rows also need keys from both parts of that section to be found. The lower-case "qsqlite"
    // row expects the message about a database file, so the driver name must match in either case.
    struct Case {
        const char* name;
        QString option;
        bool opens;
        QString box;
    } cases[] = {
        {"a file", QStringLiteral("OutsideDriver=QSQLITE\n[SQL_LINK]\nDatabase_s=") + his, true, QString()},
        {"a missing file", QStringLiteral("OutsideDriver=qsqlite\n[SQL_LINK]\nDatabase_s=") + his + QStringLiteral(".gone"),
         false, QStringLiteral("无法连接HIS数据库（数据库文件“") + his + QStringLiteral(".gone”），程序将退出。")},
        {"a driver not offered", QStringLiteral("OutsideDriver=QODBC\n"), false,
         QStringLiteral("\n不支持的数据库驱动：QODBC")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = coretest::programFolderWithIni(kLocal + QStringLiteral("[Option]\nHisInterface=1\n") + c.option);
        // The defaults give a copied schema with Emr_GConfig emptied, a state in which the main
        // start raises no box. Any box seen here comes from the HIS.
        StartCase local;
        makeLocalFile(folder, local);
        TDMod::Options options = TDMod::Options::Doctor();
        options.singleCopyName = lockName();
        ui::MessageBoxHook boxes;
        TDMod dm(options);
        // One flag serves both checks, because a HIS that is switched on but cannot be opened ends
        // the start.
        EXPECT_EQ(dm.DataModuleCreate(), c.opens);
        EXPECT_EQ(dm.ADoCon_Interface.isOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(dm.ADoCon_Interface.engine(), db::Engine::Sqlite);
            EXPECT_TRUE(boxes.shown().isEmpty());
        } else {
            ASSERT_FALSE(boxes.shown().isEmpty());
            EXPECT_TRUE(boxes.shown().first().text.startsWith(QStringLiteral("无法连接HIS数据库")));
            EXPECT_TRUE(boxes.shown().first().text.contains(c.box)) << qPrintable(boxes.shown().first().text);
        }
    }
}

}  // namespace
