/*
 * Types rows into the long-term and temporary order sheets and checks the records or messages that
 * come out. Most of the work is table driven: runCases writes one case into row 1, runs the check
 * of that sheet, and compares either the first new order held by the engine or the message box and
 * the cell the cursor was moved to. The two field functions turn a record's members into text so
 * that one table can name them freely. The last test goes through the save button instead, with
 * several rows, and then checks a sheet of loaded orders.
 */
#include "orders/TEmr_Yz.h"
#include "orders/Tfm_YiZhu.h"
#include "tests/orders/OrdersTest.h"

#include <QTabWidget>
#include <functional>
#include <map>

namespace orderstest {
namespace {

using Cells = std::vector<std::pair<int, const char*>>;
using Fields = std::vector<std::pair<const char*, const char*>>;

// A row to check and what it gives: the record's fields, or a message at a column.
struct Case {
    const char* name;
    // Column and text pairs, written after the doctor and time stamps, so a case can overwrite a
    // stamp, as the bad time cases do.
    Cells cells;
    // Only the fields listed are compared. What a case leaves out is not checked, so a new rule
    // about a field needs its own entry.
    Fields fields;
    // When set, the check must fail with a single box that begins with this text; when null, it
    // must succeed without a box.
    const char* message = nullptr;
    // The column the cursor must end on after a failure; it is not read for a case that succeeds.
    int col = -1;
};

// The lambdas hold a reference to the record and are called before the function returns, so none
// outlives it. An unknown name makes map::at throw, so a misspelt field fails the test and does
// not compare as empty. Numbers pass through QString::number, hence 250 and 0.5 in the tables
// without trailing zeros.
QString longTermField(const TCzDate& r, const QString& name) {
    const std::map<QString, std::function<QString()>> fields = {
        {"YZXM", [&] { return r.YZXM; }}, {"HLJB", [&] { return r.HLJB; }}, {"YS", [&] { return r.YS; }},
        {"BQ", [&] { return r.BQ; }},     {"ZL", [&] { return r.ZL; }},     {"ZKZL", [&] { return r.ZKZL; }},
        {"ZXKS", [&] { return r.ZXKS; }}, {"YP", [&] { return r.YP; }},     {"YF", [&] { return r.YF; }},
        {"YL", [&] { return QString::number(r.YL); }},                      {"JL", [&] { return QString::number(r.JL); }},
        {"JLDW", [&] { return r.JLDW; }}, {"QT", [&] { return r.QT; }},     {"BZ", [&] { return r.BZ; }},
        {"ZBBZ", [&] { return r.ZBBZ; }}, {"JJBZ", [&] { return r.JJBZ; }}, {"KSYS", [&] { return r.KSYS; }},
        {"ZT", [&] { return r.ZT; }},     {"YXBZ", [&] { return r.YXBZ; }}, {"LOGNO", [&] { return r.LOGNO; }},
        {"HH", [&] { return QString::number(r.HH); }},
        {"KSSJ", [&] { return r.KSSJ.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }},
    };
    return fields.at(name)();
}

// The counterpart for temporary orders, whose record has other members. LOGNO, HH and YXBZ have no
// entry here, so a temporary case that names one of them would throw.
QString temporaryField(const LzDate& r, const QString& name) {
    const std::map<QString, std::function<QString()>> fields = {
        {"YZXM", [&] { return r.YZXM; }}, {"HYXM", [&] { return r.HYXM; }}, {"TSJC", [&] { return r.TSJC; }},
        {"YLZL", [&] { return r.YLZL; }}, {"ZL", [&] { return r.ZL; }},     {"ZKZL", [&] { return r.ZKZL; }},
        {"ZXKS", [&] { return r.ZXKS; }}, {"PS", [&] { return r.PS; }},     {"YP", [&] { return r.YP; }},
        {"YF", [&] { return r.YF; }},     {"JLDW", [&] { return r.JLDW; }}, {"KCDW", [&] { return r.KCDW; }},
        {"YL", [&] { return QString::number(r.YL); }},                      {"JL", [&] { return QString::number(r.JL); }},
        {"YPZL", [&] { return QString::number(r.YPZL); }},                  {"JRL", [&] { return QString::number(r.JRL); }},
        {"BZ", [&] { return r.BZ; }},     {"ZBBZ", [&] { return r.ZBBZ; }}, {"JJBZ", [&] { return r.JJBZ; }},
        {"KYZYS", [&] { return r.KYZYS; }}, {"ZT", [&] { return r.ZT; }},   {"QT", [&] { return r.QT; }},
        {"KYZSJ", [&] { return r.KYZSJ.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }},
    };
    return fields.at(name)();
}

// Runs the cases on row 1 of a sheet without orders, the doctor and time already stamped.
class CheckTest : public OrdersTest {
protected:
    // Sheet 0 is the long-term list and sheet 1 the temporary one; the column numbers in the cases
    // belong to that sheet.
    void runCases(Tfm_YiZhu* form, int sheet, const std::vector<Case>& cases);
};

// The cases share one form, so each must begin by wiping what the one before left: the boxes, the
// cells and the cursor. A failed ASSERT leaves this function and the remaining cases do not run,
// while a failed EXPECT lets them go on.
void CheckTest::runCases(Tfm_YiZhu* form, int sheet, const std::vector<Case>& cases) {
    ui::StringGrid* grid = form->Grid(sheet);
    form->PageControl1->setCurrentIndex(sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        // A case writes just its own columns, so leftovers of the previous one would otherwise
        // complete or spoil its row.
        grid->clearCells(1);
        // The doctor and the time sit in different columns on the two sheets: 11 and 13 on the
        // long-term one, 12 and 17 on the temporary one.
        grid->setCell(sheet == 0 ? 11 : 12, 1, QStringLiteral("张明"));
        grid->setCell(sheet == 0 ? 13 : 17, 1, QStringLiteral("2024/06/01 09:30"));
        for (const auto& [col, text] : c.cells) grid->setCell(col, 1, QString::fromUtf8(text));
        // The cursor is parked in column 0, which no case expects, so finding it on the expected
        // column proves that the check moved it there.
        grid->setCurrentCell(0, 1);
        const bool ok = sheet == 0 ? form->CheckLongTermSheet() : form->CheckTemporarySheet();
        if (c.message) {
            EXPECT_FALSE(ok);
            const QStringList texts = boxTexts();
            ASSERT_EQ(texts.size(), 1);
            // A prefix is enough, because the tables give just the beginning of some messages.
            EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.message))) << qPrintable(texts[0]);
            EXPECT_EQ(grid->currentColumn(), c.col);
            EXPECT_EQ(grid->currentRow(), 1);
            continue;
        }
        ASSERT_TRUE(ok) << qPrintable(boxTexts().join('|'));
        EXPECT_TRUE(boxTexts().isEmpty());
        for (const auto& [field, value] : c.fields) {
            // value(0) gives a default record when the list is empty, so a missing order fails the
            // comparison and does not crash. It also relies on each check starting its list
            // afresh; if the orders piled up, index 0 would still hold the first case's record.
            const QString got = sheet == 0 ? longTermField(form->Engine()->NewLongTermOrders.value(0), QString::fromLatin1(field))
                                           : temporaryField(form->Engine()->NewTemporaryOrders.value(0), QString::fromLatin1(field));
            EXPECT_EQ(got, QString::fromUtf8(value)) << field;
        }
    }
}

TEST_P(CheckTest, LongTermRowsByKind) {
    // A stay without orders leaves row 1 free, so the record at index 0 comes from the typed row.
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    // The mark before the colon is not what gets stored: L gives YZXM 4, F gives 6, K gives 8, H
    // gives C and Q gives B. Most kinds take the item from column 2, qd or bid from column 4, the
    // amount from 5 and the unit from 6, but the herbal head shifts them: column 4 goes to QT as
    // typed and column 5 becomes YF. Names are stored as codes, so 二级护理 becomes 03 and bid becomes
    // 02. The drug's JL of 250 and JLDW of 01 appear although no unit was typed.
    const std::vector<Case> cases = {
        {"nursing", {{1, "1:护理项目"}, {2, "二级护理"}, {4, "qd"}, {5, "1"}, {6, "日"}},
         {{"YZXM", "1"}, {"HLJB", "03"}, {"YP", "日"}, {"YF", "01"}, {"YL", "1"}, {"LOGNO", "1"}, {"HH", "0"},
          {"KSYS", "张明"}, {"KSSJ", "2024-06-01 09:30"}, {"ZT", "N"}, {"YXBZ", "1"}, {"ZBBZ", "0"}, {"JJBZ", "0"}}},
        {"nursing unknown", {{1, "1:护理项目"}, {2, "四级护理"}, {5, "1"}}, {}, "护理级别不能不空", 2},
        {"diet", {{1, "2:饮食类型"}, {2, "普食"}}, {{"YZXM", "2"}, {"YS", "01"}}},
        {"diet empty", {{1, "2:饮食类型"}}, {}, "饮食不能不空", 2},
        {"critical", {{1, "3:病情状况"}, {2, "病危"}}, {{"BQ", "2"}}},
        {"serious", {{1, "3:病情状况"}, {2, "病重"}}, {{"BQ", "1"}}},
        {"condition other", {{1, "3:病情状况"}, {2, "一般"}}, {}, "病情状况", 2},
        {"general", {{1, "L:一般治疗项目"}, {2, "吸氧"}, {4, "qd"}, {5, "2"}, {6, "小时"}},
         {{"YZXM", "4"}, {"ZL", "01"}, {"YP", "小时"}, {"YF", "01"}, {"YL", "2"}}},
        {"general unknown", {{1, "L:一般治疗项目"}, {2, "氧气"}}, {}, "治疗不能为空", 2},
        {"specialty", {{1, "9:专科治疗"}, {2, "针灸"}, {3, "中医科"}, {4, "qd"}, {5, "1"}},
         {{"ZKZL", "01"}, {"ZXKS", "3"}, {"YF", "01"}, {"YL", "1"}}},
        {"specialty unknown", {{1, "9:专科治疗"}, {2, "按摩"}, {5, "1"}}, {}, "专科治疗不能为空", 2},
        {"specialty bad amount", {{1, "9:专科治疗"}, {2, "针灸"}, {5, "一次"}}, {}, "“一次”不是有效的数字", 5},
        {"order set", {{1, "E:医嘱套餐项目"}, {2, "术前常规"}}, {{"YZXM", "E"}, {"YP", "01"}}},
        {"order set unknown", {{1, "E:医嘱套餐项目"}, {2, "术中常规"}}, {{"YP", ""}}},
        {"herbal head", {{1, "Z:草药头"}, {2, "四君子汤"}, {4, "水煎服"}, {5, "bid"}},
         {{"YP", "01"}, {"YF", "02"}, {"QT", "水煎服"}}},
        {"drug", {{1, "F:输液液体"}, {2, "0.9%氯化钠注射液"}, {3, "0.9%氯化钠注射液"}, {4, "bid"}, {5, "250"}},
         {{"YZXM", "6"}, {"YP", "Y001"}, {"JL", "250"}, {"JLDW", "01"}, {"YF", "02"}, {"YL", "250"}}},
        // A loaded row has no merged item cell: column 3 is not part of the item.
        {"drug, column 3 empty", {{1, "K:口服药"}, {2, "阿莫西林胶囊"}, {4, "tid"}, {5, "0.5"}},
         {{"YZXM", "8"}, {"YP", "Y005"}, {"YL", "0.5"}}},
        {"drug without name", {{1, "K:口服药"}, {4, "tid"}, {5, "1"}}, {}, "药品不能为空", 2},
        {"drug without usage", {{1, "K:口服药"}, {2, "阿莫西林胶囊"}, {5, "1"}}, {}, "用法不能为空", 4},
        {"drug without amount", {{1, "K:口服药"}, {2, "阿莫西林胶囊"}, {4, "tid"}}, {}, "用量不能为空", 5},
        {"drug unknown", {{1, "K:口服药"}, {2, "神药"}, {4, "tid"}, {5, "1"}}, {}, "无效数据", 2},
        {"drug bad amount", {{1, "K:口服药"}, {2, "阿莫西林胶囊"}, {4, "tid"}, {5, "1..2"}}, {}, "“1..2”不是有效的数字", 5},
        {"charge item", {{1, "H:相关收费项目"}, {2, "留置针"}, {5, "2"}, {6, "个"}},
         {{"YZXM", "C"}, {"YP", "02"}, {"YL", "2"}, {"JLDW", "个"}}},
        {"charge item unknown", {{1, "H:相关收费项目"}, {2, "针"}, {5, "2"}}, {}, "药品不能为空", 2},
        {"other", {{1, "Q:其他"}, {2, "请心内科会诊"}}, {{"YZXM", "B"}, {"YP", "请心内科会诊"}}},
        {"herbal item", {{1, "Y:草药药品项"}, {2, "当归 10g"}}, {{"YZXM", "Y"}, {"YP", "当归 10g"}}},
        {"own supply alone", {{1, "Q:其他"}, {2, "自备"}, {7, "饭后"}, {8, "1"}, {9, "0"}},
         {{"ZBBZ", "1"}, {"JJBZ", "0"}, {"BZ", "饭后"}}},
        {"empty row", {}, {}, "医嘱项目不能为空!", 1},
        {"bad time", {{1, "Q:其他"}, {13, "明天"}}, {}, "“明天”不是有效的日期时间", 13},
    };
    runCases(form, 0, cases);
}

TEST_P(CheckTest, TemporaryRowsByKind) {
    // The same empty stay as for the long-term rows, for the same reason: index 0 has to be the
    // typed order.
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    // This sheet has its own columns: tid or st stands in 3, the amount in 4, the days in 6, and 7
    // holds a unit for most kinds but a quantity for drugs. In the drug case 0.5, 3 and 1 become
    // YL, JRL and YPZL, while JL 0.25 was not typed at all. Departments are stored by code, so 检验科
    // gives 5. Days must be whole numbers and have their own message, 有效的整数, where amounts report
    // 有效的数字. Both order-set texts are stored as E.
    const std::vector<Case> cases = {
        {"lab", {{1, "1:化验"}, {2, "血常规"}, {4, "1"}, {7, "次"}, {9, "检验科"}},
         {{"YZXM", "1"}, {"HYXM", "01"}, {"JL", "1"}, {"YP", "次"}, {"ZXKS", "5"}, {"YL", "1"}, {"YF", ""},
          {"KYZYS", "张明"}, {"KYZSJ", "2024-06-01 09:30"}, {"ZT", "N"}}},
        {"lab unknown", {{1, "1:化验"}, {2, "血脂"}, {4, "1"}}, {}, "化验项目数据有误", 2},
        {"lab without quantity", {{1, "1:化验"}, {2, "血常规"}}, {}, "数量不能为空", 4},
        {"examination", {{1, "2:特殊检查"}, {2, "胸部CT"}, {4, "1"}}, {{"TSJC", "03"}}},
        {"examination unknown", {{1, "2:特殊检查"}, {2, "核磁"}, {4, "1"}}, {}, "特殊检查数据有误", 2},
        {"special treatment", {{1, "R:特殊治疗"}, {2, "血液透析"}, {4, "2"}}, {{"YLZL", "05"}, {"JL", "2"}}},
        {"special treatment unknown", {{1, "R:特殊治疗"}, {2, "透析"}, {4, "2"}}, {}, "数据有误", 2},
        {"general", {{1, "L:一般治疗"}, {2, "吸氧"}, {3, "st"}, {4, "3"}, {7, "小时"}},
         {{"ZL", "01"}, {"YF", "05"}, {"YP", "小时"}, {"YL", "3"}}},
        {"general unknown", {{1, "L:一般治疗"}, {2, "氧气"}, {4, "1"}}, {}, "治疗不能为空", 2},
        {"specialty", {{1, "9:专科治疗"}, {2, "推拿"}, {3, "qd"}, {4, "1"}, {7, "次"}, {9, "中医科"}},
         {{"ZKZL", "02"}, {"YP", "次"}, {"YF", "01"}, {"YL", "1"}, {"ZXKS", "3"}}},
        {"specialty unknown", {{1, "9:专科治疗"}, {2, "按摩"}, {4, "1"}}, {}, "治疗不能为空", 2},
        {"order set", {{1, "E:医嘱套餐录入"}, {2, "入院常规"}}, {{"YZXM", "E"}, {"YP", "02"}}},
        {"stored order set", {{1, "E:医嘱套餐项目"}, {2, "入院常规"}}, {{"YZXM", "E"}, {"YP", "02"}}},
        {"skin test", {{1, "C:皮试"}, {2, "青霉素"}, {10, "次"}}, {{"YZXM", "C"}, {"PS", "青霉素"}, {"BZ", "次"}}},
        {"skin test empty", {{1, "C:皮试"}}, {}, "皮试不能为空", 2},
        {"drug",
         {{1, "K:口服药"}, {2, "阿莫西林胶囊"}, {3, "tid"}, {4, "0.5"}, {6, "3"}, {7, "1"}, {9, "内科"}},
         {{"YZXM", "5"}, {"YP", "Y005"}, {"JL", "0.25"}, {"JLDW", "07"}, {"KCDW", "06"}, {"YF", "03"}, {"YL", "0.5"},
          {"YPZL", "1"}, {"JRL", "3"}, {"ZXKS", "1"}, {"QT", ""}}},
        {"drug unknown", {{1, "K:口服药"}, {2, "神药"}, {4, "1"}, {6, "1"}, {7, "1"}}, {}, "无效数据", 2},
        {"drug bad days", {{1, "D:出院带药"}, {2, "阿莫西林胶囊"}, {4, "1"}, {6, "三"}, {7, "1"}}, {},
         "“三”不是有效的整数", 6},
        {"drug bad amount", {{1, "K:口服药"}, {2, "阿莫西林胶囊"}, {4, "x"}, {6, "1"}, {7, "1"}}, {},
         "“x”不是有效的数字", 4},
        {"charge item", {{1, "H:相关收费项目"}, {2, "留置针"}, {4, "2"}, {7, "个"}},
         {{"YZXM", "H"}, {"YP", "02"}, {"YL", "2"}, {"JLDW", "个"}}},
        {"charge item unknown", {{1, "H:相关收费项目"}, {2, "针"}, {4, "2"}}, {}, "药品不能为空", 2},
        {"other", {{1, "Q:其他"}, {2, "明日出院"}}, {{"YZXM", "7"}, {"YP", "明日出院"}}},
        {"herbal head", {{1, "Z:草药头"}, {2, "四物汤三剂"}}, {{"YZXM", "Z"}, {"YP", "四物汤三剂"}}},
        {"urgent alone", {{1, "Q:其他"}, {2, "急查"}, {13, "0"}, {14, "1"}}, {{"ZBBZ", "0"}, {"JJBZ", "1"}}},
        {"empty row", {}, {}, "医嘱项目不能为空!", 1},
        {"bad time", {{1, "Q:其他"}, {17, "2024-13-01"}}, {}, "“2024-13-01”不是有效的日期时间", 17},
    };
    runCases(form, 1, cases);
}

// Goes through the save button, because the point is what a failure in the middle leaves behind in
// the engine, in the database and on the sheet.
TEST_P(CheckTest, TheFirstFailingRowStopsTheSaveAndNothingIsWritten) {
    Tfm_YiZhu* form = openSheet(kEmptyStay);
    ui::StringGrid* grid = form->AdvStringGrid1;
    // Four rows are the header and three orders.
    grid->setRowCount(4);
    // Row 2 is stamped as well, so its failure is down to the missing kind and not to a missing
    // doctor or time.
    for (int row = 1; row <= 3; ++row) {
        grid->setCell(11, row, QStringLiteral("张明"));
        grid->setCell(13, row, QStringLiteral("2024/06/01 09:30"));
    }
    grid->setCell(1, 1, QStringLiteral("2:饮食类型"));
    grid->setCell(2, 1, QStringLiteral("普食"));
    grid->setCell(1, 3, QStringLiteral("3:病情状况"));   // a stray empty row 2 between them
    grid->setCell(2, 3, QStringLiteral("病危"));
    form->btn_SaveClick();
    // A single box also shows that the check stopped at row 2 and did not go on to report later
    // rows.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("医嘱项目不能为空!")});
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(form->Engine()->NewLongTermOrders.size(), 1);   // what was checked before stays
    // Row 1 passed its check, yet it must not reach the table by itself: writing waits until the
    // whole sheet has passed.
    EXPECT_EQ(hisValue(QStringLiteral("select count(*) from CQYZD where ZYH = ?"), {kEmptyStay}), QStringLiteral("0"));
    EXPECT_EQ(grid->rowCount(), 4);   // the sheet keeps what the doctor typed
    EXPECT_EQ(grid->cell(2, 3), QStringLiteral("病危"));
    // A loaded order in effect is not checked again.
    Tfm_YiZhu* full = openSheet();
    ASSERT_TRUE(full->CheckLongTermSheet()) << qPrintable(boxTexts().join('|'));
    EXPECT_EQ(full->Engine()->NewLongTermOrders.size(), 12);
    // The list begins at HH 2, so the loaded order 1 was passed over and a record's index does not
    // equal its HH.
    EXPECT_EQ(full->Engine()->NewLongTermOrders.first().HH, 2);
    // An additive keeps the stored fluid above it.
    EXPECT_EQ(full->Engine()->NewLongTermOrders[5].HH, 7);
    // DSYHH holds the HH of another order, not a row or a list index: the order with HH 7 points
    // to HH 6.
    EXPECT_EQ(full->Engine()->NewLongTermOrders[5].DSYHH, 6);
}

// TEST_P cases run only once the suite is instantiated with parameters, so this line has to stay
// even though nothing refers to it.
EMR_DOCTOR_ENGINES(CheckTest);

}  // namespace
}  // namespace orderstest
