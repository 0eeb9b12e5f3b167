/*
 * Assembles the nurse main window and manages the life of the pages inside it. The constructor
 * builds the top bar, left panel, notebook and status bar, then FormCreate fills in the user,
 * title and patient header and starts the barcode server. FormShow later puts the patient list and
 * the record page into their notebook pages. FormClose deletes the server and the embedded forms,
 * and the destructor calls it if nobody has. The left panel belongs to left_, and the window keeps
 * plain pointers to its parts for direct use.
 */
#include "nurse/Tfm_main.h"

#include "chart/Tfm_twd.h"
#include "core/TDMod.h"
#include "core/TUISet.h"
#include "core/VersionText.h"
#include "core/TreeIcons.h"
#include "editor/Tfm_Edt_Bl.h"
#include "patients/StayLeftPanel.h"
#include "patients/Tfm_BrList.h"
#include "platform/db/DbQuery.h"
#include "platform/os/CopyDataServer.h"
#include "shell/BarcodeRequest.h"
#include "shell/Mypower.h"
#include "shell/StationFrame.h"
#include "shell/WorkstationStatusBar.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nurse {

Tfm_main::Tfm_main(QWidget* owner) : StationWindow(owner) {
    setObjectName(QStringLiteral("fm_main"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("住院护士工作站"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTopBar();
    column->addWidget(pl_Top);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    column->addLayout(middle, 1);
    buildLeftPanel();
    middle->addWidget(pl_left);
    buildPages();
    middle->addWidget(nb_main, 1);
    buildStatusBar();
    column->addWidget(RzStatusBar1);
    // Page 0 is the patient list, whose content arrives only with FormShow.
    nb_main->setCurrentIndex(0);
    // Has to come last: it writes to the status panes and the patient header, which the build
    // methods above create.
    FormCreate();
}

Tfm_main::~Tfm_main() {
    // closed_ keeps the clean-up from running a second time when FormClose was already called
    // before destruction.
    if (!closed_) FormClose();
}

void Tfm_main::buildTopBar() {
    QHBoxLayout* row = nullptr;
    pl_Top = StationFrame::TopBar(this, QStringLiteral("Pavrel 住院护士工作站"), QStringLiteral("#2e8b57"), &row);
    // row is captured by value, so the lambda has to be created after TopBar has filled in the
    // pointer. The buttons appear in the bar in the order of the calls below.
    const auto button = [this, row](const char* name, QStyle::StandardPixmap icon, const QString& text) {
        return StationFrame::BarButton(pl_Top, row, name, icon, text);
    };
    RzBmpButton1 = button("RzBmpButton1", QStyle::SP_ArrowBack, QStringLiteral("返回"));
    RzBmpButton2 = button("RzBmpButton2", QStyle::SP_FileDialogListView, QStringLiteral("三测单"));
    RzBmpButton3 = button("RzBmpButton3", QStyle::SP_FileDialogNewFolder, QStringLiteral("新建护理文档"));
    RzBmpButton4 = button("RzBmpButton4", QStyle::SP_FileIcon, QString());
    // Created but hidden and not connected, so it takes no clicks.
    RzBmpButton4->setVisible(false);
    RzBmpButton5 = button("RzBmpButton5", QStyle::SP_MessageBoxInformation, QStringLiteral("工作提醒"));
    RzBmpButton8 = button("RzBmpButton8", QStyle::SP_FileDialogDetailedView, QStringLiteral("护理模板"));
    RzBmpButton6 = button("RzBmpButton6", QStyle::SP_FileDialogInfoView, QString());
    // It has no action; disabled, so nobody waits for it.
    RzBmpButton6->setEnabled(false);
    RzBmpButton7 = button("RzBmpButton7", QStyle::SP_DialogCloseButton, QStringLiteral("退出"));
    row->addStretch(1);
    MinimiseButton = new QToolButton(pl_Top);
    MinimiseButton->setObjectName(QStringLiteral("MinimiseButton"));
    MinimiseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    MinimiseButton->setAutoRaise(true);
    MinimiseButton->setToolTip(QStringLiteral("最小化"));
    row->addWidget(MinimiseButton);

    connect(RzBmpButton1, &QToolButton::clicked, this, &Tfm_main::RzBmpButton1Click);
    connect(RzBmpButton2, &QToolButton::clicked, this, &Tfm_main::RzBmpButton2Click);
    connect(RzBmpButton3, &QToolButton::clicked, this, &Tfm_main::RzBmpButton3Click);
    connect(RzBmpButton5, &QToolButton::clicked, this, &Tfm_main::RzBmpButton5Click);
    connect(RzBmpButton7, &QToolButton::clicked, this, &Tfm_main::RzBmpButton7Click);
    connect(RzBmpButton8, &QToolButton::clicked, this, &Tfm_main::RzBmpButton8Click);
    // Sends the minimise button through the title bar handler, where it counts as custom button 2.
    connect(MinimiseButton, &QToolButton::clicked, this, [this] { suiForm1TitleBarCustomBtnsClick(2); });
}

void Tfm_main::buildLeftPanel() {
    // The two callbacks bring tree clicks and the delete command of the tree menu back to this
    // window. They capture this, so the panel must not call them once the window is gone.
    left_ = std::make_unique<StayLeftPanel>(this, StayHeader::Options::Nurse(), StayRecordTree::Options::Nurse(),
                                            [this] { TreeView1Click(); }, [this] { N8Click(); });
    // These pointers are copies for quick access; they are valid only as long as left_ exists.
    pl_left = left_->pl_left;
    TreeView1 = left_->TreeView1;
    TreePopMenu = left_->TreePopMenu;
    N8 = left_->N8;
}

void Tfm_main::buildPages() {
    nb_main = new QStackedWidget(this);
    nb_main->setObjectName(QStringLiteral("nb_main"));
    const auto page = [this](const QString& pageName, const QString& panelName) {
        return StationFrame::AddPage(nb_main, pageName, panelName);
    };
    // The order of these calls sets the notebook index: list 0, record 1, chart 2, YiZhu 3. Code
    // that switches pages by number depends on it, so a new page belongs at the end.
    Pl_BrList = page(QStringLiteral("BR_list"), QStringLiteral("Pl_BrList"));
    Pl_BrEdt = page(QStringLiteral("BR_Brinfo"), QStringLiteral("Pl_BrEdt"));
    pl_twd = page(QStringLiteral("Twd"), QStringLiteral("pl_twd"));
    Pl_YiZhu = page(QStringLiteral("YiZhu"), QStringLiteral("Pl_YiZhu"));
}

void Tfm_main::buildStatusBar() {
    auto* bar = new WorkstationStatusBar(this);
    RzStatusBar1 = bar;
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusPane1 = bar->RzStatusPane1;
    RzStatusPane2 = bar->RzStatusPane2;
    RzClockStatus1 = bar->RzClockStatus1;
    RzStatusPane3 = bar->RzStatusPane3;
}

void Tfm_main::FormCreate() {
    // Registers the window together with its third status pane, which is why the status bar must
    // be built before FormCreate.
    TUISet::Instance()->SetMainUI(this, RzStatusPane3);
    // The caption is followed directly by the version text.
    setWindowTitle(VersionText::WindowTitle(windowTitle(), DMod ? DMod->VersionText : QString()));
    if (DMod)
        RzStatusPane1->setText(WorkstationStatusBar::UserText(DMod->person.XM, DMod->person.ksmc));
    ShowPatientInfo();
    // The size is set before maximising so that the window has a normal size to return to when the
    // user restores it.
    resize(1024, 737);
    setWindowState(windowState() | Qt::WindowMaximized);
    startBarcodeServer();
}

void Tfm_main::startBarcodeServer() {
    // The callback passes the received bytes to BarcodeRequested unchanged. The status bar is
    // handed over too, so it must exist before the server starts.
    barcodeServer_ = BarcodeRequest::StartServer(
        this, QStringLiteral("caredesk"), [this](const QByteArray& data) { BarcodeRequested(data); }, RzStatusBar1);
}

// Virtual, so a derived window can supply its own record page. It is called from FormShow and not
// from the constructor, where a derived override would not be reached yet.
Tfm_Edt_Bl* Tfm_main::CreateRecordPage(QWidget* parent) { return new Tfm_Edt_Bl(parent, this); }

// Expects to run once per window: a second call would create another list and page and overwrite
// the pointers that FormClose uses to delete them.
void Tfm_main::FormShow() {
    // The lambda is called on the spot and returns the nurse presets with two hooks added: one
    // checks a right or asks for authorisation, the other lets this window settle the open record
    // before the patient changes.
    brList_ = new Tfm_BrList(Pl_BrList, this, [this] {
        BrListOptions o = BrListOptions::Nurse();
        o.checkPower = [](const QString& card, const QString& right) { return CheckPowerOrAuthorise(card, right); };
        o.mayChangePatient = [this](const QString& zyh, const QString& count) { return mayChangePatient(zyh, count); };
        return o;
    }());
    brList_->setObjectName(QStringLiteral("fm_BrList"));
    // The notebook pages must already have a layout, since it is used here without a test.
    Pl_BrList->layout()->addWidget(brList_);
    brList_->show();
    page_ = CreateRecordPage(Pl_BrEdt);
    Pl_BrEdt->layout()->addWidget(page_);
    page_->show();
    nb_main->setCurrentIndex(0);
}

// The server goes first, so that no barcode request arrives while the forms are being taken down.
// The forms hold pointers or callbacks to this window, so they are deleted while it is still
// complete. Each pointer is set to null afterwards, which makes a repeated call harmless and lets
// MayClose see that the record page is gone. chart_ is null if no chart is open.
void Tfm_main::FormClose() {
    closed_ = true;
    delete barcodeServer_;
    barcodeServer_ = nullptr;
    delete chart_;
    chart_ = nullptr;
    delete page_;
    page_ = nullptr;
    delete brList_;
    brList_ = nullptr;
}

// Before FormShow and after FormClose there is no record page, so nothing holds the window back.
// Otherwise ConfirmLeave decides, and only the answer Kept stops the closing.
bool Tfm_main::MayClose() { return !page_ || page_->ConfirmLeave(true) != Tfm_Edt_Bl::Leave::Kept; }

const StayHeader& Tfm_main::Header() const { return left_->header; }

void Tfm_main::ShowPatientInfo() { left_->header.ShowPatientInfo(); }

}  // namespace nurse
