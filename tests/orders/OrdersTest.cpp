/*
 * Gives the order tests their ground: a loaded person, an open HIS connection and helpers that
 * work on it directly. Set-up runs the base class first, since it uses the data module, and
 * tear-down drops the sheet before the base class takes down its own state.
 */
#include "tests/orders/OrdersTest.h"

#include "orders/Tfm_YiZhu.h"
#include "orders/Tfm_helpwind.h"
#include "platform/db/DbQuery.h"
#include "tests/fixtures/TestEnv.h"
#include "tests/fixtures/his/HisFixture.h"

#include <QTest>

namespace orderstest {

void OrdersTest::SetUp() {
    DoctorTest::SetUp();
    // An ASSERT that fails in the base only returns from the base, so a skip or fatal failure
    // there has to be noticed here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1001")));
    const std::optional<db::ConnectionParams> params =
        pg() ? fixtures::hisPgDb() : std::optional<db::ConnectionParams>(fixtures::hisSqliteDb());
    ASSERT_TRUE(params.has_value());
    ASSERT_TRUE(dmod->ADoCon_Interface.open(*params)) << qPrintable(dmod->ADoCon_Interface.lastError());
}

void OrdersTest::TearDown() {
    sheet.reset();
    Tfm_helpwind::SetHookForTesting(nullptr);
    DoctorTest::TearDown();
}

void OrdersTest::his(const QStringList& statements, const QVariantList& values) {
    for (const QString& sql : statements) {
        db::Query q(&dmod->ADoCon_Interface);
        q.setSql(sql);
        q.setValues(values);
        ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    }
}

QString OrdersTest::hisValue(const QString& sql, const QVariantList& values) {
    db::Query q(&dmod->ADoCon_Interface);
    q.setSql(sql);
    q.setValues(values);
    EXPECT_TRUE(q.open()) << qPrintable(sql) << ": " << qPrintable(q.lastError());
    // No row and a NULL field both give a null QString, which also compares equal to an empty
    // text.
    return q.isEmpty() || q.field(0).isNull() ? QString() : q.field(0).toString();
}

Tfm_YiZhu* OrdersTest::openSheet(const QString& inpatientNo, int admissionCount) {
    sheet = std::make_unique<Tfm_YiZhu>(nullptr, admissionCount, inpatientNo);
    sheet->show();
    sheet->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    return sheet.get();
}

}  // namespace orderstest
