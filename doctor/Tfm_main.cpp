/*
 * Builds the doctor's main window and runs it from opening to closing. The constructor makes the
 * tool bar, the patient and record panels, the two pages and the status bar, and FormCreate then
 * fits the menus to the connection kind held in DMod. The patient list and the record editor come
 * later, in FormShow, so code that may run before it checks brList_ and edit_ for null. The record
 * tree's signals switch pages and report archiving, which can end in a warning about open records.
 * Closing by button or by frame goes through the same unsaved-record questions, and FormClose
 * releases what must not outlive the window.
 */
#include "doctor/Tfm_main.h"

#include "core/ConfigManage.h"
#include "core/TDMod.h"
#include "shell/BarcodeRequest.h"
#include "shell/Mypower.h"
#include "shell/PowerOptions.h"
#include "shell/StationFrame.h"
#include "doctor/PatientPanel.h"
#include "doctor/PatientRecordTree.h"
#include "shell/TMenuControl.h"
#include "shell/WorkstationStatusBar.h"
#include "doctor/Tfm_emrinfo.h"
#include "editor/Tfm_Edit.h"
#include "editor/Tfm_EditSub.h"
#include "patients/PatientActions.h"
#include "patients/Tfm_BrList.h"
#include "platform/os/CopyDataServer.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NoticeWindow.h"
#include "platform/ui/ToolPanelTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

using StationFrame::PanelHost;

// Adds the label first and the box second, so the caption stands above its box in the column. The
// panel is the parent of both, so Qt frees them with it and the caller only keeps the pointer.
QLineEdit* searchBox(QWidget* panel, QVBoxLayout* column, const QString& label, const QString& name) {
    column->addWidget(new QLabel(label, panel));
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(name);
    column->addWidget(edit);
    return edit;
}

// The height is capped at 140, so a tree added to the same column with stretch 1 takes the
// remaining room when the window grows.
QPlainTextEdit* memoUnder(QWidget* panel, QVBoxLayout* column, const QString& name, const QString& caption) {
    column->addWidget(new QLabel(caption, panel));
    auto* memo = new QPlainTextEdit(panel);
    memo->setObjectName(name);
    memo->setMaximumHeight(140);
    column->addWidget(memo);
    return memo;
}

}  // namespace

// The order of the steps matters: each build call creates the widget that the next line puts into
// a layout, and connectActions waits until all of them exist. FormCreate comes last because it
// uses the status bar, the patient panel and the menu actions.
Tfm_main::Tfm_main(QWidget* owner) : StationWindow(owner) {
    setObjectName(QStringLiteral("fm_main"));
    // Its own task-bar button: a top-level window of its own, not a child of the login.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(DesignCaption());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolBar();
    column->addWidget(AdvToolBar1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    // Stretch 1 gives the middle row all height left over by the tool bar above and the status bar
    // below.
    column->addLayout(middle, 1);
    buildLeftPanel();
    middle->addWidget(AdvToolPanelTab2);
    buildPages();
    middle->addWidget(nb_main, 1);
    buildStatusBar();
    column->addWidget(RzStatusBar);
    suiMSNPopForm = new ui::NoticeWindow(this);
    suiMSNPopForm->SetAnimationTime(400);
    connectActions();

    // No patient is chosen when the window opens; the record list stays out.
    SubTemplateFilter.clear();
    if (DMod) DMod->ZhuYuanNo.clear();
    // Index 0 is the record list, the one panel buildLeftPanel adds to this tab.
    AdvToolPanelTab2->RollOut(0);
    AdvToolPanelTab2->SetLocked(true);
    FormCreate();
}

// FormClose sets closed_, so a window that was already closed is not torn down a second time here.
Tfm_main::~Tfm_main() {
    if (!closed_) FormClose();
}

void Tfm_main::buildToolBar() {
    AdvToolBar1 = new QToolBar(this);
    AdvToolBar1->setObjectName(QStringLiteral("AdvToolBar1"));
    AdvToolBar1->setIconSize(QSize(32, 32));
    AdvToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* logo = new QLabel(QStringLiteral("  VOVozor 电子病历  "), AdvToolBar1);
    logo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #1d4f91;"));
    // addWidget returns the action that wraps the label, and that action is kept, not the label
    // itself.
    AdvToolBarButton9 = AdvToolBar1->addWidget(logo);
    AdvToolBarButton9->setObjectName(QStringLiteral("AdvToolBarButton9"));

    // The tip serves as both action text and tool tip. The bar shows icons only, so users meet the
    // text by hovering.
    const auto button = [this](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
        QAction* a = AdvToolBar1->addAction(style()->standardIcon(icon), tip);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        return a;
    };
    // Names the separator after the button before it, for example btn_zsk_sep. btn_mbgl and
    // btn_datagroup have none of their own because they form one group with btn_zsk.
    const auto separator = [this](const char* after) {
        AdvToolBar1->addSeparator()->setObjectName(QLatin1String(after) + QStringLiteral("_sep"));
    };
    AdvToolBar1->addSeparator();
    btn_brlb = button("btn_brlb", QStyle::SP_BrowserReload, QStringLiteral("刷新科室病人"));
    separator("btn_brlb");
    btn_mbgl = button("btn_mbgl", QStyle::SP_FileDialogDetailedView, QStringLiteral("模板管理"));
    btn_datagroup = button("btn_datagroup", QStyle::SP_DriveNetIcon, QStringLiteral("典型病例导入导出"));
    btn_zsk = button("btn_zsk", QStyle::SP_FileDialogInfoView, QStringLiteral("知识库"));
    separator("btn_zsk");
    btn_yz = button("btn_yz", QStyle::SP_FileIcon, QStringLiteral("医嘱"));
    separator("btn_yz");
    btn_xtgl = button("btn_xtgl", QStyle::SP_ComputerIcon, QStringLiteral("系统管理"));
    separator("btn_xtgl");
    btn_zmb = button("btn_zmb", QStyle::SP_FileDialogContentsView, QStringLiteral("子模板库"));
    separator("btn_zmb");
    btn_gztx = button("btn_gztx", QStyle::SP_MessageBoxInformation, QStringLiteral("工作提醒"));
    separator("btn_gztx");
    btn_emrinfo = button("btn_emrinfo", QStyle::SP_DialogHelpButton, QString());
    btn_ckbg = button("btn_ckbg", QStyle::SP_FileDialogListView, QStringLiteral("查看报告"));
    separator("btn_ckbg");
    btn_Close = button("btn_Close", QStyle::SP_DialogCloseButton, QStringLiteral("退出"));
    // The news button keeps its place but takes no room.
    if (QWidget* w = AdvToolBar1->widgetForAction(btn_emrinfo)) w->setFixedWidth(0);

    AdvPopupMenu1 = new QMenu(this);
    AdvPopupMenu1->setObjectName(QStringLiteral("AdvPopupMenu1"));
    const auto item = [](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    N1 = item(AdvPopupMenu1, "N1", QStringLiteral("药品资料库"));
    N331 = item(AdvPopupMenu1, "N331", QStringLiteral("ICD-10国际编码"));
    N2 = item(AdvPopupMenu1, "N2", QStringLiteral("常见疾病诊疗规划"));
    AdvPopupMenu2 = new QMenu(this);
    AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
    N7 = item(AdvPopupMenu2, "N7", QStringLiteral("医院名称设置"));
    N12 = item(AdvPopupMenu2, "N12", QStringLiteral("备份与还原"));
    N15 = item(AdvPopupMenu2, "N15", QStringLiteral("密码设置"));
    N3 = item(AdvPopupMenu2, "N3", QStringLiteral("打印记录查询"));
    N4 = item(AdvPopupMenu2, "N4", QStringLiteral("病历修改记录"));
    mniN5 = item(AdvPopupMenu2, "mniN5", QStringLiteral("病人授权管理"));
    N5 = item(AdvPopupMenu2, "N5", QStringLiteral("压缩数据库"));
    N9 = item(AdvPopupMenu2, "N9", QStringLiteral("病历修改记录"));
    // With InstantPopup a click anywhere on the button opens its menu at once; in Qt's default
    // mode the menu would need a long press. The popup mode belongs to the tool button, not the
    // action, hence the lookup of the widget.
    for (auto [action, menu] : {std::pair{btn_zsk, AdvPopupMenu1}, std::pair{btn_xtgl, AdvPopupMenu2}}) {
        action->setMenu(menu);
        if (auto* b = qobject_cast<QToolButton*>(AdvToolBar1->widgetForAction(action)))
            b->setPopupMode(QToolButton::InstantPopup);
    }
}

void Tfm_main::buildLeftPanel() {
    AdvToolPanelTab2 = new ui::ToolPanelTab(ui::ToolPanelTab::Side::Left, this);
    AdvToolPanelTab2->setObjectName(QStringLiteral("AdvToolPanelTab2"));
    AdvToolPanel2 = PanelHost(AdvToolPanelTab2, QStringLiteral("AdvToolPanel2"));
    // The cast is unchecked and relies on PanelHost giving the panel a vertical box layout; the
    // right-hand panels rely on the same.
    auto* column = static_cast<QVBoxLayout*>(AdvToolPanel2->layout());
    RecordTree = new PatientRecordTree(AdvToolPanel2);
    RecordTree->setObjectName(QStringLiteral("RecordTree"));
    // The handler reads nb_main and edit_ when the signal arrives, not when it is connected.
    // Neither is set yet at this point: buildPages makes the first and FormShow the second, so
    // edit_ is tested. Page 1 is the record page.
    connect(RecordTree, &PatientRecordTree::ShowRecordPage, this, [this] {
        nb_main->setCurrentIndex(1);
        // Typing goes into the record, not into the first box of the editor's tool bars.
        if (edit_) edit_->FocusActivePage();
    });
    RecordTree->SetChartWeekOpener([this](int week) { OpenChartWeek(week); });
    connect(RecordTree, &PatientRecordTree::StayArchiveChanged, this, &Tfm_main::StayArchiveChanged);
    column->addWidget(RecordTree, 1);
    spnl1 = new PatientPanel(AdvToolPanel2);
    spnl1->setObjectName(QStringLiteral("spnl1"));
    column->addWidget(spnl1);
    AdvToolPanelTab2->AddPanel(QStringLiteral("病历列表"), AdvToolPanel2, 214);
}

// The order of adding fixes the page numbers used elsewhere: 0 is the patient list, which FormShow
// selects, and 1 is the record page, which the record tree selects.
void Tfm_main::buildPages() {
    nb_main = new QStackedWidget(this);
    nb_main->setObjectName(QStringLiteral("nb_main"));
    Pl_BrList = StationFrame::AddPage(nb_main, QStringLiteral("BR_list"), QStringLiteral("Pl_BrList"));

    auto* info = new QWidget(nb_main);
    info->setObjectName(QStringLiteral("BR_Brinfo"));
    auto* row = new QHBoxLayout(info);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Pl_BrEdt = PanelHost(info, QStringLiteral("Pl_BrEdt"));
    row->addWidget(Pl_BrEdt, 1);
    buildRightPanels();
    // buildRightPanels creates the tab as a child of the main window. Moving it under the record
    // page makes it appear and vanish with that page.
    AdvToolPanelTab1->setParent(info);
    row->addWidget(AdvToolPanelTab1);
    nb_main->addWidget(info);
}

// Fills the three panels first and hands them to the tab at the end, in the order the user sees
// them.
void Tfm_main::buildRightPanels() {
    AdvToolPanelTab1 = new ui::ToolPanelTab(ui::ToolPanelTab::Side::Right, this);
    AdvToolPanelTab1->setObjectName(QStringLiteral("AdvToolPanelTab1"));

    AdvToolPanel4 = PanelHost(AdvToolPanelTab1, QStringLiteral("AdvToolPanel4"));
    auto* cases = static_cast<QVBoxLayout*>(AdvToolPanel4->layout());
    AdvEdit2 = searchBox(AdvToolPanel4, cases, QStringLiteral("典型病例"), QStringLiteral("AdvEdit2"));
    rglx = new QButtonGroup(AdvToolPanel4);
    rglx->setObjectName(QStringLiteral("rglx"));
    auto* kinds = new QHBoxLayout;
    const QString kindTexts[] = {QStringLiteral("个人模板"), QStringLiteral("专科模板"), QStringLiteral("网上模板")};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(kindTexts[i], AdvToolPanel4);
        // The button id equals the index in kindTexts: 0 for 个人模板, 1 for 专科模板, 2 for 网上模板.
        // Reordering the texts changes what an id means to any code that reads it.
        rglx->addButton(r, i);
        kinds->addWidget(r);
    }
    cases->addLayout(kinds);
    cases->addWidget(buildTypicalCaseTree(), 1);
    datagroupmemo =
        memoUnder(AdvToolPanel4, cases, QStringLiteral("datagroupmemo"), QStringLiteral("已选典型病例内容："));

    AdvToolPanel1 = PanelHost(AdvToolPanelTab1, QStringLiteral("AdvToolPanel1"));
    auto* subs = static_cast<QVBoxLayout*>(AdvToolPanel1->layout());
    AdvEdit1 = searchBox(AdvToolPanel1, subs, QStringLiteral("子模板名称"), QStringLiteral("AdvEdit1"));
    buildSubTemplatePanel(subs);

    AdvToolPanel3 = PanelHost(AdvToolPanelTab1, QStringLiteral("AdvToolPanel3"));
    auto* groups = static_cast<QVBoxLayout*>(AdvToolPanel3->layout());
    groups->addWidget(buildDataGroupTree(), 1);
    Memo = memoUnder(AdvToolPanel3, groups, QStringLiteral("Memo"), QStringLiteral("已选数据组内容："));
    // Takes the columns of both the first and the third panel, so it can run only once both
    // layouts exist.
    buildDataGroupButtons(cases, groups);

    AdvToolPanelTab1->AddPanel(QStringLiteral("选择典型病例"), AdvToolPanel4);
    AdvToolPanelTab1->AddPanel(QStringLiteral("插入子模板"), AdvToolPanel1);
    AdvToolPanelTab1->AddPanel(QStringLiteral("调用数据组"), AdvToolPanel3);
}

void Tfm_main::buildStatusBar() {
    RzStatusBar = new WorkstationStatusBar(this);
    RzStatusBar->setObjectName(QStringLiteral("RzStatusBar"));
}

// Without a data module the connection kind counts as 0, so the window still opens, with the
// local-file entries hidden.
void Tfm_main::FormCreate() {
    RzStatusBar->DressMainWindow(this);
    if (DMod) DMod->RecordPageOpen = false;
    menuControl_ = std::make_unique<TMenuControl>(PowerOptions::WorkstationName(TDialectDataBase::Workstation::Doctor));
    menuControl_->Load();
    resize(1024, 737);
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowPatientInfo();
    spnl1->FillCaptions();

    const int conKind = DMod ? DMod->ConKind : 0;
    // Runs before the setVisible calls below, so that those have the last word on the entries they
    // touch.
    menuControl_->ApplyToToolbar(this, conKind);
    const bool localFile = conKind == 2;
    // These four entries belong to the local file, kind 2; with kind 0 or 1 all four are hidden.
    // N4 has the same caption as N9 and is hidden for every kind, so the caption appears at most
    // once.
    for (QAction* a : {N7, N9, N12, N5}) a->setVisible(localFile);
    N4->setVisible(false);
    startBarcodeServer();
}

// The callback holds a plain pointer to this window, which is why FormClose deletes the server
// before anything else.
void Tfm_main::startBarcodeServer() {
    barcodeServer_ = BarcodeRequest::StartServer(
        this, QStringLiteral("emr"), [this](const QByteArray& data) { BarcodeRequested(data); }, RzStatusBar);
}

// Warns only when the stay has just become archived by someone else and an editable record is
// open. If the flag was false and true arrives, the warning may follow; if it was already true,
// only the list is refreshed.
void Tfm_main::StayArchiveChanged(bool archived) {
    if (!DMod) return;
    // This desk's own archiving set the flag already.
    const bool elsewhere = DMod->GuiDang != archived;
    // The old value had to be compared first; after this assignment the difference is gone.
    DMod->GuiDang = archived;
    if (brList_) brList_->ShowArchiveStates();
    if (!elsewhere || !archived || !edit_) return;
    bool open = false, typed = false;
    for (const Tfm_Edit::TTabInfo* tab : edit_->Tabs()) {
        // Read-only tabs have nothing to save, so they neither trigger the warning nor add its
        // second sentence about typed text.
        if (!tab->editable) continue;
        open = true;
        typed = typed || (tab->page && tab->page->IsModified());
    }
    if (!open) return;
    QString text = QStringLiteral("患者[") + DMod->PeopleName + QStringLiteral("]已在其他工作站归档，打开的病历不能再保存。");
    if (typed)
        text += QStringLiteral("\n已录入的内容不会丢失：点击“保存”时可以复制到剪贴板或另存为文件。");
    ui::BoxRequest box;
    box.kind = ui::BoxKind::Information;
    box.icon = ui::BoxIcon::Warning;
    box.caption = QStringLiteral("提示：");
    box.text = text;
    box.buttons = {{QStringLiteral("确定"), ui::Ok}};
    ui::MessageBox::show(box);
}

void Tfm_main::SayInStatusBar(const QString& text) {
    RzStatusBar->Say(text);
}

// Creates the patient list and the editor inside the hosts made by buildPages, so it must follow
// the constructor. It is meant to run once per window, as each call makes new ones and overwrites
// the pointers.
void Tfm_main::FormShow() {
    BrListOptions listOptions = BrListOptions::Doctor();
    listOptions.checkPower = CheckPowerOrAuthorise;
    brList_ = new Tfm_BrList(Pl_BrList, this, listOptions);
    new PatientActions(brList_);
    brList_->setObjectName(QStringLiteral("fm_BrList"));
    Pl_BrList->layout()->addWidget(brList_);
    brList_->show();
    edit_ = new Tfm_Edit(Pl_BrEdt, this);
    edit_->setObjectName(QStringLiteral("fm_Edit"));
    Pl_BrEdt->layout()->addWidget(edit_);
    edit_->show();
    // The tree can be given the editor only now, as it was built in the constructor, before edit_
    // existed.
    RecordTree->SetRecordWindow(edit_);
    RecordTree->SetMainWindowHandle(this);
    nb_main->setCurrentIndex(0);

    // Without a news address there is nothing to show.
    if (DMod && DMod->ConKind == 2 && Tfm_emrinfo::HasNewsPage() &&
        ConfigManage::IniFile()->ReadBool(QStringLiteral("IsAutoShowEmrInfo"), QStringLiteral("IsAuto"), true)) {
        newsOpenedAtStart_ = true;
        // A window of its own beside this one, but owned by it: this window runs modally,
        // and Qt blocks the input of every window it does not own (its close button, its
        // box and Escape did nothing). Not kept on top, or it covers this window's dialogs.
        // Shown once this window's modal run has begun: shown now, while only the login
        // form is modal, it would stay blocked by that form.
        news_ = new Tfm_emrinfo(this);
        news_->CheckBox->setVisible(true);
        // The zero delay runs this once the event loop is turning again. Passing news_ as context
        // cancels the call if the news window is deleted first.
        QTimer::singleShot(0, news_, [this] {
            // Asking for winId makes Qt create the native window; until then windowHandle() may be
            // null and the next line would have nothing to set the owner on.
            news_->winId();
            if (QWindow* own = windowHandle()) news_->windowHandle()->setTransientParent(own);
            news_->show();
            news_->raise();
            news_->activateWindow();
        });
    }
}

// closed_ is set first so the destructor skips this work. Pointers are cleared after deletion
// because handlers such as StayArchiveChanged test brList_ before using it. edit_ is not deleted
// here.
void Tfm_main::FormClose() {
    closed_ = true;
    delete barcodeServer_;
    barcodeServer_ = nullptr;
    delete brList_;
    brList_ = nullptr;
    menuControl_.reset();
    delete news_;
    news_ = nullptr;
}

// Answers true when closing may go on. The unsaved state is read before ConfirmUnsavedOnExit,
// since that step may change it.
bool Tfm_main::mayClose() {
    // Unsaved records first, new ones too: the question below knows only whether a record
    // was opened from the tree, and its 是 would drop the edits. With nothing changed
    // there is nothing to have saved, and nothing is asked.
    const bool changed = edit_ && edit_->HasUnsaved();
    if (edit_ && !edit_->ConfirmUnsavedOnExit()) return false;
    // The second question needs both a change and a record page marked open. A changed new record
    // with RecordPageOpen false passes after the first question alone.
    if (!DMod || !DMod->RecordPageOpen || !changed) return true;
    return DMod->ErrorBox.Confirm(QStringLiteral("提示"), QStringLiteral("病例是否已保存?"));
}

// Turns a reject, which Escape causes in a Qt dialog, into an ordinary close, so the window is not
// just hidden.
void Tfm_main::reject() { close(); }

// Asks before calling close() and leaves closeAsked_ set, so that MayClose does not put the same
// questions again.
void Tfm_main::btn_CloseClick() {
    if (!mayClose()) return;
    closeAsked_ = true;
    close();
}

// The flag is a pass for one close: exchange reads and clears it together. After the button it is
// true, so mayClose is skipped; at the next attempt from the frame it is false and the questions
// are asked.
bool Tfm_main::MayClose() {
    // The window frame's close asks the same question as the close button.
    return std::exchange(closeAsked_, false) || mayClose();
}
