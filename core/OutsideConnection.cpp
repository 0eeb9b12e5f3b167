#include "core/OutsideConnection.h"

#include "core/ConfigManage.h"
#include "core/TDataBase.h"

QString OutsideConnection::Driver() {
    return ConfigManage::IniFile()
        ->ReadString(QStringLiteral("Option"), QStringLiteral("OutsideDriver"), QStringLiteral("QPSQL"))
        .trimmed()
        .toUpper();
}

bool OutsideConnection::Open(db::Connection& connection, const QString& server, const QString& database,
                             const QString& user, const QString& password, QString* error,
                             const QString& driver) {
    connection.close();
    db::ConnectionParams p;
    if (driver == QLatin1String("QSQLITE")) {
        p.engine = db::Engine::Sqlite;
        p.file = database;
    } else if (driver == QLatin1String("QPSQL")) {
        p = TDataBase::ServerParams(server, database, user, password);
    } else {
        *error = QStringLiteral("不支持的数据库驱动：") + driver;
        return false;
    }
    if (connection.open(p)) return true;
    *error = connection.lastError();
    if (!password.isEmpty()) error->replace(password, QStringLiteral("***"));
    return false;
}
