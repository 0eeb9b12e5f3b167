// The writing time limits: one limit per item, changed by choosing its row and saving
// again, two decimals, numbered rows, every save said; the archiving page in use.
#include "admin/Tfm_timecontrol.h"
#include "tests/admin/AdminTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Both limit tables start empty, so numbering begins at 000001 and row counts can be compared
// exactly. Item 11, 日常病程记录, is switched off to show that the form still offers it.
class AdminTimeLimitsTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        run({"delete from EMR_BlWriteControl", "delete from EMR_BlGDControl", "update Emr_ywhdMx set Enable = 0 where id = 11"});
    }
    // Hours are typed key by key, not set, so that the field can refuse characters. The item must
    // be in the list, because findText gives -1 for an unknown one and the form is then left
    // without a choice.
    static void save(admin::Tfm_timecontrol& f, const QString& item, const QString& event, const QString& hours) {
        f.DBLookupComboBox1->setCurrentIndex(f.DBLookupComboBox1->findText(item));
        f.cb_event->setCurrentIndex(f.cb_event->findText(event));
        f.adv_sx->clear();
        QTest::keyClicks(f.adv_sx, hours);
        QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    }
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().caption + "|" + boxes->shown().last().text; }
};

TEST_P(AdminTimeLimitsTest, OneLimitPerItemWithTwoDecimalsChangedBySavingAgain) {
    admin::Tfm_timecontrol f;
    f.show();
    EXPECT_EQ(f.adv_sx->text(), "0.00");
    EXPECT_EQ(f.cb_event->currentText(), "入院之后");
    EXPECT_TRUE(f.archivingPage->isEnabled());
    EXPECT_TRUE(f.suiButton4->isEnabled());
    // Items switched off are offered too.
    EXPECT_GE(f.DBLookupComboBox1->findText("日常病程记录"), 0);
    boxes->clear();
    // The limit already reads 0.00, so it is the item not yet chosen that has to cause the
    // refusal.
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误：|项目名称或时限不能为空！");
    save(f, "入院记录", "入院之后", "24");
    EXPECT_EQ(lastBox(), "提示|保存成功");
    save(f, "日常病程记录", "出院之后", "1.5");
    EXPECT_EQ(f.DBGridEh1->rowCount(), 2);
    // 1.5 is stored with two decimals as the text 1.50.
    EXPECT_EQ(value("select SX from EMR_BlWriteControl where SXXM = '日常病程记录'"), "1.50");
    // The limit also keeps the item's id, 11, next to its name.
    EXPECT_EQ(value("select SXYWYNO from EMR_BlWriteControl where SXXM = '日常病程记录'"), "11");
    EXPECT_EQ(value("select Event from EMR_BlWriteControl where SXXM = '日常病程记录'"), "出院之后");
    EXPECT_EQ(value("select BH from EMR_BlWriteControl where SXXM = '入院记录'"), "000001");
    EXPECT_EQ(value("select BH from EMR_BlWriteControl where SXXM = '日常病程记录'"), "000002");
    // A row chosen shows its limit; saving the item again changes that limit in place.
    f.DBGridEh1->setCurrentCell(1, 0);
    // A real click on row 0 is sent to the viewport, where the grid receives its mouse events. The
    // current cell was put on row 1 first, so the click has a row change to make.
    QTest::mouseClick(f.DBGridEh1->viewport(), Qt::LeftButton, {},
                      f.DBGridEh1->visualItemRect(f.DBGridEh1->item(0, 0)).center());
    EXPECT_EQ(f.DBLookupComboBox1->currentText(), "入院记录");
    EXPECT_EQ(f.cb_event->currentText(), "入院之后");
    EXPECT_EQ(f.adv_sx->text(), "24.00");
    boxes->clear();
    // The item is deliberately not chosen again: it comes from the clicked row, and the save has
    // to find the existing limit by it.
    f.cb_event->setCurrentIndex(f.cb_event->findText("出院之后"));
    f.adv_sx->clear();
    QTest::keyClicks(f.adv_sx, "48");
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示|保存成功");
    EXPECT_EQ(count("select count(*) from EMR_BlWriteControl"), 2);
    EXPECT_EQ(value("select SX from EMR_BlWriteControl where SXXM = '入院记录'"), "48.00");
    EXPECT_EQ(value("select Event from EMR_BlWriteControl where SXXM = '入院记录'"), "出院之后");
    // The number stays 000001 and the row count stays 2, so the limit was changed in place.
    EXPECT_EQ(value("select BH from EMR_BlWriteControl where SXXM = '入院记录'"), "000001");
    EXPECT_EQ(f.DBGridEh1->item(0, 2)->text(), "48.00");
    // 0.00 is a limit too; typed letters are not taken.
    save(f, "首次病程记录", "入院之后", "0x");
    // Of the typed 0x just the 0 is taken, and it is stored as 0.00 instead of being treated as
    // missing.
    EXPECT_EQ(value("select SX from EMR_BlWriteControl where SXXM = '首次病程记录'"), "0.00");

    // Delete: asked first, naming the item; the current row goes; an empty list says so
    // without a question.
    boxes->setAnswerer([](ui::BoxRequest& r) { return int(r.kind == ui::BoxKind::YesNo ? ui::Yes : ui::Ok); });
    f.DBGridEh1->setCurrentCell(1, 0);
    boxes->clear();
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    ASSERT_FALSE(boxes->shown().isEmpty());
    // The first box is read, not the last, because a notice may follow the question.
    EXPECT_EQ(boxes->shown()[0].text, "您是否真的要删除“日常病程记录”的书写时限?");
    EXPECT_EQ(count("select count(*) from EMR_BlWriteControl where SXXM = '日常病程记录'"), 0);
    // Three limits were stored and one is deleted, so two rows remain in the grid.
    EXPECT_EQ(f.DBGridEh1->rowCount(), 2);
    run({"delete from EMR_BlWriteControl"});
    // The rows were deleted behind the form; leaving the page and coming back makes the grid read
    // the table again.
    f.suiPageControl1->setCurrentIndex(1);
    f.suiPageControl1->setCurrentIndex(0);
    EXPECT_EQ(f.DBGridEh1->rowCount(), 0);
    boxes->clear();
    QTest::mouseClick(f.suiButton2, Qt::LeftButton);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(lastBox(), "提示|请选择你要删除的记录！");
    boxes->setAnswerer(nullptr);
}

// An item's name is shown whole, however long.
TEST_P(AdminTimeLimitsTest, ItemNamesAreNotCut) {
    admin::Tfm_timecontrol f;
    f.show();
    // One long and one short name, so the column has to be sized by the longest entry and not by
    // the row saved last.
    save(f, "24小时内入出院记录", "入院之后", "24");
    save(f, "入院记录", "入院之后", "24");
    ASSERT_EQ(f.DBGridEh1->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_GE(f.DBGridEh1->columnWidth(0), f.DBGridEh1->fontMetrics().horizontalAdvance(f.DBGridEh1->item(r, 0)->text()));
}

TEST_P(AdminTimeLimitsTest, TheArchivingLimitIsShownAndItsConfirmWrites) {
    admin::Tfm_timecontrol f;
    f.show();
    f.suiPageControl1->setCurrentIndex(1);
    // The page says what the limit is for, and takes input.
    EXPECT_TRUE(f.AdvEdit1->isEnabled());
    EXPECT_TRUE(f.suiButton3->isEnabled());
    bool explained = false;
    // It is enough that one label on the page mentions the reminder, wherever it stands in the
    // layout.
    for (const QLabel* l : f.archivingPage->findChildren<QLabel*>()) explained |= l->text().contains("工作提醒");
    EXPECT_TRUE(explained);
    boxes->clear();
    // Unlike the writing page, this field starts empty, and an empty limit must neither be stored
    // nor turned into 0.00.
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "错误：|时限不能为空！");
    EXPECT_EQ(count("select count(*) from EMR_BlGDControl"), 0);
    QTest::keyClicks(f.AdvEdit1, "72");
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "提示|保存成功");
    EXPECT_EQ(value("select SX from EMR_BlGDControl"), "72.00");
    EXPECT_EQ(value("select BH from EMR_BlGDControl"), "000001");
    f.AdvEdit1->setText("96.5");
    f.suiButton3Click();
    // The archiving limit is a single row: the second save replaces 72.00 with 96.50 and adds
    // nothing.
    EXPECT_EQ(count("select count(*) from EMR_BlGDControl"), 1);
    EXPECT_EQ(value("select SX from EMR_BlGDControl"), "96.50");
    f.AdvEdit1->clear();
    // The field was emptied without saving, so the 96.50 that returns after switching pages must
    // come from the table.
    f.suiPageControl1->setCurrentIndex(0);
    f.suiPageControl1->setCurrentIndex(1);
    EXPECT_EQ(f.AdvEdit1->text(), "96.50");
}

EMR_DOCTOR_ENGINES(AdminTimeLimitsTest);

}  // namespace
