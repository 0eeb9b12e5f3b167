/*
 * Puts the same value and pattern pairs to the in-process matcher and to a live engine and demands
 * equal answers, so the engine is the reference and no expected result is written down. A second
 * group needs no database and pins which patterns canMatch accepts.
 */
#include "platform/db/SqlLike.h"
#include "tests/db/DbTestBase.h"

namespace {

class SqlLikeTest : public DbEngineTest {};

// The comparison here against the engine's own: SQLite's like, PostgreSQL's ilike.
TEST_P(SqlLikeTest, MatchesAsTheDatabaseDoes) {
    const struct {
        const char* value;
        const char* pattern;
    } cases[] = {
        {"张伟", "%张%"},      {"王张", "%张%"},       {"李娜", "%张%"},       {"Z007", "%z007%"},
        {"z007", "%Z00_%"},    {"Z0071", "%Z00_%"},    {"Z07", "%Z00_%"},      {"A1", "%1%"},
        {"+1", "%+1%"},        {"", "%1%"},            {"ab", "a%b"},          {"acb", "a%b"},
        {"abc", "a%b"},        {"aXbXb", "%a%b"},      {"100%", "%0%%"},       {"糖尿病", "%糖_病%"},
        {"糖病", "%糖_病%"},   {"ÉCOLE", "%école%"},   {"Ωμέγα", "%ΩΜ%"},      {"𠀀字", "_字"},
        {"欧'文", "%'%"},       {"a_b", "%_b%"},        {"Straße", "%STRASSE%"}, {"  x  ", "%x%"},
    };
    db::Query q(&con);
    q.setSql(isPg() ? QStringLiteral("select case when ? ilike ? then 1 else 0 end")
                    : QStringLiteral("select case when ? like ? then 1 else 0 end"));
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value), pattern = QString::fromUtf8(c.pattern);
        // The SQL is set once and only the bound values change per pair: value first, pattern
        // second.
        q.setValues({value, pattern});
        ASSERT_TRUE(q.open()) << q.lastError().toStdString();
        // The engine's 1 or 0 becomes a bool; GetParam() tells the matcher whose rules to follow.
        EXPECT_EQ(db::SqlLike::matches(value, pattern, GetParam()), q.field(0).toInt() == 1) << c.value << " / " << c.pattern;
    }
}

TEST(SqlLikeRules, PatternsLeftToTheDatabase) {
    EXPECT_TRUE(db::SqlLike::canMatch(QStringLiteral("%张%")));
    EXPECT_TRUE(db::SqlLike::canMatch(QStringLiteral("%_%")));
    // Empty matches (a null never would) and the escape PostgreSQL reads in a backslash.
    EXPECT_FALSE(db::SqlLike::canMatch(QStringLiteral("%%%")));
    EXPECT_FALSE(db::SqlLike::canMatch(QString()));
    // After C++ unescaping the pattern is %a\_b%, with a single backslash.
    EXPECT_FALSE(db::SqlLike::canMatch(QStringLiteral("%a\\_b%")));
}

EMR_BOTH_ENGINES(SqlLikeTest);

}  // namespace
