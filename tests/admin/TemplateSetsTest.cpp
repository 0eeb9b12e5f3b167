// A department's template set and the auto-save setting.
#include "admin/Tfm_MbSet.h"
#include "admin/Tfm_autosavebl.h"
#include "tests/admin/AdminTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Starts each test with four known templates and no department sets. Template numbers are looked
// up by name when needed, so nothing here depends on the values the database hands out.
class AdminTemplateSetsTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(dmod->person.Load(QStringLiteral("9001")));
        // Both tables are emptied, since a leftover template or set would change the list contents
        // and counts compared below.
        run({"delete from Emr_BlGSNew", "delete from Emr_KbMbSet"});
        // Item 1 入院记录: three templates; item 10 首次病程记录: one.
        for (const auto& [name, item] : {std::pair{"入院记录甲", "1"}, {"入院记录乙", "1"}, {"心内入院", "1"}, {"首次病程", "10"}})
            run({"insert into Emr_BlGSNew (GsMc, YWHDNO, IsSingle) values (?, ?, 0)"}, {QString::fromUtf8(name), QString(item)});
    }
    QString gsbh(const QString& name) { return value("select GSBH from Emr_BlGSNew where GsMc = ?", {name}); }
    static QStringList texts(const QListWidget* list) {
        QStringList t;
        for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
        return t;
    }
    // Sets the selection of each entry, so names not given are deselected and a name that occurs
    // twice is selected twice.
    static void select(QListWidget* list, const QStringList& names) {
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(names.contains(list->item(i)->text()));
    }
    QString lastBox() const { return boxes->shown().isEmpty() ? QString() : boxes->shown().last().text; }
};

TEST_P(AdminTemplateSetsTest, ASetIsComposedOrderedAndWrittenWhole) {
    // A row of department 2 that must survive the saves for department 1; its count is checked
    // after the write.
    run({"insert into Emr_KbMbSet (kbno, mbno, sortno) values ('2', ?, 1)"}, {gsbh("首次病程")});
    auto f = std::make_unique<admin::Tfm_MbSet>();
    // Named after the button that opens it, not just "设置".
    EXPECT_EQ(f->windowTitle(), "医生方案模板设置");
    // Setting the index from code is not a user's choice and QComboBox does not emit activated for
    // it, so the test calls the handler itself.
    f->AdvComboBox1->setCurrentIndex(f->AdvComboBox1->findText("入院记录"));
    f->AdvComboBox1Click();
    EXPECT_EQ(texts(f->ListBox1), (QStringList{"入院记录甲", "入院记录乙", "心内入院"}));
    // The surrounding spaces must be ignored. 心内入院 drops out because it does not contain 入院记录, and
    // the list narrows without any button.
    f->AdvEdit1->setText(" 入院记录 ");
    EXPECT_EQ(texts(f->ListBox1), (QStringList{"入院记录甲", "入院记录乙"}));
    f->AdvEdit1->clear();
    // Without a department nothing is written.
    boxes->clear();
    // No department is chosen yet, so the save must stop at the message.
    QTest::mouseClick(f->suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "请选择科室！");
    f->cb_KB->setCurrentIndex(f->cb_KB->findData("1"));
    EXPECT_TRUE(texts(f->ListBox2).isEmpty());
    // Add three, one twice; move one back; order them.
    select(f->ListBox1, {"入院记录甲", "心内入院"});
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    // Added templates leave the left list, which keeps just the one not selected.
    EXPECT_EQ(texts(f->ListBox1), QStringList{"入院记录乙"});
    QTest::mouseClick(f->suiButton5, Qt::LeftButton);
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    // Choosing the item again refills the left list with its three templates, including those
    // already in the set, which is how one template can get in twice.
    f->AdvComboBox1Click();
    f->ListBox1->selectAll();
    QTest::mouseClick(f->suiButton1, Qt::LeftButton);
    // Two from the first add, one from the second and three from the third. The set keeps
    // duplicates.
    ASSERT_EQ(texts(f->ListBox2).size(), 6);
    select(f->ListBox2, {"入院记录乙"});
    QTest::mouseClick(f->suiButton2, Qt::LeftButton);
    // Both copies of 入院记录乙 were selected and both go, 6 - 2 = 4, while the others keep their
    // order.
    EXPECT_EQ(texts(f->ListBox2), (QStringList{"入院记录甲", "心内入院", "入院记录甲", "心内入院"}));
    // Moved back, it stands at the end of the list whatever the filter.
    EXPECT_EQ(texts(f->ListBox1).last(), "入院记录乙");
    f->ListBox2->setCurrentRow(0);
    boxes->clear();
    QTest::mouseClick(f->suiButton7, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "已经是第一条记录，不能向上移动！");
    // Moving the first entry down gives 心内入院, 入院记录甲, 入院记录甲, 心内入院, and the current row goes along
    // with the entry.
    QTest::mouseClick(f->suiButton8, Qt::LeftButton);
    EXPECT_EQ(f->ListBox2->currentRow(), 1);
    f->ListBox2->setCurrentRow(3);
    QTest::mouseClick(f->suiButton8, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "已经是最后一条记录，不能向下移动！");
    QTest::mouseClick(f->suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "设置成功！");
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
    QStringList stored;
    db::Query q;
    dmod->db->Query(q, "select mbno, sortno from Emr_KbMbSet where kbno = '1' order by sortno", true);
    // The loop stops on a failed move or at the end of the result, so an empty result stores
    // nothing and fails the comparison.
    for (bool more = q.first(); more && !q.eof(); more = q.next()) stored << q.field(0).toString() + "@" + q.field(1).toString();
    // The sort number is the position in the list counted from 1, so the two copies of a template
    // are told apart by it.
    EXPECT_EQ(stored, (QStringList{gsbh("心内入院") + "@1", gsbh("入院记录甲") + "@2", gsbh("入院记录甲") + "@3",
                                   gsbh("心内入院") + "@4"}));
    EXPECT_EQ(count("select count(*) from Emr_KbMbSet where kbno = '2'"), 1);

    // Reopened: the set in its order; a template deleted since is not listed; an empty set
    // deletes the department's rows.
    run({"delete from Emr_BlGSNew where GsMc = '心内入院'"});
    f = std::make_unique<admin::Tfm_MbSet>();
    f->cb_KB->setCurrentIndex(f->cb_KB->findData("1"));
    // Both rows of the deleted template are dropped from the four stored ones, leaving the two
    // copies of 入院记录甲.
    EXPECT_EQ(texts(f->ListBox2), (QStringList{"入院记录甲", "入院记录甲"}));
    f->ListBox2->selectAll();
    QTest::mouseClick(f->suiButton2, Qt::LeftButton);
    QTest::mouseClick(f->suiButton3, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from Emr_KbMbSet where kbno = '1'"), 0);
}

TEST_P(AdminTemplateSetsTest, AFailedWriteKeepsTheOldSet) {
    // The old set has to be stored before the trigger exists, because the trigger refuses any
    // insert into this table.
    run({"insert into Emr_KbMbSet (kbno, mbno, sortno) values ('1', ?, 1)"}, {gsbh("首次病程")});
    // The trigger stops inserts but not deletes. The old row can therefore survive only if
    // removing the old set and writing the new one are undone together. PostgreSQL needs a
    // separate function for the trigger, while SQLite takes the abort inline.
    if (pg())
        run({"create function refuse_insert() returns trigger as $$ begin raise exception 'full'; end $$ language plpgsql",
             "create trigger refuse before insert on Emr_KbMbSet for each row execute function refuse_insert()"});
    else
        run({"create trigger refuse before insert on Emr_KbMbSet begin select raise(abort, 'full'); end"});
    admin::Tfm_MbSet f;
    f.cb_KB->setCurrentIndex(f.cb_KB->findData("1"));
    f.AdvComboBox1->setCurrentIndex(f.AdvComboBox1->findText("入院记录"));
    f.AdvComboBox1Click();
    f.ListBox1->selectAll();
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    boxes->clear();
    QTest::mouseClick(f.suiButton3, Qt::LeftButton);
    EXPECT_EQ(lastBox(), "设置失败！");
    // Count and number together show that the old row is back and that none of the new ones
    // stayed.
    EXPECT_EQ(value("select mbno from Emr_KbMbSet where kbno = '1'"), gsbh("首次病程"));
    EXPECT_EQ(count("select count(*) from Emr_KbMbSet"), 1);
}

TEST_P(AdminTemplateSetsTest, AutoSaveSettingIsShownAndStored) {
    // Starts from values that differ from those saved later, so a save that did nothing would be
    // noticed.
    run({"update Emr_GConfig set blzdbc = 0, blzdbcsj = 5"});
    ASSERT_EQ(count("select count(*) from Emr_GConfig"), 1);
    {
        admin::Tfm_autosavebl f;
        EXPECT_FALSE(f.chk1->isChecked());
        EXPECT_EQ(f.AdvEdit1->text(), "5");
        // Only whole numbers are typed.
        f.AdvEdit1->clear();
        // Keys are typed one by one so that the field's input check sees them: x and the point are
        // refused and 1 and 5 remain.
        QTest::keyClicks(f.AdvEdit1, "1x.5");
        EXPECT_EQ(f.AdvEdit1->text(), "15");
        f.AdvEdit1->setText("0");
        f.chk1->setChecked(true);
        boxes->clear();
        QTest::mouseClick(f.btn1, Qt::LeftButton);
        EXPECT_EQ(lastBox(), "设置成功！");
        // A success is told as one, not as a warning.
        EXPECT_EQ(boxes->shown().last().icon, ui::BoxIcon::Information);
        // The form is never shown here and so counts as hidden; the check therefore requires that
        // a successful save does not end the dialog as accepted.
        EXPECT_FALSE(f.isHidden() && f.result() == QDialog::Accepted);
        // An empty interval is asked for, not stored as 0 and called a success.
        run({"update Emr_GConfig set blzdbcsj = 7"});
        // The table was just set to 7 behind the form, so both a stored 0 and a skipped write can
        // be recognised afterwards.
        f.AdvEdit1->clear();
        boxes->clear();
        QTest::mouseClick(f.btn1, Qt::LeftButton);
        EXPECT_EQ(boxTexts(), QStringList{"自动保存时间间隔不能为空！"});
        EXPECT_EQ(boxes->shown().last().icon, ui::BoxIcon::Warning);
        EXPECT_EQ(value("select blzdbcsj from Emr_GConfig"), "7");
        // Zero is a valid interval; only an empty field is refused.
        f.AdvEdit1->setText("0");
        QTest::mouseClick(f.btn1, Qt::LeftButton);
    }
    EXPECT_EQ(value("select blzdbc from Emr_GConfig"), "1");
    EXPECT_EQ(value("select blzdbcsj from Emr_GConfig"), "0");
    // A second form shows that the values come from the table and not from the first form's
    // fields.
    admin::Tfm_autosavebl again;
    EXPECT_TRUE(again.chk1->isChecked());
    EXPECT_EQ(again.AdvEdit1->text(), "0");
}

EMR_DOCTOR_ENGINES(AdminTemplateSetsTest);

}  // namespace
