// emr-dbtool: makes a new database of either kind from the base schema.
//   emr-dbtool create --sqlite <folder> [--demo] [--force]
//   emr-dbtool create --pg --host H --port P --database D --user U [--demo] [--force]
// The PostgreSQL password comes from EMR_DB_PASSWORD, never from the command line.

#include "core/ConfigSecret.h"
#include "platform/os/ProgramFonts.h"
#include "schema/DatabaseCreator.h"
#include "dbtool/DemoExtras.h"
#include "dbtool/DemoReports.h"
#include "dbtool/DemoTemplates.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // The demo templates are laid-out documents, which need fonts; a tool has no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    os::useProgramFonts();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("emr-dbtool"));
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral("Creates a new EMR database from the base schema."));
    cl.addHelpOption();
    cl.addPositionalArgument(QStringLiteral("command"), QStringLiteral("create"));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("Folder that gets emr.mdb and ConfigEMR.ini."), QStringLiteral("folder"));
    const QCommandLineOption pg(QStringLiteral("pg"), QStringLiteral("Create a PostgreSQL database."));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("PostgreSQL host."), QStringLiteral("host"), QStringLiteral("localhost"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("PostgreSQL port."), QStringLiteral("port"), QStringLiteral("5432"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("PostgreSQL database."), QStringLiteral("name"), QStringLiteral("emr"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("PostgreSQL user."), QStringLiteral("user"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Add the demo hospital, users and patients."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace an existing database."));
    cl.addOptions({sqlite, pg, host, port, database, user, demo, force});
    cl.process(app);

    QTextStream err(stderr), out(stdout);
    if (cl.positionalArguments() != QStringList{QStringLiteral("create")} || cl.isSet(sqlite) == cl.isSet(pg)) {
        err << "usage: emr-dbtool create (--sqlite <folder> | --pg --host H --port P --database D --user U) [--demo] [--force]\n";
        return 2;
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
        db::ConnectionParams p;
        p.engine = db::Engine::Postgres;
        p.host = cl.value(host);
        p.port = cl.value(port).toInt();
        p.database = cl.value(database);
        p.user = cl.value(user);
        p.password = qEnvironmentVariable("EMR_DB_PASSWORD");
        ok = schema::DatabaseCreator::createPg(p, options, cl.isSet(force), &error);
        where = QStringLiteral("%1 on %2:%3").arg(p.database, p.host).arg(p.port);
    }
    if (!ok) {
        err << "emr-dbtool: " << error << "\n";
        return 1;
    }
    out << "created " << where << (options.demo ? " with demo rows" : "") << "\n";
    return 0;
}
