// The nurse and records office forms of the list, on both engines.

#include "patients/NameOrder.h"
#include "patients/PatientCardModel.h"
#include "platform/db/DbQuery.h"
#include "tests/patients/PatientListTest.h"

#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace pattest {
namespace {

class WardListTest : public PatientListTest {
public:
    QStringList beds() const {
        QStringList b;
        for (const TRoomDate& c : page->Cards()) b << c.chuanghao;
        return b;
    }
    QStringList names() const {
        QStringList n;
        for (const TRoomDate& c : page->Cards()) n << c.PeopleName;
        return n;
    }
    void clickCard(int row) {
        QListView* view = page->CardView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    }
};

const QStringList inHospital = {"Z001/2", "Z002/1", "Z003/1", "Z004/1", "Z005/1", "Z006/1", "Z007/1", "Z008/1",
                                "Z009/1", "Z010/1", "Z016/1", "Z017/1", "Z018/1", "Z019/1", "Z020/1", "Z023/1",
                                "Z024/1", "Z025/1", "Z026/1", "Z027/1", "Z028/1", "Z029/1", "Z030/1"};

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// Names of one initial are ordered by their whole reading, character by character.
TEST_P(WardListTest, TheNameOrderFollowsTheWholePinyin) {
    if (IsSkipped()) return;
    std::vector<TRoomDate> cards;
    for (const char* name : {"黄明", "朱丽", "胡伟", "周强", "张伟", "胡安", "陈静", "曹阳", "李娜", "张伟"}) {
        TRoomDate card;
        card.PeopleName = QString::fromUtf8(name);
        card.ZhuYuanNo = QString::number(cards.size());
        cards.push_back(card);
    }
    NameOrder::sort(cards, *mod->db);
    QStringList order;
    for (const TRoomDate& c : cards) order << c.PeopleName + c.ZhuYuanNo;
    EXPECT_EQ(order, (QStringList{"曹阳7", "陈静6", "胡安5", "胡伟2", "黄明0", "李娜8", "张伟4", "张伟9", "周强3",
                                  "朱丽1"}));
}

TEST_P(WardListTest, NurseListCoversTheWholeTableByItsChoices) {
    if (IsSkipped()) return;
    open(BrListOptions::Nurse());
    EXPECT_EQ(page->findChild<QPushButton*>("suiButton2")->text(), QStringLiteral("查询"));
    EXPECT_EQ(child<QComboBox>("suiComboBox1")->currentText(), QStringLiteral("按姓名排序"));
    EXPECT_EQ(sorted(keys()), inHospital);   // every department, no grants
    // By the names' whole pinyin (曹 cáo before 陈 chén, 李 before 王 before 张), not by the
    // characters' codes, which would put 张 before 李.
    const QStringList byName = names();
    EXPECT_EQ(byName.first(), QStringLiteral("曹阳"));
    EXPECT_EQ(byName.value(1), QStringLiteral("陈静"));
    // zhāng before zhū: the whole reading, not the initials of both characters.
    EXPECT_EQ(byName.last(), QStringLiteral("朱军"));
    EXPECT_LT(byName.indexOf(QStringLiteral("张伟")), byName.indexOf(QStringLiteral("朱军")));
    EXPECT_LT(byName.indexOf(QStringLiteral("李娜")), byName.indexOf(QStringLiteral("王芳")));
    EXPECT_LT(byName.indexOf(QStringLiteral("王芳")), byName.indexOf(QStringLiteral("张伟")));

    // The list changes only on "查询".
    choose(child<QComboBox>("ComboBox1"), "归档");
    EXPECT_EQ(keys().size(), inHospital.size());
    click("suiButton2");
    EXPECT_EQ(sorted(keys()), (QStringList{"Z001/1", "Z014/1", "Z022/1"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(page->CardModel()->index(row, 0).data(PatientCardModel::ArchivedRole).toBool());

    // Two stays of one patient give two cards.
    choose(child<QComboBox>("ComboBox1"), "全部");
    typeInto("Edit4", "张");
    click("suiButton2");
    EXPECT_EQ(sorted(keys()), (QStringList{"Z001/1", "Z001/2"}));

    // The bed choice orders by the bed text.
    typeInto("Edit4", "");
    choose(child<QComboBox>("ComboBox1"), "在院");
    choose(child<QComboBox>("suiComboBox1"), "按床位排序");
    typeInto("Edit6", "1");
    QTest::keyClick(child<QLineEdit>("Edit6"), Qt::Key_Return);
    QStringList byText = beds();
    std::sort(byText.begin(), byText.end());
    EXPECT_EQ(beds(), byText);
    EXPECT_LT(beds().indexOf("10"), beds().indexOf("14"));
    EXPECT_TRUE(beds().contains("+1"));
    for (const QString& b : beds()) EXPECT_TRUE(b.contains("1")) << qPrintable(b);

    // The card shows sex and case number; a click takes number, count, name and flag, not the sex.
    const TRoomDate first = page->Cards().front();
    EXPECT_EQ(page->CardModel()->lines(first)[2], QStringLiteral("性  别:") + first.Sex.trimmed());
    EXPECT_EQ(page->CardModel()->lines(first)[4], QStringLiteral("病案号:") + first.BingAnHao);
    mod->Sex = QStringLiteral("未变");
    clickCard(0);
    EXPECT_EQ(mod->ZhuYuanNo, first.ZhuYuanNo);
    EXPECT_EQ(mod->RuYuanCount, first.RuYuanCount);
    EXPECT_EQ(mod->PeopleName, first.PeopleName);
    EXPECT_EQ(mod->Sex, QStringLiteral("未变"));
    ASSERT_EQ(mainWindow.messages.size(), 1);
    EXPECT_EQ(mainWindow.messages[0].number, 4002);
}

// A nurse's list opens on her department's ward, every ward one choice away; a ward
// without patients lists none, and a nurse of no ward sees every ward.
TEST_P(WardListTest, NurseListOpensOnHerOwnWard) {
    if (IsSkipped()) return;
    const QStringList wardOne = {"Z001/2", "Z002/1", "Z003/1", "Z004/1", "Z005/1", "Z006/1", "Z026/1", "Z027/1"};
    db::Query q;
    for (const char* sql : {"update EMR_KB set BQMC = '一病区' where BH = '01'", "update EMR_KB set BQMC = '儿科病区' where BH = '03'"}) {
        bool ok = false;
        mod->db->Query(q, QString::fromUtf8(sql), false, {}, &ok);
        ASSERT_TRUE(ok) << sql;
    }
    struct Case {
        const char* department;
        QString shown;        // the ward box at first
        QStringList listed;   // the cards at first
    } cases[] = {
        {"01", QStringLiteral("一病区"), wardOne},
        {"03", QStringLiteral("儿科病区"), {}},
        {"02", QStringLiteral("全部病区"), inHospital},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.department);
        mod->person.KBBH = QString::fromUtf8(c.department);
        open(BrListOptions::Nurse());
        auto* wards = child<QComboBox>("cb_bq");
        EXPECT_EQ(wards->currentText(), c.shown);
        EXPECT_EQ(wards->itemText(0), QStringLiteral("全部病区"));
        EXPECT_EQ(sorted(keys()), sorted(c.listed));
        // Every ward, one choice away.
        ASSERT_TRUE(choose(wards, QStringLiteral("全部病区")));
        click("suiButton2");
        EXPECT_EQ(sorted(keys()), inHospital);
        ASSERT_TRUE(choose(wards, QStringLiteral("一病区")));
        click("suiButton2");
        EXPECT_EQ(sorted(keys()), wardOne);
    }
}

TEST_P(WardListTest, RecordsOfficeListsEveryStateByWardWithBedsInOrder) {
    if (IsSkipped()) return;
    open(BrListOptions::RecordsOffice());
    EXPECT_EQ(page->findChild<QPushButton*>("suiButton2")->text(), QStringLiteral("快速查询"));
    EXPECT_EQ(page->findChild<QComboBox*>("ComboBox1"), nullptr);
    EXPECT_EQ(child<QComboBox>("suiComboBox1")->currentIndex(), -1);
    EXPECT_EQ(keys().size(), 30);
    EXPECT_EQ(child<QComboBox>("cb_bq")->count(), 3);   // every ward, then the two of EMR_BQ

    choose(child<QComboBox>("cb_bq"), "二病区");
    choose(child<QComboBox>("suiComboBox1"), "按床位排序");
    click("suiButton2");
    EXPECT_EQ(beds(), (QStringList{"1", "2", "3", "3", "4", "5", "6", "10", "11", "11", "12", "12", "12", "13", "14", "15",
                                   "16", "17", "A1"}));
    for (int row = 0; row < int(page->Cards().size()); ++row)
        EXPECT_FALSE(page->CardModel()->index(row, 0).data(PatientCardModel::ArchivedRole).toBool());

    EXPECT_TRUE(page->grab().save(QDir::tempPath() + QStringLiteral("/emr-records-list.png")));

    // A click sets number, name and flag but leaves the admission count.
    mod->RuYuanCount = QStringLiteral("9");
    clickCard(0);
    EXPECT_EQ(mod->ZhuYuanNo, page->Cards().front().ZhuYuanNo);
    EXPECT_EQ(mod->RuYuanCount, QStringLiteral("9"));
    EXPECT_EQ(mainWindow.messages.size(), 1);
}

EMR_BOTH_ENGINES(WardListTest);

}  // namespace
}  // namespace pattest
