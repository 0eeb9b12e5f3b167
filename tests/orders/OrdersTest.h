#pragma once
// An order sheet test on either engine: the demo database as the system's own, the
// stand-in HIS (tests/fixtures/his) as the data module's HIS connection, logged in as
// 1001 (张明, 内科). Stay 2024000101/1 has orders of every kind, 2024000102/1 none.

#include "orders/Tfm_YiZhu.h"
#include "tests/doctor/DoctorTest.h"

#include <memory>


namespace orderstest {

const QString kStay = QStringLiteral("2024000101");
const QString kEmptyStay = QStringLiteral("2024000102");

class OrdersTest : public doctortest::DoctorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Statements and reads on the HIS.
    void his(const QStringList& statements, const QVariantList& values = {});
    QString hisValue(const QString& sql, const QVariantList& values = {});
    // The sheet of a stay, shown and active so that keys reach its grids.
    Tfm_YiZhu* openSheet(const QString& inpatientNo = kStay, int admissionCount = 1);

    std::unique_ptr<Tfm_YiZhu> sheet;
};

}  // namespace orderstest
