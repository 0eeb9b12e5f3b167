/*
 * Runs the built programs as separate processes: the workstation up to its login form, and the
 * runner that brings up a local PostgreSQL server. The runner tests work in a scratch folder with
 * the settings file on top and the runner's copy and its cluster in a subfolder. SetUp creates the
 * cluster but leaves it stopped; each test then writes the settings, runs the runner and judges it
 * by exit code, error output and whether the port answers. TearDown stops a server that is still
 * up.
 */
#include "platform/os/SingleInstanceLock.h"
#include "tests/fixtures/ProgramStart.h"
#include "tests/fixtures/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The file goes into the folder above the runner's own.
void writeIni(const QString& folder, const QByteArray& text) {
    QFile ini(folder + QStringLiteral("/ConfigEMR.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

// caredesk beside a local demo database comes up to its login form and ends cleanly.
TEST(NurseProgram, StartsToTheLoginFormOnTheLocalDemoDatabase) {
    EXPECT_TRUE(fixtures::startsToLoginForm({QStringLiteral("caredesk"), QStringLiteral("libSkinbay.so")},
                                            QStringLiteral("login form reached (ConKind 2, version 5.9.3)")));
}

class RunnerTest : public ::testing::Test {
protected:
    // A skip or a failed assertion in here keeps the test body from running, but TearDown still
    // runs.
    void SetUp() override {
        bin_ = pgBin();
        if (bin_.isEmpty()) GTEST_SKIP() << "no PostgreSQL server programs";
        folder_ = fixtures::scratchDir();
        // The runner's lock lives in the runtime folder: a private one keeps the other tests'
        // runners (started by their workstations) from holding it meanwhile.
        const QString runtime = folder_ + QStringLiteral("/runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Set in this process, so the runner inherits it and a lock taken by the test itself lands
        // in the same folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        runnerFolder_ = folder_ + QStringLiteral("/SqlServer2000Sp4");
        ASSERT_TRUE(QDir().mkpath(runnerFolder_));
        // The runner is copied so that its folder, where the cluster is created, belongs to this
        // test alone.
        ASSERT_TRUE(QFile::copy(fixtures::binDir() + QStringLiteral("/SqlServer2000Sp4/MSSQL2000"),
                                runnerFolder_ + QStringLiteral("/MSSQL2000")));
        // As root the cluster belongs to postgres, which must reach it.
        if (geteuid() == 0) {
            for (const QString& f : {folder_, runnerFolder_})
                QFile::setPermissions(f, QFile::permissions(f) | QFile::ExeOther | QFile::ReadOther | QFile::ExeGroup);
            // Must come before initdb, which runs as postgres and creates the data folder in here.
            ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), runnerFolder_}), 0);
        }
        ASSERT_EQ(asOwner(bin_ + QStringLiteral("/initdb"),
                          {QStringLiteral("-D"), data(), QStringLiteral("-A"), QStringLiteral("trust"),
                           QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--locale=C.UTF-8")}),
                  0);
        port_ = freePort();
    }
    void TearDown() override {
        // Needed for the cases where nothing was started: no server programs found, or no
        // postmaster.pid in the cluster.
        if (!bin_.isEmpty() && QFileInfo::exists(data() + QStringLiteral("/postmaster.pid")))
            asOwner(bin_ + QStringLiteral("/pg_ctl"),
                    {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                     QStringLiteral("stop")});
    }

    // Takes the first version folder, in name order, that has an executable initdb; empty when
    // there is none.
    static QString pgBin() {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& v : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/") + v + QStringLiteral("/bin");
            if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()) return bin;
        }
        return {};
    }
    static int freePort() {
        QTcpServer probe;
        // Port 0 lets the system pick a free one. The probe closes on return, which frees the port
        // for the server.
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    QString data() const { return runnerFolder_ + QStringLiteral("/data"); }
    // PostgreSQL refuses to run as root, so under root its programs go through runuser as
    // postgres. A crash gives -1, which no normal exit code equals.
    int asOwner(const QString& program, const QStringList& arguments) {
        QProcess p;
        if (geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                           QStringLiteral("--"), program} + arguments);
        else
            p.start(program, arguments);
        p.waitForFinished(120000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Runs the runner; its exit code and what it said.
    int runRunner(QString* said = nullptr) {
        QProcess p;
        p.start(runnerFolder_ + QStringLiteral("/MSSQL2000"), {});
        EXPECT_TRUE(p.waitForFinished(120000));
        // Only the error output is read; the runner's messages are expected there.
        if (said) *said = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    bool answers() const {
        QTcpSocket s;
        // A plain TCP connection is enough to tell that a server listens; no login is tried.
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port_));
        return s.waitForConnected(2000);
    }

    QString bin_, folder_, runnerFolder_;
    int port_ = 0;
};

TEST_F(RunnerTest, StartsAStoppedLocalServerAndLeavesARunningOne) {
    // Another machine's server, and a held lock: nothing is started.
    writeIni(folder_, "[SQL_LINK]\r\nConKind=1\r\nServer=db.example.org," + QByteArray::number(port_) + "\r\n");
    QString said;
    // Having nothing to do counts as success, so the message is what tells the cases apart.
    EXPECT_EQ(runRunner(&said), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("not this machine"))) << qPrintable(said);
    writeIni(folder_, "[SQL_LINK]\r\nConKind=1\r\nServer=.," + QByteArray::number(port_) + "\r\n");
    {
        // The block ends the lock's life before the real start below, which would otherwise be
        // refused too.
        os::SingleInstanceLock other(QStringLiteral("MSSQL2000"));
        ASSERT_TRUE(other.tryLock());
        EXPECT_EQ(runRunner(&said), 0);
        EXPECT_TRUE(said.contains(QStringLiteral("another runner"))) << qPrintable(said);
    }
    // Covers both runs above: neither may have started the server.
    EXPECT_FALSE(answers());

    // Stopped: started, and up when the runner ends.
    EXPECT_EQ(runRunner(&said), 0) << qPrintable(said);
    EXPECT_TRUE(answers());
    // The first line of postmaster.pid is the server's process number.
    const QString pid = [this] {
        QFile f(data() + QStringLiteral("/postmaster.pid"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    }();
    EXPECT_FALSE(pid.isEmpty());

    // Running: left as it is.
    EXPECT_EQ(runRunner(&said), 0);
    EXPECT_TRUE(said.contains(QStringLiteral("answers"))) << qPrintable(said);
    QFile f(data() + QStringLiteral("/postmaster.pid"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The same process number shows that the server was neither restarted nor replaced.
    EXPECT_EQ(QString::fromUtf8(f.readLine()).trimmed(), pid);
}

TEST_F(RunnerTest, ANameOfThisMachineWithoutAClusterIsReported) {
    // Undoes the cluster made by SetUp; TearDown then finds no postmaster.pid and stops nothing.
    QDir(data()).removeRecursively();
    writeIni(folder_, "[SQL_LINK]\r\nServer=localhost," + QByteArray::number(port_) + "\r\n");
    QString said;
    // Unlike a foreign server or a held lock, a missing cluster is a failure and gives exit code
    // 1.
    EXPECT_EQ(runRunner(&said), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("no database cluster"))) << qPrintable(said);
}

}  // namespace
