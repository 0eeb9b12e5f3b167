// The nurse's record page on a fixture stay, both engines: new records from a template with
// its page numbers, storing with the name proposal, reopening with the times kept, the
// page-number style, which records may be edited, archived and discharged stays, the
// choice panel, and the records office's form with its front sheet.
#include "tests/editor/EdtBlFixture.h"

#include "editor/ShowSelTab.h"
#include "platform/db/DbValue.h"

#include <QAction>
#include <QDate>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <functional>

namespace {

using namespace edtbltest;

// Each case puts templates or stored records into the database, opens the page with open() and
// drives it through its public methods, its buttons or real key and mouse events. Results are then
// read from three sides: the page's own state, the rows in the database, and what reached the
// outside, namely message boxes in boxes and window messages in host.received. Both of those
// collect over a whole test, so a case clears them before it checks a later step on its own.
// Answers to dialogs are set before the call that opens them.
class EdtBl : public EdtBlTest {};

// The order matters: enabledButtons() is compared with this list as a whole, and two QStringLists
// are equal only with the same entries in the same places.
const QStringList AllButtons{QStringLiteral("保存"),     QStringLiteral("预览"),     QStringLiteral("打印"),
                             QStringLiteral("存入模板库"), QStringLiteral("书写助手"), QStringLiteral("段落"),
                             QStringLiteral("表格编辑"), QStringLiteral("插入"),     QStringLiteral("字体"),
                             QStringLiteral("编辑"),     QStringLiteral("病历修改"), QStringLiteral("病历刷新"),
                             QStringLiteral("返回")};
// What stays enabled on a record that may not be edited, and on a page without a record after a
// template failed to load.
const QStringList ReadOnlyButtons{QStringLiteral("预览"), QStringLiteral("打印"), QStringLiteral("返回")};

// The list comes in by value, so the removal works on a copy and AllButtons stays whole for the
// later comparisons.
QStringList without(QStringList all, const QString& caption) {
    all.removeAll(caption);
    return all;
}

// Page numbers are shown in all four cases; sort picks the style and, with showPageNo, the tick.
// Sort 0 gives style 1 and a tick even with showPageNo false, sort 1 with false gives style 1
// unticked, and sort 2 gives style 2 with the tick following showPageNo.
TEST_P(EdtBl, ANewRecordTakesTheTemplatesPageNumbersAndTheStaysData) {
    struct Case {
        int sort;
        bool showPageNo;
        int style;
        bool ticked;  // "是否显示页数"
    } cases[] = {{0, false, 1, true}, {1, false, 1, false}, {2, true, 2, true}, {2, false, 2, false}};
    Tfm_Edt_Bl* p = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        const QString gsbh = putTemplate(true, c.sort, c.showPageNo);
        p->NewFromTemplate(gsbh, Item);
        EXPECT_TRUE(p->Page->ShowPageNumbers);
        EXPECT_EQ(p->Page->PageNumberStyle, c.style);
        EXPECT_EQ(p->Page->ShowPageNoItem, c.ticked);
        // The two menu ticks mirror the style and exclude each other here: N47 stands for style 2,
        // N48 for style 1.
        EXPECT_EQ(p->Commands->N47->isChecked(), c.style == 2);
        EXPECT_EQ(p->Commands->N48->isChecked(), c.style == 1);
        EXPECT_EQ(p->Commands->N44Check->isChecked(), c.ticked);
        EXPECT_EQ(textOf("K-NAME"), QStringLiteral("张三"));
        EXPECT_EQ(textOf("K-TIME"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // Filling the elements from the stay must not count as an edit, or leaving an untouched
        // new record would ask to save it.
        EXPECT_FALSE(p->IsModified());
        EXPECT_FALSE(p->Stored);
        EXPECT_EQ(p->Kind, QStringLiteral("护理记录"));
        EXPECT_DOUBLE_EQ(p->Page->ContinuationLineY, 0);
        EXPECT_FALSE(body().isReadOnly());
        // "保存" waits for a change.
        EXPECT_EQ(enabledButtons(), without(AllButtons, QStringLiteral("保存")));
        typeAtEnd(QStringLiteral("夜间"));
        EXPECT_EQ(enabledButtons(), AllButtons);
    }
    // Checked after the loop, so it covers all four records: starting and typing tell the host
    // nothing, only storing or leaving does.
    EXPECT_TRUE(host.received.isEmpty());
}

TEST_P(EdtBl, ATemplateThatCannotBeReadLeavesNoRecordOnThePage) {
    // A readable record is opened first, so that text left over from it would show up when the
    // page is checked for being empty after the failed template.
    const QString bh = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    const QString broken = putRow(QStringLiteral("Emr_BlGSNew"), {{"GsMc", ItemName}, {"YWHDNO", Item},
                                                                 {"GsRL", QByteArray("not a body")}});
    Tfm_Edt_Bl* p = open();
    p->OpenRecord(bh, Item, QStringLiteral("护理记录"));
    p->NewFromTemplate(broken, Item);
    // The failure is reported in a box; its wording is left open here.
    EXPECT_FALSE(shownTexts().isEmpty());
    EXPECT_TRUE(plainText().trimmed().isEmpty()) << qPrintable(plainText());
    EXPECT_FALSE(p->Stored);
    EXPECT_TRUE(body().isReadOnly());
    EXPECT_EQ(enabledButtons(), ReadOnlyButtons);
}

// The stay has the names ending in 1 and 2, so the proposal must end in 3. With the row of ZY002
// the table holds three rows at the start, which is why the counts below are 3 after the cancel
// and 4 after the store.
TEST_P(EdtBl, StoringProposesTheNextNumberCancelStoresNothingAndTheRowIsTheOneWritten) {
    const QString first = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "2");
    // Another stay's row of the item neither counts nor is ever the page's.
    putRow(QStringLiteral("EMR_NURSEHULI"), {{"YwyNo", Item}, {"ZYH", "ZY002"}, {"RuYuanCount", 1}, {"BLMC", "x"}});
    const QString gsbh = putTemplate(true, 2, true);
    Tfm_Edt_Bl* p = open();
    p->NewFromTemplate(gsbh, Item);
    typeAtEnd(QStringLiteral("患者安静入睡"));

    // No value stands for a cancelled name dialog. The record must then stay new and modified, so
    // that a second click on save can still store it.
    answerName(std::nullopt);
    p->RzToolButton1Click();
    EXPECT_EQ(askedCaption, QStringLiteral("病历名称"));
    EXPECT_EQ(askedPreset, ItemName + "3");
    EXPECT_EQ(askedButtons, QStringLiteral("确  定/取  消"));
    EXPECT_EQ(count(QStringLiteral("EMR_NURSEHULI")), 3);
    EXPECT_FALSE(p->Stored);
    EXPECT_TRUE(p->IsModified());
    EXPECT_TRUE(host.received.isEmpty());

    answerName(ItemName + "3");
    p->RzToolButton1Click();
    ASSERT_TRUE(p->Stored);
    EXPECT_EQ(count(QStringLiteral("EMR_NURSEHULI")), 4);
    EXPECT_EQ(value("select BLMC from EMR_NURSEHULI where BH = ?", {p->RecordNo.toInt()}).toString(), ItemName + "3");
    // The template was made with sort 2 and showPageNo true; both reach the new row, as GKBZ 2 and
    // showPageNo 1.
    EXPECT_EQ(value("select GKBZ from EMR_NURSEHULI where BH = ?", {p->RecordNo.toInt()}).toInt(), 2);
    EXPECT_EQ(value("select showPageNo from EMR_NURSEHULI where BH = ?", {p->RecordNo.toInt()}).toInt(), 1);
    EXPECT_EQ(value("select GSBH from EMR_NURSEHULI where BH = ?", {p->RecordNo.toInt()}).toString(), gsbh);
    // Exactly one message: the cancelled attempt before sent none, and the store asks the host to
    // reload its record tree.
    EXPECT_EQ(host.received, QList<int>{WM_EMR_RELOADRECORDTREE});
    EXPECT_FALSE(p->IsModified());
    EXPECT_FALSE(p->RzToolButton1->isEnabled());
    EXPECT_EQ(p->ShownRecord(), p->RecordNo);

    // Replacing a record of the same name binds the page to that row, not to the newest one.
    p->NewFromTemplate(gsbh, Item);
    typeAtEnd(QStringLiteral("替换"));
    // This name belongs to the first row, so the page asks whether to replace it. After Yes the
    // count stays at 4 and RecordNo is the first row's number, so later saves go there and not to
    // the row stored just before.
    answerName(ItemName + "1");
    nextAnswer = ui::Yes;
    p->RzToolButton1Click();
    ASSERT_TRUE(p->Stored);
    EXPECT_EQ(p->RecordNo, first);
    EXPECT_EQ(count(QStringLiteral("EMR_NURSEHULI")), 4);
}

TEST_P(EdtBl, ASingleRecordTemplateIsNamedAfterTheItemWithoutAsking) {
    const QString gsbh = putTemplate(false, 0, false);
    Tfm_Edt_Bl* p = open();
    p->NewFromTemplate(gsbh, Item);
    typeAtEnd(QStringLiteral("患者"));
    // An answer that would show up as BLMC if the dialog were opened after all; nameDialogs below
    // proves that it was not.
    answerName(QStringLiteral("不该用"));
    p->RzToolButton1Click();
    EXPECT_EQ(nameDialogs, 0);
    ASSERT_TRUE(p->Stored);
    EXPECT_EQ(value("select BLMC from EMR_NURSEHULI where BH = ?", {p->RecordNo.toInt()}).toString(), ItemName);
    // The silent save of a new record takes the same name.
    p->NewFromTemplate(gsbh, Item);
    typeAtEnd(QStringLiteral("再写"));
    nextAnswer = ui::No;  // "已存在…确定替换?"
    // Drops what the first store sent, so that the comparison below sees only the messages of
    // SaveBeforeLeave.
    host.received.clear();
    p->SaveBeforeLeave();
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("已存在") + ItemName + QStringLiteral("的病历,确定替换?")));
    EXPECT_EQ(count(QStringLiteral("EMR_NURSEHULI")), 1);
    // Refusing the replacement stores nothing, yet the host is still sent to the patient list. A
    // No to the question about a discharged patient differs: there the host hears nothing.
    EXPECT_EQ(host.received, QList<int>{WM_EMR_SHOWPATIENTLIST});
}

TEST_P(EdtBl, AReopenedRecordKeepsItsTimesAndRefreshesItsData) {
    const QString gsbh = putTemplate(true, 2, true);
    Tfm_Edt_Bl* p = open();
    p->NewFromTemplate(gsbh, Item);
    // A date in the past, set before storing, tells a kept time from a refilled one: a new record
    // gets today's date in this element.
    body().document()->setItemText(itemOf("K-TIME"), QStringLiteral("2020-01-01"));
    answerName(ItemName + "1");
    p->RzToolButton1Click();
    ASSERT_TRUE(p->Stored);
    const QString bh = p->RecordNo;
    // The stay's name changes behind the stored record, so the reopened page must show the new
    // name beside the old time.
    exec("update EMR_DOC_EMR_INFO set PeopleName = ? where ZhuYuanNo = ?", {QStringLiteral("李四"), "ZY001"});

    p->OpenRecord(bh, Item, QStringLiteral("护理记录"));
    EXPECT_EQ(textOf("K-TIME"), QStringLiteral("2020-01-01"));
    EXPECT_EQ(textOf("K-NAME"), QStringLiteral("李四"));
    // Opening rewrote the name element, but that refresh is not an edit by the user and must leave
    // the record unmodified.
    EXPECT_FALSE(p->IsModified());
    EXPECT_FALSE(body().isReadOnly());
    EXPECT_EQ(p->ShownKind(), QStringLiteral("护理记录"));
    // The refresh button follows the same rule as opening: data is renewed, times stay.
    p->RefreshClick();
    EXPECT_EQ(textOf("K-TIME"), QStringLiteral("2020-01-01"));
}

TEST_P(EdtBl, ThePageNumberStyleIsTheRecordsOwn) {
    // The record with numbers is opened first and the plain one second, so a style or tick carried
    // over from the first would fail the checks on the second.
    const QString counted = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, "a", 2, true);
    const QString plain = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, "b", 0, false);
    Tfm_Edt_Bl* p = open();
    p->OpenRecord(counted, Item, QStringLiteral("护理记录"));
    EXPECT_TRUE(p->Page->ShowPageNumbers);
    EXPECT_EQ(p->Page->PageNumberStyle, 2);
    EXPECT_TRUE(p->Commands->N47->isChecked());
    EXPECT_TRUE(p->Commands->N44Check->isChecked());
    p->OpenRecord(plain, Item, QStringLiteral("护理记录"));
    EXPECT_FALSE(p->Page->ShowPageNumbers);
    EXPECT_EQ(p->Page->PageNumberStyle, 0);
    EXPECT_FALSE(p->Commands->N47->isChecked());
    EXPECT_FALSE(p->Commands->N48->isChecked());
    EXPECT_FALSE(p->Commands->N44Check->isChecked());
    typeAtEnd(QStringLiteral("改"));
    p->RzToolButton1Click();
    // Saving writes the style of the record on the page into its own row: the plain one keeps 0
    // and the other row keeps its 2.
    EXPECT_EQ(value("select GKBZ from EMR_NURSEHULI where BH = ?", {plain.toInt()}).toInt(), 0);
    EXPECT_EQ(value("select GKBZ from EMR_NURSEHULI where BH = ?", {counted.toInt()}).toInt(), 2);
    EXPECT_NE(storedBody(QStringLiteral("EMR_NURSEHULI"), plain),
              storedBody(QStringLiteral("EMR_NURSEHULI"), counted));

    // The ticks set the style: "<第 页>" clicked first decides, then "<共 页 第 页>".
    p->Commands->N48->trigger();
    EXPECT_EQ(p->Page->PageNumberStyle, 1);
    // Both ticks are on now and style 2 wins over 1. Taking N47 off falls back to style 1, and
    // taking N48 off as well leaves no page numbers at all.
    p->Commands->N47->trigger();
    EXPECT_EQ(p->Page->PageNumberStyle, 2);
    p->Commands->N47->trigger();  // off again: "<第 页>" is still ticked
    EXPECT_EQ(p->Page->PageNumberStyle, 1);
    p->Commands->N48->trigger();
    EXPECT_FALSE(p->Page->ShowPageNumbers);
    // On the nurse's page this tick sets only ShowPageNoItem; it does not bring page numbers back.
    // In the records office the same tick switches the numbers themselves.
    p->Commands->N44Check->trigger();
    EXPECT_TRUE(p->Page->ShowPageNoItem);
    EXPECT_FALSE(p->Page->ShowPageNumbers);
}

TEST_P(EdtBl, InpatientRecordsOfItems24And25AreEditableOthersOnlyPrinted) {
    const QString editable = putRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("24"), QStringLiteral("护理病历"));
    const QString other = putRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("1"), QStringLiteral("入院记录"));
    Tfm_Edt_Bl* p = open();
    p->OpenRecord(editable, QStringLiteral("24"), QStringLiteral("住院病历"));
    EXPECT_FALSE(body().isReadOnly());
    typeAtEnd(QStringLiteral("补记"));
    // Taken after typing and before the click, so the difference found below comes from the save
    // alone.
    const QByteArray before = storedBody(QStringLiteral("EMR_BGBLB"), editable);
    p->RzToolButton1Click();
    EXPECT_NE(storedBody(QStringLiteral("EMR_BGBLB"), editable), before);
    // An inpatient record is saved back into its own table; nothing may land among the nursing
    // records.
    EXPECT_EQ(count(QStringLiteral("EMR_NURSEHULI")), 0);
    EXPECT_FALSE(p->IsModified());

    p->OpenRecord(other, QStringLiteral("1"), QStringLiteral("住院病历"));
    EXPECT_TRUE(body().isReadOnly());
    EXPECT_EQ(enabledButtons(), ReadOnlyButtons);
    // Real key events, because they pass through the editor's read-only check; the text is dropped
    // and the record stays unmodified.
    QTest::keyClicks(&body(), QStringLiteral("x"));
    EXPECT_FALSE(p->IsModified());
    // Leaving continuation-line mode gives the record its own mode back.
    p->N43Click();
    p->N43Click();
    EXPECT_TRUE(body().isReadOnly());
    // The same two clicks on an editable record: the first locks the body and turns the caption
    // into the way back, the second unlocks it. Together with the read-only record above this
    // shows that the mode restores what the record had, not a fixed state.
    p->OpenRecord(editable, QStringLiteral("24"), QStringLiteral("住院病历"));
    p->N43Click();
    EXPECT_TRUE(body().isReadOnly());
    EXPECT_EQ(p->N43->text(), QStringLiteral("返回编辑"));
    p->N43Click();
    EXPECT_FALSE(body().isReadOnly());
}

TEST_P(EdtBl, AnArchivedStayIsReadOnlyAndReturnDoesNotSave) {
    const QString bh = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    const QByteArray stored = storedBody(QStringLiteral("EMR_NURSEHULI"), bh);
    // The flag is set before the page is opened, so the record is locked from the start. A stay
    // archived later is covered by AStayArchivedAfterOpeningTakesNoSave.
    mod->GuiDang = true;
    Tfm_Edt_Bl* p = open();
    p->OpenRecord(bh, Item, QStringLiteral("护理记录"));
    EXPECT_TRUE(body().isReadOnly());
    EXPECT_EQ(enabledButtons(), ReadOnlyButtons);
    // A read-only body cannot be changed by typing, so the modified state is forced; otherwise the
    // return button would have nothing to save and the check would prove nothing.
    p->SetModified(true);
    QTest::mouseClick(p->RzToolButton13, Qt::LeftButton);
    EXPECT_EQ(storedBody(QStringLiteral("EMR_NURSEHULI"), bh), stored);
    EXPECT_EQ(host.received, QList<int>{WM_EMR_SHOWPATIENTLIST});
}

TEST_P(EdtBl, ADischargedPatientsRecordIsSavedOnlyWhenTheNurseSaysSo) {
    const QString bh = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    const QByteArray stored = storedBody(QStringLiteral("EMR_NURSEHULI"), bh);
    exec("update EMR_DOC_EMR_INFO set PeopleEmrState = ? where ZhuYuanNo = ?", {QStringLiteral("出院"), "ZY001"});
    // Makes sure the update has hit the stay's row; without the state in place the question below
    // would never be asked, so the test stops here.
    ASSERT_EQ(value("select PeopleEmrState from EMR_DOC_EMR_INFO where ZhuYuanNo = ?", {"ZY001"}).toString(),
              QStringLiteral("出院"));
    Tfm_Edt_Bl* p = open();
    p->OpenRecord(bh, Item, QStringLiteral("护理记录"));
    EXPECT_TRUE(p->IsDischarged());
    typeAtEnd(QStringLiteral("出院宣教"));
    nextAnswer = ui::No;
    p->RzToolButton1Click();
    // The whole list is compared, so the question comes once and no other box follows the No.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("病人已出院，是否保存修改?")});
    EXPECT_EQ(storedBody(QStringLiteral("EMR_NURSEHULI"), bh), stored);
    // The silent save asks too; No keeps the edits off the row and tells the host nothing.
    boxes->clear();
    p->SaveBeforeLeave();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("病人已出院，是否保存修改?")});
    EXPECT_EQ(storedBody(QStringLiteral("EMR_NURSEHULI"), bh), stored);
    EXPECT_TRUE(host.received.isEmpty());
    EXPECT_TRUE(p->IsModified());
    // The edits have survived both refusals, so a Yes now stores them and only then is the host
    // sent to the patient list.
    nextAnswer = ui::Yes;
    p->SaveBeforeLeave();
    EXPECT_NE(storedBody(QStringLiteral("EMR_NURSEHULI"), bh), stored);
    EXPECT_EQ(host.received, QList<int>{WM_EMR_SHOWPATIENTLIST});
}

// An element's choice panel belongs to the record it was opened in: another record, a new
// one or an emptied page closes it, so that nothing is submitted into a record it was not
// opened for.
TEST_P(EdtBl, AnElementsPanelClosesWithItsRecord) {
    const QString gsbh = putTemplate(true, 2, true);
    const QString other = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    Tfm_Edt_Bl* p = open();
    ShowSelTab* panel = p->Page->ShowSelTab;
    // Starts a fresh record, puts the caret inside the element's text and clicks at the caret. The
    // ASSERTs return from this lambda only, so the loop has to check HasFatalFailure() itself
    // after each call.
    const auto openPanel = [&] {
        p->NewFromTemplate(gsbh, Item);
        const richtext::Item it = itemOf("K-FIX");
        ASSERT_TRUE(it.isValid());
        QTextCursor cursor(body().document()->part(richtext::Part::Body));
        // One past the start lies within the element's text; at the start itself the caret would
        // sit on its border.
        cursor.setPosition(it.start + 1);
        body().setTextCursor(cursor);
        QTest::mouseDClick(body().viewport(), Qt::LeftButton, {}, body().caretRect().center());
        QTest::mouseClick(body().viewport(), Qt::LeftButton, {}, body().caretRect().center());
        ASSERT_TRUE(panel->isVisible());
    };
    const std::vector<std::pair<const char*, std::function<void()>>> leaving = {
        {"another record", [&] { p->OpenRecord(other, Item, QStringLiteral("护理记录")); }},
        {"a new record", [&] { p->NewFromTemplate(gsbh, Item); }},
        {"the page emptied", [&] { p->ClearRecord(); }},
    };
    for (const auto& [name, leave] : leaving) {
        SCOPED_TRACE(name);
        openPanel();
        if (HasFatalFailure()) return;
        leave();
        EXPECT_FALSE(panel->isVisible());
        // Hiding is not enough: both lists must be empty too, so that no choice of the former
        // element is left to submit.
        EXPECT_EQ(panel->Mut->count() + panel->Sing->count(), 0);
    }
    // The other record is as stored: nothing was put into it.
    const QByteArray stored = storedBody(QStringLiteral("EMR_NURSEHULI"), other);
    p->OpenRecord(other, Item, QStringLiteral("护理记录"));
    EXPECT_FALSE(p->IsModified());
    EXPECT_EQ(storedBody(QStringLiteral("EMR_NURSEHULI"), other), stored);
}

// The two elements compose differently. K-FIX keeps all its choices and marks the ticked one, so
// ticking index 1 gives A, √B, C; K-ALT keeps only the ticked ones, so 0 and 2 give A and C, and
// nothing ticked gives 无.
TEST_P(EdtBl, TheChoicePanelComposesTheElementsText) {
    const QString gsbh = putTemplate(true, 2, true);
    Tfm_Edt_Bl* p = open();
    struct Case {
        const char* tag;
        QList<int> checked;
        QString expected;
    } cases[] = {
        {"K-FIX", {1}, QStringLiteral("A，√B，C")},
        {"K-ALT", {}, QStringLiteral("无")},
        {"K-ALT", {0, 2}, QStringLiteral("A、C")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A new record for each case, so that text submitted by the case before does not decide
        // what the panel starts with.
        p->NewFromTemplate(gsbh, Item);
        const richtext::Item it = itemOf(c.tag);
        ASSERT_TRUE(it.isValid());
        QTextCursor cursor(body().document()->part(richtext::Part::Body));
        cursor.setPosition(it.start + 1);
        body().setTextCursor(cursor);
        QTest::mouseClick(body().viewport(), Qt::LeftButton, {}, body().caretRect().center());
        ShowSelTab* panel = p->Page->ShowSelTab;
        ASSERT_TRUE(panel->isVisible());
        // Both elements use the list with check boxes; the ticks below are set on its items by
        // index.
        EXPECT_EQ(panel->Notebook1->currentWidget(), panel->Mut);
        for (int i : c.checked) panel->Mut->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(panel->submit, Qt::LeftButton);
        EXPECT_EQ(textOf(c.tag), c.expected);
        EXPECT_FALSE(panel->isVisible());
    }
    // Text that is no element opens nothing; a read-only record opens nothing.
    QTextCursor cursor(body().document()->part(richtext::Part::Body));
    cursor.setPosition(1);
    body().setTextCursor(cursor);
    QTest::mouseClick(body().viewport(), Qt::LeftButton, {}, body().caretRect().center());
    EXPECT_FALSE(p->Page->ShowSelTab->isVisible());
}

TEST_P(EdtBl, TheRecordsOfficeShowsInpatientRecordsReadOnlyAndTheFrontSheet) {
    const QString item24 = putRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("24"), QStringLiteral("护理病历"), 2);
    Tfm_Edt_Bl* p = open(Tfm_Edt_Bl::Station::RecordsOffice);
    // The preview and its PDF route are offered as in the nurse's page.
    EXPECT_TRUE(p->N27->isVisible());
    EXPECT_EQ(p->RzToolButton2->popupMode(), QToolButton::InstantPopup);
    EXPECT_FALSE(p->Commands->N44->menuAction()->isVisible());

    // An empty record number with item 5 makes the page look up the stay's front sheet itself.
    // With none stored it says so, shows no record and sends the host back to the patient list.
    p->OpenRecord(QString(), QStringLiteral("5"));
    EXPECT_EQ(host.received, QList<int>{WM_EMR_SHOWPATIENTLIST});
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该病人没有病案首页！")});
    EXPECT_TRUE(p->ShownRecord().isEmpty());

    const QString front = putRecord(QStringLiteral("EMR_BGBLB"), QStringLiteral("5"), QStringLiteral("病案首页"), 0, true);
    // The failed lookup left a message and a box behind; both are cleared so that the successful
    // one can be shown to produce neither.
    host.received.clear();
    boxes->clear();
    p->OpenRecord(QString(), QStringLiteral("5"));
    EXPECT_EQ(p->ShownRecord(), front);
    EXPECT_TRUE(host.received.isEmpty());
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(body().isReadOnly());
    // The record as stored: its elements are not refreshed from the stay.
    EXPECT_EQ(textOf("K-NAME"), QStringLiteral("某某"));
    // The page number alone, by the tick.
    EXPECT_TRUE(p->Page->ShowPageNoItem);
    EXPECT_TRUE(p->Page->ShowPageNumbers);
    // The row was stored with style 0 but with showPageNo true, and the office shows plain
    // numbers, style 1, on the strength of that.
    EXPECT_EQ(p->Page->PageNumberStyle, 1);
    p->Commands->N44Check->trigger();
    EXPECT_FALSE(p->Page->ShowPageNumbers);

    // Item 24 too is only read here.
    p->OpenRecord(item24, QStringLiteral("24"));
    EXPECT_TRUE(body().isReadOnly());
    EXPECT_EQ(enabledButtons(), ReadOnlyButtons);
    // Stored with style 2 and shown with 0: in the records office the stored style does not decide
    // the page's numbers.
    EXPECT_EQ(p->Page->PageNumberStyle, 0);
    // Forces the modified state so that both ways of saving, the button and the silent save, have
    // a reason to write; the row must still be unchanged.
    p->SetModified(true);
    const QByteArray stored = storedBody(QStringLiteral("EMR_BGBLB"), item24);
    p->RzToolButton1Click();
    p->SaveBeforeLeave();
    EXPECT_EQ(storedBody(QStringLiteral("EMR_BGBLB"), item24), stored);
}

// The stay is archived in the records office while the nurse has its record open: the
// save, in the same transaction as the stay's state, refuses, and the page keeps the edits.
TEST_P(EdtBl, AStayArchivedAfterOpeningTakesNoSave) {
    const QString bh = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    const QByteArray stored = storedBody(QStringLiteral("EMR_NURSEHULI"), bh);
    const QString gsbh = putTemplate(false, 0, false);
    Tfm_Edt_Bl* p = open();
    p->OpenRecord(bh, Item, QStringLiteral("护理记录"));
    typeAtEnd(QStringLiteral("夜间安静"));
    // Changes the row only, not mod->GuiDang, so the page still believes the stay is open and the
    // refusal has to come from reading the state while saving.
    exec("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = ?", {"ZY001"});
    p->RzToolButton1Click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("当前患者已经归档！")});
    EXPECT_EQ(storedBody(QStringLiteral("EMR_NURSEHULI"), bh), stored);
    EXPECT_TRUE(p->IsModified());
    // The button stays enabled with the edits, so the save can be tried again.
    EXPECT_TRUE(p->RzToolButton1->isEnabled());

    // A new record started before the archiving is not stored either.
    exec("update EMR_DOC_EMR_INFO set GuiDang = 0 where ZhuYuanNo = ?", {"ZY001"});
    p->NewFromTemplate(gsbh, Item);
    typeAtEnd(QStringLiteral("新记录"));
    exec("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = ?", {"ZY001"});
    boxes->clear();
    p->RzToolButton1Click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("当前患者已经归档！")});
    EXPECT_EQ(count(QStringLiteral("EMR_NURSEHULI")), 1);
    EXPECT_FALSE(p->Stored);
    EXPECT_TRUE(p->IsModified());
    EXPECT_TRUE(host.received.isEmpty());
}

TEST_P(EdtBl, NursingRecordsKeepTheirAuthorAndTimes) {
    // A single-record template, so the save below stores under the item's name without a dialog to
    // answer.
    const QString gsbh = putTemplate(false, 0, false);
    Tfm_Edt_Bl* p = open();
    p->NewFromTemplate(gsbh, Item);
    typeAtEnd(QStringLiteral("患者"));
    p->RzToolButton1Click();
    ASSERT_TRUE(p->Stored);
    const QVariantList row{p->RecordNo.toInt()};
    EXPECT_EQ(value("select CJR from EMR_NURSEHULI where BH = ?", row).toString(), QStringLiteral("赵丽"));
    EXPECT_EQ(value("select ZHXGR from EMR_NURSEHULI where BH = ?", row).toString(), QStringLiteral("赵丽"));
    const QDateTime created = db::DbValue::toDateTime(value("select CJRQ from EMR_NURSEHULI where BH = ?", row));
    // Two minutes of tolerance in either direction, since the stored time and this clock need not
    // agree to the second.
    EXPECT_LE(qAbs(created.secsTo(QDateTime::currentDateTime())), 120) << qPrintable(created.toString());
    // On the first store the creation and last-change times are the same value, not two separate
    // clock readings.
    EXPECT_EQ(db::DbValue::toDateTime(value("select ZHXGRQ from EMR_NURSEHULI where BH = ?", row)), created);

    // Another nurse's save changes the last writer only.
    mod->person.XM = QStringLiteral("钱芳");
    p->OpenRecord(p->RecordNo, Item, QStringLiteral("护理记录"));
    typeAtEnd(QStringLiteral("再记"));
    p->RzToolButton1Click();
    EXPECT_EQ(value("select CJR from EMR_NURSEHULI where BH = ?", row).toString(), QStringLiteral("赵丽"));
    EXPECT_EQ(db::DbValue::toDateTime(value("select CJRQ from EMR_NURSEHULI where BH = ?", row)), created);
    EXPECT_EQ(value("select ZHXGR from EMR_NURSEHULI where BH = ?", row).toString(), QStringLiteral("钱芳"));
    // Greater or equal, because both saves can fall within the same stored second.
    EXPECT_GE(db::DbValue::toDateTime(value("select ZHXGRQ from EMR_NURSEHULI where BH = ?", row)), created);
}

TEST_P(EdtBl, LeavingAChangedRecordAsksAsTheDoctorsPageDoes) {
    const QString bh = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    const QByteArray stored = storedBody(QStringLiteral("EMR_NURSEHULI"), bh);
    int answer = ui::Yes;
    // Captured by reference, so assigning answer later changes what the next box gets. Error boxes
    // take Ok instead, as Yes or No would not fit them.
    boxes->setAnswerer([&answer](ui::BoxRequest& r) { return r.kind == ui::BoxKind::Error ? int(ui::Ok) : answer; });
    Tfm_Edt_Bl* p = open();
    p->OpenRecord(bh, Item, QStringLiteral("护理记录"));
    // Nothing changed: nothing asked.
    EXPECT_EQ(p->ConfirmLeave(), Tfm_Edt_Bl::Leave::Unchanged);
    EXPECT_TRUE(shownTexts().isEmpty());

    typeAtEnd(QStringLiteral("夜间"));
    const QString question = QStringLiteral("[一般护理记录1] 没有保存,是否保存?");
    struct Case {
        int answer;
        Tfm_Edt_Bl::Leave leave;
        bool exiting;
        QString text;
    } cases[] = {
        {ui::Cancel, Tfm_Edt_Bl::Leave::Kept, false, question},
        {ui::No, Tfm_Edt_Bl::Leave::Discarded, true, question + QStringLiteral("点击“是”，保存退出；点击“否”，不保存退出")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        boxes->clear();
        answer = c.answer;
        EXPECT_EQ(p->ConfirmLeave(c.exiting), c.leave);
        ASSERT_EQ(boxes->shown().size(), 1);
        EXPECT_EQ(boxes->shown()[0].kind, ui::BoxKind::YesNoCancel);
        EXPECT_EQ(boxes->shown()[0].text, c.text);
        EXPECT_EQ(storedBody(QStringLiteral("EMR_NURSEHULI"), bh), stored);
        // Discarded is only the answer given to the caller: the page itself does not drop the
        // edits, which is why the next round and the Yes below still find a changed record.
        EXPECT_TRUE(p->IsModified());
    }
    answer = ui::Yes;
    EXPECT_EQ(p->ConfirmLeave(), Tfm_Edt_Bl::Leave::Saved);
    EXPECT_NE(storedBody(QStringLiteral("EMR_NURSEHULI"), bh), stored);
    EXPECT_FALSE(p->IsModified());
    // A save that stores nothing keeps the record on the page.
    typeAtEnd(QStringLiteral("又"));
    // The answer is still Yes, but the stay is archived now and the save refuses. ConfirmLeave
    // must report Kept and not Saved, or the caller would leave and lose the edits.
    exec("update EMR_DOC_EMR_INFO set GuiDang = 1 where ZhuYuanNo = ?", {"ZY001"});
    EXPECT_EQ(p->ConfirmLeave(), Tfm_Edt_Bl::Leave::Kept);
}

// The page is bound to the stay it opened the record for: the host's next patient does not
// get the record's new row, its data or its name count.
TEST_P(EdtBl, ARecordStaysWithItsOwnStay) {
    const QString gsbh = putTemplate(false, 0, false);
    // The second stay has another patient name, so a mix-up would be visible in the text as well
    // as in the row's ZYH.
    putRow(QStringLiteral("EMR_DOC_EMR_INFO"), {{"ZhuYuanNo", "ZY002"}, {"RuYuanCount", 1},
                                                 {"PeopleName", QStringLiteral("李四")}});
    Tfm_Edt_Bl* p = open();
    p->NewFromTemplate(gsbh, Item);
    typeAtEnd(QStringLiteral("患者"));
    // The host moves on after the record was started. Both the refresh and the insert must still
    // use ZY001, the stay that was current at NewFromTemplate.
    mod->ZhuYuanNo = QStringLiteral("ZY002");
    p->RefreshClick();
    EXPECT_EQ(textOf("K-NAME"), QStringLiteral("张三"));
    p->RzToolButton1Click();
    ASSERT_TRUE(p->Stored);
    EXPECT_EQ(value("select ZYH from EMR_NURSEHULI where BH = ?", {p->RecordNo.toInt()}).toString(),
              QStringLiteral("ZY001"));
}

// The records office lists the stay's nursing records too and shows them as stored.
TEST_P(EdtBl, TheRecordsOfficeReadsNursingRecords) {
    const QString bh = putRecord(QStringLiteral("EMR_NURSEHULI"), Item, ItemName + "1");
    Tfm_Edt_Bl* p = open(Tfm_Edt_Bl::Station::RecordsOffice);
    p->OpenRecord(bh, Item, QStringLiteral("护理记录"));
    EXPECT_EQ(p->ShownRecord(), bh);
    EXPECT_EQ(p->ShownKind(), QStringLiteral("护理记录"));
    EXPECT_TRUE(plainText().contains(QStringLiteral("姓名："))) << qPrintable(plainText());
    // The stored name and not the stay's 张三: on the nurse's page opening such a record would have
    // refreshed it.
    EXPECT_EQ(textOf("K-NAME"), QStringLiteral("某某"));
    EXPECT_TRUE(body().isReadOnly());
    EXPECT_EQ(enabledButtons(), ReadOnlyButtons);
    EXPECT_TRUE(shownTexts().isEmpty()) << qPrintable(shownTexts().join('|'));
}

// TEST_P only defines patterns; they run once the suite is instantiated with its parameters, so
// this line has to stay for the cases above to run.
EMR_DOC_BOTH_ENGINES(EdtBl);

}  // namespace
