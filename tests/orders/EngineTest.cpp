/*
 * Exercises the order engine directly, without the sheet: the conversion between kind texts and
 * codes, the lists and patient header it loads on construction, and its look-ups by name, pinyin
 * or code. Engines are built from a stay number and an admission count, and the later calls work
 * on that pair and on the shared connections of dmod. The last test closes the HIS connection
 * before building one, to fix what callers get when nothing can be read.
 */
#include "orders/OrderKinds.h"
#include "orders/TEmr_Yz.h"
#include "tests/orders/OrdersTest.h"

namespace orderstest {
namespace {

class EngineTest : public OrdersTest {};

// The first flag picks the table and the second the direction. The same code can differ between
// the tables: 4 is L:一般治疗项目 in the long-term one and F:输液液体 in the temporary one, and H:相关收费项目 is
// stored as C in the first but as H in the second. Whatever is not found, whether a wrong case, a
// trailing space or a kind of the other table, gives an empty text.
TEST(KindText, BothTablesBothWays) {
    struct Case {
        bool longTerm;
        bool toText;
        const char* value;
        const char* expected;
    } cases[] = {
        {true, true, "4", "L:一般治疗项目"},    {false, true, "4", "F:输液液体"},
        {true, false, "H:相关收费项目", "C"}, {false, false, "Q:其他", "7"},
        {false, false, "H:相关收费项目", "H"}, {true, true, "B", "Q:其他"},
        {false, true, "C", "C:皮试"},           {true, true, "C", "H:相关收费项目"},
        // The temporary list's "E:医嘱套餐录入" is not the kind text of E.
        {false, false, "E:医嘱套餐录入", ""}, {false, true, "E", "E:医嘱套餐项目"},
        {false, false, "E:医嘱套餐项目", "E"}, {true, false, "E:医嘱套餐项目", "E"},
        // Only the exact code or text.
        {true, true, "t", ""},                  {true, true, "T ", ""},
        {true, true, "D", ""},                  {false, true, "D", "D:出院带药"},
        {true, false, "1:化验", ""},            {false, false, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEmr_Yz::KindText(c.longTerm, c.toText, QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
            << c.longTerm << c.toText << c.value;
}

TEST_P(EngineTest, KindListsAndDictionaries) {
    TEmr_Yz engine(kStay, 1);
    ASSERT_EQ(engine.LongTermKinds.size(), 18);
    ASSERT_EQ(engine.TemporaryKinds.size(), 21);
    EXPECT_EQ(engine.LongTermKinds.first(), QStringLiteral("1:护理项目"));
    EXPECT_EQ(engine.LongTermKinds.last(), QStringLiteral("Q:其他"));
    EXPECT_EQ(engine.TemporaryKinds[13], QStringLiteral("Q:其他"));
    EXPECT_EQ(engine.TemporaryKinds.last(), QStringLiteral("E:医嘱套餐录入"));
    // Every text of the lists has its code and comes back from it, but for the temporary
    // list's order-set entry, which has no code of its own.
    for (const QString& kind : engine.LongTermKinds)
        EXPECT_EQ(TEmr_Yz::KindText(true, true, TEmr_Yz::KindText(true, false, kind)), kind);
    // Takes the first 20 of the 21 entries, because the last one does not survive the round trip.
    for (const QString& kind : engine.TemporaryKinds.mid(0, 20))
        EXPECT_EQ(TEmr_Yz::KindText(false, true, TEmr_Yz::KindText(false, false, kind)), kind);
    EXPECT_EQ(TEmr_Yz::KindText(false, false, engine.TemporaryKinds.last()), QString());
    // StoredCode still finds E for the text that KindText answers with nothing, so code that saves
    // a temporary order-set row cannot rely on KindText alone.
    EXPECT_EQ(OrderKinds::StoredCode(false, engine.TemporaryKinds.last()), QStringLiteral("E"));

    EXPECT_EQ(engine.NursingLevels,
              (QStringList{QStringLiteral("特级护理"), QStringLiteral("一级护理"), QStringLiteral("二级护理"),
                           QStringLiteral("三级护理")}));
    EXPECT_EQ(engine.Diets.first(), QStringLiteral("普食"));
    EXPECT_EQ(engine.Usages.size(), 6);
    EXPECT_EQ(engine.Remarks.size(), 4);
    EXPECT_EQ(engine.HerbalUsages.size(), 6);
    EXPECT_EQ(engine.SkinTestDrugs.last(), QStringLiteral("碘"));
    EXPECT_TRUE(engine.LongTermOrders.isEmpty());

    // The header of the stay; the department is the user's.
    EXPECT_EQ(engine.Sickinfo.name, QStringLiteral("陈建国"));
    EXPECT_EQ(engine.Sickinfo.sex, QStringLiteral("男"));
    EXPECT_EQ(engine.Sickinfo.age, QStringLiteral("67"));
    EXPECT_EQ(engine.Sickinfo.ward, QStringLiteral("内科病区"));
    EXPECT_EQ(engine.Sickinfo.admissionCount, 1);
    EXPECT_EQ(engine.Sickinfo.department, QStringLiteral("内科"));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(EngineTest, HeaderOfAStayWithoutItsRow) {
    // A user of another department is loaded before the engine is built, so the header shows whose
    // department is taken.
    dmod->person.Load(QStringLiteral("1003"));   // 外科
    TEmr_Yz engine(QStringLiteral("2099000001"), 3);
    EXPECT_EQ(engine.Sickinfo.inpatientNo, QStringLiteral("2099000001"));
    EXPECT_EQ(engine.Sickinfo.department, QStringLiteral("外科"));
    EXPECT_TRUE(engine.Sickinfo.name.isEmpty());
    EXPECT_TRUE(engine.Sickinfo.ward.isEmpty());
    // The constructor was given admission 3, yet the header says 0: the count comes from the
    // stay's row and not from the argument, while the inpatient number is kept as passed.
    EXPECT_EQ(engine.Sickinfo.admissionCount, 0);
}

// The result is 1 for a single match, 2 for several and -1 for none. The text is passed by
// reference and replaced by the code only on 1, so a caller can still show what was typed after
// the other two.
TEST_P(EngineTest, LookUpItem) {
    // One engine serves all cases, since a look-up depends on its arguments and not on the one
    // before.
    TEmr_Yz engine(kStay, 1);
    struct Case {
        const char* table;
        const char* text;
        const char* kind;
        int result;
        const char* after;   // the text afterwards
    } cases[] = {
        {"MZ_XDCFYP", "阿莫西林胶囊", "", 1, "Y005"},   // the exact name
        {"MZ_XDCFYP", "AMXLJN", "", 1, "Y005"},         // the exact pinyin code
        {"MZ_XDCFYP", "AMX", "", 1, "Y005"},            // the start of one pinyin code
        {"MZ_XDCFYP", "A", "", 2, "A"},                 // the start of several
        {"MZ_XDCFYP", "TBFXN", "", 2, "TBFXN"},         // two rows with that code
        {"MZ_XDCFYP", "ZZZ", "", -1, "ZZZ"},
        {"MZ_XDCFYP", "碘伏'消毒液", "", 1, "Y015"},    // a quote is compared as written
        {"MZ_XDCFYP", "' or '1'='1", "", -1, "' or '1'='1"},
        {"HLMC", "二级护理", "", 1, "03"},
        {"CYCFMBH", "四物汤", "", 1, "02"},
        {"KB", "内科", "", 1, "1"},                      // departments by MC
        {"YJDX", "XC", "H", 1, "01"},
        {"YJDX", "X", "J", 2, "X"},
        {"YJDX", "XBCT", "H", -1, "XBCT"},              // an examination is no lab item
        {"YJDX", "XYTX", "Z", 1, "05"},
        {"YJDX", "血常规", "J", -1, "血常规"},          // the filter narrows the name match too
        {"YJDX", "X", "", 2, "X"},
        {"EMR_YHB", "1001", "", -1, "1001"},             // not an order table
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because a successful look-up overwrites it.
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(engine.LookUpItem(QString::fromLatin1(c.table), text, QString::fromLatin1(c.kind)), c.result)
            << c.table << " " << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.table << " " << c.text;
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(EngineTest, CodesAndNamesPerTable) {
    TEmr_Yz engine(kStay, 1);
    struct Case {
        const char* table;
        const char* code;
        const char* name;
    } cases[] = {
        {"MZ_XDCFYP", "Y001", "0.9%氯化钠注射液"}, {"KB", "3", "中医科"},   {"CYCFMBH", "02", "四物汤"},
        {"HLMC", "03", "二级护理"},                 {"YSMC", "01", "普食"},   {"YF", "03", "tid"},
        {"YPDW", "09", "万U"},                      {"YJDX", "03", "胸部CT"}, {"SFXMBZB", "02", "留置针"},
        {"CQYZ_YZPDH", "01", "术前常规"},
    };
    // Each pair is tried in both directions, so a table whose name or code column were mixed up
    // would fail here.
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        EXPECT_EQ(engine.NameOfCode(table, QString::fromUtf8(c.code)), QString::fromUtf8(c.name)) << c.table;
        EXPECT_EQ(engine.CodeOfName(table, QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.table;
    }
    EXPECT_EQ(engine.NameOfCode(QStringLiteral("YF"), QStringLiteral("99")), QString());
    // Names must match exactly: the trailing space is not trimmed, and the result is empty.
    EXPECT_EQ(engine.CodeOfName(QStringLiteral("YF"), QStringLiteral("qd ")), QString());
    // A table outside the order dictionaries gives an empty text even for a code that exists in
    // it.
    EXPECT_EQ(engine.NameOfCode(QStringLiteral("EMR_YHB"), QStringLiteral("1001")), QString());
}

TEST_P(EngineTest, OrderExists) {
    TEmr_Yz engine(kStay, 1);
    EXPECT_TRUE(engine.OrderExists(QStringLiteral("CQYZD"), 1));
    EXPECT_TRUE(engine.OrderExists(QStringLiteral("CQYZD"), 15));   // any state, any writer
    EXPECT_FALSE(engine.OrderExists(QStringLiteral("CQYZD"), 16));
    EXPECT_TRUE(engine.OrderExists(QStringLiteral("LSYZD"), 14));
    // A table name other than the two order tables counts as no order, with no error.
    EXPECT_FALSE(engine.OrderExists(QStringLiteral("EMR_YZ"), 1));
    // The same stay under admission 2: the orders belong to admission 1, so the number alone is
    // not enough to find them.
    TEmr_Yz other(kStay, 2);
    EXPECT_FALSE(other.OrderExists(QStringLiteral("CQYZD"), 1));
}

TEST_P(EngineTest, AFailingHisLeavesTheListsEmptyAfterTheirBoxes) {
    // Closed before the engine is built, because the constructor is what loads the lists.
    dmod->ADoCon_Interface.close();
    TEmr_Yz engine(kStay, 1);
    EXPECT_TRUE(engine.NursingLevels.isEmpty());
    EXPECT_TRUE(engine.Diets.isEmpty());
    EXPECT_TRUE(engine.Usages.isEmpty());
    EXPECT_TRUE(engine.Remarks.isEmpty());
    // The herbal usages are still complete, so they do not depend on the HIS connection.
    EXPECT_EQ(engine.HerbalUsages.size(), 6);
    // One box for each of the four lists that came back empty. ASSERT stops here if the number
    // differs.
    ASSERT_EQ(boxes->shown().size(), 4);
    for (const ui::BoxRequest& b : boxes->shown()) EXPECT_EQ(b.caption, QStringLiteral("提示"));
    // Every conversion and look-up then reads as no row.
    boxes->clear();
    QString text = QStringLiteral("AMX");
    // A failed query and an item that does not exist both give -1, so a caller cannot tell them
    // apart by the result.
    EXPECT_EQ(engine.LookUpItem(QStringLiteral("MZ_XDCFYP"), text), -1);
    EXPECT_EQ(engine.NameOfCode(QStringLiteral("YF"), QStringLiteral("01")), QString());
    EXPECT_FALSE(engine.OrderExists(QStringLiteral("CQYZD"), 1));
    EXPECT_EQ(engine.Sickinfo.name, QStringLiteral("陈建国"));   // the header is ours
}

EMR_DOCTOR_ENGINES(EngineTest);

}  // namespace
}  // namespace orderstest
