/*
 * Edits the body of one element group, named by Guid, in a maximised dialog with its own menus,
 * tool bars, rulers and pop-up menu. The constructor builds the form, loads the body into the view
 * and then marks it unmodified, so that only later edits count. User actions go from there to
 * m_commands, to m_emr or to the richtext editing functions, all working on the same view. The
 * view reports style and zoom changes back, which refresh the font boxes and cap the zoom.
 * m_updating keeps that refresh apart from the user's own choices, and the modified flag decides
 * whether done asks before closing.
 */
#include "design/TFm_GroupSJ.h"

#include "core/CEmrError.h"
#include "core/TDMod.h"
#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "platform/print/DocumentPrinter.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/Document.h"
#include "platform/richtext/Editing.h"
#include "platform/richtext/PageView.h"
#include "platform/richtext/Ruler.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One list for both the Cell Borders bar and the 单元格边框 submenu, so the two offer the same commands
// in the same order.
const QList<const char*> CellBorders = {"table.borderLeft",   "table.borderTop",  "table.borderRight",
                                        "table.borderBottom", "table.borderAll", "table.borderNone"};

// Items that are listed but carry no command.
void inert(QMenu* menu, const QStringList& captions) {
    for (const QString& c : captions) menu->addAction(c);
}

}  // namespace

TFm_GroupSJ::Options TFm_GroupSJ::Options::RecordsOffice() { return {}; }

// With okScrollsToTop off, btn1Click returns at once and the OK button has no effect.
TFm_GroupSJ::Options TFm_GroupSJ::Options::Nurse() {
    Options o;
    o.okScrollsToTop = false;
    return o;
}

// Takes whatever Nurse answers, so a change made there for the nurses' workstation reaches
// administration as well.
TFm_GroupSJ::Options TFm_GroupSJ::Options::Administration() { return Nurse(); }

TFm_GroupSJ::TFm_GroupSJ(QWidget* owner, const QString& guid, const Options& options)
    : QDialog(owner), Guid(guid), m_options(options) {
    setObjectName(QStringLiteral("Fm_GroupSJ"));
    setWindowTitle(QStringLiteral("元素组设计"));
    resize(1024, 768);
    setWindowState(windowState() | Qt::WindowMaximized);
    m_doc = std::make_unique<TDoc>();
    // Has to exist before buildForm, which binds it to the view and takes actions, menus and bars
    // from it.
    m_commands = std::make_unique<richtext::Commands>(this);
    buildForm();
    // Created only after the form. The menu and button handlers built earlier reach m_emr through
    // this and use it when clicked, so nothing in buildForm may call it directly.
    m_emr = std::make_unique<CEmr>();
    m_emr->SetDefaultMargins(*SRichViewEdit1);
    m_doc->LoadGroupBody(*SRichViewEdit1, Guid);
    // Comes last because setting margins and loading the body work on the same view, and
    // FormCreate resets its modified flag afterwards.
    FormCreate();
}

TFm_GroupSJ::~TFm_GroupSJ() = default;

// --- the form ---

void TFm_GroupSJ::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);

    // Created ahead of the bars, menus and rulers because each of them is tied to it. Its first
    // parent is the dialog; adding it to the grid below hands it over to page.
    SRichViewEdit1 = new richtext::PageView(this);
    // A label typed after an element is the group's own text, never the element's.
    SRichViewEdit1->setTaggedRunsClosed(true);
    SRichViewEdit1->setObjectName(QStringLiteral("SRichViewEdit1"));
    m_commands->setView(SRichViewEdit1);

    auto* bars = new QWidget(this);
    bars->setObjectName(QStringLiteral("CoolBar1"));
    buildToolBars(bars);
    layout->addWidget(bars);

    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    SclRVRuler1 = new richtext::Ruler(Qt::Horizontal, page);
    SclRVRuler1->setObjectName(QStringLiteral("SclRVRuler1"));
    SclRVRuler2 = new richtext::Ruler(Qt::Vertical, page);
    SclRVRuler2->setObjectName(QStringLiteral("SclRVRuler2"));
    SclRVRuler1->setView(SRichViewEdit1);
    SclRVRuler2->setView(SRichViewEdit1);
    // The grid has the horizontal ruler at row 0, column 1, the vertical one at row 1, column 0,
    // and the view at row 1, column 1. Cell 0,0 stays empty, so both rulers start at the view's
    // edges, and the OK button sits in row 2 under the view.
    grid->addWidget(SclRVRuler1, 0, 1);
    grid->addWidget(SclRVRuler2, 1, 0);
    grid->addWidget(SRichViewEdit1, 1, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    btn1 = new QPushButton(QStringLiteral("OK"), page);
    btn1->setObjectName(QStringLiteral("btn1"));
    // Push buttons in a QDialog are auto-default, so Return pressed in a font box could otherwise
    // click OK as well.
    btn1->setAutoDefault(false);
    connect(btn1, &QPushButton::clicked, this, &TFm_GroupSJ::btn1Click);
    foot->addWidget(btn1);
    grid->addLayout(foot, 2, 1);
    layout->addWidget(page, 1);

    buildMenus();
    buildPopupMenu();

    // Connected after the tool bars are built, because the style handler writes to cmbFont and
    // cmbFontSize, which do not exist before that.
    connect(SRichViewEdit1, &richtext::PageView::currentTextStyleChanged, this,
            &TFm_GroupSJ::SRichViewEdit1CurTextStyleChanged);
    connect(SRichViewEdit1, &richtext::PageView::zoomChanged, this, &TFm_GroupSJ::SRichViewEdit1ZoomChanged);
    connect(SRichViewEdit1, &richtext::PageView::contextMenuRequested, this,
            [this](const QPoint& at) { AdvPopupMenu2->popup(at); });
}

void TFm_GroupSJ::buildToolBars(QWidget* host) {
    // Two rows: Main and Font above, Formatting, Table and Cell Borders below.
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* top = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    rows->addLayout(top);
    rows->addLayout(second);

    MainBar = new QToolBar(QStringLiteral("Main"), host);
    MainBar->setObjectName(QStringLiteral("Main"));
    // Chinese captions, as every designer's: an English one reads as a foreign tool.
    ToolButton2 = MainBar->addAction(QStringLiteral("保存"), this, [this] { SaveGroup(); });
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setToolTip(QStringLiteral("保存"));
    // The lambda lets the action call PrintGroup with its default request and drop the result,
    // which a tool bar button has no use for.
    ToolButton22 = MainBar->addAction(QStringLiteral("打印"), this, [this] { PrintGroup(); });
    ToolButton22->setObjectName(QStringLiteral("ToolButton22"));
    ToolButton22->setToolTip(QStringLiteral("打印"));
    MainBar->addSeparator();
    for (const char* id : {"edit.cut", "edit.copy", "edit.paste", "edit.undo", "edit.redo", "edit.find"})
        MainBar->addAction(m_commands->action(QString::fromLatin1(id)));

    FontBar = new QToolBar(QStringLiteral("Font"), host);
    FontBar->setObjectName(QStringLiteral("Font"));
    cmbFont = new QFontComboBox(FontBar);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFontSize = new QComboBox(FontBar);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    // Typed names and sizes are taken as they are, without completion.
    for (QComboBox* c : {cmbFont, cmbFontSize}) {
        c->setEditable(true);
        c->setCompleter(nullptr);
        // Without insertion a typed text never joins the list, so findText keeps telling listed
        // entries from free text, as the Return handler and cmbFontClick rely on.
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    FontBar->addWidget(cmbFont);
    FontBar->addWidget(cmbFontSize);
    for (const char* id : {"char.color", "char.background", "para.color"})
        FontBar->addAction(m_commands->action(QString::fromLatin1(id)));
    Button3 = new QToolButton(FontBar);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setText(QStringLiteral("预览模式"));
    connect(Button3, &QToolButton::clicked, this, &TFm_GroupSJ::Button3Click);
    FontBar->addWidget(Button3);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so filling
    // the boxes from the caret's style does not set off these handlers.
    connect(cmbFont, &QComboBox::activated, this, &TFm_GroupSJ::cmbFontClick);
    connect(cmbFontSize, &QComboBox::activated, this, &TFm_GroupSJ::cmbFontSizeClick);
    // The list answers Return on a text of its own with activated; any other typed text
    // is taken here.
    for (auto [box, handler] : {std::pair{cmbFont, &TFm_GroupSJ::cmbFontClick}, std::pair{cmbFontSize, &TFm_GroupSJ::cmbFontSizeClick}})
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box, handler] {
            // Listed text is left to activated, or it would be applied twice. With 9, 10 and 12 in
            // the list, Return on "12" is passed over here, while "13" calls the handler.
            if (box->findText(box->currentText()) < 0) (this->*handler)();
        });
    top->addWidget(MainBar);
    top->addWidget(FontBar);
    top->addStretch();

    FormattingBar = m_commands->toolBar(richtext::Commands::FormattingBar, host);
    FormattingBar->setObjectName(QStringLiteral("Formatting"));
    FormattingBar->setWindowTitle(QStringLiteral("Formatting"));
    TableBar = m_commands->toolBar(richtext::Commands::TableBar, host);
    TableBar->setObjectName(QStringLiteral("Table"));
    TableBar->setWindowTitle(QStringLiteral("Table"));
    CellBordersBar = new QToolBar(QStringLiteral("Cell Borders"), host);
    CellBordersBar->setObjectName(QStringLiteral("Cell Borders"));
    // Ids for which the command set has no action are left out; the submenu in buildMenus does the
    // same.
    for (const char* id : CellBorders)
        if (QAction* a = m_commands->action(QString::fromLatin1(id))) CellBordersBar->addAction(a);
    for (QToolBar* b : {FormattingBar, TableBar, CellBordersBar}) second->addWidget(b);
    second->addStretch();
}

void TFm_GroupSJ::buildMenus() {
    QMenu* file = MainMenu1->addMenu(QStringLiteral("文件"));
    // The tool bar's save button runs the same SaveGroup; the Ctrl+S shortcut belongs to this menu
    // action alone.
    Save1 = file->addAction(QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { SaveGroup(); });
    Save1->setObjectName(QStringLiteral("Save1"));
    PageSetup1 = file->addAction(QStringLiteral("页面设置"), this, &TFm_GroupSJ::PageSetup1Click);
    PageSetup1->setObjectName(QStringLiteral("PageSetup1"));
    file->addSeparator();
    inert(file, {QStringLiteral("打印预览"), QStringLiteral("打印")});
    file->addSeparator();
    inert(file, {QStringLiteral("退出")});

    for (auto kind : {richtext::Commands::EditMenu, richtext::Commands::FontMenu, richtext::Commands::ParagraphMenu})
        MainMenu1->addMenu(m_commands->menu(kind, this));

    QMenu* format = MainMenu1->addMenu(QStringLiteral("格式"));
    for (const char* id : {"char.color", "char.background", "para.color", "para.borders"})
        if (QAction* a = m_commands->action(QString::fromLatin1(id))) format->addAction(a);
    format->addSeparator();
    inert(format, {QStringLiteral("属性")});

    QMenu* insert = MainMenu1->addMenu(QStringLiteral("插入"));
    insert->addAction(m_commands->action(QStringLiteral("insert.table")));
    inert(insert, {QStringLiteral("图片")});
    insert->addAction(m_commands->action(QStringLiteral("insert.hline")));
    insert->addAction(m_commands->action(QStringLiteral("insert.symbol")));
    insert->addSeparator();
    inert(insert, {QStringLiteral("页眉编辑"), QStringLiteral("删除页眉"), QStringLiteral("页脚编辑"),
                   QStringLiteral("删除页脚")});

    // The table menu comes ready-made from the command set and only gains the border submenu here
    // before it joins the menu bar.
    QMenu* table = m_commands->menu(richtext::Commands::TableMenu, this);
    QMenu* borders = table->addMenu(QStringLiteral("单元格边框"));
    for (const char* id : CellBorders)
        if (QAction* a = m_commands->action(QString::fromLatin1(id))) borders->addAction(a);
    MainMenu1->addMenu(table);

    QMenu* keys = MainMenu1->addMenu(QStringLiteral("关健字"));
    // These entries and those in the pop-up menu go through the same InsertKeyword and
    // EditKeyword, so a change in either method reaches both menus.
    N28 = keys->addAction(QStringLiteral("插入关键字"), this, [this] { InsertKeyword(); });
    N29 = keys->addAction(QStringLiteral("编辑关键字"), this, [this] { EditKeyword(); });
    N35 = keys->addAction(QStringLiteral("快速编辑关键字"), this, &TFm_GroupSJ::N35Click);
}

void TFm_GroupSJ::buildPopupMenu() {
    AdvPopupMenu2 = new QMenu(this);
    AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
    QMenu* m = AdvPopupMenu2;
    // The lambdas capture this reference, which stays good after the method returns because it
    // names the view itself, not a local variable. The view lives in the dialog's widget tree, as
    // the menu does.
    richtext::PageView& v = *SRichViewEdit1;
    m->addAction(QStringLiteral("剪切(&X)"), this, [this, &v] { m_emr->Cut(v); });
    m->addAction(QStringLiteral("复制(&C)"), this, [this, &v] { m_emr->Copy(v); });
    m->addAction(QStringLiteral("粘贴(&P)"), this, [this, &v] { m_emr->Paste(v); });
    m->addSeparator();
    m->addAction(QStringLiteral("居左(&L)"), this, [this, &v] { m_emr->AlignLeft(v); });
    m->addAction(QStringLiteral("居中(&M)"), this, [this, &v] { m_emr->AlignCenter(v); });
    m->addAction(QStringLiteral("居右(&R)"), this, [this, &v] { m_emr->AlignRight(v); });
    m->addAction(QStringLiteral("分散对齐(&C)"), this, [this, &v] { m_emr->AlignJustify(v); });
    // As their captions and the tool bar buttons say: superscript and subscript.
    N70 = m->addAction(QStringLiteral("上标(&S)"), this, [this] { m_commands->trigger(QStringLiteral("char.superscript")); });
    N71 = m->addAction(QStringLiteral("下标"), this, [this] { m_commands->trigger(QStringLiteral("char.subscript")); });
    MenuItem22 = m->addAction(QStringLiteral("增加缩进(&I)"), this, [this, &v] { m_emr->IndentIncrease(v); });
    MenuItem23 = m->addAction(QStringLiteral("减少缩进(&D)"), this, [this, &v] { m_emr->IndentDecrease(v); });
    m->addAction(QStringLiteral("符号(&S)"), this, [this, &v] { m_emr->InsertCharMapSymbol(v); });
    m->addSeparator();
    N56 = m->addAction(QStringLiteral("插入关键字"), this, [this] { InsertKeyword(); });
    N59 = m->addAction(QStringLiteral("编辑关键字"), this, [this] { EditKeyword(); });
}

void TFm_GroupSJ::FormCreate() {
    // Loading must not count as an edit, or done would ask about unsaved changes in a group nobody
    // has touched.
    SRichViewEdit1->setModified(false);
    SRichViewEdit1->setZoomPercent(100);
    // Called directly so that the font boxes show the caret's style from the start, without
    // waiting for the first style change.
    SRichViewEdit1CurTextStyleChanged();
}

// --- saving, printing, page set-up, preview ---

bool TFm_GroupSJ::SaveGroup() {
    // The message below appears only after a successful save; on failure the caller just gets
    // false and the window stays as it is.
    if (!m_doc->SaveGroupBody(*SRichViewEdit1, Guid)) return false;
    CEmrError().ShowInfo(QStringLiteral("提示："), QStringLiteral("保存成功!"));
    return true;
}

// Escape and the window's close button also get here, through reject. If the user declines,
// QDialog::done is not called and the window stays open with its edits; an unmodified group closes
// without a question.
void TFm_GroupSJ::done(int result) {
    if (SRichViewEdit1->isModified() &&
        !CEmrError().Confirm(QStringLiteral("提示："), QStringLiteral("模板没有保存，确定退出?")))
        return;
    QDialog::done(result);
}

// The printer is built on the view's live document, so edits not yet saved are printed too. It
// exists only for this call, and the result is handed back unchanged.
printing::PrintResult TFm_GroupSJ::PrintGroup(const printing::PrintRequest& where) {
    printing::DocumentPrinter printer(*SRichViewEdit1->document());
    return m_emr->Print(*SRichViewEdit1, printer, true, where);
}

void TFm_GroupSJ::PageSetup1Click() { m_emr->PageSetup(*SRichViewEdit1, QString()); }

void TFm_GroupSJ::Button3Click() {
    // The caption names the mode the next click leads to.
    Button3->setText(m_emr->IsPreviewMode(*SRichViewEdit1) ? QStringLiteral("预览模式") : QStringLiteral("编辑模式"));
    // Must follow the caption, which was chosen from the mode being left: in editing mode the
    // button first gets 编辑模式, and then this call switches to preview.
    m_emr->TogglePreviewMode(*SRichViewEdit1);
}

// OK neither saves nor closes. With the option on, it returns the scroll bars to the start and
// drops the selection.
void TFm_GroupSJ::btn1Click() {
    if (!m_options.okScrollsToTop) return;
    SRichViewEdit1->horizontalScrollBar()->setValue(0);
    SRichViewEdit1->verticalScrollBar()->setValue(0);
    // textCursor answers a copy, so clearing its selection shows in the view only once the cursor
    // is set back.
    QTextCursor c = SRichViewEdit1->textCursor();
    c.clearSelection();
    SRichViewEdit1->setTextCursor(c);
}

// --- keywords ---

bool TFm_GroupSJ::InsertKeyword() { return m_emr->InsertElementKey(*SRichViewEdit1); }

bool TFm_GroupSJ::EditKeyword() { return m_emr->EditElementKey(*SRichViewEdit1); }

bool TFm_GroupSJ::QuickSetKeyword(const QString& text) { return m_emr->QuickSetKeyword(*SRichViewEdit1, text); }

// The selected words themselves are passed on as the keyword text; with nothing selected the
// command does nothing.
void TFm_GroupSJ::N35Click() {
    const QString text = SRichViewEdit1->selectedText();
    if (!text.isEmpty()) QuickSetKeyword(text);
}

// --- the font lists and the zoom ---

void TFm_GroupSJ::beep() {
    // Each refused input is counted, even while the window is hidden and no sound is made.
    ++m_beeps;
    if (isVisible()) QApplication::beep();
}

// Callers hold m_updating while this runs, because refilling the box changes its current entry and
// text for a moment.
void TFm_GroupSJ::fillFontSizes(const QString& family) {
    QList<int> sizes = QFontDatabase::pointSizes(family);
    // A family that reports no sizes of its own gets the standard list, so the box is not left
    // empty.
    if (sizes.isEmpty()) sizes = QFontDatabase::standardSizes();
    // Kept because clear also wipes the edit text. If "12" was shown and the new family offers 9,
    // 10 and 12, index 2 is selected; a "13" missing from the list goes back as plain text.
    const QString shown = cmbFontSize->currentText();
    cmbFontSize->clear();
    for (int s : sizes) cmbFontSize->addItem(QString::number(s));
    const int at = cmbFontSize->findText(shown);
    if (at >= 0)
        cmbFontSize->setCurrentIndex(at);
    else
        cmbFontSize->setEditText(shown);
}

void TFm_GroupSJ::SRichViewEdit1CurTextStyleChanged() {
    m_updating = true;
    const richtext::TextStyle& style =
        SRichViewEdit1->document()->styles().textStyle(SRichViewEdit1->currentTextStyle());
    // A document may name a family that is not in the list; its name is then shown as text, so the
    // box still tells the truth about the caret.
    const int at = cmbFont->findText(style.fontFamily);
    if (at >= 0)
        cmbFont->setCurrentIndex(at);
    else
        cmbFont->setEditText(style.fontFamily);
    fillFontSizes(style.fontFamily);
    const QString size = QString::number(style.pointSize);
    const int sizeAt = cmbFontSize->findText(size);
    if (sizeAt >= 0) cmbFontSize->setCurrentIndex(sizeAt);
    // Written whether or not the size is listed: a size of 13 absent from the list still shows as
    // "13".
    cmbFontSize->setEditText(size);
    m_updating = false;
}

void TFm_GroupSJ::cmbFontClick() {
    const int index = cmbFont->currentIndex();
    // While the user types, currentIndex can still point at the entry chosen before. Only if that
    // entry's text equals the shown text does the index count; otherwise the typed name is looked
    // up in the list below.
    const bool selected = index >= 0 && cmbFont->itemText(index) == cmbFont->currentText();
    const QString name = selected ? cmbFont->itemText(index) : cmbFont->currentText();
    if (m_updating) return;
    // Set again just for the refill, and released before the font is applied, so that the style
    // change it causes can update the boxes normally.
    m_updating = true;
    fillFontSizes(name);
    m_updating = false;
    int chosen = selected ? index : cmbFont->findText(name);
    if (!selected && chosen >= 0) cmbFont->setCurrentIndex(chosen);
    // A name not in the list is refused with a beep and the document keeps its font; in both cases
    // the focus returns to the page.
    if (chosen >= 0)
        richtext::Editing::setFontFamily(*SRichViewEdit1, name);
    else
        beep();
    SRichViewEdit1->setFocus();
}

void TFm_GroupSJ::cmbFontSizeClick() {
    if (m_updating) return;
    bool ok = false;
    // Surrounding blanks are allowed, so " 12 " gives 12. Text such as "12.5" or "abc" fails the
    // conversion, and zero or a negative number fails the test below; each of them only beeps.
    const int size = cmbFontSize->currentText().trimmed().toInt(&ok);
    if (ok && size > 0)
        richtext::Editing::setPointSize(*SRichViewEdit1, size);
    else
        beep();
    SRichViewEdit1->setFocus();
}

void TFm_GroupSJ::SRichViewEdit1ZoomChanged() {
    // Never above 100 %; smaller zooms stay.
    if (SRichViewEdit1->zoomPercent() > 100) {
        // From 150 the zoom goes back to 100, while 80 would pass untouched. Should this call
        // report a zoom change itself, the handler runs again with 100 and goes on to refresh the
        // scroll bars, so the outer call can stop here.
        SRichViewEdit1->setZoomPercent(100);
        return;
    }
    SRichViewEdit1->horizontalScrollBar()->update();
    SRichViewEdit1->verticalScrollBar()->update();
}
