/*
 * Swaps the database object the station fixture made for one with the records office options, on
 * the same connection parameters, and adds a clerk with chosen rights when a test asks for one.
 */
#include "tests/records/RecordsTest.h"

#include "core/TAccessDateBase.h"
#include "core/TSqlDateBase.h"
#include "platform/os/PasswordHash.h"

namespace recordstest {

void RecordsTest::SetUp() {
    StationTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before dmod is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(dmod->ProductNo, 3);
    // The records office's own database object: statements in their own transactions, a
    // failed one answered silently to the caller.
    const db::ConnectionParams params = dmod->db->MainConnection.params();
    std::unique_ptr<TDataBase> database;
    if (pg())
        database = std::make_unique<TSqlDateBase>(TDataBase::Options::RecordsOffice());
    else
        database = std::make_unique<TAccessDateBase>(TDataBase::Options::RecordsOffice());
    // params is a copy and outlives the old object. If the new connection fails to open, the
    // assertion returns and dmod->db stays empty.
    dmod->db.reset();
    ASSERT_TRUE(database->MainConnection.open(params)) << qPrintable(database->MainConnection.lastError());
    dmod->db = std::move(database);
}

void RecordsTest::addClerk(const QStringList& rights) {
    run({QStringLiteral("insert into EMR_YHB (GZKH, XM, MM, zt, archivedesk, DoctorWorkStation, caredesk, SysManager,"
                        " qxzid, KBBH, powergroupid) values ('3001', '周敏', ?, 1, 1, 0, 0, 0, '3', '1', 1)")},
        {os::hashPassword(QStringLiteral("3001"))});
    // One row for each right; the default empty list leaves the clerk with the user row alone.
    for (const QString& right : rights)
        run({QStringLiteral("insert into EMR_YHBQX (gzkh, qxid) values ('3001', ?)")}, {right});
}

}  // namespace recordstest
