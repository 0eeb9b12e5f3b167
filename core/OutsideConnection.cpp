/*
 * Turns connection settings, given as separate values or as one text, into db::ConnectionParams
 * and opens the caller's connection with them. OpenConnectString only parses and then hands over
 * to Open, which chooses the engine and writes the error. Open compares the driver name exactly,
 * so both Driver and the parser put it in capitals first.
 */
#include "core/OutsideConnection.h"

#include "core/ConfigManage.h"
#include "core/TDataBase.h"
#include "platform/os/ProgramInfo.h"

#include <QFileInfo>

QString OutsideConnection::Driver() {
    return ConfigManage::IniFile()
        ->ReadString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"), QStringLiteral("QPSQL"))
        .trimmed()
        .toUpper();
}

bool OutsideConnection::Open(db::Connection& connection, const QString& server, const QString& database,
                             const QString& user, const QString& password, QString* error,
                             const QString& driver) {
    // Closed before anything is checked, so after a failure, even for an unknown driver, the
    // earlier connection is gone.
    connection.close();
    db::ConnectionParams p;
    if (driver == QLatin1String("QSQLITE")) {
        p.engine = db::Engine::Sqlite;
        // A file named without its folder lies beside the programs, wherever they were started.
        p.file = database.isEmpty() || QFileInfo(database).isAbsolute() ? database : os::programFile(database);
    } else if (driver == QLatin1String("QPSQL")) {
        p = TDataBase::ServerParams(server, database, user, password);
    } else {
        *error = QStringLiteral("不支持的数据库驱动：") + driver;
        return false;
    }
    if (connection.open(p)) return true;
    *error = connection.lastError();
    // An error text may quote the password, so it is masked. The test for empty is needed because
    // QString::replace with an empty search text would insert the asterisks around every
    // character.
    if (!password.isEmpty()) error->replace(password, QStringLiteral("***"));
    return false;
}

bool OutsideConnection::OpenConnectString(db::Connection& connection, const QString& text, QString* error) {
    QString server, database, user, password, source, driver = Driver();
    for (const QString& pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first equals sign separates, so "Password=a=b" gives the value "a=b".
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = pair.left(eq).simplified().toLower();
        QString value = pair.mid(eq + 1).trimmed();
        // The length test keeps a lone quote from counting as both opening and closing one; 'abc'
        // in quotes becomes abc.
        if (value.size() >= 2 && (value.front() == QLatin1Char('\'') || value.front() == QLatin1Char('"')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("data source") || key == QLatin1String("server")) source = value;
        else if (key == QLatin1String("initial catalog") || key == QLatin1String("database")) database = value;
        else if (key == QLatin1String("user id") || key == QLatin1String("uid")) user = value;
        else if (key == QLatin1String("password") || key == QLatin1String("pwd")) password = value;
        else if (key == QLatin1String("driver")) driver = value.toUpper();
    }
    // The source is kept apart until all pairs are read, because its meaning depends on the
    // driver, which may come last.
    server = source;
    // A file database names its file as the data source when it has no catalogue.
    if (driver == QLatin1String("QSQLITE") && database.isEmpty()) database = source;
    return Open(connection, server, database, user, password, error, driver);
}
