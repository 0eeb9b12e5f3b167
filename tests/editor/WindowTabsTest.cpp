// The record window's tabs: opening records read-only or editable by the edit right,
// closing tabs with each answer of the unsaved question, "返回", new records from
// templates with their copy numbers and page-number styles, and the tab-change messages.
#include "tests/editor/WindowTest.h"

#include "core/TDMod.h"
#include "shell/Tfm_checkpower.h"
#include "elements/Tfm_MdSx.h"
#include "document/TDoc.h"
#include "editor/Tfm_EditCommands.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/PageView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace windowtest;

// Drives the window through its real tab bar: the helpers send mouse clicks to tabs and close
// buttons rather than calling slots, so selecting and closing take the path of a user's click.
// Indexes count from 0 in tab order.
class RecordTabs : public WindowTest {
protected:
    QTabWidget& pager() { return *window->AdvOfficePager1; }
    // Clicks the close button of a tab.
    void clickClose(int index) {
        // The button is looked up on the right side of the tab. A null one fails the test but
        // leaves just this helper, so the calling test still runs on to its next check.
        auto* button = pager().tabBar()->tabButton(index, QTabBar::RightSide);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void clickTab(int index) {
        QTabBar* bar = pager().tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    QStringList captions() {
        QStringList out;
        for (int i = 0; i < pager().count(); ++i) out << pager().tabText(i);
        return out;
    }
    bool guardedEnabled() const { return window->btn_Save->isEnabled(); }
};

// Runs the three answers in turn on one database. Two tabs are open in each round and the first is
// edited, so closing the wrong tab or storing the wrong text shows in the captions or in the two
// stored bodies.
TEST_P(RecordTabs, ClosingAModifiedTabFollowsTheAnswer) {
    if (!ready()) return;
    struct Case {
        int answer;
        bool closes;
        bool stored;
    };
    // Cancel keeps the tab and stores nothing, No drops the tab with its edits, Yes stores and
    // then closes: with "abc" typed after 原文甲, only the last case leaves 原文甲abc in the table.
    const QList<Case> cases = {{ui::Cancel, false, false}, {ui::No, true, false}, {ui::Yes, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString a = storeRecord(QStringLiteral("首次病程记录"), QStringLiteral("原文甲"));
        const QString b = storeRecord(QStringLiteral("日常病程记录"), QStringLiteral("原文乙"));
        window->OpenRecord(a, false);
        window->OpenRecord(b, false);
        ASSERT_EQ(pager().count(), 2);
        clickTab(0);
        ASSERT_EQ(window->ActiveTab()->number, a);
        typeInto(*window->ActivePage(), QStringLiteral("abc"));
        ASSERT_TRUE(window->ActivePage()->IsModified());
        // Boxes and messages gathered while opening and selecting are dropped here, so the checks
        // below see what the close click alone caused.
        boxes->clear();
        spy.clear();
        answers = {c.answer};
        clickClose(0);

        ASSERT_FALSE(boxes->shown().isEmpty());
        EXPECT_EQ(boxes->shown().front().text,
                  QStringLiteral("提示：病历没有保存，是否保存对该病历的修改?点击“是”，保存关闭；点击“否”，不保存关闭"));
        const QStringList open = c.closes ? QStringList{QStringLiteral("日常病程记录")}
                                          : QStringList{QStringLiteral("首次病程记录"), QStringLiteral("日常病程记录")};
        EXPECT_EQ(captions(), open);
        EXPECT_EQ(storedText(a), c.stored ? QStringLiteral("原文甲abc") : QStringLiteral("原文甲"));
        EXPECT_EQ(storedText(b), QStringLiteral("原文乙"));
        // No 4003 is expected even when the tab closes, because the second tab is still open; it
        // comes when the last one goes.
        EXPECT_EQ(spy.count(4003), 0);
        // Empties the window for the next round, which asserts exactly two tabs. It runs after the
        // storage checks, as the Cancel case still holds an edited tab here.
        window->CloseAllTabs();
    }
}

// Both pages hold unsaved edits and the second is active when the first tab's close button is
// pressed. The save must take the page of the clicked tab: 甲1 reaches the table, while 乙2 stays on
// screen, unsaved and still marked as modified.
TEST_P(RecordTabs, TheCloseButtonOfAnUnselectedTabSavesThatTab) {
    if (!ready()) return;
    const QString a = storeRecord(QStringLiteral("甲记录"), QStringLiteral("甲"));
    const QString b = storeRecord(QStringLiteral("乙记录"), QStringLiteral("乙"));
    window->OpenRecord(a, false);
    typeInto(*window->ActivePage(), QStringLiteral("1"));
    window->OpenRecord(b, false);
    typeInto(*window->ActivePage(), QStringLiteral("2"));
    answers = {ui::Yes};
    clickClose(0);
    EXPECT_EQ(storedText(a), QStringLiteral("甲1"));
    EXPECT_EQ(storedText(b), QStringLiteral("乙"));
    ASSERT_EQ(captions(), QStringList{QStringLiteral("乙记录")});
    EXPECT_TRUE(window->ActivePage()->IsModified());
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("乙2"));
}

// Answering Yes is not enough to close: the save has to produce a stored record. Here the name
// dialog is cancelled in between, so the tab must survive with its text, its kind and its template
// number.
TEST_P(RecordTabs, ATabWhoseSaveStoredNothingStaysOpenWithItsEdits) {
    if (!ready()) return;
    const QString g = storeTemplate(QStringLiteral("病程记录"), QStringLiteral("模板"), true);
    window->NewRecordFromTemplate(g);
    typeInto(*window->ActivePage(), QStringLiteral("x"));
    answers = {ui::Yes};
    names = {std::nullopt};   // the record name is cancelled
    clickClose(0);
    EXPECT_EQ(nameCaptions, QStringList{QStringLiteral("病历名称")});
    ASSERT_EQ(pager().count(), 1);
    // Kind 1 marks a new record not yet stored, whose number is that of its template; once stored,
    // the kind is 0 and the number is the record's own.
    EXPECT_EQ(window->ActiveTab()->kind, 1);
    EXPECT_EQ(window->ActiveTab()->number, g);
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("模板x"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB")), 0);
    EXPECT_EQ(spy.count(4003), 0);

    // The second try answers No, which needs no name: the edits are dropped, and as this was the
    // last tab, 4003 goes out once.
    answers = {ui::No};
    clickClose(0);
    EXPECT_EQ(pager().count(), 0);
    EXPECT_EQ(spy.count(4003), 1);
}

TEST_P(RecordTabs, AnUnchangedTabClosesWithoutAQuestion) {
    if (!ready()) return;
    window->OpenRecord(storeRecord(QStringLiteral("甲"), QStringLiteral("甲")), false);
    clickClose(0);
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_EQ(pager().count(), 0);
    EXPECT_EQ(spy.count(4003), 1);
    EXPECT_EQ(window->ActivePage(), nullptr);
}

TEST_P(RecordTabs, OpeningAnOpenRecordActivatesItsTab) {
    if (!ready()) return;
    const QString a = storeRecord(QStringLiteral("甲"), QStringLiteral("甲"));
    const QString b = storeRecord(QStringLiteral("乙"), QStringLiteral("乙"));
    window->OpenRecord(a, false);
    window->OpenRecord(b, false);
    window->OpenRecord(a, false);
    EXPECT_EQ(pager().count(), 2);
    EXPECT_EQ(pager().currentIndex(), 0);
}

TEST_P(RecordTabs, NursingRecordsOpenFromTheirOwnTableReadOnly) {
    if (!ready()) return;
    const QString medical = storeRecord(QStringLiteral("病程记录"), QStringLiteral("医疗"));
    const QString nursing = storeRecord(QStringLiteral("护理记录"), QStringLiteral("护理"), QStringLiteral("101"), true);
    ASSERT_EQ(medical, nursing);   // both tables count from 1: the node's kind decides

    window->OpenRecord(nursing, true);
    ASSERT_EQ(pager().count(), 1);
    EXPECT_EQ(pager().tabText(0), QStringLiteral("护理记录"));
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("护理"));
    EXPECT_FALSE(guardedEnabled());
    EXPECT_FALSE(window->AdvGlowButton4->isEnabled());
    EXPECT_TRUE(window->AdvGlowButton3->isEnabled());
    // Real key presses are sent, so the check covers the editor refusing input and not just the
    // disabled buttons; the page must not become modified either.
    typeInto(*window->ActivePage(), QStringLiteral("x"));
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("护理"));
    EXPECT_FALSE(window->ActivePage()->IsModified());

    // The same number with the other kind must give a second tab. A search for open tabs by number
    // alone would return to the nursing one.
    window->OpenRecord(medical, false);
    ASSERT_EQ(pager().count(), 2);
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("医疗"));
    EXPECT_TRUE(guardedEnabled());
}

TEST_P(RecordTabs, AnArchivedStayOpensReadOnly) {
    if (!ready()) return;
    dmod->GuiDang = true;
    window->OpenRecord(storeRecord(QStringLiteral("甲"), QStringLiteral("甲")), false);
    EXPECT_FALSE(guardedEnabled());
    EXPECT_TRUE(window->ActivePage()->SRichViewEdit1->isReadOnly());
}

TEST_P(RecordTabs, TheEditRightFollowsTheActiveTab) {
    if (!ready()) return;
    const QString a = storeRecord(QStringLiteral("甲"), QStringLiteral("甲"));
    {
        // The attending doctor is asked nothing.
        doctortest::ModalAnswer refuse("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        // The dialog would be rejected if it came up, so zero handled dialogs with an enabled save
        // button shows that editing was allowed without it. The block ends this answerer before
        // another one for the same dialog is set up.
        window->OpenRecord(a, false);
        EXPECT_EQ(refuse.handled(), 0);
        EXPECT_TRUE(guardedEnabled());
        window->CloseAllTabs();
    }
    // 王强 is no attending doctor of the stay and lacks the right; the authorisation is refused.
    run({QStringLiteral("delete from EMR_YHBQX where gzkh = '1003' and qxid = '0102'")});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1003")));
    doctortest::ModalAnswer refuse("Tfm_checkpower", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    window->OpenRecord(a, false);
    EXPECT_EQ(refuse.handled(), 1);
    EXPECT_FALSE(guardedEnabled());
    EXPECT_TRUE(window->ActivePage()->SRichViewEdit1->isReadOnly());

    // A new record is editable although the same person was refused on the stored one, which gives
    // two tabs of opposite state to switch between.
    window->NewRecordFromTemplate(storeTemplate(QStringLiteral("出院记录"), QStringLiteral("出院"), false));
    EXPECT_TRUE(guardedEnabled());
    clickTab(0);
    EXPECT_FALSE(guardedEnabled());
    clickTab(1);
    EXPECT_TRUE(guardedEnabled());
}

TEST_P(RecordTabs, AnotherDoctorMayAuthoriseTheEdit) {
    if (!ready()) return;
    run({QStringLiteral("delete from EMR_YHBQX where gzkh = '1003' and qxid = '0102'")});
    ASSERT_TRUE(dmod->person.Load(QStringLiteral("1003")));
    doctortest::ModalAnswer authorise("Tfm_checkpower", [](QWidget* w) {
        auto* dialog = static_cast<Tfm_checkpower*>(w);
        dialog->AdvEdit1->setText(QStringLiteral("1002"));
        dialog->Edit1->setText(QStringLiteral("1002"));
        dialog->suiButton1Click();
    });
    window->OpenRecord(storeRecord(QStringLiteral("甲"), QStringLiteral("甲")), false);
    EXPECT_EQ(authorise.handled(), 1);
    EXPECT_TRUE(guardedEnabled());
    EXPECT_FALSE(window->ActivePage()->SRichViewEdit1->isReadOnly());
}

// Edits the first and third of three tabs. The question must name those two, in tab order, and
// leave out the unchanged second.
TEST_P(RecordTabs, ReturnAsksOnceForAllUnsavedTabs) {
    if (!ready()) return;
    const QString first = storeRecord(QStringLiteral("甲"), QStringLiteral("甲"));
    window->OpenRecord(first, false);
    typeInto(*window->ActivePage(), QStringLiteral("1"));
    window->OpenRecord(storeRecord(QStringLiteral("乙"), QStringLiteral("乙")), false);
    window->OpenRecord(storeRecord(QStringLiteral("丙"), QStringLiteral("丙")), false);
    typeInto(*window->ActivePage(), QStringLiteral("3"));
    // Raised by hand so that the check for false below proves the return button cleared it, even
    // after the answer No.
    dmod->RecordPageOpen = true;

    answers = {ui::No};
    QTest::mouseClick(window->AdvGlowButton3, Qt::LeftButton);
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("提示|[甲] [丙] 没有保存,确定退出?")});
    EXPECT_EQ(pager().count(), 3);
    EXPECT_FALSE(dmod->RecordPageOpen);
    EXPECT_EQ(spy.count(4003), 0);

    // Yes means leaving without saving here, the reverse of the question on a single tab: the tabs
    // close and the stored text stays 甲 rather than 甲1.
    answers = {ui::Yes};
    QTest::mouseClick(window->AdvGlowButton3, Qt::LeftButton);
    EXPECT_EQ(pager().count(), 0);
    EXPECT_TRUE(window->Tabs().isEmpty());
    EXPECT_EQ(spy.count(4003), 1);
    EXPECT_EQ(storedText(first), QStringLiteral("甲"));
}

// Copy numbers count stored records and open unsaved tabs together. 病程记录1 is in the table, so the
// first new tab becomes 病程记录2; that one is not stored yet, but the next still becomes 病程记录3. A
// template without several copies keeps its plain name.
TEST_P(RecordTabs, NewRecordsGetCopyNumbersAndTheTemplatesPageNumbers) {
    if (!ready()) return;
    const QString several = storeTemplate(QStringLiteral("病程记录"), QStringLiteral("病程"), true, 2);
    const QString single = storeTemplate(QStringLiteral("入院记录"), QStringLiteral("入院"), false, 1);
    // storeTemplate leaves the sort value out for a web template, so the 2 passed here is never
    // stored, and the page comes up without page numbers.
    const QString web = storeTemplate(QStringLiteral("网上记录"), QStringLiteral("网上"), false, 2, "101", true);
    storeRecord(QStringLiteral("病程记录1"), QStringLiteral("旧"));
    // storeRecord writes GSBH 1; this ties the existing record to the template whose copies are
    // counted. There is a single record, so no condition is needed.
    run({QStringLiteral("update EMR_BGBLB set GSBH = ") + several});

    window->NewRecordFromTemplate(several);
    EXPECT_TRUE(window->ActivePage()->ShowPageNumbers);
    EXPECT_EQ(window->ActivePage()->PageNumberStyle, 2);
    EXPECT_TRUE(window->Commands()->N47->isChecked());
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("病程"));
    EXPECT_FALSE(window->ActivePage()->IsModified());
    window->NewRecordFromTemplate(several);
    window->NewRecordFromTemplate(single);
    EXPECT_EQ(window->ActivePage()->PageNumberStyle, 1);
    EXPECT_TRUE(window->Commands()->N48->isChecked());
    window->NewRecordFromWebTemplate(web);
    EXPECT_FALSE(window->ActivePage()->ShowPageNumbers);
    EXPECT_EQ(bodyText(*window->ActivePage()), QStringLiteral("网上"));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("病程记录2"), QStringLiteral("病程记录3"),
                                       QStringLiteral("入院记录"), QStringLiteral("网上记录")}));
    for (const Tfm_Edit::TTabInfo* tab : window->Tabs()) {
        EXPECT_EQ(tab->kind, 1);
        EXPECT_TRUE(tab->editable);
    }
}

// A record renamed at another desk while its tab is open: the save keeps the stored name
// and the tab takes it.
TEST_P(RecordTabs, TheTabTakesTheStoredNameAtSave) {
    if (!ready()) return;
    const QString record = storeRecord(QStringLiteral("病程记录"), QStringLiteral("原文"));
    window->OpenRecord(record, false);
    ASSERT_EQ(pager().tabText(0), QStringLiteral("病程记录"));
    db::Connection other;
    ASSERT_TRUE(openAgain(other));
    db::Query q(&other);
    q.setSql(QStringLiteral("update EMR_BGBLB set BLMC = ? where BH = ?"));
    q.setValues({QStringLiteral("首次病程记录"), record.toInt()});
    ASSERT_TRUE(q.exec()) << qPrintable(q.lastError());
    typeInto(*window->ActivePage(), QStringLiteral("ok"));
    QTest::mouseClick(window->btn_Save, Qt::LeftButton);
    EXPECT_EQ(storedText(record), QStringLiteral("原文ok"));
    // The body is updated but the name column is left as the other desk wrote it; the old caption
    // must not go back into the row.
    EXPECT_EQ(value(QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), {record.toInt()}), QStringLiteral("首次病程记录"));
    EXPECT_EQ(pager().tabText(0), QStringLiteral("首次病程记录"));
    EXPECT_EQ(window->ActiveTab()->caption, QStringLiteral("首次病程记录"));
}

TEST_P(RecordTabs, SavingANewRecordMakesItsTabAStoredRecord) {
    if (!ready()) return;
    const QString g = storeTemplate(QStringLiteral("病程记录"), QStringLiteral("病程"), true, 2);
    window->NewRecordFromTemplate(g);
    typeInto(*window->ActivePage(), QStringLiteral("ok"));
    names = {QStringLiteral("病程记录 三月")};
    QTest::mouseClick(window->btn_Save, Qt::LeftButton);

    // The pointer is used again after the second save, so saving has to update this object rather
    // than replace it.
    const Tfm_Edit::TTabInfo* tab = window->ActiveTab();
    ASSERT_EQ(tab->kind, 0);
    EXPECT_EQ(tab->caption, QStringLiteral("病程记录 三月"));
    EXPECT_EQ(pager().tabText(0), QStringLiteral("病程记录 三月"));
    EXPECT_EQ(value(QStringLiteral("select BLMC from EMR_BGBLB where BH = ?"), {tab->number.toInt()}),
              QStringLiteral("病程记录 三月"));
    // count returns the first value of the query as a number; here it is the page-number style, 2,
    // carried from the template into the record.
    EXPECT_EQ(count(QStringLiteral("select GKBZ from EMR_BGBLB where BH = ?"), {tab->number.toInt()}), 2);
    EXPECT_EQ(storedText(tab->number), QStringLiteral("病程ok"));
    EXPECT_EQ(spy.count(4004), 1);

    // Saved again, the stored record is written in place.
    typeInto(*window->ActivePage(), QStringLiteral("!"));
    window->Commands()->setPageNumberStyle(0);
    QTest::mouseClick(window->btn_Save, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB")), 1);
    EXPECT_EQ(storedText(tab->number), QStringLiteral("病程ok!"));
    EXPECT_EQ(count(QStringLiteral("select GKBZ from EMR_BGBLB where BH = ?"), {tab->number.toInt()}), 0);
}

TEST_P(RecordTabs, APageIsStoredAsAPersonalTemplateInTheRowItsPropertiesWrote) {
    if (!ready()) return;
    window->OpenRecord(storeRecord(QStringLiteral("甲"), QStringLiteral("病程正文"), QStringLiteral("104")), false);
    Tfm_EditSub* page = window->ActivePage();
    ASSERT_NE(page, nullptr);
    // Another template of the same item, written earlier: the page must not land there.
    const QString earlier = storeTemplate(QStringLiteral("别的模板"), QStringLiteral("旧正文"), false, 0, QStringLiteral("11"));
    spy.clear();
    QString written;
    doctortest::ModalAnswer answer("Tfm_MdSx", [&](QWidget* w) {
        auto* form = static_cast<Tfm_MdSx*>(w);
        // An empty number marks a template without a row. After the confirm click the form holds
        // the number of the row it wrote, which is read below while the form still exists.
        EXPECT_TRUE(form->TemplateNo.isEmpty());
        form->Edit1->setText(QStringLiteral("我的病程模板"));
        form->ComboBox1->setCurrentIndex(form->ComboBox1->findData(QStringLiteral("11")));
        form->suiButton1->click();
        written = form->TemplateNo;
    });
    QTest::mouseClick(window->AdvGlowButton2, Qt::LeftButton);
    EXPECT_EQ(answer.handled(), 1);
    EXPECT_EQ(spy.numbers(), QList<int>{4009});
    EXPECT_EQ(spy.texts(4009), QStringList{QStringLiteral("104")});
    ASSERT_FALSE(written.isEmpty());
    EXPECT_NE(written, earlier);
    EXPECT_EQ(value(QStringLiteral("select GsMc from Emr_BlGSNew where GSBH = ?"), {written.toInt()}), QStringLiteral("我的病程模板"));
    EXPECT_EQ(value(QStringLiteral("select YWHDNO from Emr_BlGSNew where GSBH = ?"), {written.toInt()}), QStringLiteral("11"));
    EXPECT_EQ(value(QStringLiteral("select kind from Emr_BlGSNew where GSBH = ?"), {written.toInt()}), QStringLiteral("2"));
    // The row holds the page, and opens as a template with the page's text.
    TDoc loader;
    richtext::PageView other;
    ASSERT_TRUE(loader.LoadTemplate(other, written));
    EXPECT_EQ(other.document()->part(richtext::Part::Body)->toPlainText(), bodyText(*page));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Emr_BlGSNew where GSBH = ? and GsRL is not null"), {earlier.toInt()}), 1);
}

// The record to be replaced is the older of two, so taking the last row instead of matching the
// name would fail. Without agreement nothing changes; with it the old row gets the new text and
// style, and the tab takes over its number.
TEST_P(RecordTabs, ANewRecordOfAnExistingNameReplacesItOnlyWhenAgreed) {
    if (!ready()) return;
    const QString old = storeRecord(QStringLiteral("入院记录"), QStringLiteral("旧的"));
    storeRecord(QStringLiteral("病程"), QStringLiteral("较新"));
    // No name is queued, and an unanswered name dialog is cancelled; the later save succeeds all
    // the same, so a template for a single copy is saved under its own name without that dialog.
    window->NewRecordFromTemplate(storeTemplate(QStringLiteral("入院记录"), QStringLiteral("新的"), false, 2));
    typeInto(*window->ActivePage(), QStringLiteral("!"));

    answers = {ui::No};
    QTest::mouseClick(window->btn_Save, Qt::LeftButton);
    EXPECT_EQ(window->ActiveTab()->kind, 1);
    EXPECT_EQ(storedText(old), QStringLiteral("旧的"));
    EXPECT_EQ(count(QStringLiteral("select GKBZ from EMR_BGBLB where BH = ?"), {old.toInt()}), 0);

    answers = {ui::Yes};
    QTest::mouseClick(window->btn_Save, Qt::LeftButton);
    EXPECT_EQ(window->ActiveTab()->kind, 0);
    EXPECT_EQ(window->ActiveTab()->number, old);
    EXPECT_EQ(storedText(old), QStringLiteral("新的!"));
    EXPECT_EQ(count(QStringLiteral("select GKBZ from EMR_BGBLB where BH = ?"), {old.toInt()}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_BGBLB")), 2);
}

// Three tabs with different categories are selected in turn. Each selection sends 4009 with the
// category and then 4014; what follows depends on whether the tab is a stored record and whether
// the stay has changed.
TEST_P(RecordTabs, TabChangesTellTheMainWindow) {
    if (!ready()) return;
    const QString a = storeRecord(QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("101"));
    const QString b = storeRecord(QStringLiteral("乙"), QStringLiteral("乙"), QStringLiteral("62"));
    window->OpenRecord(a, false);
    EXPECT_EQ(spy.count(4013), 1);   // the first patient seen
    window->OpenRecord(b, false);
    // Of the three categories, 62 enables AdvGlowButton1 while 101 and 103 do not, so the button
    // has to be set again at a tab change.
    EXPECT_TRUE(window->AdvGlowButton1->isEnabled());
    window->NewRecordFromTemplate(storeTemplate(QStringLiteral("出院记录"), QStringLiteral("出院"), false, 0, "103"));
    EXPECT_FALSE(window->AdvGlowButton1->isEnabled());

    spy.clear();
    clickTab(0);
    // 4008 comes last and carries the record's number; a new record has none and sends no 4008 in
    // the next step.
    EXPECT_EQ(spy.numbers(), (QList<int>{4009, 4014, 4008}));
    EXPECT_EQ(spy.texts(4009), QStringList{QStringLiteral("101")});
    EXPECT_EQ(spy.texts(4008), QStringList{a});
    EXPECT_FALSE(window->AdvGlowButton1->isEnabled());

    spy.clear();
    // The stay changes while the tabs remain, so the next selection adds 4013. The one after it
    // does not, as that stay has been seen by then.
    dmod->ZhuYuanNo = QStringLiteral("2024000102");
    clickTab(2);
    EXPECT_EQ(spy.numbers(), (QList<int>{4009, 4014, 4013}));
    EXPECT_EQ(spy.texts(4009), QStringList{QStringLiteral("103")});
    spy.clear();
    clickTab(1);
    EXPECT_EQ(spy.numbers(), (QList<int>{4009, 4014, 4008}));
    EXPECT_TRUE(window->AdvGlowButton1->isEnabled());
}

EMR_DOCTOR_ENGINES(RecordTabs);

}  // namespace
