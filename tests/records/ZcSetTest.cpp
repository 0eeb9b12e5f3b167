// The quality-control rules on both engines: numbering, what is stored, the time texts of
// the list, loading a rule, the three states, the query mode's conditions, refusals and
// deleting.
#include "records/Tfm_zcSet.h"

#include "tests/records/RecordsTest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using records::Tfm_zcSet;
using State = Tfm_zcSet::State;

// A test stores its rules with putRule() or through the form, drives the form by clicks and box
// choices, then checks two sides: the grid through listed() and the table itself through ids(),
// value() and count(). Comparing both catches a form that shows something it has not stored.
class ZcSetTest : public recordstest::RecordsTest {
protected:
    // The form is destroyed before the base fixture tears down, so it does not outlive what the
    // base has set up for it.
    void TearDown() override {
        form.reset();
        RecordsTest::TearDown();
    }
    // Rules that must be in the first listing have to be stored before this call. Events are
    // processed after show() so that work queued by showing the form is done before the test reads
    // it. A second call would destroy the earlier form.
    Tfm_zcSet* open() {
        form = std::make_unique<Tfm_zcSet>();
        form->show();
        QCoreApplication::processEvents();
        return form.get();
    }
    void click(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The text must match an entry exactly. ASSERT_GE leaves only this helper, not the calling
    // test, so after a missing entry the test runs on with the box unchanged and the failure
    // recorded.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << qPrintable(text);
        box->setCurrentIndex(i);
    }
    // A rule as the user enters it after 新增; kind 0 leaves the time type unchosen.
    void enter(const QString& kind, const QString& doc, const QString& day, const QString& hour, int timeKind,
               const QString& note = QStringLiteral("说明")) {
        click(form->btn_Add);
        // The kind comes before the document because a change of kind refills the document box and
        // drops what was chosen there.
        choose(form->cb_Kind, kind);
        choose(form->cb_Doc, doc);
        choose(form->cb_event, QStringLiteral("入院"));
        form->AdvEdit1->setText(day);
        form->AdvEdit2->setText(hour);
        // timeKind 1, 2 and 3 stand for 之前, 之后 and 间隔 and press the button at index timeKind - 1.
        // A value above 3 would read past the array.
        QRadioButton* radios[] = {form->RadioButton1, form->RadioButton2, form->RadioButton3};
        if (timeKind > 0) QTest::mouseClick(radios[timeKind - 1], Qt::LeftButton);
        choose(form->AdvComboBox4, QStringLiteral("缺失"));
        form->AdvEdit3->setText(note);
        // The deduction of 5 per 项 is the same for each rule entered here; the first test reads it
        // back from the table as "5|项".
        form->edt_Deduction->setText(QStringLiteral("5"));
        choose(form->cb_DeductionPer, QStringLiteral("项"));
    }
    void save() { click(form->btn_Save); }
    // A stored rule, written as the form would have.
    void putRule(const QString& no, const QString& kindNo, const QString& kind, const QString& docNo,
                 const QString& doc, const QString& event, int day, int hour, const QVariant& timeKind,
                 const QString& hiatus, const QString& note) {
        // Deduction '2' and unit '处' are fixed in the statement; SelectingARuleShowsIt relies on
        // that 2. The bound values must stay in the order of the column list, with the note last.
        run({QStringLiteral("insert into Emr_ZhiKong (idNo, zkkindNo, zkkind, zkdocNo, zkdoc, event, eventDay, eventHour,"
                            " eventKind, hiatus, Deduction, DeductionPer, bz) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2', '处', ?)")},
            {no, kindNo, kind, docNo, doc, event, day, hour, timeKind, hiatus, note});
    }
    // The texts are sorted, so a comparison does not depend on the order of the rows in the grid.
    // The cells are read without a null check, so the column must be filled in each row.
    QStringList listed(int column = Tfm_zcSet::IdColumn) const {
        QStringList ids;
        for (int r = 0; r < form->DBGridEh1->rowCount(); ++r) ids << form->DBGridEh1->item(r, column)->text();
        ids.sort();
        return ids;
    }
    // Reads the table with a query of its own, past the form. Ordering by text equals ordering by
    // number because the numbers are padded with zeros to six digits, which is what lets a test
    // take last() as the highest.
    QStringList ids() {
        QStringList all;
        db::Query q(&dmod->db->MainConnection);
        q.setSql(QStringLiteral("select idNo from Emr_ZhiKong order by idNo"));
        EXPECT_TRUE(q.open());
        for (bool more = q.first(); more && !q.eof(); more = q.next()) all << q.field(0).toString();
        return all;
    }
    // The rules are spread so that the query conditions pick different sets: time type 1 is rule
    // 1, type 2 is rules 2, 3 and 5, type 3 is rule 4, and rule 6 has none. Only rule 4 has
    // another defect than 缺失 and only rule 5 hangs on 出院. Changing a value here changes the
    // expected lists of the query test.
    void putSixRules() {
        const QString in = QStringLiteral("入院"), out = QStringLiteral("出院"), missing = QStringLiteral("缺失");
        putRule("000001", "EMR0101", "入院记录", "EMR010101", "入院记录", in, 1, 0, 1, missing, "入院记录未完成");
        putRule("000002", "EMR0101", "入院记录", "EMR010103", "再次入院记录", in, 10, 2, 2, missing, "再次入院记录缺");
        putRule("000003", "EMR0201", "病程记录", "EMR020101", "首次病程记录", in, 0, 8, 2, missing, "首程未写");
        putRule("000004", "EMR0201", "病程记录", "EMR020102", "日常病程记录", in, 3, 0, 3, "不完整", "日常病程");
        putRule("000005", "EMR0501", "出院记录", "EMR050101", "出院记录", out, 21, 0, 2, missing, "出院记录缺");
        // A QVariant made from a type alone is null, so the column gets NULL and not 0.
        putRule("000006", "EMR0601", "护理记录", "EMR060101", "一般护理记录", in, 2, 0, QVariant(QMetaType::fromType<int>()),
                missing, "护理记录");
    }

    // Null until open() is called.
    std::unique_ptr<Tfm_zcSet> form;
};

TEST_P(ZcSetTest, NewRulesAreNumberedAndStoredAsEntered) {
    open();
    ASSERT_GE(form->cb_Kind->count(), 8);
    // 2 presses 之后, so this is the rule "3 days 12 hours after admission".
    enter(QStringLiteral("入院记录"), QStringLiteral("再次入院记录"), QStringLiteral("3"), QStringLiteral("12"), 2);
    save();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(form->CurrentState(), State::View);
    // No time type: refused with a word, nothing stored, the input kept; once chosen it saves.
    boxes->clear();
    // The refusal that follows also shows that 新增 cleared the time type, since the rule before it
    // had 之后 chosen. The empty day and the non-integer hour 八 are kept for the check of the stored
    // zeros further down.
    enter(QStringLiteral("病程记录"), QStringLiteral("首次病程记录"), QString(), QStringLiteral("八"), 0);
    save();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请选择时间类型（之前、之后或间隔）!")});
    EXPECT_EQ(form->CurrentState(), State::Edit);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("000001")});
    EXPECT_EQ(form->cb_Doc->currentText(), QStringLiteral("首次病程记录"));
    // Nor without a unit for the deduction.
    boxes->clear();
    // With the time type now given, the save gets as far as the missing unit, so the two refusals
    // are seen one at a time.
    QTest::mouseClick(form->RadioButton3, Qt::LeftButton);
    form->cb_DeductionPer->setEditText(QString());
    save();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请填写扣分单位!")});
    EXPECT_EQ(ids(), QStringList{QStringLiteral("000001")});
    choose(form->cb_DeductionPer, QStringLiteral("次"));
    save();
    // The two refused saves used up no number: the rule gets 000002 directly after 000001.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
    // Joining the nine columns with a bar lets one comparison cover them all and shows a value
    // that landed in its neighbour's column.
    EXPECT_EQ(value(QStringLiteral("select zkkindNo || '|' || zkkind || '|' || zkdocNo || '|' || zkdoc || '|' || event || '|'"
                                   " || hiatus || '|' || bz || '|' || Deduction || '|' || DeductionPer from Emr_ZhiKong"
                                   " where idNo = '000001'")),
              QStringLiteral("EMR0101|入院记录|EMR010103|再次入院记录|入院|缺失|说明|5|项"));
    // Day and hour are checked in one number: 3 * 100 + 12 = 312. Swapped, they would give 1203.
    EXPECT_EQ(count(QStringLiteral("select eventDay * 100 + eventHour from Emr_ZhiKong where idNo = '000001'")), 312);
    EXPECT_EQ(count(QStringLiteral("select eventKind from Emr_ZhiKong where idNo = '000001'")), 2);
    // Empty and non-integer boxes store 0.
    EXPECT_EQ(count(QStringLiteral("select eventDay + eventHour from Emr_ZhiKong where idNo = '000002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select eventKind from Emr_ZhiKong where idNo = '000002'")), 3);
    EXPECT_EQ(value(QStringLiteral("select DeductionPer from Emr_ZhiKong where idNo = '000002'")), QStringLiteral("次"));
    // Type 2 puts 之后 behind the time and type 3 puts 每隔 before it. The digit sorts before the
    // Chinese character, hence this order.
    EXPECT_EQ(listed(Tfm_zcSet::TimeColumn), (QStringList{QStringLiteral("3天12时 之后"), QStringLiteral("每隔 0天0时")}));

    // After the ninth comes the tenth, by value.
    putRule("000009", "EMR0101", "入院记录", "EMR010101", "入院记录", "入院", 1, 0, 1, "缺失", "x");
    // Rule 000009 was stored behind the form's back, so the next number has to come from the table
    // and not from what the form listed earlier.
    enter(QStringLiteral("出院记录"), QStringLiteral("出院记录"), QStringLiteral("1"), QStringLiteral("0"), 1);
    save();
    // Three rules are stored at this point, so counting them would give 000004; the highest, 9,
    // plus one gives 10, padded to six digits.
    EXPECT_EQ(ids().last(), QStringLiteral("000010"));

    // A change keeps the rule's time type, shown when the rule is chosen.
    for (int r = 0; r < form->DBGridEh1->rowCount(); ++r)
        if (form->DBGridEh1->item(r, Tfm_zcSet::IdColumn)->text() == QLatin1String("000002"))
            form->DBGridEh1->setCurrentCell(r, 0);
    click(form->btn_edt);
    // The number of the selected rule is held while it is edited, so the save below changes that
    // row.
    EXPECT_EQ(form->EditedNo(), QStringLiteral("000002"));
    EXPECT_TRUE(form->RadioButton3->isChecked());
    form->AdvEdit3->setText(QStringLiteral("改过的说明"));
    save();
    EXPECT_EQ(value(QStringLiteral("select bz from Emr_ZhiKong where idNo = '000002'")), QStringLiteral("改过的说明"));
    EXPECT_EQ(count(QStringLiteral("select eventKind from Emr_ZhiKong where idNo = '000002'")), 3);
    // Rules 1, 2, 9 and 10: the change updated a row and added none.
    EXPECT_EQ(ids().size(), 4);
}

// The four rules have the same 3 days and 0 hours and differ in the time type alone, so a
// difference in the text can come only from it. The rule without a type reads like an interval.
TEST_P(ZcSetTest, TheListShowsTheTimeRequirementOfEachKind) {
    putRule("000001", "EMR0101", "入院记录", "EMR010101", "入院记录", "入院", 3, 0, 1, "缺失", "a");
    putRule("000002", "EMR0101", "入院记录", "EMR010101", "入院记录", "入院", 3, 0, 2, "缺失", "b");
    putRule("000003", "EMR0101", "入院记录", "EMR010101", "入院记录", "入院", 3, 0, 3, "缺失", "c");
    putRule("000004", "EMR0101", "入院记录", "EMR010101", "入院记录", "入院", 3, 0, QVariant(QMetaType::fromType<int>()),
            "缺失", "d");
    open();
    // Each time text is tied to its rule by the note, so after sorting it is still clear which
    // rule it belongs to.
    QStringList shown;
    for (int r = 0; r < form->DBGridEh1->rowCount(); ++r)
        shown << form->DBGridEh1->item(r, Tfm_zcSet::NoteColumn)->text() + QLatin1Char('=') +
                     form->DBGridEh1->item(r, Tfm_zcSet::TimeColumn)->text();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a=3天0时 之前"), QStringLiteral("b=3天0时 之后"),
                                  QStringLiteral("c=每隔 3天0时"), QStringLiteral("d=每隔 3天0时")}));
}

TEST_P(ZcSetTest, ALongDocumentNameAndTimeStandWhole) {
    // The interval form with two-digit day and hour makes a long time text, next to a long
    // document name.
    putRule("000001", "EMR0601", "护理记录", "EMR060102", "危重患者护理记录", "入院", 10, 12, 3, "缺失", "a");
    open();
    QTableWidget* grid = form->DBGridEh1;
    ASSERT_EQ(grid->rowCount(), 1);
    // As wide as the view itself measures its cells, margins included, so nothing is elided.
    const QAbstractItemView* view = grid;
    // sizeHintForColumn() is public in QAbstractItemView but protected in QTableView, so it is
    // called through a pointer to the base class.
    for (const int c : {Tfm_zcSet::DocColumn, Tfm_zcSet::TimeColumn})
        EXPECT_GE(grid->columnWidth(c), view->sizeHintForColumn(c)) << qPrintable(grid->item(0, c)->text());
    // A short one keeps the designed width.
    EXPECT_GE(grid->columnWidth(Tfm_zcSet::EventColumn), grid->horizontalHeader()->defaultSectionSize());
}

TEST_P(ZcSetTest, SelectingARuleShowsIt) {
    putSixRules();
    // Together with the defect 不完整 this gives rule 4 two values that their boxes do not offer.
    run({QStringLiteral("update Emr_ZhiKong set DeductionPer = '每例' where idNo = '000004'")});
    open();
    // The first row is shown at once.
    const QString first = form->DBGridEh1->item(0, Tfm_zcSet::IdColumn)->text();
    // Which rule comes first is left open: its number is read from the grid and the note is
    // compared with that rule's row in the table.
    EXPECT_EQ(form->AdvEdit3->text(), value(QStringLiteral("select bz from Emr_ZhiKong where idNo = ?"), {first}));
    for (int r = 0; r < form->DBGridEh1->rowCount(); ++r)
        if (form->DBGridEh1->item(r, Tfm_zcSet::IdColumn)->text() == QLatin1String("000004"))
            form->DBGridEh1->setCurrentCell(r, 0);
    EXPECT_EQ(form->cb_Kind->currentText(), QStringLiteral("病程记录"));
    EXPECT_EQ(form->cb_Doc->currentText(), QStringLiteral("日常病程记录"));
    // Seven entries show that the box was refilled with the documents of 病程记录, not merely given
    // the right text.
    EXPECT_EQ(form->cb_Doc->count(), 7);
    EXPECT_EQ(form->cb_event->currentText(), QStringLiteral("入院"));
    EXPECT_EQ(form->AdvEdit1->text(), QStringLiteral("3"));
    EXPECT_EQ(form->AdvEdit2->text(), QStringLiteral("0"));
    EXPECT_TRUE(form->RadioButton3->isChecked());
    // Typed values that are not in their lists are not shown.
    EXPECT_EQ(form->AdvComboBox4->currentText(), QString());
    EXPECT_EQ(form->cb_DeductionPer->currentText(), QString());
    // The 2 is the fixed deduction that putRule() writes.
    EXPECT_EQ(form->edt_Deduction->text(), QStringLiteral("2"));
    // A rule without a time type leaves the buttons as they were.
    for (int r = 0; r < form->DBGridEh1->rowCount(); ++r)
        if (form->DBGridEh1->item(r, Tfm_zcSet::IdColumn)->text() == QLatin1String("000006"))
            form->DBGridEh1->setCurrentCell(r, 0);
    // The document has moved on to rule 6, so the row was loaded; the third button is still down
    // from rule 4, selected just before. The order of the two selections matters for this check.
    EXPECT_EQ(form->cb_Doc->currentText(), QStringLiteral("一般护理记录"));
    EXPECT_TRUE(form->RadioButton3->isChecked());
}

TEST_P(ZcSetTest, TheButtonsAndInputsOfTheThreeStates) {
    open();
    // Six digits for the buttons, a blank, then three for the inputs: the kind box, the first time
    // type button and the deduction box. A 1 means enabled.
    auto enabled = [this] {
        QString s;
        for (QToolButton* b : {form->btn_Add, form->btn_Save, form->btn_edt, form->btn_del, form->btn_cancle, form->btn_Stop})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s + QLatin1Char(' ') + (form->cb_Kind->isEnabled() ? QLatin1Char('1') : QLatin1Char('0')) +
               (form->RadioButton1->isEnabled() ? QLatin1Char('1') : QLatin1Char('0')) +
               (form->edt_Deduction->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'));
    };
    // 新增 保存 修改 删除 取消 查询
    EXPECT_EQ(enabled(), QStringLiteral("101101 000"));
    click(form->btn_Add);
    // While a rule is being entered, only 保存, 取消 and 查询 are on, and the inputs are open.
    EXPECT_EQ(enabled(), QStringLiteral("010011 111"));
    click(form->btn_Stop);
    EXPECT_TRUE(form->QueryMode());
    // Query mode keeps the inputs open as the place for conditions, and of the six buttons only 保存
    // is off.
    EXPECT_EQ(enabled(), QStringLiteral("101111 111"));
    click(form->btn_cancle);
    EXPECT_FALSE(form->QueryMode());
    EXPECT_EQ(enabled(), QStringLiteral("101101 000"));
    // 修改 with an empty list does nothing.
    click(form->btn_edt);
    EXPECT_EQ(form->CurrentState(), State::View);
}

TEST_P(ZcSetTest, QueryModeListsTheRulesMatchingTheInputs) {
    putSixRules();
    open();
    // The input is a function of the form, so the table of cases can be written down first and
    // applied to the form one after the other.
    struct Case {
        const char* name;
        std::function<void(Tfm_zcSet&)> input;
        QStringList expected;
    };
    // Takes a pointer to a member, not a widget, and looks the text up when the case runs. A text
    // that is not in the box gives index -1, which chooses nothing.
    auto pick = [](QComboBox* Tfm_zcSet::*box, const char* text) {
        return [box, text](Tfm_zcSet& f) { (f.*box)->setCurrentIndex((f.*box)->findText(QString::fromUtf8(text))); };
    };
    // setText() emits textChanged but not textEdited. The list is read straight afterwards without
    // running the event loop, so the filter has to work inside that signal.
    auto type = [](QLineEdit* Tfm_zcSet::*edit, const char* text) {
        return [edit, text](Tfm_zcSet& f) { (f.*edit)->setText(QString::fromUtf8(text)); };
    };
    const QStringList all = {"000001", "000002", "000003", "000004", "000005", "000006"};
    // Days and hours are matched as contained digits: of the days 1, 10, 0, 3, 21 and 2, those
    // with a "1" belong to rules 1, 2 and 5. The document names in the cases must exist in the
    // boxes of the form.
    const Case cases[] = {
        {"之后 alone", [](Tfm_zcSet& f) { QTest::mouseClick(f.RadioButton2, Qt::LeftButton); }, {"000002", "000003", "000005"}},
        {"之前", [](Tfm_zcSet& f) { QTest::mouseClick(f.RadioButton1, Qt::LeftButton); }, {"000001"}},
        {"kind", pick(&Tfm_zcSet::cb_Kind, "病程记录"), {"000003", "000004"}},
        {"document",
         [](Tfm_zcSet& f) {
             // The kind must be set first, as its change refills the documents. It leaves rules 1
             // and 2, and the document then leaves rule 2.
             f.cb_Kind->setCurrentIndex(f.cb_Kind->findText(QStringLiteral("入院记录")));
             f.cb_Doc->setCurrentIndex(f.cb_Doc->findText(QStringLiteral("再次入院记录")));
         },
         {"000002"}},
        {"event", pick(&Tfm_zcSet::cb_event, "出院"), {"000005"}},
        {"days contain 1", type(&Tfm_zcSet::AdvEdit1, "1"), {"000001", "000002", "000005"}},
        {"hours contain 8", type(&Tfm_zcSet::AdvEdit2, "8"), {"000003"}},
        {"a 0 day is no condition", type(&Tfm_zcSet::AdvEdit1, "0"), all},
        // Through the kind's change a 0 counts: days containing "0" of that kind.
        {"kind with a 0 day",
         [](Tfm_zcSet& f) {
             // The order matters: the 0 is already in the box when the kind changes. Rules 1 and 2
             // are of this kind with days 1 and 10, and only "10" contains a 0.
             f.AdvEdit1->setText(QStringLiteral("0"));
             f.cb_Kind->setCurrentIndex(f.cb_Kind->findText(QStringLiteral("入院记录")));
         },
         {"000002"}},
        {"defect", pick(&Tfm_zcSet::AdvComboBox4, "缺失"), {"000001", "000002", "000003", "000005", "000006"}},
        {"description contains", type(&Tfm_zcSet::AdvEdit3, "记录缺"), {"000002", "000005"}},
        {"two conditions",
         [](Tfm_zcSet& f) {
             // 之后 gives rules 2, 3 and 5; the note of rule 3 has no 缺, so it drops out. This has
             // to stay the last case, because the check after the loop expects its 缺 in the note
             // box.
             QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
             f.AdvEdit3->setText(QStringLiteral("缺"));
         },
         {"000002", "000005"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 新增 is on in query mode too, so a case can start from where the one before it ended.
        click(form->btn_Add);   // clears the inputs
        click(form->btn_Stop);
        ASSERT_TRUE(form->QueryMode());
        c.input(*form);
        EXPECT_EQ(listed(), c.expected);
    }
    // In query mode a selected row is not loaded; 取消 lists every rule again.
    form->DBGridEh1->setCurrentCell(1, 0);
    // No stored note is just 缺, so a loaded row would have changed this text.
    EXPECT_EQ(form->AdvEdit3->text(), QStringLiteral("缺"));
    click(form->btn_cancle);
    EXPECT_EQ(listed(), all);
}

TEST_P(ZcSetTest, ChangingTheKindRefillsTheDocuments) {
    open();
    click(form->btn_Add);
    choose(form->cb_Kind, QStringLiteral("入院记录"));
    EXPECT_EQ(form->cb_Doc->count(), 3);
    choose(form->cb_Doc, QStringLiteral("再次入院记录"));
    choose(form->cb_Kind, QStringLiteral("出院记录"));
    // The earlier choice is dropped with its list, so a document of the old kind cannot stay
    // selected under the new one.
    EXPECT_EQ(form->cb_Doc->currentIndex(), -1);
    // Both kinds have three documents, so the count alone would not show the refill; the text and
    // number of the first entry do.
    EXPECT_EQ(form->cb_Doc->count(), 3);
    EXPECT_EQ(form->cb_Doc->itemText(0), QStringLiteral("出院记录"));
    EXPECT_EQ(form->cb_Doc->itemData(0).toString(), QStringLiteral("EMR050101"));
}

TEST_P(ZcSetTest, ASaveWithoutKindOrDocumentIsRefused) {
    open();
    // A complete rule, so that the typed kind is the one thing left to refuse.
    enter(QStringLiteral("入院记录"), QStringLiteral("入院记录"), QStringLiteral("1"), QStringLiteral("0"), 1);
    // A typed kind carries no number.
    form->cb_Kind->setEditText(QStringLiteral("自编类型"));
    boxes->clear();
    save();
    // ASSERT and not EXPECT, because the next lines index the first box.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("请填写质控类型!"));
    // Picking a listed kind settles the first refusal and leaves the document as what is missing.
    choose(form->cb_Kind, QStringLiteral("入院记录"));
    boxes->clear();
    save();
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("请填写质控文档!"));
    EXPECT_EQ(form->CurrentState(), State::Edit);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_ZhiKong")), 0);
}

TEST_P(ZcSetTest, DeletingAsksFirst) {
    putSixRules();
    open();
    click(form->btn_Stop);
    // Answers No to the question and Ok to other boxes.
    boxes->setAnswerer([](ui::BoxRequest& r) { return r.kind == ui::BoxKind::YesNo ? int(ui::No) : int(ui::Ok); });
    const QString chosen = form->DBGridEh1->item(0, Tfm_zcSet::IdColumn)->text();
    click(form->btn_del);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("确定删除?")});
    EXPECT_EQ(ids().size(), 6);
    EXPECT_EQ(form->CurrentState(), State::View);

    // Without the answerer the fixture's default answer applies, and the deletion below goes
    // through with it.
    boxes->setAnswerer(nullptr);
    click(form->btn_del);
    EXPECT_EQ(ids().size(), 5);
    EXPECT_FALSE(ids().contains(chosen));
    EXPECT_EQ(form->DBGridEh1->rowCount(), 5);
    EXPECT_EQ(form->CurrentState(), State::View);
}

// A TEST_P body runs only for the parameters its suite is instantiated with, here the engines.
EMR_DOCTOR_ENGINES(ZcSetTest);

}  // namespace
