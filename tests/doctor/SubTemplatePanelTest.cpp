// The main window's panel "插入子模板" with its real loaders: the tree by scope, department,
// item and section, the list of the active record's item, the search box, and insertion by
// double-click into an open record.

#include "core/EmrMessages.h"
#include "doctor/PatientRecordTree.h"
#include "document/TDoc.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/ToolPanelTab.h"
#include "platform/ui/WindowMessage.h"
#include "references/ReferenceGrid.h"
#include "tests/doctor/MainWindowFixture.h"

#include <QAction>
#include <QToolBar>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using ui::WindowMessage;

// A null that still has the type QString, so that NULL is bound as a text value.
const QVariant noText = QVariant(QMetaType::fromType<QString>());

// Fills EMR_SUBMB with known sub-templates and works the panel as a user would. A test adds rows,
// opens the window and sends WM_EMR_SHOWSUBTEMPLATES with an item number, which loads the tree and
// the list; it then reads both back as texts or double-clicks in them.
class SubTemplatePanelTest : public doctortest::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        realLoaders = true;
        // Only rows added by the test may show up, because the tests compare whole trees and
        // lists.
        run({QStringLiteral("delete from EMR_SUBMB")});
    }

    // One row of EMR_SUBMB. The kind picks the root in the tree: 2 is 标准全院模板, 0 is 标准专科模板 and 1 is
    // 个人模板.
    struct Sub {
        const char* no;
        int kind;
        const char* name;
        const char* owner;
        const char* section;   // "" none
        int docEnable;         // -1 never set
        const char* department;
        const char* item;      // nullptr: no business item
        const char* itemName;
        const char* py;
    };

    // Keeps nullptr and "" apart: the first is stored as NULL, the second as an empty text.
    static QVariant text(const char* t) { return t ? QVariant(QString::fromUtf8(t)) : noText; }

    // A negative docEnable is written as NULL, which lets a test tell a flag never set from one
    // set to 0. Without an item number the item's name is NULL as well, whatever the row gives.
    void add(const Sub& s) {
        run({QStringLiteral("insert into EMR_SUBMB (SUBMBBH, Kind, SUBMBMC, Zhxgr, Doc, DocEnable, ksName, ywyNo, ywy, Py)"
                            " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")},
            {text(s.no), s.kind, text(s.name), text(s.owner), text(s.section),
             s.docEnable < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(s.docEnable), text(s.department),
             text(s.item), text(s.item ? s.itemName : nullptr), text(s.py)});
    }

    // All three scopes, two users of 内科, sections on and off, rows of another department
    // and rows without a business item.
    void addFixture() {
        // D1 is the only row with its section switched on. D3 has a flag never set, H2 and W2 have
        // no item, and P2 belongs to another user than P1.
        const Sub subs[] = {
            {"H1", 2, "全院告知", "", "", 0, "", "62", "基础信息", "QYGZ"},
            {"H2", 2, "全院无项目", "", "", 0, "", nullptr, nullptr, "QYWXM"},
            {"D1", 0, "入院查体", "", "体格检查", 1, "内科", "11", "日常病程记录", "RYCT"},
            {"D2", 0, "病程首段", "", "", 0, "内科", "11", "日常病程记录", "BCSD"},
            {"D3", 0, "病程结尾", "", "", -1, "内科", "11", "日常病程记录", "BCJW"},
            {"D4", 0, "入院诊断", "", "", 0, "内科", "1", "入院记录", "RYZD"},
            {"W1", 0, "外科查体", "", "", 0, "外科", "11", "日常病程记录", "WKCT"},
            {"W2", 0, "外科无项目", "", "", 0, "外科", nullptr, nullptr, "WKWXM"},
            {"P1", 1, "我的常用语", "张明", "", 0, "内科", "11", "日常病程记录", "WDCYY"},
            {"P2", 1, "别人的常用语", "李红", "", 0, "内科", "11", "日常病程记录", "BRDCYY"},
        };
        for (const Sub& s : subs) add(s);
    }

    // A body "<text>" tagged as the element `guid`, with the element in the side-car.
    void giveBody(const QString& no, const QString& body, const QString& guid) {
        richtext::PageView designer;
        richtext::Document& d = *designer.document();
        QTextCursor c(d.part(richtext::Part::Body));
        d.insertText(c, body, 0, guid);
        TDoc sub;
        sub.GUID = QStringLiteral("SUB-") + no;
        TDocKey k;
        k.GUID = guid;
        k.kind = QStringLiteral("自由输入");
        k.fontname = QStringLiteral("宋体");
        k.fontsize = -12;
        k.resulttext = body;
        sub.AddKey(k);
        designer.setModified(true);
        ASSERT_TRUE(sub.SaveSubTemplate(designer, no));
    }

    // The tests read the tree and the list right after this call, so they rely on the message
    // having been handled when it returns.
    void send(int message, const QString& text) { WindowMessage::send(window.get(), message, 0, WindowMessageParam(text)); }

    // Tree texts depth first, two blanks per level.
    QStringList tree() const {
        QStringList texts;
        for (QTreeWidgetItemIterator it(window->TreeView2); *it; ++it) {
            int depth = 0;
            // The level is the number of parents: 入院查体 lies under 体格检查, 日常病程记录, 内科 and 标准专科模板, so
            // it is listed with eight blanks.
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
            texts << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
        }
        return texts;
    }
    // Answers the first match only, or nullptr. Names such as 内科 and 日常病程记录 occur under two roots,
    // so this suits checks that hold for either of them.
    QTreeWidgetItem* node(const QString& text) const {
        const auto found = window->TreeView2->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Sorted, so the expected names have to be sorted too; the order of the rows is not checked.
    QStringList listNames() const {
        QStringList names;
        for (int r = 0; r < window->DBGridEh1->rowCount(); ++r) names << window->DBGridEh1->item(r, 0)->text();
        names.sort();
        return names;
    }
    static QStringList sorted(QStringList l) {
        l.sort();
        return l;
    }

    // The panel rolled out on the page of the given tab, everything expanded.
    void showPanel(int tab) {
        window->nb_main->setCurrentIndex(1);
        window->AdvToolPanelTab1->RollOut(1);
        window->AdvToolPanelTab1->SetLocked(true);
        window->PageControl1->setCurrentIndex(tab);
        // An item inside a closed folder has no rectangle on screen and could not be clicked.
        window->TreeView2->expandAll();
        // Lets the layout settle before a caller works out where to click.
        QApplication::processEvents();
    }
    // A double-click as the hand gives it: press and release, then the second press.
    static void doubleClick(QWidget* w, const QPoint& at) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    }
    // The order matters: the panel is shown and the item scrolled into view before its rectangle
    // is asked for, otherwise the click could land elsewhere.
    void doubleClickNode(const QString& text) {
        QTreeWidgetItem* n = node(text);
        ASSERT_NE(n, nullptr) << qPrintable(text);
        showPanel(0);
        window->TreeView2->scrollToItem(n);
        QApplication::processEvents();
        doubleClick(window->TreeView2->viewport(), window->TreeView2->visualItemRect(n).center());
    }
    // The row must be in the list already, so a search that would hide it has to be changed before
    // the call.
    void doubleClickRow(const QString& name) {
        showPanel(1);
        const auto found = window->DBGridEh1->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << qPrintable(name);
        doubleClick(window->DBGridEh1->viewport(), window->DBGridEh1->visualItemRect(found.first()).center());
    }

    // Opens a new, empty record of item 11 for the patient and keeps its number in recordNo. The
    // page answered may be null, which the callers check before using it.
    Tfm_EditSub* openRecord() {
        choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
        const QString bh = addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录"));
        dmod->RecordPageOpen = true;
        window->Editor()->OpenRecord(bh, false);
        recordNo = bh;
        return window->Editor()->ActivePage();
    }
    QString partText(Tfm_EditSub* page, richtext::Part part) const {
        return page->SRichViewEdit1->document()->part(part)->toPlainText();
    }

    // Number of the record opened last by openRecord, for looking up its stored row.
    QString recordNo;
};

TEST_P(SubTemplatePanelTest, TreeByScopeDepartmentItemAndSection) {
    addFixture();
    open();
    // Opening the window loads nothing into the panel; the first message does.
    EXPECT_TRUE(window->TreeView2->topLevelItemCount() == 0);
    EXPECT_EQ(window->DBGridEh1->rowCount(), 0);
    send(WM_EMR_SHOWSUBTEMPLATES, QStringLiteral("11"));
    EXPECT_EQ(window->PageControl1->tabText(0), QStringLiteral("树形"));
    EXPECT_EQ(window->PageControl1->tabText(1), QStringLiteral("列表"));
    EXPECT_EQ(window->suiButton1->text(), QStringLiteral("隐藏"));
    // Hospital-wide ones in query order; sections first, then what lies outside them;
    // another user's personal sub-template and the other department's are left out.
    const QStringList expected{
        QStringLiteral("标准全院模板"), QStringLiteral("  全院告知"), QStringLiteral("  全院无项目"),
        QStringLiteral("标准专科模板"), QStringLiteral("  内科"), QStringLiteral("    入院记录"),
        QStringLiteral("      入院诊断"), QStringLiteral("    日常病程记录"), QStringLiteral("      体格检查"),
        QStringLiteral("        入院查体"),
    };
    // The first ten lines have a fixed order and are compared as they stand; the remaining six are
    // taken apart below.
    QStringList shown = tree();
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(shown.mid(0, expected.size()), expected);
    // Outside sections (a flag never set counts as off), in query order.
    const QStringList rest = shown.mid(expected.size());
    // Two sub-templates outside sections, then the personal root with its department, item and one
    // leaf.
    ASSERT_EQ(rest.size(), 6) << qPrintable(shown.join('|'));
    // These two are compared sorted, so the test does not depend on which of them the query gives
    // first.
    EXPECT_EQ(sorted(rest.mid(0, 2)), sorted({QStringLiteral("      病程首段"), QStringLiteral("      病程结尾")}));
    EXPECT_EQ(rest.mid(2), (QStringList{QStringLiteral("个人模板"), QStringLiteral("  内科"),
                                        QStringLiteral("    日常病程记录"), QStringLiteral("      我的常用语")}));
    EXPECT_EQ(node(QStringLiteral("别人的常用语")), nullptr);
    EXPECT_EQ(node(QStringLiteral("外科查体")), nullptr);

    // Leaves carry their number and the document picture; folders neither.
    EXPECT_EQ(node(QStringLiteral("入院查体"))->data(0, Qt::UserRole).toString(), QStringLiteral("D1"));
    EXPECT_EQ(node(QStringLiteral("入院查体"))->data(0, PatientRecordTree::ImageRole).toInt(),
              PatientRecordTree::DocumentImage);
    EXPECT_EQ(node(QStringLiteral("全院告知"))->data(0, Qt::UserRole).toString(), QStringLiteral("H1"));
    // The folders are a section, an item and a department, one for each level below the roots.
    for (const QString& folder : {QStringLiteral("体格检查"), QStringLiteral("日常病程记录"), QStringLiteral("内科")}) {
        EXPECT_TRUE(node(folder)->data(0, Qt::UserRole).toString().isEmpty()) << qPrintable(folder);
        EXPECT_FALSE(node(folder)->data(0, PatientRecordTree::ImageRole).isValid()) << qPrintable(folder);
    }

    // The list: the item's sub-templates of the department, and those of no item, on both
    // engines alike.
    EXPECT_EQ(window->DBGridEh1->columnCount(), 1);
    EXPECT_EQ(window->DBGridEh1->horizontalHeaderItem(0)->text(), QStringLiteral("名称"));
    // Seven names: five of item 11 in 内科 and two without an item. Unlike the tree, the list
    // includes another user's 别人的常用语 and, having no item, 外科无项目. 全院告知 is absent because its item
    // is 62.
    EXPECT_EQ(listNames(), sorted({QStringLiteral("入院查体"), QStringLiteral("病程首段"), QStringLiteral("病程结尾"),
                                   QStringLiteral("我的常用语"), QStringLiteral("别人的常用语"),
                                   QStringLiteral("全院无项目"), QStringLiteral("外科无项目")}));

    // Another item's record changes the list, not the tree.
    send(WM_EMR_SHOWSUBTEMPLATES, QStringLiteral("1"));
    // Loading the list for item 1 leaves only 入院诊断 of the department, with the two rows of no
    // item.
    EXPECT_EQ(tree(), shown);
    EXPECT_EQ(listNames(), sorted({QStringLiteral("入院诊断"), QStringLiteral("全院无项目"), QStringLiteral("外科无项目")}));

    // "隐藏" rolls the panel in.
    showPanel(0);
    EXPECT_TRUE(window->AdvToolPanelTab1->IsRolledOut(1));
    // showPanel locks the panel open, so the lock is taken off before the button is asked to roll
    // it in.
    window->AdvToolPanelTab1->SetLocked(false);
    QTest::mouseClick(window->suiButton1, Qt::LeftButton);
    // -1 means that no panel is open.
    EXPECT_EQ(window->AdvToolPanelTab1->OpenPanel(), -1);
}

TEST_P(SubTemplatePanelTest, SearchNarrowsTheListByNameOrPinyinAndLeavesTheTree) {
    addFixture();
    open();
    send(WM_EMR_SHOWSUBTEMPLATES, QStringLiteral("11"));
    const QStringList wholeTree = tree();
    // What is typed and the names left in the list. 查体 is found inside a name, bcsd matches the
    // stored BCSD in spite of its case, BC finds both BCSD and BCJW, and % is looked for as a
    // plain character. 外科查体 finds nothing because the search stays within the rows the list had.
    struct Case {
        QString typed;
        QStringList names;
    } cases[] = {
        {QStringLiteral("查体"), {QStringLiteral("入院查体")}},
        {QStringLiteral("bcsd"), {QStringLiteral("病程首段")}},
        {QStringLiteral("BC"), sorted({QStringLiteral("病程首段"), QStringLiteral("病程结尾")})},
        {QStringLiteral("常用语"), sorted({QStringLiteral("我的常用语"), QStringLiteral("别人的常用语")})},
        {QStringLiteral("无项目"), sorted({QStringLiteral("全院无项目"), QStringLiteral("外科无项目")})},
        {QStringLiteral("%"), {}},
        {QStringLiteral("外科查体"), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(qPrintable(k.typed));
        // The box keeps its text from case to case, so each search starts from an empty one.
        window->AdvEdit1->clear();
        window->AdvEdit1->setFocus();
        type(window->AdvEdit1, k.typed);
        EXPECT_EQ(listNames(), k.names);
        EXPECT_EQ(tree(), wholeTree);
    }
    // Blanks alone are no search.
    window->AdvEdit1->setText(QStringLiteral("  "));
    // All seven rows of item 11 are back, as before the first search.
    EXPECT_EQ(window->DBGridEh1->rowCount(), 7);
}

TEST_P(SubTemplatePanelTest, ADepartmentOutsideTheDepartmentTableLeavesBothDepartmentRootsEmpty) {
    addFixture();
    // Set before the window is opened and the message sent, so the loaders already see the unknown
    // department.
    dmod->person.ksmc = QStringLiteral("康复科");
    open();
    send(WM_EMR_SHOWSUBTEMPLATES, QStringLiteral("11"));
    // The roots themselves stay; only the hospital-wide one has children, as it does not depend on
    // a department.
    EXPECT_EQ(tree(), (QStringList{QStringLiteral("标准全院模板"), QStringLiteral("  全院告知"),
                                   QStringLiteral("  全院无项目"), QStringLiteral("标准专科模板"),
                                   QStringLiteral("个人模板")}));
    // With no rows of its own the department contributes nothing, and the two rows without an item
    // remain.
    EXPECT_EQ(listNames(), sorted({QStringLiteral("全院无项目"), QStringLiteral("外科无项目")}));
}

TEST_P(SubTemplatePanelTest, DoubleClickInsertsAtTheCaretOfTheOpenRecordWithItsElements) {
    addFixture();
    // Each body has its own guid, so the record can be asked which of the two elements it took
    // over.
    ASSERT_NO_FATAL_FAILURE(giveBody(QStringLiteral("D1"), QStringLiteral("心肺听诊无异常"), QStringLiteral("K-D1")));
    ASSERT_NO_FATAL_FAILURE(giveBody(QStringLiteral("H2"), QStringLiteral("全院通用语"), QStringLiteral("K-H2")));
    open();
    Tfm_EditSub* page = openRecord();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(window->Editor()->ActiveEditable());
    send(WM_EMR_SHOWSUBTEMPLATES, QStringLiteral("11"));
    ASSERT_GT(window->TreeView2->topLevelItemCount(), 0);

    // A leaf of the tree into the body, at the caret.
    page->SRichViewEdit1->setFocus();
    // Typing ab and going one to the left puts the caret between the letters. An insert at the end
    // or the start would give another text than a…b.
    QTest::keyClicks(page->SRichViewEdit1, QStringLiteral("ab"));
    QTest::keyClick(page->SRichViewEdit1, Qt::Key_Left);
    ASSERT_NO_FATAL_FAILURE(doubleClickNode(QStringLiteral("入院查体")));
    EXPECT_EQ(partText(page, richtext::Part::Body), QStringLiteral("a心肺听诊无异常b"));
    // The element must arrive in the record's own document, not only its text on the page.
    EXPECT_NE(page->Doc()->FindKey(QStringLiteral("K-D1")), nullptr);

    // A row of the list into the header being edited.
    page->SRichViewEdit1->setActivePart(richtext::Part::Header);
    ASSERT_NO_FATAL_FAILURE(doubleClickRow(QStringLiteral("全院无项目")));
    EXPECT_EQ(partText(page, richtext::Part::Header), QStringLiteral("全院通用语"));
    EXPECT_EQ(partText(page, richtext::Part::Body), QStringLiteral("a心肺听诊无异常b"));
    EXPECT_NE(page->Doc()->FindKey(QStringLiteral("K-H2")), nullptr);
    // Editing goes back to the body before the record is saved.
    page->SRichViewEdit1->setActivePart(richtext::Part::Body);

    // The record's side-car keeps both elements when it is saved.
    ASSERT_TRUE(window->Editor()->SaveActiveRecord());
    // Reads the stored column itself, so the check does not depend on what the open page still
    // holds in memory.
    const QString sidecar = QString::fromUtf8(
        first(QStringLiteral("select ZSK from EMR_BGBLB where BH = ?"), {recordNo.toInt()}).toByteArray());
    EXPECT_TRUE(sidecar.contains(QStringLiteral("K-D1"))) << qPrintable(sidecar);
    EXPECT_TRUE(sidecar.contains(QStringLiteral("K-H2"))) << qPrintable(sidecar);
}

// With the panel open the page is wider than the editor; a sub-template whose lines run to
// the right margin leaves the view where it was sideways, so the start of every line stays
// in sight, while typing at the end of a long line still follows the caret.
TEST_P(SubTemplatePanelTest, AnInsertWithThePanelOpenKeepsThePagesLeftEdge) {
    addFixture();
    const QString line = QStringLiteral("神志清楚，精神可，全身皮肤黏膜无黄染及出血点，浅表淋巴结未触及肿大，心肺听诊无异常。");
    // The sentence is doubled so that its lines fill the page up to the right margin, which is
    // where following the caret would scroll sideways.
    ASSERT_NO_FATAL_FAILURE(giveBody(QStringLiteral("D1"), line + line, QStringLiteral("K-D1")));
    open();
    window->resize(1000, 700);
    Tfm_EditSub* page = openRecord();
    ASSERT_NE(page, nullptr);
    send(WM_EMR_SHOWSUBTEMPLATES, QStringLiteral("11"));
    showPanel(0);
    richtext::PageView* view = page->SRichViewEdit1;
    // A precondition: if the page fitted into the view there would be nothing to scroll and the
    // checks below would prove nothing.
    ASSERT_LT(view->viewport()->width(), view->pageRect(0).width()) << "the page does not fit beside the panel";
    view->setFocus();
    // The position is taken with the panel already open, so a later difference comes from the
    // insert and not from the change in width.
    const int before = view->horizontalScrollBar()->value();
    ASSERT_NO_FATAL_FAILURE(doubleClickNode(QStringLiteral("入院查体")));
    ASSERT_TRUE(partText(page, richtext::Part::Body).contains(line));
    EXPECT_EQ(view->horizontalScrollBar()->value(), before);
    // Together with the unchanged scroll position this makes sure the view had not already been
    // scrolled away from the left edge.
    EXPECT_GE(view->pageRect(0).left(), 0.0) << "the page's left edge is in view";

    // The counterpart: the caret now stands after the long text, and typing there must still move
    // the view to it.
    QTest::keyClicks(view, QStringLiteral("abc"));
    EXPECT_GT(view->horizontalScrollBar()->value(), before) << "typing follows the caret";
}

// A side panel rolled out beside the record window makes its bars wrap: every command
// stays on a row, none goes behind "››"; rolled in, the rows are as before.
TEST_P(SubTemplatePanelTest, AnOpenPanelWrapsTheBarsInsteadOfHidingCommands) {
    addFixture();
    open();
    window->resize(1000, 700);
    ASSERT_NE(openRecord(), nullptr);
    // Lists commands that cannot be reached, as bar:command. Commands switched off on purpose,
    // separators and actions without a widget are passed over. A button counts as hidden when Qt
    // does not show it or when its right edge lies beyond the width of its bar.
    const auto hidden = [this] {
        QStringList h;
        for (QToolBar* bar : window->Editor()->findChildren<QToolBar*>()) {
            if (!bar->isVisible()) continue;
            for (QAction* a : bar->actions()) {
                QWidget* w = bar->widgetForAction(a);
                if (!a->isVisible() || a->isSeparator() || !w) continue;
                if (!w->isVisible() || w->geometry().right() > bar->width())
                    h << bar->objectName() + QLatin1Char(':') + a->text();
            }
        }
        return h;
    };
    // Counts the visible tool bars, used here as the measure for the rows taken up.
    const auto rows = [this] {
        int n = 0;
        for (QToolBar* bar : window->Editor()->findChildren<QToolBar*>()) n += bar->isVisible() ? 1 : 0;
        return n;
    };
    showPanel(0);
    QTest::qWait(300);   // the bars lay out their buttons when the events come
    EXPECT_TRUE(hidden().isEmpty()) << qPrintable(hidden().join('|'));
    const int withPanel = rows();
    // As long as the panel is locked it is meant to stay open, so the lock goes first.
    window->AdvToolPanelTab1->SetLocked(false);
    window->AdvToolPanelTab1->RollIn();
    QTest::qWait(300);
    EXPECT_TRUE(hidden().isEmpty()) << qPrintable(hidden().join('|'));
    // Fewer bars than with the panel open: those added for the wrapping have gone again. Checking
    // hidden commands alone would not notice bars left behind.
    EXPECT_LT(rows(), withPanel) << "the rows come back together";
}

TEST_P(SubTemplatePanelTest, DoubleClickOnAFolderAnEmptyListOrAReadOnlyRecordDoesNothing) {
    addFixture();
    ASSERT_NO_FATAL_FAILURE(giveBody(QStringLiteral("D1"), QStringLiteral("心肺听诊无异常"), QStringLiteral("K-D1")));
    // Two rounds, each with its own window: first an editable record with targets that hold no
    // sub-template, then real sub-templates with a record that cannot be edited.
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "read-only record" : "folders and an empty list");
        open();
        Tfm_EditSub* page = nullptr;
        if (archived) {
            choose(QStringLiteral("2024000101"), QStringLiteral("陈建国"));
            // The flag is set before the record is opened, and the page then comes up not
            // editable.
            dmod->GuiDang = true;
            const QString bh = addRecord(QStringLiteral("11"), QStringLiteral("日常病程记录"));
            window->Editor()->OpenRecord(bh, false);
            page = window->Editor()->ActivePage();
            ASSERT_NE(page, nullptr);
            EXPECT_FALSE(window->Editor()->ActiveEditable());
        } else {
            page = openRecord();
            ASSERT_NE(page, nullptr);
        }
        send(WM_EMR_SHOWSUBTEMPLATES, QStringLiteral("11"));
        // Taken before the clicks, so that an element group added by one of them shows as a
        // difference.
        const int groups = int(page->Doc()->Groups.size());
        if (archived) {
            ASSERT_NO_FATAL_FAILURE(doubleClickNode(QStringLiteral("入院查体")));
            // Narrows the list to rows matching 查体, which still include the one to be
            // double-clicked.
            window->AdvEdit1->setText(QStringLiteral("查体"));
            ASSERT_NO_FATAL_FAILURE(doubleClickRow(QStringLiteral("入院查体")));
        } else {
            for (const QString& folder : {QStringLiteral("标准专科模板"), QStringLiteral("内科"),
                                         QStringLiteral("日常病程记录"), QStringLiteral("体格检查")})
                ASSERT_NO_FATAL_FAILURE(doubleClickNode(folder));
            window->AdvEdit1->setText(QStringLiteral("没有这个"));
            ASSERT_EQ(window->DBGridEh1->rowCount(), 0);
            showPanel(1);
            // With no rows there is no item to aim at, so the click goes to a point near the top
            // left, where a first row would be.
            doubleClick(window->DBGridEh1->viewport(), QPoint(20, 10));
        }
        EXPECT_TRUE(partText(page, richtext::Part::Body).isEmpty());
        EXPECT_EQ(page->Doc()->Groups.size(), groups);
        EXPECT_EQ(page->Doc()->FindKey(QStringLiteral("K-D1")), nullptr);
        // Nothing is inserted and nothing is said either: the double-click passes without a
        // message box.
        EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));
        // The window is closed, the flag taken back and the records deleted, so the next round
        // does not start with what this one left.
        window.reset();
        dmod->GuiDang = false;
        run({QStringLiteral("delete from EMR_BGBLB")});
    }
}

EMR_DOCTOR_ENGINES(SubTemplatePanelTest);

}  // namespace
