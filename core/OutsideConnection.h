#pragma once
// Opens an outside database (the HIS, interface and charging databases) with the Qt driver
// that "ConfigEMR.ini" [Option] OutsideDriver names: "QPSQL" (the default) takes server,
// database, user and password as the SQL_LINK keys give them; "QSQLITE" takes the database
// as the path of the file, which must exist (a path without its folder: in the program's).

#include "platform/db/DbConnection.h"

#include <QString>

class OutsideConnection {
public:
    static QString Driver();
    // False with the reason in *error (never holding the password).
    static bool Open(db::Connection& connection, const QString& server, const QString& database,
                     const QString& user, const QString& password, QString* error,
                     const QString& driver = Driver());
    // A connection text of "key=value;" pairs under the OLE DB names (Data Source, Initial
    // Catalog, User ID, Password) and an optional Driver (else Driver()). The pairs are
    // read one by one into the parameters; the text never reaches a driver whole.
    static bool OpenConnectString(db::Connection& connection, const QString& text, QString* error);
};
