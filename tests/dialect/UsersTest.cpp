/*
 * Checks the login by card and password, the upgrade of stored password hashes, and the user lists
 * and lookups. CheckPassword depends on the workstation set by as() and on the stored row, and it
 * also writes: a right password replaces an old hash. The hash test therefore reads MM straight
 * from EMR_YHB around the calls, and its steps cannot change places.
 */
#include "tests/dialect/DialectFixture.h"

#include "platform/db/DbQuery.h"
#include "platform/os/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

using namespace dialecttest;

class UsersTest : public DialectTest {};

struct PasswordCase {
    const char* name;
    WS ws;
    QString card, password;
    bool accepted;
};

TEST_P(UsersTest, CheckPasswordAdmitsOnlyEnabledUsersOfTheWorkstation) {
    const QString pw = QStringLiteral("pw");
    // The user must be enabled, be flagged for the workstation and give the right password; a null
    // flag counts as no. A01 is refused as a doctor and admitted as an administrator with the same
    // password, so the flag makes the difference. PW differs from pw in case only, and the SQL
    // text given as a card has to match no user.
    const std::vector<PasswordCase> cases = {
        {"right password", WS::Doctor, QStringLiteral("D01"), pw, true},
        {"wrong password", WS::Doctor, QStringLiteral("D01"), QStringLiteral("PW"), false},
        {"unknown card", WS::Doctor, QStringLiteral("D99"), pw, false},
        {"null password, empty typed", WS::Doctor, QStringLiteral("D02"), QString(), true},
        {"null password, something typed", WS::Doctor, QStringLiteral("D02"), pw, false},
        {"disabled user", WS::Doctor, QStringLiteral("D03"), pw, false},
        {"disabled user elsewhere", WS::Nurse, QStringLiteral("D03"), pw, false},
        {"null enabled flag", WS::Doctor, QStringLiteral("X01"), pw, false},
        {"no doctor flag", WS::Doctor, QStringLiteral("N01"), pw, false},
        {"nurse on the nurse workstation", WS::Nurse, QStringLiteral("N01"), pw, true},
        {"doctor on the nurse workstation", WS::Nurse, QStringLiteral("D01"), pw, false},
        {"null doctor flag", WS::Doctor, QStringLiteral("A01"), pw, false},
        {"administrator", WS::Administration, QStringLiteral("A01"), pw, true},
        {"records office", WS::RecordsOffice, QStringLiteral("A01"), pw, true},
        {"card as SQL", WS::Doctor, QStringLiteral("D01' or '1'='1"), pw, false},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        as(c.ws);
        EXPECT_EQ(dbo->CheckPassword(c.card, c.password), c.accepted);
    }
}

TEST_P(UsersTest, AnOldHashIsReplacedByArgon2idAtTheFirstRightPassword) {
    // The fixture's users carry the older PBKDF2 form.
    const auto stored = [&](const QString& card) {
        db::Query q(&dbo->MainConnection);
        q.setSql(QStringLiteral("select MM from EMR_YHB where GZKH = ?"));
        q.setValues({card});
        // EXPECT and not ASSERT, since a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(q.open());
        return q.field(0).toString();
    };
    const QString old = stored(QStringLiteral("D01"));
    // Without an old hash at the start, the later steps would prove no replacement.
    ASSERT_TRUE(os::needsRehash(old));
    as(WS::Doctor);
    // A wrong password and a refused user change nothing.
    EXPECT_FALSE(dbo->CheckPassword(QStringLiteral("D01"), QStringLiteral("PW")));
    EXPECT_EQ(stored(QStringLiteral("D01")), old);
    const QString disabled = stored(QStringLiteral("D03"));
    EXPECT_FALSE(dbo->CheckPassword(QStringLiteral("D03"), QStringLiteral("pw")));
    EXPECT_EQ(stored(QStringLiteral("D03")), disabled);
    // The right one logs in with the old hash once and leaves today's behind.
    EXPECT_TRUE(dbo->CheckPassword(QStringLiteral("D01"), QStringLiteral("pw")));
    const QString fresh = stored(QStringLiteral("D01"));
    EXPECT_TRUE(fresh.startsWith(QLatin1String("$argon2id$"))) << qPrintable(fresh);
    EXPECT_FALSE(os::needsRehash(fresh));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("pw"), fresh));
    EXPECT_TRUE(dbo->CheckPassword(QStringLiteral("D01"), QStringLiteral("pw")));
    // Equal text means that the second login did not hash again: a new hash would carry a new salt
    // and differ.
    EXPECT_EQ(stored(QStringLiteral("D01")), fresh);
    // A user without a password stays without one.
    EXPECT_TRUE(dbo->CheckPassword(QStringLiteral("D02"), QString()));
    // Read directly and not through stored(), whose toString() makes a null and an empty string
    // look alike.
    db::Query q(&dbo->MainConnection);
    q.setSql(QStringLiteral("select MM from EMR_YHB where GZKH = 'D02'"));
    ASSERT_TRUE(q.open());
    EXPECT_TRUE(q.field(0).isNull());
}

TEST_P(UsersTest, AuthorisingThroughThePersonRefusesADisabledUser) {
    CPerson authoriser;
    // This person is separate from the fixture's own and is given the database before the first
    // CheckPassword.
    authoriser.SetDataBase(dbo.get());
    EXPECT_TRUE(authoriser.CheckPassword(QStringLiteral("D01"), QStringLiteral("pw")));
    EXPECT_FALSE(authoriser.CheckPassword(QStringLiteral("D03"), QStringLiteral("pw")));
    EXPECT_FALSE(authoriser.CheckPassword(QStringLiteral("N01"), QStringLiteral("pw")));
}

TEST_P(UsersTest, LoginListsTheEnabledUsersOfTheWorkstation) {
    const std::vector<std::pair<WS, QStringList>> cases = {
        {WS::Doctor, {QStringLiteral("D01"), QStringLiteral("D02")}},
        {WS::Nurse, {QStringLiteral("N01")}},
        {WS::Administration, {QStringLiteral("A01")}},
        {WS::RecordsOffice, {QStringLiteral("A01")}},
    };
    for (const auto& [ws, cards] : cases) {
        as(ws);
        db::Query q;
        dbo->OpenDoctorUsers(q);
        // Only the result is sorted, so the cards in the table above have to be written in
        // ascending order. D02 is listed although it has no password; the disabled D03 and X01
        // with its null flag are not.
        EXPECT_EQ(sorted(column(q, QStringLiteral("GZKH"))), cards) << TDialectDataBase::FlagColumn(ws).toStdString();
    }
}

TEST_P(UsersTest, NameAndDepartmentOfEnabledUsersOnly) {
    struct Case {
        QString card, name, department;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("D01"), QStringLiteral("张医生"), QStringLiteral("内科")},
        {QStringLiteral("A01"), QStringLiteral("钱管理"), QStringLiteral("外科")},
        {QStringLiteral("D03"), {}, {}},
        {QStringLiteral("D99"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card.toStdString());
        db::Query name, department;
        dbo->OpenUserName(name, c.card);
        dbo->OpenUserDepartment(department, c.card);
        // An empty expectation stands for no row at all, not for a row with an empty name.
        EXPECT_EQ(column(name, QStringLiteral("姓名")), c.name.isEmpty() ? QStringList() : QStringList{c.name});
        EXPECT_EQ(column(department, QStringLiteral("科室名称")),
                  c.department.isEmpty() ? QStringList() : QStringList{c.department});
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

EMR_BOTH_ENGINES(UsersTest);

}  // namespace
