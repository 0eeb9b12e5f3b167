/*
 * Checks how version texts are ordered and how the stored version of a product is read from the
 * table ver. The second test takes one database through three stages, without the table, with a
 * table that lacks the column product, and with one row for each of two products, so its steps
 * depend on their order.
 */
#include "core/VersionText.h"
#include "tests/upgrade/UpgradeTestDb.h"

#include <gtest/gtest.h>

namespace {

// sign is 1 when a is the later version, -1 when b is, and 0 when they are equal.
struct Case {
    const char* a;
    const char* b;
    int sign;
};

TEST(VersionText, ComparesNumericParts) {
    const Case cases[] = {
        {"4.10.0", "4.6.2", 1},   {"4.6.2", "4.10.0", -1}, {"6.3.4.0", "6.3.4.0", 0}, {"5.9.10", "5.9.3", 1},
        {"4.6.2.0", "4.6.2", 0},  {"4.6.2.1", "4.6.2", 1}, {"", "1", -1},             {"", "", 0},
        {"1", "4.4.8", -1},       {"", "0.0.1", -1},       {" 5.0.0 ", "5.0.0", 0},   {"10.0", "9.99.99", 1},
    };
    for (const Case& c : cases) {
        const int got = VersionText::Compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Reduces the result to its sign, since only that is checked: 4 gives 1 - 0 = 1 and -4
        // gives 0 - 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(VersionText, ReadsTheProgramsRow) {
    db::ConnectionParams p = upgradetest::oldSqliteDb();
    auto dmod = upgradetest::dataModule(p, 2, QStringLiteral("6.3.4.0"));
    db::Connection& c = dmod->db->MainConnection;
    EXPECT_EQ(VersionText::ReadStored(*dmod->db, 0), QString()) << "no table ver";

    upgradetest::run(c, {QStringLiteral("create table ver (id integer primary key autoincrement, ver varchar(50))"),
                         QStringLiteral("insert into ver (ver) values ('1')")});
    EXPECT_EQ(VersionText::ReadStored(*dmod->db, 3), QStringLiteral("1")) << "without product the first row counts";

    upgradetest::run(c, {QStringLiteral("alter table ver add column product integer"),
                         QStringLiteral("insert into ver (ver, product) values ('5.0.0', 3)"),
                         QStringLiteral("insert into ver (ver, product) values ('6.3.4.0', 0)")});
    EXPECT_EQ(VersionText::ReadStored(*dmod->db, 0), QStringLiteral("6.3.4.0"));
    EXPECT_EQ(VersionText::ReadStored(*dmod->db, 3), QStringLiteral("5.0.0"));
    // The old row "1" has a null product since the column was added, and it no longer stands in
    // for a product without a row of its own.
    EXPECT_EQ(VersionText::ReadStored(*dmod->db, 1), QString());
}

}  // namespace
