// The main window's panels "选择典型病例" and "调用数据组" with their real loaders, driven with
// QTest on an open record of the stay 2024000101.

#include "core/EmrMessages.h"
#include "platform/ui/RadioGroup.h"
#include "doctor/PatientRecordTree.h"
#include "document/TDoc.h"
#include "document/Tfm_datagroupsx.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/ToolPanelTab.h"
#include "platform/ui/WindowMessage.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTreeWidget>

namespace {

using ui::WindowMessage;

// Tests store cases and stay groups through TDoc, work the panels with mouse and keyboard, then
// read the result back from the trees, the page body or the database.
class DataGroupPanelsTest : public doctortest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        realLoaders = true;
        // Starts from empty tables, so the row counts and the whole-tree comparisons in the tests
        // hold exactly.
        run({QStringLiteral("delete from EMR_DataGroupMB"), QStringLiteral("delete from EMR_DataGroupInfo")});
    }
    void TearDown() override {
        // The runner is set globally and may hold a lambda that refers to a test's local
        // variables, so it must not outlive the test.
        richtext::CommandDialogs::setDialogRunner({});
        MainWindowFixture::TearDown();
    }

    // A stored typical case with the given texts (stored with their final ","); its number.
    QString addCase(const QString& name, int kind, const QString& department, const QString& sex,
                    const QString& owner, const QMap<QString, QString>& texts, const QString& py = {}) {
        // The checks here are EXPECT, not ASSERT, because a fatal assertion can't be used in a
        // function that returns a value.
        TDoc d;
        EXPECT_TRUE(d.BuildDataGroupXml());
        // 咳嗽三天 is stored as 咳嗽三天, with an ASCII comma at the end; the panels show it without that
        // comma.
        for (auto it = texts.begin(); it != texts.end(); ++it) d.SetDataGroupText(it.key(), it.value() + ',');
        // Filled by position: department, kind, sex, name, search code, owner and hospital. A
        // swapped pair of strings would still compile.
        d.DataGroupInfo = {department, kind, sex, name, py, owner, QStringLiteral("示范医院")};
        EXPECT_TRUE(d.StoreTypicalCase(name, kind, department));
        // The highest number is taken to be the row just stored.
        return value(QStringLiteral("select max(datagroupmbbh) from EMR_DataGroupMB"));
    }
    // The stay's stored groups.
    void addStayGroups(const QMap<QString, QString>& texts) {
        // Each call starts from newly built XML, so a test that adds a group to a stay passes the
        // earlier groups again. The assertions return from this helper only; callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        TDoc d;
        d.SetPatient(QStringLiteral("2024000101"), QStringLiteral("1"));
        ASSERT_TRUE(d.BuildDataGroupXml());
        for (auto it = texts.begin(); it != texts.end(); ++it) d.SetDataGroupText(it.key(), it.value() + ',');
        ASSERT_TRUE(d.StorePatientDataGroups());
    }
    // The XML as stored, for checking that a text is present or gone without going through TDoc.
    QString stayXml() {
        return value(QStringLiteral("select DataGroupXML from EMR_DataGroupInfo where ZhuYuanNo = '2024000101'"));
    }

    // Null when no page came up, so tests that use the page check it first.
    Tfm_EditSub* openRecord() {
        Tfm_EditSub* page = openRecordOfFirstStay(QStringLiteral("11"), QStringLiteral("日常病程记录"));
        if (page) page->resize(900, 700);
        return page;
    }
    // A "数据组" element of the group in the body, then plain text after it.
    void addGroupElement(Tfm_EditSub* page, const QString& group, const QString& guid) {
        // An element has two halves joined by the GUID: the key registered with the document,
        // which names the group, and the tagged text in the body. The text [组] is what a fill
        // replaces.
        TDocKey k;
        k.GUID = guid;
        k.kind = QStringLiteral("数据组");
        k.DateGroupNo = group;
        k.fontname = QStringLiteral("宋体");
        k.fontsize = -12;
        page->Doc()->AddKey(k);
        richtext::Document& d = *page->SRichViewEdit1->document();
        QTextCursor c(d.part(richtext::Part::Body));
        c.movePosition(QTextCursor::End);
        d.insertText(c, QStringLiteral("[组]"), 1, guid);
        d.insertText(c, QStringLiteral("。"), 0);
    }
    QString body(Tfm_EditSub* page) const {
        return page->SRichViewEdit1->document()->part(richtext::Part::Body)->toPlainText();
    }
    // Sets the view's own caret, the place where a double-click inserts when the body has no
    // element of the group.
    void caretToEnd(Tfm_EditSub* page) {
        QTextCursor c = page->SRichViewEdit1->textCursor();
        c.movePosition(QTextCursor::End);
        page->SRichViewEdit1->setTextCursor(c);
    }

    void send(int message, qintptr lParam = 0) { WindowMessage::send(window.get(), message, 0, lParam); }
    // Picks a kind as the user does: 0 lists personal cases, 1 those of the department. The page
    // and panel are brought up and events processed first, so that the button is laid out when it
    // is clicked. The tree is rebuilt, so node pointers taken earlier must not be used afterwards.
    void chooseKind(int kind) {
        window->nb_main->setCurrentIndex(1);
        window->AdvToolPanelTab1->RollOut(0);
        QApplication::processEvents();
        QTest::mouseClick(window->rglx->button(kind), Qt::LeftButton);
    }
    static QStringList roots(const QTreeWidget* tree) {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
        return texts;
    }
    static QStringList children(const QTreeWidgetItem* root) {
        QStringList texts;
        for (int i = 0; i < root->childCount(); ++i) texts << root->child(i)->text(0);
        return texts;
    }
    // Clicks a node of a panel tree (rolled out) as the hand does.
    void click(QTreeWidget* tree, QTreeWidgetItem* node, int panel) {
        window->nb_main->setCurrentIndex(1);
        window->AdvToolPanelTab1->RollOut(panel);
        window->AdvToolPanelTab1->SetLocked(true);
        // An item under a collapsed parent has no visible rectangle, so the parent is opened
        // before the position is asked for.
        if (node->parent()) node->parent()->setExpanded(true);
        QApplication::processEvents();
        // Scrolled into view, since the click goes to a point in the viewport, the widget that
        // receives an item view's mouse events.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // The single click comes first, so the node is already chosen and a case already opened. The
    // rectangle is then asked for again, as opening a case can change the layout.
    void doubleClick(QTreeWidget* tree, QTreeWidgetItem* node, int panel) {
        click(tree, node, panel);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // Looks at top-level nodes only and needs the full caption with the sex in brackets, such as
    // 肺炎(通用). Null if there is none.
    QTreeWidgetItem* caseRoot(const QString& text) const {
        const auto found = window->tvlocal->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_P(DataGroupPanelsTest, TheKindChoiceListsCasesByOwnerDepartmentAndSex) {
    // The user is 张明 of 内科. 感冒 must stay out as another doctor's case, 骨折 as another department's,
    // and 阑尾炎 because it is filed under 外科 although the user owns it. 附件炎 depends on the patient's
    // sex.
    addCase(QStringLiteral("肺炎"), 0, QStringLiteral("内科"), QStringLiteral("通用"), QStringLiteral("张明"), {});
    addCase(QStringLiteral("感冒"), 0, QStringLiteral("内科"), QStringLiteral("通用"), QStringLiteral("李红"), {});
    addCase(QStringLiteral("胃炎"), 1, QStringLiteral("内科"), QStringLiteral("通用"), {}, {});
    addCase(QStringLiteral("附件炎"), 1, QStringLiteral("内科"), QStringLiteral("女"), {}, {});
    addCase(QStringLiteral("骨折"), 1, QStringLiteral("外科"), QStringLiteral("通用"), {}, {});
    addCase(QStringLiteral("阑尾炎"), 0, QStringLiteral("外科"), QStringLiteral("通用"), QStringLiteral("张明"), {});
    open();
    // Opening the window alone lists nothing; the tree fills once a kind is chosen.
    EXPECT_EQ(window->tvlocal->topLevelItemCount(), 0);
    openRecord();

    // One step: the kind clicked, the patient's sex, the expected captions and whether N10 and N11
    // are visible.
    struct Case {
        int kind;
        QString sex;
        QStringList roots;
        bool n10, n11;
    } cases[] = {
        {0, QStringLiteral("男"), {QStringLiteral("肺炎(通用)")}, true, false},
        {1, QStringLiteral("男"), {QStringLiteral("胃炎(通用)")}, false, true},
        {1, QStringLiteral("女"), {QStringLiteral("胃炎(通用)"), QStringLiteral("附件炎(女)")}, false, true},
        {2, QStringLiteral("女"), {}, true, true},
        {0, QStringLiteral("女"), {QStringLiteral("肺炎(通用)")}, true, false},
    };
    // The steps run on one window, so each list must replace the one before it. The last step
    // returns to kind 0 after an empty list.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " " << qPrintable(k.sex));
        // Set before the click, because the sex filter is applied while the list is built.
        dmod->Sex = k.sex;
        chooseKind(k.kind);
        EXPECT_EQ(roots(window->tvlocal), k.roots);
        EXPECT_EQ(window->N10->isVisible(), k.n10);
        EXPECT_EQ(window->N11->isVisible(), k.n11);
    }
    // The last step left the personal list, so this is 肺炎; its node carries the number of the
    // stored row.
    const QTreeWidgetItem* root = window->tvlocal->topLevelItem(0);
    EXPECT_EQ(root->data(0, Qt::UserRole).toString(),
              value(QStringLiteral("select datagroupmbbh from EMR_DataGroupMB where datagroupmbname = '肺炎'")));
    EXPECT_EQ(root->data(0, PatientRecordTree::ImageRole).toInt(), PatientRecordTree::DocumentImage);
    // The record window and its page know the rebuilt tree.
    EXPECT_EQ(window->Editor()->ActivePage()->TypicalCaseTree, window->tvlocal);

    // 4013 starts again on the user's personal cases.
    chooseKind(1);
    send(WM_EMR_REFRESHTYPICALCASES);
    // Kind 1 was showing 胃炎 and 附件炎, so finding 肺炎 proves the message went back to kind 0 by
    // itself.
    EXPECT_EQ(roots(window->tvlocal), QStringList{QStringLiteral("肺炎(通用)")});
}

// Search works by selection: matching cases are selected, the others stay listed and every case is
// collapsed.
TEST_P(DataGroupPanelsTest, SearchSelectsMatchingCasesAndCollapsesWithoutFiltering) {
    addCase(QStringLiteral("胃炎"), 1, QStringLiteral("内科"), QStringLiteral("通用"), {},
            {{QStringLiteral("S.01"), QStringLiteral("胃痛")}}, QStringLiteral("WY"));
    addCase(QStringLiteral("胃溃疡"), 1, QStringLiteral("内科"), QStringLiteral("通用"), {},
            {{QStringLiteral("S.01"), QStringLiteral("反酸")}}, QStringLiteral("WKY"));
    addCase(QStringLiteral("肠炎"), 1, QStringLiteral("内科"), QStringLiteral("通用"), {},
            {{QStringLiteral("S.01"), QStringLiteral("腹泻")}}, QStringLiteral("CY"));
    open();
    openRecord();
    chooseKind(1);
    // Kept to check that no search removes or reorders a case.
    const QStringList all = roots(window->tvlocal);
    ASSERT_EQ(all.size(), 3);
    // Opened and expanded, so that the first search has something to collapse.
    click(window->tvlocal, caseRoot(QStringLiteral("肠炎(通用)")), 0);
    caseRoot(QStringLiteral("肠炎(通用)"))->setExpanded(true);

    // 胃 and 炎 match inside the name, wky matches the search code WKY regardless of case, and the
    // last entry matches nothing and must also undo the previous selection.
    struct Case {
        QString typed;
        QStringList selected;
    } cases[] = {
        {QStringLiteral("胃"), {QStringLiteral("胃炎(通用)"), QStringLiteral("胃溃疡(通用)")}},
        {QStringLiteral("wky"), {QStringLiteral("胃溃疡(通用)")}},
        {QStringLiteral("炎"), {QStringLiteral("胃炎(通用)"), QStringLiteral("肠炎(通用)")}},
        {QStringLiteral("没有"), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(qPrintable(k.typed));
        // Emptied first, so that each entry is searched for by itself and not added to the one
        // before.
        window->AdvEdit2->clear();
        type(window->AdvEdit2, k.typed);
        QStringList selected;
        for (int i = 0; i < window->tvlocal->topLevelItemCount(); ++i) {
            EXPECT_FALSE(window->tvlocal->topLevelItem(i)->isExpanded());
            if (window->tvlocal->topLevelItem(i)->isSelected()) selected << window->tvlocal->topLevelItem(i)->text(0);
        }
        EXPECT_EQ(selected, k.selected);
        EXPECT_EQ(roots(window->tvlocal), all);
    }
}

// Follows one case through opening, inserting, saving and renaming. The steps build on each other:
// the body text and the stored groups carry over from one to the next.
TEST_P(DataGroupPanelsTest, ACaseShowsSavesAndFillsItsGroups) {
    addCase(QStringLiteral("肺炎"), 0, QStringLiteral("内科"), QStringLiteral("通用"), QStringLiteral("张明"),
            {{QStringLiteral("S.01"), QStringLiteral("咳嗽三天")}, {QStringLiteral("S.03"), QStringLiteral("发热，咳痰")}});
    // Answers every box with OK, so that no step waits for a user.
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Ok); });
    open();
    Tfm_EditSub* page = openRecord();
    ASSERT_NE(page, nullptr);
    chooseKind(0);
    QTreeWidgetItem* root = caseRoot(QStringLiteral("肺炎(通用)"));
    ASSERT_NE(root, nullptr);

    // 修改典型病例属性 needs a case opened by a click.
    boxes->clear();
    QTest::mouseClick(window->agb_alter, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("未选中任何典型病例！")});

    // A click opens the case: its non-empty groups, in catalogue order; a group shows its text.
    click(window->tvlocal, root, 0);
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("主诉"), QStringLiteral("现病史")}));
    click(window->tvlocal, root->child(1), 0);
    // The stored text ends in an ASCII comma, which is dropped here, while the full-width comma
    // inside the text stays.
    EXPECT_EQ(window->datagroupmemo->toPlainText(), QStringLiteral("发热，咳痰"));
    // The box says what it holds: the chosen case's text, not a data group's.
    QStringList captions;
    for (const QLabel* l : window->AdvToolPanel4->findChildren<QLabel*>()) captions << l->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("已选典型病例内容："))) << qPrintable(captions.join('|'));
    EXPECT_FALSE(captions.contains(QStringLiteral("已选数据组内容：")));

    // Double-click: no element of the group in the body inserts the text at the caret.
    caretToEnd(page);
    doubleClick(window->tvlocal, root->child(1), 0);
    EXPECT_EQ(body(page), QStringLiteral("发热，咳痰"));
    // With an element of the group in the body, the element is filled instead.
    addGroupElement(page, QStringLiteral("S.01"), QStringLiteral("K-ZS"));
    // The caret is put behind the closing 。 so that the two outcomes differ: 咳嗽三天 in front of it
    // can only have gone into the element.
    caretToEnd(page);
    doubleClick(window->tvlocal, root->child(0), 0);
    EXPECT_EQ(body(page), QStringLiteral("发热，咳痰咳嗽三天。"));

    // Saving an emptied memo stores an empty text and removes the node.
    click(window->tvlocal, root->child(1), 0);
    // Blanks alone count as empty.
    window->datagroupmemo->setPlainText(QStringLiteral("   "));
    boxes->clear();
    QTest::mouseClick(window->btn_save, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("操作成功！")});
    EXPECT_EQ(children(root), QStringList{QStringLiteral("主诉")});
    // A separate document reads the case from the database, so the checks see what was stored and
    // not what the window holds.
    TDoc back;
    ASSERT_TRUE(back.LoadTypicalCaseDataGroups(QStringLiteral("肺炎"), 0, QStringLiteral("内科")));
    EXPECT_TRUE(back.GetDataGroupText(QStringLiteral("S.03")).isEmpty());
    EXPECT_EQ(back.GetDataGroupText(QStringLiteral("S.01")), QStringLiteral("咳嗽三天,"));
    // The row keeps its header.
    EXPECT_EQ(value(QStringLiteral("select datagroupmbpeoplename from EMR_DataGroupMB")), QStringLiteral("张明"));

    // A changed text is stored with its ",".
    click(window->tvlocal, root->child(0), 0);
    window->datagroupmemo->setPlainText(QStringLiteral("咳嗽五天"));
    QTest::mouseClick(window->btn_save, Qt::LeftButton);
    ASSERT_TRUE(back.LoadTypicalCaseDataGroups(QStringLiteral("肺炎"), 0, QStringLiteral("内科")));
    EXPECT_EQ(back.GetDataGroupText(QStringLiteral("S.01")), QStringLiteral("咳嗽五天,"));
    QTest::mouseClick(window->btn_clear, Qt::LeftButton);
    EXPECT_TRUE(window->datagroupmemo->toPlainText().isEmpty());

    // 修改典型病例属性: the dialog in edit mode on the case's header; OK renames the row.
    click(window->tvlocal, root, 0);
    int asked = 0;
    // Takes the place of running the dialog: it checks the fields, enters a new name, presses OK
    // and returns the dialog's result. Other dialogs are rejected.
    richtext::CommandDialogs::setDialogRunner([&](QDialog& d) {
        auto* p = qobject_cast<Tfm_datagroupsx*>(&d);
        if (!p) return int(QDialog::Rejected);
        ++asked;
        EXPECT_TRUE(p->EditExisting);
        EXPECT_EQ(p->adv_mbname->text(), QStringLiteral("肺炎"));
        EXPECT_EQ(p->rglx->ItemIndex(), 0);
        EXPECT_EQ(p->rg->ItemText(p->rg->ItemIndex()), QStringLiteral("通用"));
        EXPECT_EQ(p->adv_hospitalname->text(), QStringLiteral("示范医院"));
        p->adv_mbname->setText(QStringLiteral("社区获得性肺炎"));
        p->btn_okClick();
        return d.result();
    });
    boxes->clear();
    QTest::mouseClick(window->agb_alter, Qt::LeftButton);
    // Without this count the checks inside the runner could be passed over unnoticed if the dialog
    // never came up.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("修改成功！")});
    // Still one row, so the change updated the case and did not store a second one under the new
    // name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DataGroupMB")), 1);
    EXPECT_EQ(value(QStringLiteral("select datagroupmbname from EMR_DataGroupMB")), QStringLiteral("社区获得性肺炎"));
    EXPECT_EQ(roots(window->tvlocal), QStringList{QStringLiteral("社区获得性肺炎(通用)")});
}

TEST_P(DataGroupPanelsTest, ACaseWithoutElementsInTheBodyFillsItsDataGroupTables) {
    // Gives group S.01 the UID that the table below is tagged with; this match is how the case
    // finds the table.
    run({QStringLiteral("update Emr_DataGroup set UID = 'U-ZS' where EMR_DataGroupID = 'S.01'")});
    // Stored as 咳嗽,发热, with the closing comma, so it splits into two texts for the two places in
    // the cell.
    addCase(QStringLiteral("肺炎"), 1, QStringLiteral("内科"), QStringLiteral("通用"), {},
            {{QStringLiteral("S.01"), QStringLiteral("咳嗽,发热")}});
    open();
    Tfm_EditSub* page = openRecord();
    ASSERT_NE(page, nullptr);
    richtext::Document& d = *page->SRichViewEdit1->document();
    QTextCursor c(d.part(richtext::Part::Body));
    QTextTable* table = d.insertTable(c, 1, 1, {}, QStringLiteral("U-ZS"));
    // Two separately tagged texts in one cell, P0 and P1, each holding 旧 to be overwritten.
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    d.insertText(cell, QStringLiteral("旧"), 0, QStringLiteral("P0"));
    d.insertText(cell, QStringLiteral("旧"), 0, QStringLiteral("P1"));
    chooseKind(1);
    QTreeWidgetItem* root = caseRoot(QStringLiteral("肺炎(通用)"));
    ASSERT_NE(root, nullptr);
    // A double-click on the case itself, not on one of its groups.
    doubleClick(window->tvlocal, root, 0);
    // The plain text of a table contains paragraph breaks, so they are removed before comparing.
    // 咳嗽 went to P0 and 发热 to P1, and neither 旧 is left.
    EXPECT_EQ(d.part(richtext::Part::Body)->toPlainText().remove(QChar::ParagraphSeparator).remove(QLatin1Char('\n')),
              QStringLiteral("咳嗽发热"));
}

// Two personal cases share the name and kind and differ in department and owner, so a change that
// went by name would hit both rows.
TEST_P(DataGroupPanelsTest, SpecialtyScopeChangesExactlyTheChosenCase) {
    const QString ours = addCase(QStringLiteral("肺炎"), 0, QStringLiteral("内科"), QStringLiteral("通用"),
                                 QStringLiteral("张明"), {});
    const QString theirs = addCase(QStringLiteral("肺炎"), 0, QStringLiteral("外科"), QStringLiteral("通用"),
                                   QStringLiteral("王强"), {});
    open();
    openRecord();
    chooseKind(0);
    ASSERT_EQ(window->tvlocal->topLevelItemCount(), 1);
    // Selecting the node is enough for the menu commands; the case need not be opened by a click.
    window->tvlocal->topLevelItem(0)->setSelected(true);
    // Personal to department: the kind becomes 1 and the owner is emptied.
    window->N10->trigger();
    EXPECT_EQ(value(QStringLiteral("select datagroupmbkind from EMR_DataGroupMB where datagroupmbbh = ?"), {ours.toInt()}),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select datagroupmbpeoplename from EMR_DataGroupMB where datagroupmbbh = ?"),
                    {ours.toInt()}),
              QString());
    EXPECT_EQ(value(QStringLiteral("select datagroupmbkind from EMR_DataGroupMB where datagroupmbbh = ?"),
                    {theirs.toInt()}),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select datagroupmbpeoplename from EMR_DataGroupMB where datagroupmbbh = ?"),
                    {theirs.toInt()}),
              QStringLiteral("王强"));
    // The personal list no longer holds it; the department list does, and makes it personal again.
    EXPECT_EQ(window->tvlocal->topLevelItemCount(), 0);
    chooseKind(1);
    ASSERT_EQ(window->tvlocal->topLevelItemCount(), 1);
    window->tvlocal->topLevelItem(0)->setSelected(true);
    // Back to personal: the owner is filled in again with the current user.
    window->N11->trigger();
    EXPECT_EQ(value(QStringLiteral("select datagroupmbpeoplename from EMR_DataGroupMB where datagroupmbbh = ?"),
                    {ours.toInt()}),
              QStringLiteral("张明"));
    EXPECT_EQ(window->tvlocal->topLevelItemCount(), 0);
}

// Walks the stay's groups from storage to the tree, the body, back to storage and into a new
// typical case. Later steps rely on the texts saved by earlier ones.
TEST_P(DataGroupPanelsTest, TheOpenRecordsDataGroupsShowSaveAndBecomeATypicalCase) {
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Ok); });
    open();
    Tfm_EditSub* page = openRecord();
    ASSERT_NE(page, nullptr);
    // 存为典型病例 without a group says so.
    boxes->clear();
    QTest::mouseClick(window->agb_saveas, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("没有任何数据组内容，不能存为典型病例！")});

    ASSERT_NO_FATAL_FAILURE(addStayGroups({{QStringLiteral("S.01"), QStringLiteral("胸闷两天")},
                                           {QStringLiteral("S.04"), QStringLiteral("高血压十年")}}));
    // The groups were stored by another TDoc, so the page's document is pointed at the stay before
    // the refresh is sent.
    page->Doc()->SetPatient(QStringLiteral("2024000101"), QStringLiteral("1"));
    send(WM_EMR_REFRESHDATAGROUPS);
    EXPECT_EQ(roots(window->tv_datagroup), (QStringList{QStringLiteral("主诉"), QStringLiteral("既往史")}));
    EXPECT_EQ(page->DataGroupTree, window->tv_datagroup);
    // An id already listed only clears the memo; a new one is added once the stay has a text.
    window->Memo->setPlainText(QStringLiteral("旧"));
    const QString listed = QStringLiteral("S.01");
    send(WM_EMR_REFRESHDATAGROUPS, WindowMessageParam(listed));
    EXPECT_TRUE(window->Memo->toPlainText().isEmpty());
    EXPECT_EQ(window->tv_datagroup->topLevelItemCount(), 2);
    // S.07 has no text for this stay yet, so the first message adds no node. The same message adds
    // one after the text is stored.
    const QString empty = QStringLiteral("S.07");
    send(WM_EMR_REFRESHDATAGROUPS, WindowMessageParam(empty));
    EXPECT_EQ(window->tv_datagroup->topLevelItemCount(), 2);
    // Repeats the first two groups, because the helper writes the stay's XML as a whole.
    ASSERT_NO_FATAL_FAILURE(addStayGroups({{QStringLiteral("S.01"), QStringLiteral("胸闷两天")},
                                           {QStringLiteral("S.04"), QStringLiteral("高血压十年")},
                                           {QStringLiteral("S.07"), QStringLiteral("冠心病")}}));
    send(WM_EMR_REFRESHDATAGROUPS, WindowMessageParam(empty));
    EXPECT_EQ(roots(window->tv_datagroup), (QStringList{QStringLiteral("主诉"), QStringLiteral("既往史"), QStringLiteral("诊断")}));

    // A click shows the stay's text; a double-click inserts it at the caret.
    QTreeWidgetItem* history = window->tv_datagroup->topLevelItem(1);
    click(window->tv_datagroup, history, 2);
    EXPECT_EQ(window->Memo->toPlainText(), QStringLiteral("高血压十年"));
    caretToEnd(page);
    doubleClick(window->tv_datagroup, history, 2);
    // The body was empty and holds no element of this group, so the text is all there is.
    EXPECT_EQ(body(page), QStringLiteral("高血压十年"));

    // 保存 writes the stay's groups; an emptied memo removes the node.
    window->Memo->setPlainText(QStringLiteral("高血压十二年"));
    boxes->clear();
    QTest::mouseClick(window->agb_save, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("操作成功！")});
    EXPECT_TRUE(stayXml().contains(QStringLiteral("高血压十二年,"))) << qPrintable(stayXml());
    QTreeWidgetItem* diagnosis = window->tv_datagroup->topLevelItem(2);
    click(window->tv_datagroup, diagnosis, 2);
    // Clearing empties the memo; it is the save after it that removes the node and the stored
    // text.
    QTest::mouseClick(window->agb_clear, Qt::LeftButton);
    EXPECT_TRUE(window->Memo->toPlainText().isEmpty());
    QTest::mouseClick(window->agb_save, Qt::LeftButton);
    EXPECT_EQ(roots(window->tv_datagroup), (QStringList{QStringLiteral("主诉"), QStringLiteral("既往史")}));
    EXPECT_FALSE(stayXml().contains(QStringLiteral("冠心病")));

    // 存为典型病例: cancelled writes nothing but reloads the list; OK writes one row.
    addCase(QStringLiteral("旧病例"), 1, QStringLiteral("内科"), QStringLiteral("通用"), {}, {});
    // Chosen before the tree is emptied, so that the reload after the dialog lists the
    // department's cases.
    chooseKind(1);
    // Emptied by hand: whatever stands in the tree afterwards must come from a reload.
    window->tvlocal->clear();
    richtext::CommandDialogs::setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(window->agb_saveas, Qt::LeftButton);
    // The one row is 旧病例, so the cancelled dialog stored nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DataGroupMB")), 1);
    EXPECT_EQ(roots(window->tvlocal), QStringList{QStringLiteral("旧病例(通用)")});
    // Gives the new case a name and kind 1, then presses OK. The department is left as the dialog
    // has it, and the load below finds the case under 内科.
    richtext::CommandDialogs::setDialogRunner([](QDialog& d) {
        auto* p = qobject_cast<Tfm_datagroupsx*>(&d);
        if (!p) return int(QDialog::Rejected);
        p->adv_mbname->setText(QStringLiteral("冠心病"));
        p->rglx->SetItemIndex(1);
        p->btn_okClick();
        return d.result();
    });
    boxes->clear();
    QTest::mouseClick(window->agb_saveas, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("存为典型病例成功！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from EMR_DataGroupMB")), 2);
    TDoc saved;
    ASSERT_TRUE(saved.LoadTypicalCaseDataGroups(QStringLiteral("冠心病"), 1, QStringLiteral("内科")));
    EXPECT_EQ(saved.GetDataGroupText(QStringLiteral("S.01")), QStringLiteral("胸闷两天,"));
    // The new case takes the text as edited and saved above, not the 高血压十年 first stored.
    EXPECT_EQ(saved.GetDataGroupText(QStringLiteral("S.04")), QStringLiteral("高血压十二年,"));
    EXPECT_EQ(roots(window->tvlocal), (QStringList{QStringLiteral("旧病例(通用)"), QStringLiteral("冠心病(通用)")}));

    // After the current patient changes the panel shows nothing of the previous stay.
    choose(QStringLiteral("2024000102"), QStringLiteral("李秀英"));
    // The choice of another patient alone is not what is tested; this message makes the panel drop
    // the old stay's groups and memo.
    send(WM_EMR_PATIENTCHANGED);
    EXPECT_EQ(window->tv_datagroup->topLevelItemCount(), 0);
    EXPECT_TRUE(window->Memo->toPlainText().isEmpty());
}

// An emptied memo would remove its node on a successful save, so a node still in the tree shows
// that the failure was noticed before the tree was touched.
TEST_P(DataGroupPanelsTest, AFailedSaveShowsNoSuccessAndKeepsTreeAndMemo) {
    boxes->setAnswerer([](ui::BoxRequest&) { return int(ui::Ok); });
    open();
    Tfm_EditSub* page = openRecord();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(addStayGroups({{QStringLiteral("S.01"), QStringLiteral("胸闷两天")}}));
    page->Doc()->SetPatient(QStringLiteral("2024000101"), QStringLiteral("1"));
    send(WM_EMR_REFRESHDATAGROUPS);
    ASSERT_EQ(window->tv_datagroup->topLevelItemCount(), 1);
    click(window->tv_datagroup, window->tv_datagroup->topLevelItem(0), 2);
    window->Memo->clear();
    // The record page's save answers whether it stored.
    EXPECT_TRUE(page->SavePatientDataGroups());
    // With the table gone, a save can no longer store anything, whereas the same call succeeded
    // one step earlier.
    run({QStringLiteral("drop table EMR_DataGroupInfo")});
    EXPECT_FALSE(page->SavePatientDataGroups());
    boxes->clear();
    QTest::mouseClick(window->agb_save, Qt::LeftButton);
    // Rules out the success message but leaves open which error boxes appear.
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("操作成功！")));
    EXPECT_EQ(window->tv_datagroup->topLevelItemCount(), 1);
}

// Looking at cases and groups still works on a read-only record; it is inserting and filling that
// must have no effect.
TEST_P(DataGroupPanelsTest, AReadOnlyRecordTakesNothingFromThePanels) {
    addCase(QStringLiteral("肺炎"), 0, QStringLiteral("内科"), QStringLiteral("通用"), QStringLiteral("张明"),
            {{QStringLiteral("S.01"), QStringLiteral("咳嗽三天")}});
    ASSERT_NO_FATAL_FAILURE(addStayGroups({{QStringLiteral("S.01"), QStringLiteral("胸闷两天")}}));
    open();
    choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
    // Set before the record is opened, which is why this test does not use openRecord(). The
    // assertion below makes sure the page really is read-only.
    dmod->GuiDang = true;
    window->Editor()->OpenRecord(addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录")), false);
    Tfm_EditSub* page = window->Editor()->ActivePage();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(window->Editor()->ActiveEditable());
    chooseKind(0);
    QTreeWidgetItem* root = caseRoot(QStringLiteral("肺炎(通用)"));
    ASSERT_NE(root, nullptr);
    click(window->tvlocal, root, 0);
    // The click still opens the case and lists its one group, so the double-clicks that follow
    // have real text to offer.
    ASSERT_EQ(root->childCount(), 1);
    // Three ways to put text in are tried: one group of a case, a whole case and a group of the
    // stay. One check at the end covers them all.
    doubleClick(window->tvlocal, root->child(0), 0);
    doubleClick(window->tvlocal, root, 0);
    send(WM_EMR_REFRESHDATAGROUPS);
    ASSERT_EQ(window->tv_datagroup->topLevelItemCount(), 1);
    doubleClick(window->tv_datagroup, window->tv_datagroup->topLevelItem(0), 2);
    EXPECT_TRUE(body(page).isEmpty()) << qPrintable(body(page));
    dmod->GuiDang = false;
}

EMR_DOCTOR_ENGINES(DataGroupPanelsTest);

}  // namespace
