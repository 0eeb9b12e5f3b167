/*
 * Builds the record window's editing tool bars and drop-down menus and runs their commands on the
 * active page. Items named by an id come from one richtext::Commands set, so a bar button and a
 * menu entry with the same id are the same action; the others are bound to handlers here.
 * setActivePage points both kinds, and the font, size and zoom lists, at a page or at none. The
 * page holds the page-number flags: syncTicks copies them to the menu ticks, and the tick handlers
 * write them back and repaint.
 */
#include "editor/Tfm_EditCommands.h"

#include "core/TDMod.h"
#include "document/TDoc.h"
#include "editor/CEmr.h"
#include "editor/TFRM_bijiyemian.h"
#include "editor/Tfm_EditSub.h"
#include "editor/ZoomList.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/Commands.h"
#include "platform/richtext/PageView.h"
#include "references/TBG_Fmain.h"
#include "references/Tfm_ICD10.h"
#include "references/Tfm_YaoPinList.h"
#include "references/Tfm_zlgf.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolBar>

namespace {

// A function-local static, so one clock serves the whole process. An empty function stands for the
// system time.
std::function<QDateTime()>& workstationClock() {
    static std::function<QDateTime()> c;
    return c;
}

QDateTime now() { return workstationClock() ? workstationClock()() : QDateTime::currentDateTime(); }

}  // namespace

// The order matters: setActivePage(nullptr) ends in syncTicks, which uses N44, N47, N48 and N40
// without a null check, so the menus must exist by then. It leaves the state for no page: no view
// for the shared actions and cleared ticks.
Tfm_EditCommands::Tfm_EditCommands(QWidget* window, const Options& options)
    : QObject(window), options_(options), window_(window), actions_(std::make_unique<richtext::Commands>()) {
    buildBars();
    buildMenus();
    setActivePage(nullptr);
}

// These connections run from the combo boxes to the page. Neither end is this object, so Qt would
// not drop them when it goes.
Tfm_EditCommands::~Tfm_EditCommands() {
    for (const auto& c : pageConnections_) disconnect(c);
}

// Replaces the clock for all windows at once; passing an empty function goes back to the system
// time.
void Tfm_EditCommands::SetClock(std::function<QDateTime()> c) { workstationClock() = std::move(c); }

// --- building ---

void Tfm_EditCommands::buildBars() {
    // Makes one bar from a list of action ids, where "-" is a separator. An id the command set
    // does not know is left out without a message.
    auto bar = [this](const QString& name, const QList<const char*>& ids) {
        auto* b = new QToolBar(window_);
        b->setObjectName(name);
        for (const char* id : ids) {
            if (QLatin1String(id) == QLatin1String("-")) b->addSeparator();
            else if (QAction* a = actions_->action(QString::fromLatin1(id))) b->addAction(a);
        }
        bars_ << b;
        return b;
    };
    bar(QStringLiteral("AdvToolBar1"),
        {"char.bold", "char.italic", "char.underline", "char.superscript", "char.subscript", "-", "edit.redo",
         "edit.undo", "-", "para.left", "para.center", "para.right", "para.justify", "-", "para.bullets",
         "para.numbering"});
    bar(QStringLiteral("AdvToolBar2"), {"edit.cut", "edit.copy", "edit.paste", "-", "para.indentDec", "para.indentInc"});
    QToolBar* lists = bar(QStringLiteral("AdvToolBar3"), {});
    auto* font = new QFontComboBox(lists);
    cmbFont_ = font;
    cmbFontSize_ = new QComboBox(lists);
    cmbZoom_ = new QComboBox(lists);
    cmbFont_->setObjectName(QStringLiteral("cmbFont"));
    cmbFontSize_->setObjectName(QStringLiteral("cmbFontSize"));
    cmbZoom_->setObjectName(QStringLiteral("cmbZoom"));
    // Typed names and sizes are taken as they are, without completion.
    for (QComboBox* c : {cmbFont_, cmbFontSize_}) {
        c->setEditable(true);
        c->setCompleter(nullptr);
        // A typed value is used but not added to the list.
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    // Filled before any page is connected, so an index change caused by filling does not zoom a
    // page.
    ZoomList::Fill(*cmbZoom_);
    lists->addWidget(cmbFont_);
    lists->addWidget(cmbFontSize_);
    lists->addWidget(cmbZoom_);
}

// Builds a menu from a flat list: "-" is a separator, ">title" opens a submenu, "<" goes back to
// the top level, and anything else is an action id. Submenus hang from the top menu whatever is
// open, so there is one level of nesting. For example ">样式", "char.bold", "<", "-" gives a submenu
// holding bold, then a separator in the top menu.
QMenu* Tfm_EditCommands::menuOf(const QString& title, const QList<const char*>& layout) {
    auto* top = new QMenu(title, window_);
    QMenu* m = top;
    for (const char* id : layout) {
        const QString s = QString::fromUtf8(id);
        if (s == QLatin1String("-")) m->addSeparator();
        else if (s.startsWith(QLatin1Char('>'))) m = top->addMenu(s.mid(1));
        else if (s == QLatin1String("<")) m = top;
        else if (QAction* a = actions_->action(s)) m->addAction(a);
    }
    return top;
}

// For items that are not in the shared command set. The menu owns the action, and the handler runs
// on triggered, which a click emits but setChecked does not; syncTicks can therefore set ticks
// without starting a handler.
QAction* Tfm_EditCommands::own(QMenu* menu, const QString& caption, void (Tfm_EditCommands::*handler)()) {
    QAction* a = menu->addAction(caption);
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void Tfm_EditCommands::buildMenus() {
    using C = Tfm_EditCommands;
    Pp_Insert = menuOf(QStringLiteral(" 插入"), {"insert.table"});
    Pp_Insert->setObjectName(QStringLiteral("Pp_Insert"));
    Symbol1 = own(Pp_Insert, QStringLiteral("符号"), &C::Symbol1Click);
    // Added by hand because it stands between two items made by own(), a place menuOf cannot
    // reach.
    Pp_Insert->addAction(actions_->action(QStringLiteral("insert.hline")));
    btn_bds = own(Pp_Insert, QStringLiteral("特殊表达式"), &C::btn_bdsClick);
    N39 = own(Pp_Insert, QStringLiteral("图片"), &C::N39Click);
    N44 = Pp_Insert->addMenu(QStringLiteral("是否显示页数"));
    N44->menuAction()->setCheckable(true);
    N47 = own(N44, QStringLiteral("<共 页 第 页>"), &C::N47Click);
    N48 = own(N44, QStringLiteral("<第 页>"), &C::N48Click);
    // Exclusive by default, so ticking one style clears the other; the OwnTick option below turns
    // that off.
    pageNumberGroup_ = new QActionGroup(this);
    for (QAction* a : {N47, N48}) {
        a->setCheckable(true);
        pageNumberGroup_->addAction(a);
    }
    // With FollowsNumbers there is no extra item and the submenu's own tick shows whether numbers
    // are on. OwnTick puts a separate tick at the top of the submenu. Otherwise a single tick
    // stands in the insert menu in place of the submenu.
    if (options_.pageNoItem != Options::PageNoItem::FollowsNumbers) {
        N44Check = new QAction(QStringLiteral("是否显示页数"), this);
        N44Check->setObjectName(QStringLiteral("N44Check"));
        N44Check->setCheckable(true);
        connect(N44Check, &QAction::triggered, this, &C::N44CheckClick);
        if (options_.pageNoItem == Options::PageNoItem::OwnTick) {
            N44->insertAction(N47, N44Check);
            N44->insertSeparator(N47);
            // Each style item is a tick of its own; the one clicked decides first.
            pageNumberGroup_->setExclusive(false);
        } else {
            Pp_Insert->insertAction(N44->menuAction(), N44Check);
            // Hidden rather than left out: syncTicks still sets N44, N47 and N48 in this mode.
            N44->menuAction()->setVisible(false);
        }
    }
    N40 = own(Pp_Insert, QStringLiteral("是否显示续页"), &C::N40Click);
    N40->setCheckable(true);
    mniN1 = own(Pp_Insert, QStringLiteral("编辑页码"), &C::mniN1Click);
    // Both items are made in either case and merely hidden, so code that sets the N40 tick needs
    // no check for a missing item.
    N40->setVisible(options_.doctorItems);
    mniN1->setVisible(options_.doctorItems);
    N46 = Pp_Insert->addMenu(QStringLiteral("当前时间"));
    N110 = own(N46, QStringLiteral("YYYY年MM月DD日"), &C::N110Click);
    N210 = own(N46, QStringLiteral("YYYY年MM月DD日 HH:NN"), &C::N210Click);
    N310 = own(N46, QStringLiteral("YYYY年MM月DD日 HH:NN:SS"), &C::N310Click);
    N4YYYYMMDD1 = own(N46, QStringLiteral("YYYY-MM-DD"), &C::N4YYYYMMDD1Click);
    N5YYYYMMDDHHNN1 = own(N46, QStringLiteral("YYYY-MM-DD HH:NN"), &C::N5YYYYMMDDHHNN1Click);
    N6YYYYMMDDHHNNSS1 = own(N46, QStringLiteral("YYYY-MM-DD HH:NN:SS"), &C::N6YYYYMMDDHHNNSS1Click);

    Pp_paragraph = menuOf(QStringLiteral("段落"),
                          {"para.dialog", "para.borders", "-", "para.left", "para.center", "para.right",
                           "para.justify", "-", "para.listDialog", "para.bullets", "para.numbering", "para.center",
                           "-", "para.indentDec", "para.indentInc", "-", "para.spacing100", "para.spacing150",
                           "para.spacing200", "-", "para.color"});
    Pp_paragraph->setObjectName(QStringLiteral("Pp_paragraph"));

    Pp_Table = menuOf(QStringLiteral("表格编辑"),
                      {"table.insertColLeft", "table.insertColRight", "table.insertRowAbove", "table.insertRowBelow",
                       "-", "table.deleteRows", "table.deleteColumns", "table.delete", "-", ">选择",
                       "table.selectTable", "table.selectColumns", "table.selectRows", "table.selectCell", "<",
                       ">排列单元格内容", "table.alignTop", "table.alignMiddle", "table.alignBottom",
                       "table.alignDefault", "<", ">单元格边框", "table.borderLeft", "table.borderTop",
                       "table.borderRight", "table.borderBottom", "table.borderAll", "table.borderNone", "<", "-",
                       "table.split", "table.merge", "table.grid", "table.properties"});
    Pp_Table->setObjectName(QStringLiteral("Pp_Table"));

    Pp_Font = menuOf(QStringLiteral("字体"),
                     {"font.dialog", "font.dialogAdvanced", "insert.hline", "-", ">样式", "char.bold", "char.italic",
                      "char.underline", "char.strikeout", "<", ">大小", "font.shrink", "font.grow", "font.shrink1",
                      "font.grow1", "<", "-", "char.color", "char.background"});
    Pp_Font->setObjectName(QStringLiteral("Pp_Font"));

    // The closing "-" sets the picture item, added next, apart from the shared actions.
    Pp_Edt = menuOf(QStringLiteral("编辑"), {"edit.undo", "edit.redo", "-", "edit.cut", "edit.copy", "edit.paste",
                                             "edit.pasteSpecial", "-", "edit.find", "edit.findNext", "edit.replace",
                                             "-"});
    Pp_Edt->setObjectName(QStringLiteral("Pp_Edt"));
    N52 = own(Pp_Edt, QStringLiteral("图片编辑"), &C::N52Click);

    Pp_Asisint = new QMenu(QStringLiteral("书写助手"), window_);
    Pp_Asisint->setObjectName(QStringLiteral("Pp_Asisint"));
    MenuItem25 = own(Pp_Asisint, QStringLiteral("药品资料库查询"), &C::MenuItem25Click);
    ICD101 = own(Pp_Asisint, QStringLiteral("ICD-10国际编码"), &C::ICD101Click);
    MenuItem26 = own(Pp_Asisint, QStringLiteral("常见疾病诊疗规范"), &C::MenuItem26Click);
    PacsLis = own(Pp_Asisint, QStringLiteral("PACS/LIS报告"), &C::PacsLisClick);
    PacsLis->setVisible(options_.doctorItems);
}

// --- the active page ---

void Tfm_EditCommands::setActivePage(Tfm_EditSub* page) {
    // The old page is cut off first; otherwise a choice in the lists would also change the page
    // that is no longer active.
    for (const auto& c : pageConnections_) disconnect(c);
    pageConnections_.clear();
    page_ = page;
    actions_->setView(page ? page->SRichViewEdit1 : nullptr);
    // Justification widens text through the page's own style conversion (code 14).
    actions_->setConversionHandler(page ? page->StyleConversion() : richtext::Editing::ConversionHandler());
    if (page) {
        // Font and size listen to activated, which comes from the user's choice alone, so code may
        // show another font in the list without restyling text. Zoom listens to
        // currentIndexChanged, so a zoom set by code reaches the page too.
        pageConnections_ << connect(cmbFont_, &QComboBox::activated, page, &Tfm_EditSub::FontNameChange)
                         << connect(cmbFontSize_, &QComboBox::activated, page, &Tfm_EditSub::FontSizeChange)
                         << connect(cmbZoom_, &QComboBox::currentIndexChanged, page, &Tfm_EditSub::ZoomChange);
    }
    syncTicks();
}

// Brings the menu in line with the page's flags; without a page the style counts as 0. A stored
// style also counts as 0 while ShowPageNumbers is off.
void Tfm_EditCommands::syncTicks() {
    const int style = page_ && page_->ShowPageNumbers ? page_->PageNumberStyle : 0;
    if (N44Check) {
        const bool ticked = page_ && page_->ShowPageNoItem;
        N44Check->setChecked(ticked);
        N44->menuAction()->setChecked(ticked);
        // OwnTick mode: the two style items are independent, so each can be set directly, with no
        // group state to keep right.
        if (!pageNumberGroup_->isExclusive()) {
            N47->setChecked(style == 2);
            N48->setChecked(style == 1);
            return;
        }
    }
    // Checked through the exclusive group, so the group knows which entry holds the mark
    // and a later click on the other entry takes it away.
    if (style == 2) N47->setChecked(true);
    else if (style == 1) N48->setChecked(true);
    else {
        // An exclusive group is meant to keep one entry checked, so exclusivity is lifted while
        // both are cleared and then restored for the next click.
        pageNumberGroup_->setExclusive(false);
        N47->setChecked(false);
        N48->setChecked(false);
        pageNumberGroup_->setExclusive(true);
    }
    if (!N44Check) N44->menuAction()->setChecked(page_ && page_->ShowPageNumbers);
    N40->setChecked(page_ && page_->ShowContinuationMark);
}

// Styles 1 and 2 turn page numbers on; any other value, such as 0 or 3, turns them off and is
// stored as 0. Without a page just the ticks are refreshed.
void Tfm_EditCommands::setPageNumberStyle(int style) {
    if (page_) {
        page_->ShowPageNumbers = style == 1 || style == 2;
        page_->PageNumberStyle = page_->ShowPageNumbers ? style : 0;
    }
    syncTicks();
    repaint();
}

void Tfm_EditCommands::repaint() {
    if (page_ && page_->SRichViewEdit1) page_->SRichViewEdit1->viewport()->update();
}

// --- current time ---

QString Tfm_EditCommands::TimeText(TimeFormat format, const QDateTime& at) {
    // Month and day are padded to two digits: 5 March 2024, 09:07 gives "2024年03月05日 09:07" for
    // ChineseMinutes and "2024-03-05 09:07" for IsoMinutes. ChineseDate alone ends in a space.
    const QDate d = at.date();
    const QString chinese = QStringLiteral("%1年%2月%3日")
                                .arg(d.year())
                                .arg(d.month(), 2, 10, QLatin1Char('0'))
                                .arg(d.day(), 2, 10, QLatin1Char('0'));
    switch (format) {
    case ChineseDate: return chinese + QLatin1Char(' ');
    case ChineseMinutes: return chinese + at.toString(QStringLiteral(" HH:mm"));
    case ChineseSeconds: return chinese + at.toString(QStringLiteral(" HH:mm:ss"));
    case IsoDate: return at.toString(QStringLiteral("yyyy-MM-dd"));
    case IsoMinutes: return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case IsoSeconds: return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

// Does nothing without a page or when the page is read-only, so callers need not test for either.
void Tfm_EditCommands::insertPlain(const QString& text) {
    if (!page_ || page_->SRichViewEdit1->isReadOnly()) return;
    richtext::PageView& view = *page_->SRichViewEdit1;
    // In the style at the caret but without its tag: text put next to an element does not
    // become part of the element's value.
    QTextCursor c = view.textCursor();
    view.document()->insertText(c, text, view.currentTextStyle());
    // textCursor() hands out a copy, so the cursor is given back to the view after the insertion
    // for the caret to follow it.
    view.setTextCursor(c);
}

// The clock is read at the click, not when the menu opens.
void Tfm_EditCommands::insertTime(TimeFormat format) { insertPlain(TimeText(format, now())); }

void Tfm_EditCommands::N110Click() { insertTime(ChineseDate); }
void Tfm_EditCommands::N210Click() { insertTime(ChineseMinutes); }
void Tfm_EditCommands::N310Click() { insertTime(ChineseSeconds); }
void Tfm_EditCommands::N4YYYYMMDD1Click() { insertTime(IsoDate); }
void Tfm_EditCommands::N5YYYYMMDDHHNN1Click() { insertTime(IsoMinutes); }
void Tfm_EditCommands::N6YYYYMMDDHHNNSS1Click() { insertTime(IsoSeconds); }

// --- insert menu ---

void Tfm_EditCommands::Symbol1Click() {
    if (page_) page_->Emr()->InsertSymbol(*page_->SRichViewEdit1);
}

void Tfm_EditCommands::btn_bdsClick() {
    if (page_) page_->Doc()->InsertSpecialExpression(*page_->SRichViewEdit1);
}

void Tfm_EditCommands::N39Click() {
    if (page_) page_->Emr()->InsertPictureFile(*page_->SRichViewEdit1);
}

void Tfm_EditCommands::N52Click() {
    if (page_) page_->Emr()->EditSelectedPicture(*page_->SRichViewEdit1);
}

// The reverse of syncTicks: reads the ticks, already changed by the click, into the page. When
// both are ticked N47 wins and the style is 2; clearing N47 then leaves N48 and style 1; clearing
// both turns numbers off.
void Tfm_EditCommands::pageNumbersFromTicks() {
    if (page_) {
        page_->ShowPageNumbers = N47->isChecked() || N48->isChecked();
        page_->PageNumberStyle = N47->isChecked() ? 2 : N48->isChecked() ? 1 : 0;
    }
    if (!N44Check) N44->menuAction()->setChecked(page_ && page_->ShowPageNumbers);
    repaint();
}

void Tfm_EditCommands::N47Click() { pageNumbersFromTicks(); }

void Tfm_EditCommands::N48Click() {
    // With ticks of their own, "<第 页>" decides first when it was the one clicked.
    if (page_ && !pageNumberGroup_->isExclusive() && N48->isChecked()) {
        page_->ShowPageNumbers = true;
        page_->PageNumberStyle = 1;
        repaint();
        return;
    }
    pageNumbersFromTicks();
}

void Tfm_EditCommands::N44CheckClick(bool checked) {
    if (page_) {
        page_->ShowPageNoItem = checked;
        // In Alone mode this tick is the visible switch for page numbers, so it also sets them,
        // with style 1. In OwnTick mode the numbers stay as the style items left them.
        if (options_.pageNoItem == Options::PageNoItem::Alone) {
            page_->ShowPageNumbers = checked;
            page_->PageNumberStyle = checked ? 1 : 0;
        }
    }
    N44->menuAction()->setChecked(checked);
    repaint();
}

void Tfm_EditCommands::N40Click() {
    if (page_) page_->ShowContinuationMark = N40->isChecked();
    repaint();
}

void Tfm_EditCommands::mniN1Click() {
    if (!page_) return;
    TFRM_bijiyemian dialog(nullptr);
    if (richtext::CommandDialogs::run(dialog) != QDialog::Accepted) return;
    const int value = dialog.PageStart;
    page_->FirstPageNumber = value;
    // The offset is what must be added to 1 to reach the chosen start: start 5 gives 4, start 1
    // gives 0.
    page_->PageNumberOffset = value - 1;
    // A valid start also turns numbering on in style 1, which refreshes the ticks and repaints. A
    // start below 1 is stored, but the style stays as it was.
    if (value >= 1) setPageNumberStyle(1);
}

// --- writing aids ---

void Tfm_EditCommands::MenuItem25Click() {
    Tfm_YaoPinList form(window_);
    richtext::CommandDialogs::run(form);
}

void Tfm_EditCommands::MenuItem26Click() {
    Tfm_zlgf form(window_);
    richtext::CommandDialogs::run(form);
}

void Tfm_EditCommands::PacsLisClick() {
    // Without a data module the form opens with an empty number.
    TBG_Fmain form(window_, DMod ? DMod->ZhuYuanNo : QString());
    richtext::CommandDialogs::run(form);
}

void Tfm_EditCommands::ICD101Click() {
    // Tested before the picker opens, since without a page there is nowhere to put the result.
    if (!page_) return;
    Tfm_ICD10 form(window_, options_.icd10, QStringLiteral("病历编辑"));
    if (richtext::CommandDialogs::run(form) != QDialog::Accepted) return;
    // The page may have closed while the picker was open.
    if (!page_) return;
    insertPlain(form.PickedText);
    // The picked text goes into the body at the caret; the code is handed to the page separately,
    // and just where the doctor items are enabled.
    if (options_.doctorItems) page_->PlaceDiagnosisCode(form.PickedCode);
}
