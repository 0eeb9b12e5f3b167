/*
 * Drives the dialog that gathers records of one inpatient number for merging. The fixture stores
 * five records, and each test builds the dialog on one number, selects items and clicks its
 * buttons. The left list offers the records and the right list holds the chosen ones; moving items
 * and shifting them up or down settles their order. OK copies the record numbers of the right list
 * into RecordNumbers, which the tests compare with the numbers the database holds.
 */
#include "doctor/Tfm_combinebl.h"
#include "tests/doctor/DoctorTest.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class CombineblTest : public doctortest::DoctorTest {
protected:
    // A skip or fatal failure in the base's SetUp returns from that function only, so it has to be
    // checked here before the database is used.
    void SetUp() override {
        DoctorTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        run({QStringLiteral("delete from EMR_BGBLB")});
        // Two admissions of one inpatient number, not in date order; another patient's record.
        const QDateTime now = QDateTime::currentDateTime();
        // By date the first number's records run 入院 (30 days ago), 出院 (20), 再次入院 (1), 病程 (now),
        // which differs from the order of insertion.
        add(QStringLiteral("2024000101"), 2, QStringLiteral("再次入院"), now.addDays(-1));
        add(QStringLiteral("2024000101"), 1, QStringLiteral("入院"), now.addDays(-30));
        add(QStringLiteral("2024000101"), 2, QStringLiteral("病程"), now);
        add(QStringLiteral("2024000101"), 1, QStringLiteral("出院"), now.addDays(-20));
        // Older than all the others, so it would head the list if the dialog did not filter by
        // inpatient number.
        add(QStringLiteral("2024000102"), 1, QStringLiteral("别人的"), now.addDays(-40));
    }
    // BH is not among the inserted columns; the tests look it up afterwards with bh().
    void add(const QString& zyh, int count, const QString& name, const QDateTime& made) {
        run({QStringLiteral("insert into EMR_BGBLB (ZYH, RuYuanCount, BLMC, CJRQ) values (?, ?, ?, ?)")},
            {zyh, count, name, made});
    }
    static QStringList texts(const QListWidget* list) {
        QStringList t;
        for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
        return t;
    }
    // Relies on the five names being different.
    QString bh(const QString& name) { return value(QStringLiteral("select BH from EMR_BGBLB where BLMC = ?"), {name}); }
    // Replaces the selection. Names that are not in the list are passed over, and the order of
    // names has no effect.
    void choose(QListWidget* list, const QStringList& names) {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (names.contains(list->item(i)->text())) list->item(i)->setSelected(true);
    }
};

TEST_P(CombineblTest, OffersEveryAdmissionsRecordsOldestFirst) {
    Tfm_combinebl dialog(nullptr, QStringLiteral("2024000101"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("合并病历"));
    EXPECT_EQ(texts(dialog.ListBox1), (QStringList{QStringLiteral("入院"), QStringLiteral("出院"),
                                                   QStringLiteral("再次入院"), QStringLiteral("病程")}));
    // The item carries its record number beside the text, and that number is what OK later hands
    // out.
    EXPECT_EQ(dialog.ListBox1->item(0)->data(Tfm_combinebl::NumberRole).toString(), bh(QStringLiteral("入院")));
    EXPECT_TRUE(dialog.ListBox2->count() == 0 && dialog.RecordNumbers.empty());
}

TEST_P(CombineblTest, ItemsMoveBetweenTheListsAndKeepTheChosenOrder) {
    Tfm_combinebl dialog(nullptr, QStringLiteral("2024000101"));
    dialog.show();
    // Named in reverse on purpose: the items arrive on the right in list order, 出院 before 病程.
    choose(dialog.ListBox1, {QStringLiteral("病程"), QStringLiteral("出院")});
    QTest::mouseClick(dialog.suiButton1, Qt::LeftButton);
    EXPECT_EQ(texts(dialog.ListBox2), (QStringList{QStringLiteral("出院"), QStringLiteral("病程")}));
    EXPECT_EQ(texts(dialog.ListBox1), (QStringList{QStringLiteral("入院"), QStringLiteral("再次入院")}));

    // Put back: to the end of the left list.
    choose(dialog.ListBox2, {QStringLiteral("出院")});
    QTest::mouseClick(dialog.suiButton2, Qt::LeftButton);
    EXPECT_EQ(texts(dialog.ListBox1),
              (QStringList{QStringLiteral("入院"), QStringLiteral("再次入院"), QStringLiteral("出院")}));

    // suiButton5 selects the whole left list and suiButton6 clears that selection.
    QTest::mouseClick(dialog.suiButton5, Qt::LeftButton);
    EXPECT_EQ(dialog.ListBox1->selectedItems().size(), 3);
    QTest::mouseClick(dialog.suiButton6, Qt::LeftButton);
    EXPECT_TRUE(dialog.ListBox1->selectedItems().isEmpty());
    choose(dialog.ListBox1, {QStringLiteral("入院"), QStringLiteral("再次入院")});
    QTest::mouseClick(dialog.suiButton1, Qt::LeftButton);
    // 病程 was already on the right, so the two new items are appended below it.
    EXPECT_EQ(texts(dialog.ListBox2), (QStringList{QStringLiteral("病程"), QStringLiteral("入院"), QStringLiteral("再次入院")}));

    // Up and down, with their ends refused.
    dialog.ListBox2->setCurrentRow(0);
    QTest::mouseClick(dialog.suiButton7, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("已经是第一条记录，不能向上移动！")});
    // Moves 病程 from row 0 to row 1. It stays current and selected, so pressing again moves the
    // same record on.
    QTest::mouseClick(dialog.suiButton8, Qt::LeftButton);
    EXPECT_EQ(texts(dialog.ListBox2), (QStringList{QStringLiteral("入院"), QStringLiteral("病程"), QStringLiteral("再次入院")}));
    EXPECT_EQ(dialog.ListBox2->currentItem()->text(), QStringLiteral("病程"));
    EXPECT_TRUE(dialog.ListBox2->currentItem()->isSelected());
    QTest::mouseClick(dialog.suiButton8, Qt::LeftButton);
    // The second press brought 病程 to the last row; clearing the log leaves just the box of the
    // refused third press.
    boxes->clear();
    QTest::mouseClick(dialog.suiButton8, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("已经是最后一条记录，不能向下移动！")});
    EXPECT_EQ(texts(dialog.ListBox2), (QStringList{QStringLiteral("入院"), QStringLiteral("再次入院"), QStringLiteral("病程")}));

    QTest::mouseClick(dialog.suiButton3, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The numbers follow the order on the right, not the dates: 病程 was moved to the end by hand.
    EXPECT_EQ(dialog.RecordNumbers, (std::vector<QString>{bh(QStringLiteral("入院")), bh(QStringLiteral("再次入院")),
                                                          bh(QStringLiteral("病程"))}));
}

TEST_P(CombineblTest, OkNeedsARecordOnTheRightAndOneIsEnough) {
    Tfm_combinebl dialog(nullptr, QStringLiteral("2024000101"));
    dialog.show();
    QTest::mouseClick(dialog.suiButton3, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请先选择要合并的病历！")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.RecordNumbers.empty());
    // Nothing current on the right: up and down do nothing.
    QTest::mouseClick(dialog.suiButton7, Qt::LeftButton);
    // Still the one box from the refused OK, so the up button raised none.
    EXPECT_EQ(boxes->shown().size(), 1);

    choose(dialog.ListBox1, {QStringLiteral("出院")});
    QTest::mouseClick(dialog.suiButton1, Qt::LeftButton);
    QTest::mouseClick(dialog.suiButton3, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.RecordNumbers, std::vector<QString>{bh(QStringLiteral("出院"))});

    // A fresh dialog, because the first one has already been accepted.
    Tfm_combinebl left(nullptr, QStringLiteral("2024000101"));
    left.show();
    QTest::mouseClick(left.suiButton4, Qt::LeftButton);
    EXPECT_EQ(left.result(), QDialog::Rejected);
}

EMR_DOCTOR_ENGINES(CombineblTest);

}  // namespace
