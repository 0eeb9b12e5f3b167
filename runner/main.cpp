// MSSQL2000: the local database runner. Under its single-running lock "MSSQL2000" it reads
// [SQL_LINK] Server of "ConfigEMR.ini" in the workstations' folder (the parent of its own);
// when that names this machine and no server answers on its port, it starts PostgreSQL on
// the cluster in its folder "data" and waits until the server is up. Otherwise it does
// nothing. Exit code 0 when the server runs (or is not ours to start), 1 when it could not
// be started.

#include "core/TIniFile.h"
#include "platform/os/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpSocket>
#include <QVersionNumber>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kDefaultPort = 5432;

void say(const QString& text) {
    std::fprintf(stderr, "MSSQL2000: %s\n", qPrintable(text));
}

// "." and the names of this machine, with an optional ",port".
bool namesThisMachine(const QString& host) {
    const QString h = host.trimmed().toLower();
    if (h.isEmpty() || h == QStringLiteral(".") || h == QStringLiteral("(local)") || h == QStringLiteral("localhost") ||
        h == QStringLiteral("127.0.0.1") || h == QStringLiteral("::1"))
        return true;
    return h == QSysInfo::machineHostName().toLower();
}

bool answers(int port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(1500);
}

QString pgCtl() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!onPath.isEmpty()) return onPath;
    // Debian keeps the server programs out of PATH, one folder per major version.
    QString best;
    QVersionNumber bestVersion;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& v : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = versions.filePath(v + QStringLiteral("/bin/pg_ctl"));
        const QVersionNumber number = QVersionNumber::fromString(v);
        if (QFileInfo(candidate).isExecutable() && (best.isEmpty() || number > bestVersion)) {
            best = candidate;
            bestVersion = number;
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    os::SingleInstanceLock lock(QStringLiteral("MSSQL2000"));
    if (lock.isAvailable() && !lock.tryLock()) {
        say(QStringLiteral("another runner is at work"));
        return 0;
    }

    const QDir own(QCoreApplication::applicationDirPath());
    const TIniFile ini(QDir(own.filePath(QStringLiteral(".."))).absoluteFilePath(QStringLiteral("ConfigEMR.ini")));
    const QString server = ini.ReadString(QStringLiteral("SQL_LINK"), QStringLiteral("Server"), QStringLiteral("."));
    const int comma = server.indexOf(QLatin1Char(','));
    const QString host = comma >= 0 ? server.left(comma) : server;
    int port = kDefaultPort;
    if (comma >= 0) {
        bool ok = false;
        port = server.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || port <= 0 || port > 65535) {
            say(QStringLiteral("no port in Server=%1").arg(server));
            return 1;
        }
    }
    if (!namesThisMachine(host)) {
        say(QStringLiteral("the server %1 is not this machine").arg(host));
        return 0;
    }
    if (answers(port)) {
        say(QStringLiteral("a server answers on port %1").arg(port));
        return 0;
    }

    const QString data = own.absoluteFilePath(QStringLiteral("data"));
    if (!QFileInfo::exists(data + QStringLiteral("/PG_VERSION"))) {
        say(QStringLiteral("no database cluster in %1").arg(data));
        return 1;
    }
    const QString ctl = pgCtl();
    if (ctl.isEmpty()) {
        say(QStringLiteral("pg_ctl not found"));
        return 1;
    }
    // The server listens on this machine only; no socket file in a shared folder.
    const QStringList ctlArguments = {QStringLiteral("-D"), data,
                                      QStringLiteral("-l"), own.absoluteFilePath(QStringLiteral("server.log")),
                                      QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                      QStringLiteral("-o"),
                                      QStringLiteral("-p %1 -c listen_addresses=localhost -c unix_socket_directories=''")
                                          .arg(port),
                                      QStringLiteral("start")};
    QString program = ctl;
    QStringList arguments = ctlArguments;
    if (geteuid() == 0) {
        // PostgreSQL refuses to run as root: it runs as the owner of its cluster.
        const QString owner = QFileInfo(data).owner();
        if (owner.isEmpty() || owner == QStringLiteral("root")) {
            say(QStringLiteral("the cluster %1 belongs to root").arg(data));
            return 1;
        }
        program = QStringLiteral("runuser");
        arguments = QStringList{QStringLiteral("-u"), owner, QStringLiteral("--"), ctl} + ctlArguments;
    }
    QProcess ctlProcess;
    ctlProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    ctlProcess.start(program, arguments);
    if (!ctlProcess.waitForFinished(90000) || ctlProcess.exitStatus() != QProcess::NormalExit ||
        ctlProcess.exitCode() != 0) {
        say(QStringLiteral("the server in %1 did not start").arg(data));
        return 1;
    }
    return 0;
}
