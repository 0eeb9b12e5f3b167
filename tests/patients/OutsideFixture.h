#pragma once
// Outside databases for the interface import and the HIS synchroniser: a fresh SQLite file
// or PostgreSQL database of the test's engine, reached as the programs reach them (the
// OutsideDriver setting, server and database texts), with the tables a test creates.

#include "platform/db/DbConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

class StayList;

namespace pattest {

// "yyyy-MM-dd HH:mm"
inline QDateTime at(const char* text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The items of a stay list as "zyh/count", in list order.
QStringList listedStays(const StayList* list);

struct OutsideDb {
    db::ConnectionParams params;
    QString server() const;     // "host,port" on PostgreSQL, empty for a file
    QString database() const;   // the database name, or the file's path
    // The "key=value;" connection text of JK_CON.connectstring.
    QString connectString() const;
};

// Sets OutsideDriver for the engine; false with a test failure when no database can be made.
bool makeOutsideDb(bool pg, OutsideDb* out);
// Runs the statements on the database; a failure fails the test.
void outsideExec(const OutsideDb& d, const QStringList& statements, const QVariantList& values = {});

// The 'JK' interface of the tests: the interface database with JK_DZ, a source database
// with the patients table zy_brxx, and the rows of EMR_InterfaceConfig, JK_LX and JK_CON
// in our database (through `ours`). The source rows are the tests' own.
struct JkInterface {
    OutsideDb iface, source;
};
bool makeJkInterface(db::Connection& ours, bool pg, JkInterface* out);
// One source patient: (zyh, count, name, sex, bed, state, admitted, discharged, dept, doctor, age).
void addSourcePatient(const OutsideDb& source, const QVariantList& row);

// The HIS of the synchroniser: his_brxx, and its mapping in Emr_HisInterfaceSet.
bool makeHis(db::Connection& ours, bool pg, OutsideDb* out);
// (zyh, count, name, sex, dept, doctor, bed, state, discharged, admitted)
void addHisStay(const OutsideDb& his, const QVariantList& row);

}  // namespace pattest
