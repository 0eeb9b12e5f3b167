// emr-dbtool: makes a new database of either kind from the base schema, or brings one made
// by an earlier build up to it.
//   emr-dbtool create --sqlite <folder> [--demo] [--force]
//   emr-dbtool create --pg --host H --port P --database D --user U [--demo] [--force]
//   emr-dbtool upgrade (--sqlite <folder> | --pg …) [--check]
// The PostgreSQL password comes from EMR_DB_PASSWORD, never from the command line.

#include "core/ConfigSecret.h"
#include "platform/os/ProgramFonts.h"
#include "platform/os/ProgramHeap.h"
#include "schema/DatabaseCreator.h"
#include "dbtool/DatabaseUpgrade.h"
#include "dbtool/DemoExtras.h"
#include "dbtool/DemoReports.h"
#include "dbtool/DemoTemplates.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // The demo templates are laid-out documents, which need fonts; a tool has no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    os::useProgramHeap();
    os::useProgramFonts();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("emr-dbtool"));
    QCommandLineParser cl;
    cl.setApplicationDescription(
        QStringLiteral("Creates a new EMR database from the base schema, or adds what an existing one lacks of it."));
    cl.addHelpOption();
    cl.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create or upgrade"));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("Folder that gets emr.mdb and ConfigEMR.ini."), QStringLiteral("folder"));
    const QCommandLineOption pg(QStringLiteral("pg"), QStringLiteral("Create a PostgreSQL database."));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("PostgreSQL host."), QStringLiteral("host"), QStringLiteral("localhost"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("PostgreSQL port."), QStringLiteral("port"), QStringLiteral("5432"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("PostgreSQL database."), QStringLiteral("name"), QStringLiteral("emr"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("PostgreSQL user."), QStringLiteral("user"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Add the demo hospital, users and patients."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace an existing database."));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("upgrade: print what would be added, change nothing."));
    cl.addOptions({sqlite, pg, host, port, database, user, demo, force, check});
    cl.process(app);

    QTextStream err(stderr), out(stdout);
    const QStringList command = cl.positionalArguments();
    const bool upgrade = command == QStringList{QStringLiteral("upgrade")};
    if ((!upgrade && command != QStringList{QStringLiteral("create")}) || cl.isSet(sqlite) == cl.isSet(pg) ||
        (upgrade && (cl.isSet(demo) || cl.isSet(force))) || (!upgrade && cl.isSet(check))) {
        err << "usage: emr-dbtool create (--sqlite <folder> | --pg --host H --port P --database D --user U) [--demo] [--force]\n"
               "       emr-dbtool upgrade (--sqlite <folder> | --pg --host H --port P --database D --user U) [--check]\n";
        return 2;
    }
    db::ConnectionParams server;
    server.engine = db::Engine::Postgres;
    server.host = cl.value(host);
    server.port = cl.value(port).toInt();
    server.database = cl.value(database);
    server.user = cl.value(user);
    server.password = qEnvironmentVariable("EMR_DB_PASSWORD");
    const QString serverName = QStringLiteral("%1 on %2:%3").arg(server.database, server.host).arg(server.port);
    if (upgrade) {
        if (cl.isSet(pg)) return DatabaseUpgrade::Run(server, serverName, cl.isSet(check), out, err);
        db::ConnectionParams file;
        file.file = cl.value(sqlite) + QStringLiteral("/emr.mdb");
        return DatabaseUpgrade::Run(file, file.file, cl.isSet(check), out, err);
    }
    schema::BuildOptions options;
    options.demo = cl.isSet(demo);
    options.demoExtras = DemoExtras::Write;
    // The settings file gets its passwords sealed for this machine's user.
    options.sealPassword = [](const QString& clear) { return ConfigSecret::Protect(clear); };
    QString error;
    bool ok;
    QString where;
    if (cl.isSet(sqlite)) {
        ok = schema::DatabaseCreator::createSqlite(cl.value(sqlite), options, cl.isSet(force), &error);
        // The sample reports are a file beside the local database.
        if (ok && options.demo) ok = DemoReports::Write(cl.value(sqlite), &error);
        where = cl.value(sqlite) + QStringLiteral("/emr.mdb");
    } else {
        ok = schema::DatabaseCreator::createPg(server, options, cl.isSet(force), &error);
        where = serverName;
    }
    if (!ok) {
        err << "emr-dbtool: " << error << "\n";
        return 1;
    }
    out << "created " << where << (options.demo ? " with demo rows" : "") << "\n";
    return 0;
}
