// The record window's editing commands on a record page: every item of the menus changes
// the page as its name says, undo gives the page back, the page-number and continuation
// items set the page's state, the first-page dialog, the six time formats and the
// writing aids.
#include "elements/TF_INSERTSYMBOL.h"
#include "elements/Tfm_TsBds.h"
#include "editor/CEmr.h"
#include "shell/TEmrRz.h"
#include "editor/TFRM_bijiyemian.h"
#include "editor/Tfm_EditCommands.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/StoredForm.h"
#include "platform/richtext/TableEditing.h"
#include "references/ReferenceGrid.h"
#include "references/TBG_Fmain.h"
#include "references/Frm_inspekt.h"
#include "references/Tfm_ICD10.h"
#include "references/Tfm_YaoPinList.h"
#include "references/Tfm_zlgf.h"
#include "tests/document/DocTestBase.h"
#include "tests/fixtures/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <functional>

namespace {

using namespace doctest;
using richtext::Editing;
using richtext::Part;
using richtext::TableEditing;

// Runs the commands against one page of known content: a heading, a table of two rows and three
// columns, and a last line. The members are public because the lambdas of the case table stand
// outside the class and reach the page through an EditCommands reference.
class EditCommands : public SqliteDocTest {
public:
    void SetUp() override {
        SqliteDocTest::SetUp();
        // A fatal failure in the base SetUp returns only from the base, so it has to be checked
        // here before anything is built on it.
        if (HasFatalFailure()) return;
        rz = std::make_unique<TEmrRz>();
        // The global points at an object owned by the fixture; TearDown clears it before that
        // object is destroyed along with the fixture.
        EmrRz = rz.get();
        window = std::make_unique<QWidget>();
        commands = std::make_unique<Tfm_EditCommands>(window.get());
        // The page is given the zoom and font lists of the command object, so commands must exist
        // before it.
        page = new Tfm_EditSub(window.get(), commands->cmbZoom(), commands->cmbFontSize(), commands->cmbFont(), 1,
                               QStringLiteral("101"), QString(), nullptr);
        page->resize(900, 700);
        commands->setActivePage(page);
        // No dialog passed to this runner is really shown. Its class name is recorded and onDialog
        // plays the user; with no onDialog set the dialog counts as cancelled, so a test must set
        // one before a click that needs an answer.
        richtext::CommandDialogs::setDialogRunner([this](QDialog& d) {
            shownDialogs << d.metaObject()->className();
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        });
        // Month, day, hour, minute and second all have one digit, so a format that forgets zero
        // padding shows up at once.
        Tfm_EditCommands::SetClock([] { return QDateTime(QDate(2012, 8, 5), QTime(9, 7, 3)); });

        QTextCursor c(doc().part(Part::Body));
        doc().insertText(c, QStringLiteral("病程记录"), 0);
        table = doc().insertTable(c, 2, 3);
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 3; ++col) {
                // The text carries row and column: row 1, column 2 holds 格12. Tests use it to tell
                // which cells moved or vanished.
                QTextCursor cc = table->cellAt(r, col).firstCursorPosition();
                doc().insertText(cc, QStringLiteral("格%1%2").arg(r).arg(col), 0);
            }
        // lastPosition() is still inside the last cell; one further is the paragraph after the
        // table, where the last line belongs.
        c.setPosition(table->lastPosition() + 1);
        doc().insertText(c, QStringLiteral("主诉：头痛"), 0);
        // Building the page is taken out of the undo history. Undoing as far as possible therefore
        // stops at this content instead of emptying the page.
        doc().part(Part::Body)->clearUndoRedoStacks();
        view().setModified(false);
    }

    // The static hooks are taken off first, since the dialog runner captures this fixture. The
    // page is detached from the commands before it is deleted, and both go before the window they
    // were built on.
    void TearDown() override {
        richtext::CommandDialogs::setDialogRunner(nullptr);
        richtext::CommandDialogs::setFileChooser(nullptr);
        Tfm_EditCommands::SetClock(nullptr);
        commands->setActivePage(nullptr);
        delete page;
        commands.reset();
        window.reset();
        EmrRz = nullptr;
        SqliteDocTest::TearDown();
    }

    richtext::PageView& view() { return *page->SRichViewEdit1; }
    richtext::Document& doc() { return *view().document(); }
    QString body() { return doc().part(Part::Body)->toPlainText(); }
    // The page as stored bytes, so two states can be compared whole and not only by their plain
    // text.
    QByteArray snapshot() { return richtext::StoredForm::save(doc()); }

    // Caret in the last paragraph, after "主诉：".
    void caretInText() {
        QTextCursor c(doc().part(Part::Body)->lastBlock());
        // Three steps pass 主, 诉 and the colon, so the caret stands directly before 头痛.
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        view().setTextCursor(c);
    }
    void selectWord() {  // "头痛"
        QTextCursor c(doc().part(Part::Body)->lastBlock());
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        // The anchor stays at offset 3 while the position moves to 5, which selects exactly the
        // two characters of the word.
        c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);
        view().setTextCursor(c);
    }
    // Uses the fixture's table pointer, which must still belong to a table in the document. A test
    // that removes or rebuilds the table has to look it up again first.
    void caretInCell(int r, int c) { view().setTextCursor(table->cellAt(r, c).firstCursorPosition()); }
    // The walk runs through the whole body, so the null check keeps the first table when a case
    // has inserted a second. Null means the body has none.
    QTextTable* firstTable() {
        QTextTable* t = nullptr;
        doc().walkItems(Part::Body, [&](const richtext::Item& it) {
            if (it.kind == richtext::ItemKind::Table && !t) t = doc().table(it);
        });
        return t;
    }
    int count(richtext::ItemKind kind) {
        int n = 0;
        // The comparison is added as 0 or 1.
        doc().walkItems(Part::Body, [&](const richtext::Item& it) { n += it.kind == kind; });
        return n;
    }
    // Style of the last text item that contains the text. After 头痛 alone is made bold, it and 主诉
    // are separate items and give different styles; while they share an item they give the same
    // one. Without a match the result is style 0, the style the fixture's text is written in.
    richtext::TextStyle styleAt(const QString& text) {
        int no = 0;
        doc().walkItems(Part::Body, [&](const richtext::Item& it) {
            if (it.kind == richtext::ItemKind::Text && doc().itemText(it).contains(text)) no = it.styleNo;
        });
        return doc().styles().textStyle(no);
    }

    // An item of one of the menus: by command id or by caption, in submenus too.
    static QAction* find(QMenu* menu, const QString& key) {
        // Searches depth first and returns the first match, or null. The key must equal the object
        // name or the caption exactly, which lets one lookup serve both command ids such as
        // char.bold and captions such as 图片.
        for (QAction* a : menu->actions()) {
            if (a->objectName() == key || a->text() == key) return a;
            if (a->menu())
                if (QAction* inner = find(a->menu(), key)) return inner;
        }
        return nullptr;
    }
    QMenu* menuNamed(const std::string& m) {
        if (m == "insert") return commands->insertMenu();
        if (m == "para") return commands->paragraphMenu();
        if (m == "table") return commands->tableMenu();
        if (m == "font") return commands->fontMenu();
        // Any name not listed above ends up here, so a misspelt menu in a case is looked up in the
        // edit menu and fails there as a missing item.
        return commands->editMenu();
    }
    // Clicks an item as the user would; false when it is missing or disabled.
    bool click(QMenu* menu, const QString& key) {
        // Whether an item is enabled depends on the caret and selection of the moment, so the
        // states are refreshed before looking. A missing item is reported here; a disabled one
        // only gives false, which the caller must assert.
        commands->actions().updateStates();
        QAction* a = find(menu, key);
        if (!a) {
            ADD_FAILURE() << "no item " << key.toStdString() << " in " << menu->title().toStdString();
            return false;
        }
        if (!a->isEnabled()) return false;
        a->trigger();
        return true;
    }

    std::unique_ptr<TEmrRz> rz;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Tfm_EditCommands> commands;
    // A plain pointer deleted in TearDown. The table next to it belongs to the document and is
    // never deleted by the fixture.
    Tfm_EditSub* page = nullptr;
    QTextTable* table = nullptr;
    // The reply of the current test to a dialog: it works the controls and returns the dialog's
    // result code.
    std::function<int(QDialog&)> onDialog;
    QStringList shownDialogs;
};

// --- the menus as the window shows them ---

TEST_F(EditCommands, TheMenusCarryTheItemsOfTheRecordWindow) {
    // Keys with a dot are command ids, the others captions. Only presence is checked, in submenus
    // too, so moving an item within its menu does not fail this test.
    const std::pair<QMenu*, QStringList> menus[] = {
        {commands->insertMenu(),
         {"insert.table", "符号", "insert.hline", "特殊表达式", "图片", "<共 页 第 页>", "<第 页>", "是否显示续页",
          "编辑页码", "YYYY年MM月DD日", "YYYY-MM-DD HH:NN:SS"}},
        {commands->paragraphMenu(),
         {"para.dialog", "para.borders", "para.left", "para.center", "para.right", "para.justify", "para.listDialog",
          "para.bullets", "para.numbering", "para.indentDec", "para.indentInc", "para.spacing100", "para.spacing150",
          "para.spacing200", "para.color"}},
        {commands->tableMenu(),
         {"table.insertColLeft", "table.insertColRight", "table.insertRowAbove", "table.insertRowBelow",
          "table.deleteRows", "table.deleteColumns", "table.delete", "table.selectTable", "table.selectColumns",
          "table.selectRows", "table.selectCell", "table.alignTop", "table.alignMiddle", "table.alignBottom",
          "table.alignDefault", "table.borderLeft", "table.borderTop", "table.borderRight", "table.borderBottom",
          "table.borderAll", "table.borderNone", "table.split", "table.merge", "table.grid", "table.properties"}},
        {commands->fontMenu(),
         {"font.dialog", "font.dialogAdvanced", "insert.hline", "char.bold", "char.italic", "char.underline",
          "char.strikeout", "font.shrink", "font.grow", "font.shrink1", "font.grow1", "char.color",
          "char.background"}},
        {commands->editMenu(),
         {"edit.undo", "edit.redo", "edit.cut", "edit.copy", "edit.paste", "edit.pasteSpecial", "edit.find",
          "edit.findNext", "edit.replace", "图片编辑"}},
        {commands->aidsMenu(), {"药品资料库查询", "ICD-10国际编码", "常见疾病诊疗规范", "PACS/LIS报告"}},
    };
    for (const auto& [menu, keys] : menus)
        for (const QString& key : keys) EXPECT_TRUE(find(menu, key)) << menu->title().toStdString() << ": " << key.toStdString();
    EXPECT_EQ(commands->insertMenu()->title(), " 插入");
    EXPECT_EQ(commands->tableMenu()->title(), "表格编辑");
    EXPECT_EQ(commands->aidsMenu()->title(), "书写助手");
    QStringList submenus;
    // Only actions that open a submenu are collected, and these are compared in menu order.
    for (QAction* a : commands->tableMenu()->actions())
        if (a->menu()) submenus << a->text();
    EXPECT_EQ(submenus, QStringList({"选择", "排列单元格内容", "单元格边框"}));
    // The third bar holds the three lists; the zoom list has the window's items.
    ASSERT_EQ(commands->toolBars().size(), 3);
    // Nine entries make 8 the last index, which is the one checked next.
    EXPECT_EQ(commands->cmbZoom()->count(), 9);
    EXPECT_EQ(commands->cmbZoom()->itemText(8), "满屏");
    EXPECT_EQ(commands->cmbZoom()->currentText(), "100");
}

// --- formatting, table and edit commands: (item, setup) -> what the page shows ---

struct Case {
    const char* menu;  // "insert", "para", "table", "font", "edit"
    const char* item;
    // Runs before the click: places the caret or selection the command needs and, for a command
    // with a dialog, sets onDialog.
    std::function<void(EditCommands&)> setup;
    // Runs after the click, while the change is still on the page. It returns void, so a case may
    // use ASSERT macros in it.
    std::function<void(EditCommands&)> expect;
};

// The paragraph is read at the caret, so the caret is put into the last line first; the mask drops
// the vertical flags that share the same type.
Qt::Alignment alignment(EditCommands& t) {
    t.caretInText();
    return Editing::currentParagraph(t.view()).alignment & Qt::AlignHorizontal_Mask;
}

// All cases run in this order on one page, each undone before the next. Undo brings back the
// content, but the caret is left to the setup: a case with an empty setup works where the cases
// before it left the caret, so take care when moving or inserting cases.
const QList<Case>& cases() {
    using T = EditCommands;
    // Built once on first use. The lambdas hold no fixture, they get it as an argument, so the
    // list can outlive a single test.
    static const QList<Case> list = {
        {"insert", "insert.table",
         [](T& t) {
             t.caretInText();
             t.onDialog = [](QDialog& d) {
                 // Controls are found by object name, and findChild gives null for an unknown one,
                 // so the names used in this list must match those in the dialogs.
                 d.findChild<QSpinBox*>("rows")->setValue(3);
                 d.findChild<QSpinBox*>("columns")->setValue(4);
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) {
             EXPECT_EQ(t.count(richtext::ItemKind::Table), 2);
             // The caret has to end up inside the new table; otherwise currentTable() is null and
             // the size cannot be read.
             QTextTable* inserted = t.view().textCursor().currentTable();
             ASSERT_TRUE(inserted);
             EXPECT_EQ(inserted->rows(), 3);
             EXPECT_EQ(inserted->columns(), 4);
         }},
        {"insert", "insert.hline", [](T& t) { t.caretInText(); },
         [](T& t) { EXPECT_EQ(t.count(richtext::ItemKind::HLine), 1); }},
        {"para", "para.center", [](T&) {}, [](T& t) { EXPECT_EQ(alignment(t), Qt::AlignHCenter); }},
        {"para", "para.right", [](T&) {}, [](T& t) { EXPECT_EQ(alignment(t), Qt::AlignRight); }},
        {"para", "para.justify", [](T&) {}, [](T& t) { EXPECT_EQ(alignment(t), Qt::AlignJustify); }},
        {"para", "para.indentInc", [](T&) {},
         [](T& t) { EXPECT_EQ(Editing::currentParagraph(t.view()).leftIndent, Editing::IndentStep); }},
        {"para", "para.spacing150", [](T&) {},
         [](T& t) { EXPECT_EQ(Editing::currentParagraph(t.view()).lineSpacingPercent, 150); }},
        {"para", "para.bullets", [](T&) {}, [](T& t) { EXPECT_EQ(Editing::listKind(t.view()), Editing::Bullets); }},
        {"para", "para.numbering", [](T&) {}, [](T& t) { EXPECT_EQ(Editing::listKind(t.view()), Editing::Numbers); }},
        {"table", "table.insertColLeft", [](T& t) { t.caretInCell(0, 1); },
         [](T& t) { EXPECT_EQ(t.firstTable()->columns(), 4); EXPECT_TRUE(t.body().contains("格00\n\n格01")); }},
        {"table", "table.insertColRight", [](T& t) { t.caretInCell(0, 2); },
         [](T& t) { EXPECT_EQ(t.firstTable()->columns(), 4); EXPECT_TRUE(t.body().contains("格02\n\n格10")); }},
        {"table", "table.insertRowAbove", [](T& t) { t.caretInCell(0, 0); },
         [](T& t) { EXPECT_EQ(t.firstTable()->rows(), 3); EXPECT_TRUE(t.body().contains("病程记录\n\n\n\n格00")); }},
        {"table", "table.insertRowBelow", [](T& t) { t.caretInCell(1, 0); },
         [](T& t) { EXPECT_EQ(t.firstTable()->rows(), 3); EXPECT_TRUE(t.body().contains("格12\n\n\n\n主诉")); }},
        {"table", "table.deleteRows", [](T& t) { t.caretInCell(0, 1); },
         [](T& t) { EXPECT_EQ(t.firstTable()->rows(), 1); EXPECT_FALSE(t.body().contains("格01")); }},
        {"table", "table.deleteColumns", [](T& t) { t.caretInCell(1, 1); },
         [](T& t) { EXPECT_EQ(t.firstTable()->columns(), 2); EXPECT_FALSE(t.body().contains("格11")); }},
        {"table", "table.delete", [](T& t) { t.caretInCell(1, 1); },
         [](T& t) { EXPECT_EQ(t.count(richtext::ItemKind::Table), 0); EXPECT_FALSE(t.body().contains("格")); }},
        {"table", "table.selectColumns", [](T& t) { t.caretInCell(0, 1); },
         [](T& t) {
             const auto r = TableEditing::selectedCells(t.view());
             // From the caret in row 0, column 1 the selection must start at that cell and cover
             // two rows and one column. A tuple compares all four numbers in one check.
             EXPECT_EQ(std::make_tuple(r.row, r.column, r.rows, r.columns), std::make_tuple(0, 1, 2, 1));
         }},
        {"table", "table.selectRows", [](T& t) { t.caretInCell(1, 1); },
         [](T& t) {
             const auto r = TableEditing::selectedCells(t.view());
             // The caret is in the middle cell of row 1, yet the selection must begin at column 0
             // and be one row high and three columns wide.
             EXPECT_EQ(std::make_tuple(r.row, r.column, r.rows, r.columns), std::make_tuple(1, 0, 1, 3));
         }},
        {"table", "table.selectTable", [](T& t) { t.caretInCell(1, 1); },
         [](T& t) {
             const auto r = TableEditing::selectedCells(t.view());
             EXPECT_EQ(std::make_tuple(r.rows, r.columns), std::make_tuple(2, 3));
         }},
        {"table", "table.selectCell", [](T& t) { t.caretInCell(1, 2); },
         [](T& t) { EXPECT_EQ(t.view().selectedText(), "格12"); }},
        {"table", "table.alignBottom", [](T& t) { t.caretInCell(0, 0); },
         [](T& t) { EXPECT_EQ(TableEditing::cellAlignment(t.view()), TableEditing::AlignBottom); }},
        {"table", "table.alignMiddle", [](T& t) { t.caretInCell(0, 0); },
         [](T& t) { EXPECT_EQ(TableEditing::cellAlignment(t.view()), TableEditing::AlignMiddle); }},
        {"table", "table.borderLeft", [](T& t) { t.caretInCell(0, 1); },
         [](T& t) {
             // The cells start with all four borders and the command switches one, so a single
             // click takes the left border off and leaves the other three.
             EXPECT_EQ(TableEditing::cellBorders(t.view()), TableEditing::AllBorders & ~TableEditing::LeftBorder);
         }},
        {"table", "table.borderBottom", [](T& t) { t.caretInCell(0, 1); },
         [](T& t) {
             EXPECT_EQ(TableEditing::cellBorders(t.view()), TableEditing::AllBorders & ~TableEditing::BottomBorder);
         }},
        {"table", "table.borderNone", [](T& t) { t.caretInCell(1, 2); },
         [](T& t) { EXPECT_EQ(TableEditing::cellBorders(t.view()), 0); }},
        {"table", "table.merge",
         [](T& t) {
             // The selection runs from the start of 格00 to the end of 格01, two neighbours in the
             // top row, so the merged cell must span two columns.
             QTextCursor c = t.firstTable()->cellAt(0, 0).firstCursorPosition();
             c.setPosition(t.firstTable()->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
             t.view().setTextCursor(c);
         },
         [](T& t) { EXPECT_EQ(t.firstTable()->cellAt(0, 0).columnSpan(), 2); }},
        {"table", "table.grid", [](T& t) { t.caretInCell(0, 0); },
         [](T& t) { EXPECT_FALSE(TableEditing::gridVisible(t.view())); }},
        {"table", "table.properties",
         [](T& t) {
             t.caretInCell(0, 0);
             t.onDialog = [](QDialog& d) {
                 // The value is set before the dialog is accepted, since the command takes it over
                 // only on acceptance.
                 d.findChild<QDoubleSpinBox*>("border")->setValue(3);
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_EQ(TableEditing::tableLook(t.view()).border, 3); }},
        {"font", "char.bold", [](T& t) { t.selectWord(); }, [](T& t) { EXPECT_TRUE(t.styleAt("头痛").bold); }},
        {"font", "char.italic", [](T& t) { t.selectWord(); }, [](T& t) { EXPECT_TRUE(t.styleAt("头痛").italic); }},
        {"font", "char.underline", [](T& t) { t.selectWord(); },
         [](T& t) { EXPECT_TRUE(t.styleAt("头痛").underline); }},
        {"font", "char.strikeout", [](T& t) { t.selectWord(); },
         [](T& t) { EXPECT_TRUE(t.styleAt("头痛").strikeOut); }},
        {"font", "font.grow1", [](T& t) { t.selectWord(); },
         [](T& t) { EXPECT_EQ(t.styleAt("头痛").pointSize, t.styleAt("主诉").pointSize + 1); }},
        {"font", "font.shrink1", [](T& t) { t.selectWord(); },
         [](T& t) { EXPECT_EQ(t.styleAt("头痛").pointSize, t.styleAt("主诉").pointSize - 1); }},
        {"font", "font.grow", [](T& t) { t.selectWord(); },
         [](T& t) { EXPECT_GT(t.styleAt("头痛").pointSize, t.styleAt("主诉").pointSize); }},
        {"font", "char.color",
         [](T& t) {
             t.selectWord();
             t.onDialog = [](QDialog& d) {
                 // The runner hands over a plain QDialog, so the cast relies on this command
                 // opening a QColorDialog and nothing else first.
                 static_cast<QColorDialog&>(d).setCurrentColor(QColor(255, 0, 0));
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_EQ(t.styleAt("头痛").color, QColor(255, 0, 0)); }},
        {"font", "insert.hline", [](T& t) { t.caretInText(); },
         [](T& t) { EXPECT_EQ(t.count(richtext::ItemKind::HLine), 1); }},
        {"edit", "edit.cut", [](T& t) { t.selectWord(); },
         [](T& t) { EXPECT_TRUE(t.body().endsWith("主诉：")); }},
        {"edit", "edit.replace",
         [](T& t) {
             t.caretInText();
             t.onDialog = [](QDialog& d) {
                 // 格1 occurs only in the second row: 格10, 格11 and 格12 change, while 格00 to 格02 do
                 // not contain it.
                 d.findChild<QLineEdit*>("findText")->setText("格1");
                 d.findChild<QLineEdit*>("replaceText")->setText("栏1");
                 d.findChild<QPushButton*>("replaceAll")->click();
                 // Replacing happened when the button was clicked, so closing the dialog as
                 // rejected does not take it back.
                 return int(QDialog::Rejected);
             };
         },
         [](T& t) { EXPECT_TRUE(t.body().contains("栏10\n栏11\n栏12")); EXPECT_TRUE(t.body().contains("格00")); }},
        {"edit", "edit.pasteSpecial",
         [](T& t) {
             // The word is copied first and the caret then set before it, so the pasted copy
             // stands in front of the original and the line ends in 头痛头痛.
             t.selectWord();
             t.view().copy();
             t.caretInText();
             t.onDialog = [](QDialog& d) {
                 // Index 1 is the second entry of the format list.
                 d.findChild<QComboBox*>("formats")->setCurrentIndex(1);
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_TRUE(t.body().endsWith("主诉：头痛头痛")); }},
        {"para", "para.left",
         [](T& t) {
             t.caretInText();
             // The paragraph is set to the right beforehand; otherwise it would be left-aligned
             // already and the case would pass with a command that does nothing.
             Editing::setAlignment(t.view(), Qt::AlignRight);
         },
         [](T& t) { EXPECT_EQ(alignment(t), Qt::AlignLeft); }},
        {"para", "para.indentDec",
         [](T& t) {
             t.caretInText();
             // Two steps in and one step out leave exactly one IndentStep. Starting from none,
             // there would be nothing for the command to take away.
             Editing::increaseIndent(t.view());
             Editing::increaseIndent(t.view());
         },
         [](T& t) { EXPECT_EQ(Editing::currentParagraph(t.view()).leftIndent, Editing::IndentStep); }},
        {"para", "para.spacing200", [](T&) {},
         [](T& t) { EXPECT_EQ(Editing::currentParagraph(t.view()).lineSpacingPercent, 200); }},
        {"para", "para.dialog",
         [](T& t) {
             t.caretInText();
             t.onDialog = [](QDialog& d) {
                 d.findChild<QDoubleSpinBox*>("firstIndent")->setValue(28);
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_EQ(Editing::currentParagraph(t.view()).firstIndent, 28); }},
        {"para", "para.listDialog",
         [](T& t) {
             t.caretInText();
             t.onDialog = [](QDialog& d) {
                 // The third entry of the list of kinds must turn the paragraph into a numbered
                 // one.
                 d.findChild<QComboBox*>("kinds")->setCurrentIndex(2);
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_EQ(Editing::listKind(t.view()), Editing::Numbers); }},
        {"para", "para.color",
         [](T& t) {
             t.caretInText();
             t.onDialog = [](QDialog& d) {
                 static_cast<QColorDialog&>(d).setCurrentColor(QColor(255, 255, 0));
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_EQ(Editing::currentParagraph(t.view()).background, QColor(255, 255, 0)); }},
        {"table", "table.alignTop", [](T& t) { t.caretInCell(1, 1); },
         [](T& t) { EXPECT_EQ(TableEditing::cellAlignment(t.view()), TableEditing::AlignTop); }},
        {"table", "table.borderAll",
         [](T& t) {
             t.caretInCell(1, 1);
             // All borders are taken off first, so that the command has something to put back.
             TableEditing::setCellBorders(t.view(), TableEditing::AllBorders, false);
         },
         [](T& t) { EXPECT_EQ(TableEditing::cellBorders(t.view()), TableEditing::AllBorders); }},
        {"table", "table.borderTop", [](T& t) { t.caretInCell(1, 0); },
         [](T& t) {
             // As with the left border, one click removes just this side from a cell that had all
             // four.
             EXPECT_EQ(TableEditing::cellBorders(t.view()), TableEditing::AllBorders & ~TableEditing::TopBorder);
         }},
        {"table", "table.borderRight", [](T& t) { t.caretInCell(1, 0); },
         [](T& t) {
             EXPECT_EQ(TableEditing::cellBorders(t.view()), TableEditing::AllBorders & ~TableEditing::RightBorder);
         }},
        {"table", "table.split",
         [](T& t) {
             QTextCursor c = t.firstTable()->cellAt(0, 1).firstCursorPosition();
             // The anchor is in 格01 and the end in 格11, so merging makes one cell two rows high.
             // The command must bring the row span back to 1.
             c.setPosition(t.firstTable()->cellAt(1, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
             t.view().setTextCursor(c);
             TableEditing::mergeCells(t.view());
         },
         [](T& t) { EXPECT_EQ(t.firstTable()->cellAt(0, 1).rowSpan(), 1); }},
        {"font", "font.shrink", [](T& t) { t.selectWord(); },
         [](T& t) { EXPECT_LT(t.styleAt("头痛").pointSize, t.styleAt("主诉").pointSize); }},
        {"font", "char.background",
         [](T& t) {
             t.selectWord();
             t.onDialog = [](QDialog& d) {
                 static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 255, 0));
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_EQ(t.styleAt("头痛").background, QColor(0, 255, 0)); }},
        {"font", "font.dialog",
         [](T& t) {
             t.selectWord();
             t.onDialog = [](QDialog& d) {
                 d.findChild<QCheckBox*>("bold")->setChecked(true);
                 // Two settings are changed in one dialog, to show that both arrive on the
                 // selected word.
                 d.findChild<QDoubleSpinBox*>("size")->setValue(16);
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) {
             EXPECT_TRUE(t.styleAt("头痛").bold);
             EXPECT_EQ(t.styleAt("头痛").pointSize, 16);
         }},
        {"font", "font.dialogAdvanced",
         [](T& t) {
             t.selectWord();
             t.onDialog = [](QDialog& d) {
                 d.findChild<QCheckBox*>("superscript")->setChecked(true);
                 return int(QDialog::Accepted);
             };
         },
         [](T& t) { EXPECT_EQ(t.styleAt("头痛").position, richtext::TextStyle::Superscript); }},
    };
    return list;
}

TEST_F(EditCommands, EveryCommandChangesThePageAsItsNameSays) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.item);
        // Clears the reply of the case before. A case that sets none of its own then gets any
        // dialog cancelled instead of answered with values meant for another.
        onDialog = nullptr;
        c.setup(*this);
        // The click must go through before the expectations are checked. A disabled item ends the
        // whole test here, with the item's name in the trace.
        ASSERT_TRUE(click(menuNamed(c.menu), QString::fromLatin1(c.item))) << "disabled";
        c.expect(*this);
        // Undo gives the page back, for the next case too.
        while (view().canUndo()) view().undo();
        // Undoing a removed table may bring it back as a new object, so the pointer is fetched
        // again before the next case places its caret with it.
        table = firstTable();
        ASSERT_TRUE(table);
        // Compares text only; formatting left behind by a case would not show here.
        EXPECT_EQ(body(), QStringLiteral("病程记录\n格00\n格01\n格02\n格10\n格11\n格12\n主诉：头痛"));
    }
}

TEST_F(EditCommands, UndoAndRedoFromTheEditMenu) {
    // Whole snapshots are compared, so undo and redo must restore the stored form of the page
    // exactly, not just its text.
    const QByteArray before = snapshot();
    caretInCell(0, 0);
    ASSERT_TRUE(click(commands->tableMenu(), "table.deleteColumns"));
    const QByteArray changed = snapshot();
    // Without this, a command that changed nothing would let both comparisons below pass.
    ASSERT_NE(changed, before);
    ASSERT_TRUE(click(commands->editMenu(), "edit.undo"));
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(click(commands->editMenu(), "edit.redo"));
    EXPECT_EQ(snapshot(), changed);
}

TEST_F(EditCommands, CopyAndPasteFromTheEditMenu) {
    selectWord();
    ASSERT_TRUE(click(commands->editMenu(), "edit.copy"));
    // A new cursor on the document stands at position 0, so the pasted word must come out ahead of
    // the heading.
    QTextCursor start(doc().part(Part::Body));
    view().setTextCursor(start);
    ASSERT_TRUE(click(commands->editMenu(), "edit.paste"));
    EXPECT_TRUE(body().startsWith("头痛病程记录"));
}

TEST_F(EditCommands, TheToolBarsActOnTheActivePage) {
    selectWord();
    // The action is taken from the tool bar itself and not from the menu, so this covers the path
    // from a button to the active page.
    QToolBar* first = commands->toolBars().at(0);
    QAction* bold = nullptr;
    for (QAction* a : first->actions())
        if (a->objectName() == "char.bold") bold = a;
    ASSERT_TRUE(bold);
    bold->trigger();
    EXPECT_TRUE(styleAt("头痛").bold);
    // Without an active page the commands do nothing.
    commands->setActivePage(nullptr);
    // The page still exists and is read directly; it is merely no longer active. Bold is already
    // on, so a trigger that still reached the page would change the snapshot.
    const QByteArray before = snapshot();
    bold->trigger();
    EXPECT_EQ(snapshot(), before);
}

// --- the program's own commands ---

TEST_F(EditCommands, TheSixTimeFormatsInsertTheClockZeroPadded) {
    // NN in the captions stands for the minutes. The first format ends in a blank and the others
    // do not, so the blank belongs to the expected text.
    const std::pair<QString, QString> items[] = {
        {"YYYY年MM月DD日", "2012年08月05日 "},
        {"YYYY年MM月DD日 HH:NN", "2012年08月05日 09:07"},
        {"YYYY年MM月DD日 HH:NN:SS", "2012年08月05日 09:07:03"},
        {"YYYY-MM-DD", "2012-08-05"},
        {"YYYY-MM-DD HH:NN", "2012-08-05 09:07"},
        {"YYYY-MM-DD HH:NN:SS", "2012-08-05 09:07:03"},
    };
    for (const auto& [caption, text] : items) {
        // The caret is placed anew for each format, because the insertion and its undo move it.
        caretInText();
        ASSERT_TRUE(click(commands->insertMenu(), caption));
        EXPECT_EQ(doc().part(Part::Body)->lastBlock().text(), "主诉：" + text + "头痛") << caption.toStdString();
        // One undo step must remove the whole time; if it went in piece by piece, the next check
        // would find a rest of it.
        view().undo();
        EXPECT_EQ(doc().part(Part::Body)->lastBlock().text(), "主诉：头痛");
    }
    // A late hour of a two-digit month stays as it is.
    EXPECT_EQ(Tfm_EditCommands::TimeText(Tfm_EditCommands::IsoSeconds, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))),
              "2024-12-31 23:59:58");
    // The time comes in plain even next to an element.
    QTextCursor c(doc().part(Part::Body)->lastBlock());
    c.movePosition(QTextCursor::EndOfBlock);
    // The value carries a tag, and the caret is left right behind it, where text inserted in the
    // ordinary way could take over the tag.
    doc().insertText(c, "36.5", 0, "K-TEMP");
    view().setTextCursor(c);
    ASSERT_TRUE(click(commands->insertMenu(), "YYYY-MM-DD"));
    // The temperature 36.5 and the date follow each other without a blank, so the text alone
    // cannot show where the element ends; the tag check below does that.
    EXPECT_TRUE(body().endsWith("36.52012-08-05"));
    doc().walkItems(Part::Body, [&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Text && doc().itemText(it).contains("2012-08-05")) {
            EXPECT_TRUE(it.tag.isEmpty()) << "the time joined the element";
        }
    });
}

TEST_F(EditCommands, PageNumberItemsSetTheStyleOfThePage) {
    ASSERT_TRUE(click(commands->insertMenu(), "<共 页 第 页>"));
    // Choosing a style also switches page numbers on. Style 2 is the form with the total, style 1
    // the page alone, and 0 means none.
    EXPECT_TRUE(page->ShowPageNumbers);
    EXPECT_EQ(page->PageNumberStyle, 2);
    // N44 is a submenu, so its tick sits on the action that opens it and tells that one of the two
    // styles is in use.
    EXPECT_TRUE(commands->N44->menuAction()->isChecked());
    ASSERT_TRUE(click(commands->insertMenu(), "<第 页>"));
    EXPECT_TRUE(page->ShowPageNumbers);
    EXPECT_EQ(page->PageNumberStyle, 1);
    EXPECT_TRUE(commands->N48->isChecked());
    // The two styles exclude each other: picking the second must clear the first one's tick.
    EXPECT_FALSE(commands->N47->isChecked());
    // The window switches them off for a record stored without.
    commands->setPageNumberStyle(0);
    // Style 0 has to clear everything together: the page's flag, both entries and the tick on the
    // submenu.
    EXPECT_FALSE(page->ShowPageNumbers);
    EXPECT_EQ(page->PageNumberStyle, 0);
    EXPECT_FALSE(commands->N47->isChecked() || commands->N48->isChecked());
    EXPECT_FALSE(commands->N44->menuAction()->isChecked());
}

TEST_F(EditCommands, TheContinuationItemFollowsItsTick) {
    // The same item works as a switch, so the first click turns the mark on and the second turns
    // it off.
    ASSERT_TRUE(click(commands->insertMenu(), "是否显示续页"));
    EXPECT_TRUE(page->ShowContinuationMark);
    EXPECT_TRUE(commands->N40->isChecked());
    ASSERT_TRUE(click(commands->insertMenu(), "是否显示续页"));
    EXPECT_FALSE(page->ShowContinuationMark);
}

TEST_F(EditCommands, TicksFollowThePageThatBecomesActive) {
    commands->setPageNumberStyle(2);
    // Set on the page directly, behind the back of the menu. The tick can only appear once the
    // page is made active again and its state is read.
    page->ShowContinuationMark = true;
    // A second page with default state. It lives until the end of the test, so the first page is
    // made active again before that and the commands are not left pointing at a destroyed one.
    Tfm_EditSub other(window.get(), commands->cmbZoom(), commands->cmbFontSize(), commands->cmbFont(), 1,
                      QStringLiteral("101"), QString(), nullptr);
    commands->setActivePage(&other);
    EXPECT_FALSE(commands->N47->isChecked());
    EXPECT_FALSE(commands->N40->isChecked());
    EXPECT_FALSE(commands->N44->menuAction()->isChecked());
    commands->setActivePage(page);
    // The ticks come back from the page's own fields, so each page keeps its settings while
    // another is active.
    EXPECT_TRUE(commands->N47->isChecked());
    EXPECT_TRUE(commands->N40->isChecked());
    commands->setActivePage(&other);
    EXPECT_EQ(page->PageNumberStyle, 2);  // the other page was left as it was
    commands->setActivePage(page);
    // The ticks set on activation give way to a click on the other entry.
    commands->N48->trigger();
    EXPECT_EQ(page->PageNumberStyle, 1);
    EXPECT_FALSE(commands->N47->isChecked());
}

TEST_F(EditCommands, TheZoomListDrivesTheActivePage) {
    // Changing the list entry is all the test does; the page has to follow by itself.
    commands->cmbZoom()->setCurrentIndex(commands->cmbZoom()->findText("200"));
    EXPECT_EQ(view().zoomPercent(), 200);
    // A named entry such as this one sets a mode instead of a fixed percentage, so the mode is
    // checked.
    commands->cmbZoom()->setCurrentIndex(commands->cmbZoom()->findText("页宽"));
    EXPECT_EQ(view().zoomMode(), richtext::PageView::PageWidth);
}

// The first page dialog: the value typed, then "确定" or "退出".
std::function<int(QDialog&)> firstPage(const QString& typed, bool ok, int* tries = nullptr) {
    // The values are captured by copy because the lambda runs later, when the arguments of this
    // function are gone.
    return [typed, ok, tries](QDialog& d) {
        auto& dialog = static_cast<TFRM_bijiyemian&>(d);
        EXPECT_EQ(dialog.windowTitle(), "编辑页面");
        // The edit must start at 0 each time, whatever number the page has; a fresh page has 1.
        EXPECT_EQ(dialog.edt1->text(), "0");
        dialog.edt1->setText(typed);
        QTest::mouseClick(ok ? dialog.btn1 : dialog.btn2, Qt::LeftButton);
        if (tries) ++*tries;
        // A dialog that has not been closed has result 0, the same value as Rejected. Zero after
        // pressing the confirm button therefore means that the input was refused, and the dialog
        // is left through the other button.
        if (dialog.result() == 0 && ok) QTest::mouseClick(dialog.btn2, Qt::LeftButton);  // it stayed open
        return dialog.result();
    };
}

TEST_F(EditCommands, FirstPageNumberFiveSwitchesPageNumbersOn) {
    // A number above zero brings page numbers along: none were shown before, and the page must now
    // show them in style 1.
    onDialog = firstPage("5", true);
    ASSERT_TRUE(click(commands->insertMenu(), "编辑页码"));
    EXPECT_EQ(page->FirstPageNumber, 5);
    EXPECT_TRUE(page->ShowPageNumbers);
    EXPECT_EQ(page->PageNumberStyle, 1);
    EXPECT_TRUE(commands->N48->isChecked());
}

TEST_F(EditCommands, FirstPageNumberZeroOnlySetsTheNumber) {
    // Zero is accepted as a first page number but, unlike 5, does not switch the numbering on.
    onDialog = firstPage("0", true);
    ASSERT_TRUE(click(commands->insertMenu(), "编辑页码"));
    EXPECT_EQ(page->FirstPageNumber, 0);
    EXPECT_FALSE(page->ShowPageNumbers);
    EXPECT_FALSE(commands->N48->isChecked());
}

TEST_F(EditCommands, FirstPageDialogCancelledOrEmptiedChangesNothing) {
    onDialog = firstPage("7", false);
    ASSERT_TRUE(click(commands->insertMenu(), "编辑页码"));
    // The page's starting value is still there, so the 7 that was typed never reached it.
    EXPECT_EQ(page->FirstPageNumber, 1);
    // An emptied edit is refused with a message; the dialog stays open.
    onDialog = firstPage("", true);
    ASSERT_TRUE(click(commands->insertMenu(), "编辑页码"));
    EXPECT_EQ(page->FirstPageNumber, 1);
    EXPECT_EQ(shownTexts(), QStringList({"“”不是有效的整数。"}));
    // The edit takes digits only.
    TFRM_bijiyemian dialog(nullptr);
    // The edit is emptied first, or its initial 0 would stay among the digits. Of the four keys
    // only 1 and 2 are let in, which gives 12.
    dialog.edt1->clear();
    QTest::keyClicks(dialog.edt1, "1a-2");
    EXPECT_EQ(dialog.edt1->text(), "12");
}

TEST_F(EditCommands, ASpecialExpressionGoesInAsATaggedPicture) {
    caretInText();
    // This form is answered through the active modal window and not by onDialog. The timer must be
    // set before the click, since the click does not return until the form is closed; it fires in
    // the form's own event loop.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<Tfm_TsBds*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        form->FenZi->setText("3");
        form->FenMu->setText("4");
        form->OkButton->click();
    });
    ASSERT_TRUE(click(commands->insertMenu(), "特殊表达式"));
    // A default item is not valid, so the check after the walk fails if no picture was found.
    richtext::Item picture;
    doc().walkItems(Part::Body, [&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Picture) picture = it;
    });
    ASSERT_TRUE(picture.isValid());
    EXPECT_FALSE(picture.tag.isEmpty());
    // A tag alone is not enough; the page's document must know the key behind it, or the
    // expression could not be found again from the picture.
    EXPECT_TRUE(page->Doc()->FindKey(picture.tag));
}

TEST_F(EditCommands, APictureFileGoesInAtTheCaret) {
    const QString file = fixtures::scratchDir() + "/x.png";
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file));
    // Stands in for the file dialog and returns the path at once. The path is captured by copy,
    // and TearDown takes the chooser off again.
    richtext::CommandDialogs::setFileChooser([file](QWidget*, const QString&, const QString&, bool) { return file; });
    caretInText();
    // Accepts whatever dialog the command puts up on the way, since the default reply would cancel
    // it.
    onDialog = [](QDialog&) { return int(QDialog::Accepted); };
    ASSERT_TRUE(click(commands->insertMenu(), "图片"));
    EXPECT_EQ(count(richtext::ItemKind::Picture), 1);
}

TEST_F(EditCommands, TheSymbolPickerPutsItsSymbolAtTheCaret) {
    caretInText();
    onDialog = [](QDialog& d) {
        auto& picker = static_cast<TF_INSERTSYMBOL&>(d);
        EXPECT_EQ(picker.windowTitle(), "插入特殊符号");
        // The choice is set directly, which tests the handover to the page and not the picker's
        // own grid.
        picker.SelectedSymbol = "℃";
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(click(commands->insertMenu(), "符号"));
    EXPECT_EQ(shownDialogs, QStringList({"TF_INSERTSYMBOL"}));
    EXPECT_EQ(doc().part(Part::Body)->lastBlock().text(), "主诉：℃头痛");
    // With no reply set the runner returns Rejected, so the second click must leave the line with
    // the one symbol it has.
    onDialog = nullptr;  // cancelled: nothing
    ASSERT_TRUE(click(commands->insertMenu(), "符号"));
    EXPECT_EQ(doc().part(Part::Body)->lastBlock().text(), "主诉：℃头痛");
}

TEST_F(EditCommands, PictureEditingHandsTheSelectedPictureToTheProcessor) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    caretInText();
    QTextCursor c = view().textCursor();
    doc().insertPicture(c, img, ".PNG");
    // A picture takes one character. The cursor stands behind it after the insertion, so one step
    // left and one step right with the anchor kept selects exactly the picture.
    c.movePosition(QTextCursor::Left);
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);  // the picture selected
    view().setTextCursor(c);
    QStringList edited;
    // The processor gets the picture in a temporary file and must write its version to the result
    // path; its return value says whether that worked. It replaces the red picture with a blue
    // one, so the change can be seen in the page.
    CEmr::SetPictureProcessor([&](QWidget*, const QString& name, const QString& temp, const QString& result) {
        edited << name;
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        EXPECT_TRUE(QFile::exists(temp));
        return blue.save(result, "PNG");
    });
    ASSERT_TRUE(click(commands->editMenu(), "图片编辑"));
    // The processor is static and captures local variables by reference, so it has to be removed
    // before this test ends.
    CEmr::SetPictureProcessor(nullptr);
    EXPECT_EQ(edited, QStringList({".PNG"}));
    richtext::Item picture;
    doc().walkItems(Part::Body, [&](const richtext::Item& it) {
        if (it.kind == richtext::ItemKind::Picture) picture = it;
    });
    ASSERT_TRUE(picture.isValid());
    // A blue pixel shows that the result file was read back into the document; the picture went in
    // red.
    EXPECT_EQ(doc().picture(picture).pixelColor(1, 1), QColor(Qt::blue));
}

// --- writing aids ---

class WritingAids : public EditCommands {
public:
    // The rows are chosen so that the filters overlap: two codes contain I10, two short forms
    // contain GXY, and one name contains a percent sign.
    void SetUp() override {
        EditCommands::SetUp();
        if (HasFatalFailure()) return;
        putRow("EMR_ICD10", {{"ID", 1}, {"ICD10", "I10"}, {"ICD10Name", "原发性高血压"}, {"ICD10HeadPY", "YFXGXY"},
                             {"KindID", 1}, {"BigKindCode", "IX"}});
        putRow("EMR_ICD10", {{"ID", 2}, {"ICD10", "E11"}, {"ICD10Name", "2型糖尿病"}, {"ICD10HeadPY", "XTNB"},
                             {"KindID", 2}, {"BigKindCode", "IV"}});
        putRow("EMR_ICD10", {{"ID", 3}, {"ICD10", "I10_X"}, {"ICD10Name", "高血压100%"}, {"ICD10HeadPY", "GXY"},
                             {"KindID", 1}, {"BigKindCode", "IX"}});
        putRow("EMR_YAOPINLIST", {{"allpara", "1;"}, {"name_cn", "阿司匹林"}, {"name_cnpy", "ASPL"},
                                  {"name_cnpyall", "asipilin"}, {"content", "解热镇痛，抗血小板。"}});
        putRow("Emr_ZhenLiaoFangAn", {{"unitid", 1}, {"JiBingMingCheng", "高血压"}, {"Content", "低盐饮食，规律服药。"}});
    }
};

TEST_F(WritingAids, PickingAnIcdCodeInsertsItsNameAtTheCaret) {
    caretInText();
    onDialog = [](QDialog& d) {
        auto& form = static_cast<Tfm_ICD10&>(d);
        EXPECT_EQ(form.windowTitle(), "ICD-10国际编码");
        EXPECT_EQ(form.suiButton1->text(), "插入");
        EXPECT_EQ(form.DBGrid1->rowCount(), 0);  // empty until something is typed
        // Matches YFXGXY as well as GXY, so the short form is searched anywhere in the field and
        // not just at its start.
        QTest::keyClicks(form.suiEdit3, "GXY");
        EXPECT_EQ(form.DBGrid1->rowCount(), 2);
        // The filters are combined. Both rows left by GXY also have a code containing I10, so the
        // count stays at two.
        QTest::keyClicks(form.suiEdit1, "I10");
        EXPECT_EQ(form.DBGrid1->rowCount(), 2);
        form.suiEdit1->setText("I10_");  // the underscore is a character, not a wildcard
        EXPECT_EQ(form.DBGrid1->rowCount(), 1);
        form.suiEdit1->setText("I10");
        // With GXY and I10 still in force, only one of the two names contains 原发, which leaves a
        // single row to insert.
        form.suiEdit2->setText("原发");
        EXPECT_EQ(form.DBGrid1->rowCount(), 1);
        QTest::mouseClick(form.suiButton1, Qt::LeftButton);
        return form.result();
    };
    ASSERT_TRUE(click(commands->aidsMenu(), "ICD-10国际编码"));
    EXPECT_EQ(shownDialogs, QStringList({"Tfm_ICD10"}));
    EXPECT_EQ(doc().part(Part::Body)->lastBlock().text(), "主诉：原发性高血压头痛");
    EXPECT_FALSE(body().contains("I10"));  // ordinary text: the code goes nowhere
}

TEST_F(WritingAids, InTheDiagnosisTableTheCodeGoesSixCellsRight) {
    // The body's item 14 is the diagnosis table: name in column 1, code in column 7.
    doc().clear();
    // Clearing the document also removed the fixture's table, so its pointer must not be used from
    // here on.
    QTextCursor c(doc().part(Part::Body));
    for (int i = 0; i < 14; ++i) {
        // The first line uses the paragraph that is already there. A break before it would add an
        // empty item and move the table away from index 14.
        if (i) c.insertBlock();
        doc().insertText(c, QStringLiteral("行%1").arg(i), 0);
    }
    // The lines before it are items 0 to 13, which makes the table item 14.
    QTextTable* diagnoses = doc().insertTable(c, 1, 8);
    QTextCursor code = diagnoses->cellAt(0, 7).firstCursorPosition();
    // The code cell starts out filled, so the last check shows that the code replaces the old text
    // and is not added to it.
    doc().insertText(code, "待填", 0);
    view().setTextCursor(diagnoses->cellAt(0, 1).firstCursorPosition());
    // The code is written only for a table at this index, so the premise is checked before the
    // click.
    ASSERT_EQ(view().caretTable().index, 14);
    onDialog = [](QDialog& d) {
        auto& form = static_cast<Tfm_ICD10&>(d);
        form.suiEdit2->setText("原发");
        form.suiButton1Click();
        return form.result();
    };
    ASSERT_TRUE(click(commands->aidsMenu(), "ICD-10国际编码"));
    // Selects from the first to the last position of the cell, so the whole content is compared
    // and leftovers would show.
    const auto cellText = [&](int col) {
        QTextCursor cc = diagnoses->cellAt(0, col).firstCursorPosition();
        cc.setPosition(diagnoses->cellAt(0, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cc.selectedText();
    };
    EXPECT_EQ(cellText(1), "原发性高血压");
    // The name went into column 1, and six cells further right is column 7.
    EXPECT_EQ(cellText(7), "I10");
}

TEST_F(WritingAids, ADoubleClickPicksAndCancellingInsertsNothing) {
    caretInText();
    onDialog = [](QDialog& d) {
        auto& form = static_cast<Tfm_ICD10&>(d);
        form.suiEdit1->setText("E11");
        // The handler is called directly, and no row is selected beforehand: the row found by the
        // search has to count as the current one.
        form.DBGrid1DblClick();
        return form.result();
    };
    ASSERT_TRUE(click(commands->aidsMenu(), "ICD-10国际编码"));
    EXPECT_TRUE(body().contains("主诉：2型糖尿病头痛"));
    // Taken after the first pick, so it includes the inserted name and the cancelled second round
    // is measured against it.
    const QByteArray before = snapshot();
    onDialog = [](QDialog& d) {
        auto& form = static_cast<Tfm_ICD10&>(d);
        form.suiEdit1->setText("E11");
        // A matching row is on show when the form is cancelled, so the unchanged page is due to
        // the button and not to an empty list.
        QTest::mouseClick(form.suiButton2, Qt::LeftButton);
        return form.result();
    };
    ASSERT_TRUE(click(commands->aidsMenu(), "ICD-10国际编码"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WritingAids, TheHiddenLabReportItemOpensTheHealthCheckPicker) {
    putRow("EMR_TJXM", {{"TJXMBH", "T1"}, {"XMMC", "血常规"}, {"XMJG", "未见异常"}});
    QString items;
    onDialog = [&](QDialog& d) {
        auto& form = static_cast<TTFRM_inspeck&>(d);
        items = form.tv1->topLevelItem(0)->text(0);
        return int(QDialog::Rejected);
    };
    // The item is in the page's own popup menu, so it is looked up there and not through the
    // command object.
    QAction* item = find(page->AdvPopupMenu1, "插入检验报告");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    const QByteArray before = snapshot();
    // Triggered directly, because a hidden item cannot be reached with the mouse.
    item->trigger();
    EXPECT_EQ(shownDialogs, QStringList({"TTFRM_inspeck"}));
    EXPECT_EQ(items, "血常规");
    EXPECT_EQ(snapshot(), before);  // it inserts nothing
}

TEST_F(WritingAids, PacsLisReportsOpenForTheCurrentStay) {
    // The stay is set before the click, because the report window takes its numbers from it when
    // it opens.
    mod->ZhuYuanNo = QStringLiteral("ZY0042");
    QStringList numbers;
    onDialog = [&](QDialog& d) {
        auto& form = static_cast<TBG_Fmain&>(d);
        // Both search fields, one for each kind of report, must start with the number of the same
        // stay.
        numbers << form.ed_jyblh->text() << form.ed_jcblh->text();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(click(commands->aidsMenu(), "PACS/LIS报告"));
    EXPECT_EQ(shownDialogs, QStringList({"TBG_Fmain"}));
    EXPECT_EQ(numbers, QStringList({"ZY0042", "ZY0042"}));
}

TEST_F(WritingAids, InsertWithoutARowAsksForOne) {
    Tfm_ICD10 form(nullptr, "病历编辑");
    form.suiEdit1->setText("没有这个编码");
    // The test depends on the list being empty, so this is made sure of before the button is
    // pressed.
    ASSERT_EQ(form.DBGrid1->rowCount(), 0);
    QTest::mouseClick(form.suiButton1, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList({"请先选择记录！"}));
    // The form was refused and not closed with a choice, so its result is still the initial 0.
    EXPECT_EQ(form.result(), 0);
    // The second argument tells the form who opened it and decides the button's caption: here it
    // confirms, while from the record window it inserts.
    Tfm_ICD10 sub(nullptr, "子模板设计");
    EXPECT_EQ(sub.suiButton1->text(), "确定");
    Tfm_ICD10 browse(nullptr);
    // The search does find rows, so the empty pick below comes from opening the form without a
    // caller and not from an empty list.
    browse.suiEdit1->setText("I10");
    browse.DBGrid1DblClick();
    EXPECT_TRUE(browse.PickedText.isEmpty());  // browsing picks nothing
}

TEST_F(WritingAids, TheDrugLibraryAndTreatmentNormsShowTextAndInsertNothing) {
    const QByteArray before = snapshot();
    onDialog = [](QDialog& d) {
        auto& form = static_cast<Tfm_YaoPinList&>(d);
        EXPECT_EQ(form.windowTitle(), "药品列表");
        // The stored short form is ASPL; typing it in small letters must find it all the same.
        QTest::keyClicks(form.suiEdit1, "aspl");
        EXPECT_EQ(form.DBGrid1->rowCount(), 1);
        // The text belongs to the row found, so the memo must follow the search without a click in
        // the list.
        EXPECT_EQ(form.DBMemo1->toPlainText(), "解热镇痛，抗血小板。");
        // The copy button is tried with the whole text selected.
        form.DBMemo1->selectAll();
        QTest::mouseClick(form.suiButton3, Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), "解热镇痛，抗血小板。");
        QTest::mouseClick(form.suiButton1, Qt::LeftButton);
        return form.result();
    };
    ASSERT_TRUE(click(commands->aidsMenu(), "药品资料库查询"));
    onDialog = [](QDialog& d) {
        auto& form = static_cast<Tfm_zlgf&>(d);
        EXPECT_EQ(form.windowTitle(), "常见疾病诊疗规范");
        form.suiEdit1->setText("血压");
        EXPECT_EQ(form.DBGrid1->rowCount(), 0);  // only "查 询" searches
        // Here typing alone leaves the list empty. After the button, 血压 finds 高血压, so the name is
        // searched for the text anywhere in it.
        QTest::mouseClick(form.suiButton2, Qt::LeftButton);
        EXPECT_EQ(form.DBGrid1->rowCount(), 1);
        EXPECT_EQ(form.DBMemo1->toPlainText(), "低盐饮食，规律服药。");
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(click(commands->aidsMenu(), "常见疾病诊疗规范"));
    EXPECT_EQ(shownDialogs, QStringList({"Tfm_YaoPinList", "Tfm_zlgf"}));
    // One snapshot from before the first form covers both: neither may have touched the page.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
