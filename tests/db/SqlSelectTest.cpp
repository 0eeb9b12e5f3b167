/*
 * Checks how a select statement is taken apart, and how identifiers are quoted, on plain strings
 * with no database. One parse yields the single table that could be written back to, or a reason
 * why there is none, and also the result items with their source columns. The quoting cases call
 * SqlIdentifier directly and share nothing with the parser cases.
 */
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqlSelect.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlSelectTest, FindsTheSingleTableOfASelect) {
    struct Case {
        const char* sql;
        const char* table;   // empty: not writable
    };
    const Case cases[] = {
        {"select * from EMR_YHB", "EMR_YHB"},
        {"  SELECT BH, MC FROM Emr_Ks WHERE ZT = ? ORDER BY BH", "Emr_Ks"},
        {"select * from EMR_KS k where k.BH = 1", "EMR_KS"},
        {"select * from EMR_KS as k", "EMR_KS"},
        {"select * from \"EMR_QX\" where \"user\" = ?", "EMR_QX"},
        {"select * from EMR_KS order by BH desc limit 1", "EMR_KS"},
        {"select (select max(BH) from EMR_BQ) as M, BH from EMR_KS", "EMR_KS"},
        {"select * from EMR_KS where BH in (select KSBH from EMR_BQ)", "EMR_KS"},
        {"select * from EMR_KS where MC = 'a from b join c'", "EMR_KS"},
        {"select * from EMR_KS -- from x join y\n where 1 = 1", "EMR_KS"},
        {"select * from EMR_KS a join EMR_BQ b on a.BH = b.KSBH", ""},
        {"select * from EMR_KS a left join EMR_BQ b on a.BH = b.KSBH", ""},
        {"select * from EMR_KS, EMR_BQ", ""},
        {"select * from (select * from EMR_KS) t", ""},
        {"select distinct MC from EMR_KS", ""},
        {"select MC, count(*) from EMR_KS group by MC", ""},
        {"select MC from EMR_KS union select MC from EMR_BQ", ""},
        {"update EMR_KS set MC = ?", ""},
        {"select 1", ""},
    };
    for (const Case& c : cases) {
        const db::SqlSelect s = db::SqlSelect::parse(QString::fromUtf8(c.sql));
        EXPECT_EQ(s.table().toStdString(), c.table) << c.sql;
        // A refused statement must give both an empty table and a reason; a join, for example,
        // fails here if the reason is left blank.
        if (!*c.table) {
            EXPECT_FALSE(s.reason().isEmpty()) << c.sql;
        }
    }
}

TEST(SqlSelectTest, MapsResultNamesToColumns) {
    const db::SqlSelect s = db::SqlSelect::parse(QStringLiteral(
        "select k.BH, MC as 名称, NL + 1 as N1, \"user\", ZT Z, coalesce(CJ, 0) from EMR_KS k where BH = ?"));
    ASSERT_TRUE(s.isSingleTable());
    struct Want {
        const char* name;
        const char* column;
    };
    // An alias wins as the name, with or without "as": "ZT Z" gives Z over ZT. A computed item has
    // no column, so "NL + 1 as N1" keeps only its name, and the coalesce without an alias has
    // neither.
    const Want want[] = {{"BH", "BH"}, {"名称", "MC"}, {"N1", ""}, {"user", "user"}, {"Z", "ZT"}, {"", ""}};
    ASSERT_EQ(s.items().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.items()[i].name, QString::fromUtf8(want[i].name)) << i;
        EXPECT_EQ(s.items()[i].column, QString::fromUtf8(want[i].column)) << i;
    }
    // The from text keeps the alias and ends before the where clause.
    EXPECT_EQ(s.fromText(), QStringLiteral("EMR_KS k"));
}

TEST(SqlSelectTest, QuotesOnlyReservedWordsInLowerCase) {
    EXPECT_EQ(db::SqlIdentifier::quoted(QStringLiteral("USER")), QStringLiteral("\"user\""));
    EXPECT_EQ(db::SqlIdentifier::quoted(QStringLiteral("Order")), QStringLiteral("\"order\""));
    EXPECT_EQ(db::SqlIdentifier::quoted(QStringLiteral("group")), QStringLiteral("\"group\""));
    // A name already in quotes is not quoted a second time.
    EXPECT_EQ(db::SqlIdentifier::quoted(QStringLiteral("\"user\"")), QStringLiteral("\"user\""));
    // Names that are not reserved come back with their case untouched.
    EXPECT_EQ(db::SqlIdentifier::quoted(QStringLiteral("ZhuYuanNo")), QStringLiteral("ZhuYuanNo"));
    EXPECT_EQ(db::SqlIdentifier::quoted(QStringLiteral("姓名")), QStringLiteral("姓名"));
}

}  // namespace
