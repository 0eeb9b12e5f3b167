#pragma once
// A small hospital for the dialect operations: two departments, users of every
// workstation flag, business categories and items (enabled, disabled, one department's
// own, the nursing ones), templates of each kind, department sets, stays, records,
// nursing records and page marks. Runs on both engines through EngineTest.

#include "core/CPerson.h"
#include "core/TDialectDataBase.h"
#include "tests/core/EngineTest.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace dialecttest {

using WS = TDialectDataBase::Workstation;

// Inserts rows with bound values; a failing row fails the test.
void insertRows(db::Connection& c, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows);

class DialectTest : public coretest::EngineTest {
protected:
    void SetUp() override;

    TDialectDataBase& dialect() { return *static_cast<TDialectDataBase*>(dbo.get()); }
    void as(TDialectDataBase::Workstation ws) { dialect().SetWorkstation(ws); }

    // The values of one column of every row the query holds, in row order, as text.
    static QStringList column(db::Query& q, const QString& name);
    // Runs a returned statement and answers the column of its rows.
    QStringList rowsOf(const TDataBase::Statement& st, const QString& name);
    QStringList sorted(QStringList list) const {
        list.sort();
        return list;
    }
    int count(const QString& sql, const QVariantList& values = {});

    static QDateTime at(const char* text) { return QDateTime::fromString(QLatin1String(text), Qt::ISODate); }

    CPerson person;   // 张医生 of department 01 (内科)
};

}  // namespace dialecttest
