/*
 * Checks that the temperature chart puts single readings into the row of their day and the column
 * of their kind and time window. SetUp adds chart headers and readings for two stays to the
 * fixture's hospital; build() names the stay, opens the chart and indexes its rows by date, and
 * the tests look cells up through that index. The stay must be set before the chart opens, since
 * OpenTemperatureChart receives only the query.
 */
#include "tests/dialect/DialectFixture.h"

#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"

#include <gtest/gtest.h>

namespace {

using namespace dialecttest;

class ChartTest : public DialectTest {
protected:
    void SetUp() override {
        DialectTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from the base, so it has to be
        // tested again before anything is inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        db::Connection& c = dbo->MainConnection;
        dialecttest::insertRows(c, QStringLiteral("EMR_TWDLXB"), {"BH", "MC"}, {{19, "转床"}, {20, "出院"}});
        // The readings below carry ZYH but no admission count, so ZYCS is what ties a chart to an
        // admission: Z001 to its first, Z009 to its second.
        dialecttest::insertRows(c, QStringLiteral("EMR_TWDB"), {"ZYH", "ZYCS"}, {{"Z001", 1}, {"Z009", 2}});
        const QVariant noTime(QMetaType::fromType<QString>());
        const QVariant noDate(QMetaType::fromType<QDateTime>());
        const QDateTime d1 = at("2024-03-10T00:00:00"), d2 = at("2024-03-11T00:00:00");
        // kinds: 1 口表, 4 脉搏, 6 呼吸, 7 血压, 9 排出大便, 12 体重, 15 手术, 16 分娩, 17 转科, 18 死亡, 19 转床, 20 出院
        const QList<QVariantList> readings = {
            {"Z001", d1, "04:59:59", 1, "36.1", noTime, noTime},
            {"Z001", d1, "05:00:00", 1, "36.2", noTime, noTime},
            {"Z001", d1, "08:59:59", 1, "36.2", noTime, noTime},
            {"Z001", d1, "09:00:00", 1, "36.3", noTime, noTime},
            {"Z001", d1, "23:59:59", 1, "36.6", noTime, noTime},
            {"Z001", d1, "8:30", 1, "37.9", noTime, noTime},
            {"Z001", d1, noTime, 1, "38.0", noTime, noTime},
            {"Z001", d1, "12:59:59", 7, "120/80", noTime, noTime},
            {"Z001", d1, "13:00:00", 7, "110/70", noTime, noTime},
            {"Z001", d1, "10:00:00", 4, "80", noTime, noTime},
            {"Z001", d1, "10:00:00", 6, "abc", noTime, noTime},
            {"Z001", d1, "8:30", 12, " 60.5 ", noTime, noTime},
            {"Z001", d1, "10:00:00", 9, "1/E", noTime, noTime},
            {"Z001", d1, "14:20:00", 15, noTime, noTime, "2024-03-10 14:20:00"},
            {"Z001", d1, "15:00:00", 17, noTime, "转入外科", noTime},
            {"Z001", d1, "15:00:00", 19, noTime, "3床", noTime},
            {"Z001", d2, "09:30:00", 20, noTime, noTime, "2024-03-11 09:30:00"},
            {"Z001", d2, "06:00:00", 16, noTime, "顺产", noTime},
            {"Z001", d2, "07:00:00", 18, noTime, "抢救无效", noTime},
            {"Z001", noDate, "10:00:00", 1, "36.9", noTime, noTime},
            {"Z009", at("2024-05-01T00:00:00"), "10:00:00", 1, "37", noTime, noTime},
        };
        QList<QVariantList> rows;
        for (QVariantList r : readings) rows << (r << QStringLiteral("一病区") << QStringLiteral("02"));
        dialecttest::insertRows(c, QStringLiteral("EMR_TWDB_DT"),
                                {"ZYH", "RQ", "SJ", "CLBH", "CLSZ", "QTSM", "JLRQSJ", "BQMC", "CW"}, rows);
    }
    // The chart rows by date ("" for the row without one).
    QMap<QString, int> build(const QString& zyh, const QString& count, db::Query& q) {
        dialect().SetCurrentStay(zyh, count);
        dbo->OpenTemperatureChart(q);
        QMap<QString, int> byDate;
        // A row whose RQ is null gives an invalid date with empty text, hence the "" key. Two rows
        // of one date would share a key and the later index would win, so the map cannot reveal a
        // doubled day.
        for (int r = 0; r < q.recordCount(); ++r)
            byDate[db::DbValue::toDateTime(q.value(r, q.fieldIndex(QStringLiteral("RQ")))).date().toString(Qt::ISODate)] = r;
        return byDate;
    }
};

// The two 36.2 readings, at 05:00:00 and 08:59:59, mark both ends of the KB2 window; 04:59:59
// still belongs to KB1 and 09:00:00 already to KB3. The temperatures at "8:30" and without a time,
// 37.9 and 38.0, are expected in no cell, while the weight at "8:30" still reaches TZ, which is
// not split by time.
TEST_P(ChartTest, ReadingsLandInTheirWindows) {
    db::Query q;
    const QMap<QString, int> rows = build(QStringLiteral("Z001"), QStringLiteral("1"), q);
    // An ASSERT, because rows.value() answers 0 for an absent date and the lookups below would
    // then quietly read the first row.
    ASSERT_EQ(rows.keys(), (QStringList{"", "2024-03-10", "2024-03-11"}));
    const auto v = [&](const QString& date, const char* col) {
        return q.value(rows.value(date), q.fieldIndex(QLatin1String(col)));
    };
    const QString day = QStringLiteral("2024-03-10");
    struct Cell {
        const char* column;
        QVariant value;   // invalid: empty
    };
    const std::vector<Cell> cells = {
        {"KB1", 36.1}, {"KB2", 36.2}, {"KB3", 36.3}, {"KB4", {}}, {"KB5", {}}, {"KB6", 36.6},
        {"MB3", 80.0}, {"HX3", 0.0}, {"HX2", {}}, {"TZ", 60.5}, {"GB1", {}}, {"YB1", {}},
        {"XY1", "120/80"}, {"XY2", "110/70"}, {"PCDB", "1/E"}, {"ZKLR", "转入外科"}, {"ZCLR", "3床"},
        {"BQMC", "一病区"}, {"CW", "02"}, {"CYRQ", {}}, {"ZKRQ", {}},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.column);
        const QVariant got = v(day, c.column);
        if (!c.value.isValid()) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        } else if (c.value.typeId() == QMetaType::Double) {
            EXPECT_NEAR(got.toDouble(), c.value.toDouble(), 1e-4);
            EXPECT_FALSE(got.isNull());
        } else {
            EXPECT_EQ(got.toString(), c.value.toString());
        }
    }
    EXPECT_EQ(db::DbValue::toDateTime(v(day, "SSRQ")), at("2024-03-10T14:20:00"));
    const QString next = QStringLiteral("2024-03-11");
    EXPECT_EQ(db::DbValue::toDateTime(v(next, "CYRQ")), at("2024-03-11T09:30:00"));
    EXPECT_EQ(v(next, "FMLR").toString(), QStringLiteral("顺产"));
    EXPECT_EQ(v(next, "SWLR").toString(), QStringLiteral("抢救无效"));
    EXPECT_TRUE(v(next, "KB2").isNull());
    // The reading without a date gives a row with nothing in it.
    EXPECT_TRUE(v(QString(), "KB3").isNull());
    EXPECT_TRUE(v(QString(), "BQMC").isNull());
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(ChartTest, TheStaysOwnAdmissionCount) {
    struct Case {
        QString zyh, count;
        QStringList dates;
    };
    const std::vector<Case> cases = {
        {"Z009", "2", {"2024-05-01"}},
        {"Z009", "1", {}},
        {"Z001", "2", {}},
        {"Z404", "1", {}},
    };
    // Z001's chart is opened first so that there are rows which a later build on the same
    // connection could wrongly leave behind.
    db::Query first;
    build(QStringLiteral("Z001"), QStringLiteral("1"), first);
    for (const Case& c : cases) {
        SCOPED_TRACE((c.zyh + c.count).toStdString());
        db::Query q;
        EXPECT_EQ(build(c.zyh, c.count, q).keys(), c.dates) << "no row of an earlier stay stays behind";
    }
    db::Query q;
    build(QStringLiteral("Z009"), QStringLiteral("2"), q);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_NEAR(q.field(QStringLiteral("KB3")).toDouble(), 37.0, 1e-6);
}

EMR_BOTH_ENGINES(ChartTest);

}  // namespace
