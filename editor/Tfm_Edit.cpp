/*
 * Keeps the open records as tabs, each with an editor page, and one set of toolbars that serves
 * whichever page is in front. A TTabInfo ties a page to its caption, rights and numbers; tabs_
 * owns these objects and the tab bar carries their addresses. Each change of tab goes through
 * AdvOfficePager1Change, which points the commands at the new page and tells the main window what
 * to show. Tabs are closed through FreeTab, after the close methods have asked about unsaved
 * edits; closingAll_ silences the tab change while all of them go.
 */
#include "editor/Tfm_Edit.h"

#include "core/EmrMessages.h"
#include "core/TDMod.h"
#include "document/TDoc.h"
#include "document/Tfm_datagroupsx.h"
#include "editor/Tfm_EditCommands.h"
#include "editor/Tfm_EditSub.h"
#include "platform/richtext/CommandDialogs.h"
#include "platform/richtext/PageView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolBarRows.h"
#include "platform/ui/WindowMessage.h"

#include <algorithm>
#include <QComboBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Tfm_Edit::Tfm_Edit(QWidget* owner, QObject* mainWindow) : QWidget(owner), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("fm_Edit"));
    setWindowTitle(QStringLiteral("fm_Edit"));
    // Must exist before buildControls, which takes its toolbars, combo boxes and menus from it.
    commands_ = std::make_unique<Tfm_EditCommands>(this);
    buildControls();
    LocalizeActions();
    // No tab is open yet; AdvOfficePager1Change enables the buttons to suit the tab it shows.
    SetGuardedEnabled(false);
    AdvGlowButton1->setEnabled(false);
}

// The pages are freed while commands_ still exists, since FreeTab detaches it from the last page;
// closingAll_ keeps the tab change from activating pages that are about to go.
Tfm_Edit::~Tfm_Edit() {
    closingAll_ = true;
    while (AdvOfficePager1->count() > 0) FreeTab(AdvOfficePager1->count() - 1);
    commands_.reset();
}

QStringList Tfm_Edit::ZoomItems() {
    return {QStringLiteral("25"),  QStringLiteral("50"),  QStringLiteral("75"),
            QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200"),
            QStringLiteral("500"), QStringLiteral("页宽"), QStringLiteral("满屏")};
}

QToolButton* Tfm_Edit::commandButton(const QString& caption, bool guarded) {
    auto* button = new QToolButton(AdvToolBar4);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    AdvToolBar4->addWidget(button);
    // Guarded buttons are collected so that SetGuardedEnabled can switch them together with the
    // edit right of the tab.
    if (guarded) guarded_ << button;
    return button;
}

void Tfm_Edit::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // With a side panel rolled out beside the window the rows wrap instead of hiding
    // buttons behind "››".
    auto* rows = new ui::ToolBarRows(this);
    rows->setObjectName(QStringLiteral("BarRows"));
    for (QToolBar* bar : commands_->toolBars()) rows->addBar(bar);
    cmbFont = commands_->cmbFont();
    cmbFontSize = commands_->cmbFontSize();
    cmbZoom = commands_->cmbZoom();

    AdvToolBar4 = new QToolBar(this);
    AdvToolBar4->setObjectName(QStringLiteral("AdvToolBar4"));
    // The command bar in its order; the guarded ones follow the edit right.
    const struct {
        QToolButton* Tfm_Edit::*button;
        const char* caption;
        bool guarded;
    } bar[] = {
        {&Tfm_Edit::btn_Save, "保存", true},           {&Tfm_Edit::AdvGlowButton2, "存入个人模板", true},
        {&Tfm_Edit::AdvGlowMenuButton4, " 插入", true}, {&Tfm_Edit::AdvGlowMenuButton5, "段落", true},
        {&Tfm_Edit::AdvGlowMenuButton6, "书写助手", true}, {&Tfm_Edit::AdvGlowMenuButton9, "打印", true},
        {&Tfm_Edit::AdvGlowMenuButton2, "表格编辑", true}, {&Tfm_Edit::AdvGlowButton3, "返回", false},
        {&Tfm_Edit::AdvGlowButton4, "病历刷新", true},   {&Tfm_Edit::AdvGlowButton5, "病历修改", true},
        {&Tfm_Edit::AdvGlowMenuButton3, "编辑", true},   {&Tfm_Edit::AdvGlowMenuButton7, "字体", true},
        {&Tfm_Edit::AdvGlowButton1, "存为典型病例", false},
    };
    // Each entry names the member that receives its button, and the order of the entries is the
    // order on the bar. The two unguarded ones are apart for a reason: 返回 must work without an
    // editable tab, and 存为典型病例 has its own condition in AdvOfficePager1Change.
    for (const auto& b : bar) this->*b.button = commandButton(QString::fromUtf8(b.caption), b.guarded);
    rows->addBar(AdvToolBar4);
    layout->addWidget(rows);
    AdvGlowMenuButton4->setMenu(commands_->insertMenu());
    AdvGlowMenuButton5->setMenu(commands_->paragraphMenu());
    AdvGlowMenuButton6->setMenu(commands_->aidsMenu());
    AdvGlowMenuButton2->setMenu(commands_->tableMenu());
    AdvGlowMenuButton3->setMenu(commands_->editMenu());
    AdvGlowMenuButton7->setMenu(commands_->fontMenu());
    buildPrintMenu();

    connect(btn_Save, &QToolButton::clicked, this, &Tfm_Edit::btn_SaveClick);
    connect(AdvGlowButton2, &QToolButton::clicked, this, &Tfm_Edit::AdvGlowButton2Click);
    connect(AdvGlowButton3, &QToolButton::clicked, this, &Tfm_Edit::AdvGlowButton3Click);
    connect(AdvGlowButton4, &QToolButton::clicked, this, &Tfm_Edit::AdvGlowButton4Click);
    connect(AdvGlowButton5, &QToolButton::clicked, this, &Tfm_Edit::AdvGlowButton5Click);
    connect(AdvGlowButton1, &QToolButton::clicked, this, &Tfm_Edit::AdvGlowButton1Click);

    AdvOfficePager1 = new QTabWidget(this);
    AdvOfficePager1->setObjectName(QStringLiteral("AdvOfficePager1"));
    AdvOfficePager1->setTabsClosable(true);
    AdvOfficePager1->setDocumentMode(true);
    layout->addWidget(AdvOfficePager1, 1);
    connect(AdvOfficePager1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!closingAll_) AdvOfficePager1Change(index);
    });
    connect(AdvOfficePager1, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (AdvOfficePager1ClosePage(index)) AdvOfficePager1ClosedPage();
    });
}

// The command set is Chinese already, its two font dialogs told apart as "（标准）" and
// "（高级）"; the window itself has nothing further to translate.
void Tfm_Edit::LocalizeActions() {}

void Tfm_Edit::SetGuardedEnabled(bool enabled) {
    for (QToolButton* button : guarded_) button->setEnabled(enabled);
}

// The address stored in the tab bar is used only if tabs_ still lists it. A bad index, a tab whose
// data is not set yet and an object already taken out by FreeTab therefore all give null.
Tfm_Edit::TTabInfo* Tfm_Edit::tabAt(int index) const {
    if (index < 0 || index >= AdvOfficePager1->count()) return nullptr;
    auto* tab = reinterpret_cast<TTabInfo*>(AdvOfficePager1->tabBar()->tabData(index).value<quintptr>());
    return tabs_.contains(tab) ? tab : nullptr;
}

// Positions shift when tabs are closed, so a tab is looked up when needed; -1 means it is not in
// the pager.
int Tfm_Edit::indexOf(const TTabInfo* tab) const {
    for (int i = 0; i < AdvOfficePager1->count(); ++i)
        if (tabAt(i) == tab) return i;
    return -1;
}

void Tfm_Edit::renameTab(TTabInfo* tab, const QString& name) {
    tab->caption = name;
    AdvOfficePager1->setTabText(indexOf(tab), name);
}

Tfm_Edit::TTabInfo* Tfm_Edit::ActiveTab() const { return tabAt(AdvOfficePager1->currentIndex()); }

bool Tfm_Edit::ActiveEditable() const {
    const TTabInfo* tab = ActiveTab();
    return tab && tab->editable;
}

void Tfm_Edit::send(int message, qintptr lParam) const {
    if (mainWindow_) ui::WindowMessage::send(mainWindow_, message, 0, lParam);
}

void Tfm_Edit::sendText(int message, const QString& text) const { send(message, WindowMessageParam(text)); }

// Relies on "100" being one of the texts in ZoomItems, since the entry is found by its text.
void Tfm_Edit::showZoom100() {
    // Showing the item is no zoom choice of the user: the active page keeps its zoom.
    const QSignalBlocker block(cmbZoom);
    cmbZoom->setCurrentIndex(cmbZoom->findText(QStringLiteral("100")));
}

Tfm_EditSub* Tfm_Edit::newPage(int kind, const QString& category, const QString& number) {
    auto* page = new Tfm_EditSub(this, cmbZoom, cmbFontSize, cmbFont, kind, category, number, mainWindow_);
    // A save refused for an archived stay offers to keep the typed text (saveTab).
    page->Doc()->SetArchivedRefusalTold(true);
    return page;
}

// Takes over the object: it belongs to tabs_ until FreeTab deletes it. It must be listed there
// before the tab change runs, or tabAt would not accept it.
Tfm_Edit::TTabInfo* Tfm_Edit::addTab(std::unique_ptr<TTabInfo> owned) {
    TTabInfo* tab = owned.release();
    tabs_.append(tab);
    const int index = AdvOfficePager1->addTab(tab->page, tab->caption);
    AdvOfficePager1->tabBar()->setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(tab)));
    tab->page->SRichViewEdit1->setReadOnly(!tab->editable);
    // The tab change runs before the page loads anything, as for a click on the tab.
    if (AdvOfficePager1->currentIndex() == index)
        AdvOfficePager1Change(index);
    else
        AdvOfficePager1->setCurrentIndex(index);
    return tab;
}

// The order matters. The tab leaves tabs_ first, so a change emitted by removeTab cannot find it;
// FormClose runs while the page is still in the pager; removeTab does not delete the page, so that
// is done here. Unless closingAll_ is set, the change has by then moved the commands to a
// neighbouring page.
void Tfm_Edit::FreeTab(int index) {
    TTabInfo* tab = tabAt(index);
    if (!tab) return;
    Tfm_EditSub* page = tab->page;
    if (page == activePage_) activePage_ = nullptr;
    tabs_.removeOne(tab);
    page->FormClose();
    AdvOfficePager1->removeTab(index);
    delete page;
    delete tab;
    if (AdvOfficePager1->count() == 0 && commands_) commands_->setActivePage(nullptr);
}

// Makes the tab at the index the working one; an index without a tab, such as -1 after the last
// has closed, detaches the commands instead. The page gets the current patient before the messages
// go out.
void Tfm_Edit::AdvOfficePager1Change(int index) {
    TTabInfo* tab = tabAt(index);
    if (!tab) {
        activePage_ = nullptr;
        if (commands_) commands_->setActivePage(nullptr);
        return;
    }
    Tfm_EditSub* page = tab->page;
    activePage_ = page;

    // The lists and the command set now drive this page (their handlers are the page's).
    commands_->setActivePage(page);
    page->Doc()->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
    sendText(WM_EMR_SHOWSUBTEMPLATES, tab->ywhdno);
    send(WM_EMR_REFRESHDATAGROUPS);
    // The number and the admission count are compared together, so another stay of the same
    // patient refreshes the typical cases too, while switching between records of one stay does
    // not.
    if (DMod->ZhuYuanNo != lastZhuYuanNo_ || DMod->RuYuanCount != lastRuYuanCount_) {
        send(WM_EMR_REFRESHTYPICALCASES);
        lastZhuYuanNo_ = DMod->ZhuYuanNo;
        lastRuYuanCount_ = DMod->RuYuanCount;
    }
    page->SetDataGroupTree(dataGroupTree_);
    page->SetTypicalCaseTree(typicalCaseTree_);
    SetGuardedEnabled(tab->editable);
    UpdateContinuationCaption();
    AdvGlowButton1->setEnabled(tab->ywhdno == QStringLiteral("62"));
    if (tab->kind == 0) sendText(WM_EMR_SELECTRECORD, tab->number);
    FocusActivePage();
}

// A read-only page holds no edits of the user's, and saving it would store nothing.
bool Tfm_Edit::unsaved(const TTabInfo* tab) { return tab->editable && tab->page->IsModified(); }

// Returns true if the tab was closed. Answer 2 is cancel and 6 is yes; any other answer closes
// without saving.
bool Tfm_Edit::AdvOfficePager1ClosePage(int index) {
    TTabInfo* tab = tabAt(index);
    if (!tab) return false;
    if (unsaved(tab)) {
        const int answer = DMod->ErrorBox.AskYesNoCancel(
            QStringLiteral("提示"),
            QStringLiteral("提示：病历没有保存，是否保存对该病历的修改?点击“是”，保存关闭；点击“否”，不保存关闭"));
        if (answer == 2) return false;
        // The tab closed is the one saved, selected or not; when nothing was stored its
        // edits stay open rather than being thrown away.
        if (answer == 6 && !saveTab(tab)) return false;
    }
    // The position is looked up again, because the question and the save have run since the index
    // was passed in.
    FreeTab(indexOf(tab));
    return true;
}

void Tfm_Edit::AdvOfficePager1ClosedPage() {
    if (tabs_.isEmpty()) send(WM_EMR_SHOWPATIENTLIST);
}

// Only asks whether to leave without saving and stores nothing itself; ConfirmUnsavedOnExit is the
// one that offers to save.
bool Tfm_Edit::ConfirmUnsaved() {
    QString names;
    for (const TTabInfo* tab : tabs_)
        if (unsaved(tab)) names += QStringLiteral("[") + tab->caption + QStringLiteral("] ");
    if (names.isEmpty()) return true;
    return DMod->ErrorBox.Confirm(QStringLiteral("提示"), names + QStringLiteral("没有保存,确定退出?"));
}

bool Tfm_Edit::HasUnsaved() const {
    return std::any_of(tabs_.begin(), tabs_.end(), [](const TTabInfo* tab) { return unsaved(tab); });
}

// Asks once for all unsaved records and returns true if the program may go on closing. On yes they
// are saved one after another up to the first failure: of three, if the second fails, the first
// stays stored, the third is not tried and the result is false.
bool Tfm_Edit::ConfirmUnsavedOnExit() {
    QString names;
    QList<TTabInfo*> pending;
    for (TTabInfo* tab : tabs_) {
        if (!unsaved(tab)) continue;
        names += QStringLiteral("[") + tab->caption + QStringLiteral("] ");
        pending << tab;
    }
    if (pending.isEmpty()) return true;
    const int answer = DMod->ErrorBox.AskYesNoCancel(
        QStringLiteral("提示"),
        names + QStringLiteral("没有保存,是否保存?点击“是”，保存退出；点击“否”，不保存退出"));
    if (answer == ui::Yes) {
        for (TTabInfo* tab : pending) {
            if (!saveTab(tab)) {
                // The record that could not be stored is shown, still open with its edits.
                AdvOfficePager1->setCurrentIndex(indexOf(tab));
                return false;
            }
        }
        return true;
    }
    return answer == ui::No;
}

void Tfm_Edit::FocusActivePage() {
    if (activePage_) activePage_->SRichViewEdit1->setFocus(Qt::OtherFocusReason);
}

// Returns false with every tab still open if the user declines. With closingAll_ set the tab
// change does not run, so the active page and the commands are cleared by hand afterwards.
bool Tfm_Edit::CloseAllTabs() {
    if (!ConfirmUnsaved()) return false;
    closingAll_ = true;
    while (AdvOfficePager1->count() > 0) FreeTab(AdvOfficePager1->count() - 1);
    closingAll_ = false;
    activePage_ = nullptr;
    if (commands_) commands_->setActivePage(nullptr);
    send(WM_EMR_SHOWPATIENTLIST);
    return true;
}

void Tfm_Edit::AdvGlowButton3Click() {
    DMod->RecordPageOpen = false;
    CloseAllTabs();
}

void Tfm_Edit::AdvGlowButton4Click() {
    if (!activePage_) return;
    DMod->RecordRefresh = true;
    // The patient is set before the elements are filled, so they are filled for the current stay.
    activePage_->Doc()->SetPatient(DMod->ZhuYuanNo, DMod->RuYuanCount);
    activePage_->Doc()->FillElements(*activePage_->SRichViewEdit1);
}

void Tfm_Edit::AdvGlowButton5Click() {
    if (activePage_) activePage_->ReviseRecord();
}

void Tfm_Edit::AdvGlowButton2Click() {
    TTabInfo* tab = ActiveTab();
    if (!tab) return;
    sendText(WM_EMR_SHOWSUBTEMPLATES, tab->ywhdno);
    tab->page->SaveAsPersonalTemplate(tab->ywhdno);
}

void Tfm_Edit::AdvGlowButton1Click() {
    TTabInfo* tab = ActiveTab();
    if (!tab) return;
    Tfm_EditSub* page = tab->page;
    Tfm_datagroupsx properties(nullptr, page->Doc());
    if (richtext::CommandDialogs::run(properties) == QDialog::Accepted) {
        page->CollectDataGroupTables();
        // Read from the page's document, which was handed to the dialog, and only after the dialog
        // was accepted; the data group tables are collected before the case is saved.
        const auto& header = page->Doc()->DataGroupInfo;
        if (page->SaveTypicalCase(header.mbname, header.mbkind, header.keshiname) == 1)
            DMod->ErrorBox.ShowInfo(QStringLiteral("提示："), QStringLiteral("存为典型病例成功！"));
    }
    if (page->MainWindow()) ui::WindowMessage::send(page->MainWindow(), WM_EMR_REFRESHTYPICALCASES);
}
