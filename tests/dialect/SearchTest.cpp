/*
 * Checks the patient search: a list of twelve filter texts goes in, and the stays must come back
 * in an exact order. Each case starts from the same default filters, replaces a few and compares
 * the rows as "zyh/count". The expected stays follow from the fixture's beds, dates, states and
 * doctors.
 */
#include "tests/dialect/DialectFixture.h"

#include "platform/db/DbQuery.h"

#include <gtest/gtest.h>

namespace {

using namespace dialecttest;

class SearchTest : public DialectTest {};

struct SearchCase {
    const char* name;
    QMap<int, QString> boxes;   // filter number (1 to 12) → text, over the defaults
    QStringList stays;          // "zyh/count" in row order
    WS ws = WS::Doctor;
};

TEST_P(SearchTest, TheTwelveFiltersAndTheirOrder) {
    const QString z1 = QStringLiteral("Z001/1"), z1b = QStringLiteral("Z001/2"), z2 = QStringLiteral("Z002/1"),
                  z3 = QStringLiteral("Z003/1");
    // Beds 01, 02, 03 and 07, the reverse of insertion order for the first two stays. Rows are
    // compared unsorted, so the order is part of each case.
    const QStringList all{z2, z1, z3, z1b};   // department 01 by bed
    // A day as upper limit includes the whole day: with 2024-03-10 the stay Z001/1, admitted at
    // 10:00, still counts. Filters combine, so "BA00" in box 1 and "2" in box 8 leave only BA002.
    // Text that is no date finds nothing, whereas blanks are as good as an empty box.
    const std::vector<SearchCase> cases = {
        {"all boxes empty", {}, all},
        {"boxes of blanks add nothing", {{1, QStringLiteral("  ")}, {3, QStringLiteral(" ")}, {4, QStringLiteral(" ")},
                                         {6, QStringLiteral(" ")}, {10, QStringLiteral(" ")}}, all},
        {"state", {{7, QStringLiteral("在院")}}, {z1, z1b}},
        {"state trimmed", {{7, QStringLiteral(" 出院 ")}}, {z2}},
        {"empty state", {{7, QString()}}, {z3}},
        {"case number, any case", {{1, QStringLiteral("ba001")}}, {z1, z1b}},
        {"both case numbers", {{1, QStringLiteral("BA00")}, {8, QStringLiteral("2")}}, {z2}},
        {"inpatient number", {{2, QStringLiteral("001")}}, {z1, z1b}},
        {"name", {{3, QStringLiteral("李")}}, {z2}},
        {"name as SQL", {{3, QStringLiteral("' or '1'='1")}}, {}},
        {"bed", {{5, QStringLiteral("3")}}, {z3}},
        {"admitted up to a day, 10:00 of it included", {{6, QStringLiteral("2024-03-10")}}, {z2, z1}},
        {"admitted from a day", {{4, QStringLiteral("2024-03-10")}}, {z1, z3, z1b}},
        {"admitted on one day", {{4, QStringLiteral("2024-03-10")}, {6, QStringLiteral("2024-03-10")}}, {z1}},
        {"a date written with slashes", {{6, QStringLiteral("2024/3/10")}}, {z2, z1}},
        {"a box that holds no date", {{4, QStringLiteral("abc")}}, {}},
        {"discharged on one day", {{10, QStringLiteral("2024-03-15")}, {11, QStringLiteral("2024-03-15")}}, {z2}},
        {"discharged before", {{11, QStringLiteral("2024-03-14")}}, {}},
        {"another department", {{9, QStringLiteral("02")}}, {QStringLiteral("Z004/1")}},
        {"empty department", {{9, QString()}}, {QStringLiteral("Z005/1")}},
        {"attending doctor", {{12, QStringLiteral("D02")}}, {z2, z1b}},
        {"the nurse has no doctor box", {{12, QStringLiteral("D02")}}, all, WS::Nurse},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        as(c.ws);
        // Boxes 7 and 12 start at 全部, which sets no limit, and box 9 at department 01. An empty
        // text there is a filter of its own: an empty box 7 finds Z003, whose state is empty, and
        // an empty box 9 finds Z005.
        QStringList filters(12);
        filters[6] = QStringLiteral("全部");
        filters[8] = QStringLiteral("01");
        filters[11] = QStringLiteral("全部");
        // The cases number the boxes from 1, the list counts from 0.
        for (auto it = c.boxes.begin(); it != c.boxes.end(); ++it) filters[it.key() - 1] = it.value();
        db::Query q;
        dbo->SearchPatients(q, filters);
        QStringList stays;
        for (int r = 0; r < q.recordCount(); ++r)
            stays << q.value(r, q.fieldIndex(QStringLiteral("ZhuYuanNo"))).toString() + QLatin1Char('/') +
                         q.value(r, q.fieldIndex(QStringLiteral("ruyuancount"))).toString();
        EXPECT_EQ(stays, c.stays);
        // Checked even for cases without rows, because the columns must be there when nothing is
        // found.
        for (const char* f : {"PeopleName", "Sex", "PeopleEmrState", "chuanghao", "photo", "GuiDang", "BingAnHao",
                              "ZhuZhiYiShengUid", "ZhuZhiYiShengName"})
            EXPECT_TRUE(q.hasField(QLatin1String(f))) << f;
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

EMR_BOTH_ENGINES(SearchTest);

}  // namespace
