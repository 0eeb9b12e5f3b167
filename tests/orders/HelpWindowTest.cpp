/*
 * Checks the help window on its own, without the order form: it is built from a kind and a typed
 * code, and its list is ready once the constructor returns. The kind selects the table, the
 * columns and the filters, the code narrows the rows, and an accepted window hands back the
 * current row in Code and Name. Changes made through his() have to come before the window is
 * built, or its list will not show them.
 */
#include "orders/Tfm_helpwind.h"
#include "tests/orders/OrdersTest.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace orderstest {
namespace {

class HelpWindowTest : public OrdersTest {
protected:
    // Column 0 holds the code. Sorting makes the result independent of the row order, so expected
    // lists must be written in ascending order.
    static QStringList codes(const Tfm_helpwind& w) {
        QStringList out;
        for (int r = 0; r < w.Grid1->rowCount(); ++r) out << w.Grid1->item(r, 0)->text();
        out.sort();
        return out;
    }
};

TEST_P(HelpWindowTest, ListsByKind) {
    struct Case {
        const char* kind;
        // The code Y00 shows the filters at work: Y001 to Y008 are listed for an infusion
        // additive, while Y009 begins the same way but is a herbal item and appears only under the
        // Y kind.
        const char* code;
        QStringList expected;
    } cases[] = {
        // Nursing by pinyin or name, never a row marked 'B'.
        {"1:护理项目", "EJHL", {"03"}},
        {"1:护理项目", "二级", {"03"}},
        {"L:一般治疗", "X", {"01", "02"}},
        {"L:一般治疗项目", "XDJH", {"02"}},
        // Drugs of the western pharmacy by pinyin, Wubi, the two further codes or the number;
        // never a herbal item, another pharmacy's, a masked one or another drug type.
        {"K:口服药", "AMX", {"Y005"}},
        {"F:输液液体", "GCPF", {"Y012"}},
        {"T:静脉注射药", "SXGY", {"Y011"}},
        {"G:输液添加药", "Y00", {"Y001", "Y002", "Y003", "Y004", "Y005", "Y006", "Y007", "Y008"}},
        {"N:皮试用药", "DG", {}},
        {"D:出院带药", "BLF", {}},
        {"J:外用药及其它药", "WSSB", {}},
        {"W:雾化用药", "RXBDB", {}},
        {"Y:草药药品项", "DG", {"Y009"}},
        {"Y:草药药品项", "黄", {"Y010"}},
        {"Y:草药药品项", "AMX", {}},
        {"9:专科治疗", "T", {"02"}},
        {"9:专科治疗", "BG", {}},
        {"E:医嘱套餐项目", "S", {"01", "03"}},
        {"E:医嘱套餐录入", "S", {"01", "03"}},   // the table its look-up reads
        {"H:相关收费项目", "YCX", {"01", "03"}},
        // A lab item must be of LX 'H' and not 'B'; an examination is listed whatever its CYBZ.
        {"1:化验", "X", {"01"}},
        {"2:特殊检查", "X", {"03", "04"}},
        {"R:特殊治疗", "X", {"05", "08"}},
        {"Z:草药头", "S", {"01", "02"}},
        {"Q:其他", "Q", {}},
        {"C:皮试", "Q", {}},
    };
    for (const Case& c : cases) {
        Tfm_helpwind w(nullptr, QString::fromUtf8(c.kind), QString::fromUtf8(c.code));
        EXPECT_EQ(codes(w), c.expected) << c.kind << " " << c.code;
    }
    // A kind without a list, such as Q, and a code without a match both give an empty list and no
    // message.
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_P(HelpWindowTest, ColumnsOfTheLists) {
    Tfm_helpwind drugs(nullptr, QStringLiteral("K:口服药"), QStringLiteral("AMX"));
    QStringList titles;
    for (int c = 0; c < drugs.Grid1->columnCount(); ++c) titles << drugs.Grid1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"),
                                   QStringLiteral("拼音简码"), QStringLiteral("五笔"), QStringLiteral("小单位单价")}));
    EXPECT_EQ(drugs.Grid1->item(0, 1)->text(), QStringLiteral("阿莫西林胶囊"));
    // Compared as a number, so that 0.35 and 0.3500 both pass.
    EXPECT_EQ(drugs.Grid1->item(0, 5)->text().toDouble(), 0.35);
    Tfm_helpwind lab(nullptr, QStringLiteral("1:化验"), QStringLiteral("XC"));
    // item() returns null for a missing row, so the count is settled before the cell is read.
    ASSERT_EQ(lab.Grid1->rowCount(), 1);
    EXPECT_EQ(lab.Grid1->item(0, 3)->text(), QStringLiteral("检验科"));
}

TEST_P(HelpWindowTest, AnEmptyPharmacyGivesAnEmptyList) {
    // Without this setting no western drug is listed. The herbal list depends on a different one,
    // MZZYF, which is removed further down.
    his({QStringLiteral("delete from MZ_XTCS where ZDM = 'ZXYFYK'")});
    Tfm_helpwind w(nullptr, QStringLiteral("K:口服药"), QStringLiteral("A"));
    EXPECT_EQ(w.Grid1->rowCount(), 0);
    // OK on it hands back an empty code.
    w.Button1Click();
    // Accepted does not mean that a row was chosen, so a caller has to be ready for an empty Code.
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.Code, QString());
    his({QStringLiteral("delete from MZ_XTCS where ZDM = 'MZZYF'")});
    Tfm_helpwind herbs(nullptr, QStringLiteral("Y:草药药品项"), QStringLiteral("DG"));
    EXPECT_EQ(herbs.Grid1->rowCount(), 0);
}

TEST_P(HelpWindowTest, KeysAndThePinyinCodeOfTheCurrentRow) {
    Tfm_helpwind w(nullptr, QStringLiteral("Z:草药头"), QStringLiteral("S"));
    w.show();
    // The key presses below are meant for a window that is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("项目输入帮助窗口"));
    EXPECT_EQ(w.Grid1->currentRow(), 0);
    // This list has the pinyin code in column 2; the drug list has it in column 3, after the
    // specification.
    const QString first = w.Grid1->item(0, 2)->text();
    EXPECT_EQ(w.Edit1->text(), first);
    QTest::keyClick(w.Grid1, Qt::Key_Down);
    EXPECT_EQ(w.Edit1->text(), w.Grid1->item(1, 2)->text());
    // Typing into the box changes nothing.
    QTest::keyClicks(w.Edit1, QStringLiteral("X"));
    // Both rows found for "S" are still there, so the box is a display and not a filter.
    EXPECT_EQ(w.Grid1->rowCount(), 2);
    QTest::keyClick(w.Grid1, Qt::Key_Return);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.Code, w.Grid1->item(1, 0)->text());
    EXPECT_EQ(w.Name, w.Grid1->item(1, 1)->text());

    // The first window has been answered, so Escape gets a fresh one.
    Tfm_helpwind again(nullptr, QStringLiteral("Z:草药头"), QStringLiteral("S"));
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    QTest::keyClick(again.Grid1, Qt::Key_Escape);
    EXPECT_EQ(again.result(), int(QDialog::Rejected));
    // Rejected is 0, which is also the result of a dialog not yet answered, so this check is the
    // one that shows Escape closed the window.
    EXPECT_FALSE(again.isVisible());
}

EMR_DOCTOR_ENGINES(HelpWindowTest);

}  // namespace
}  // namespace orderstest
