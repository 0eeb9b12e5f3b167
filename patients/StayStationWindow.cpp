/*
 * Assembles the shared main window in stages that must run in order. The constructor makes the
 * outer column and top bar, BuildBody hangs the left panel, notebook and status bar below it, and
 * FormCreate fills the header and starts listening for barcodes. Clicks in the tree and its menu,
 * and barcode requests, go to the station's own overrides. FormClose takes the parts down again.
 */
#include "patients/StayStationWindow.h"

#include "core/TDMod.h"
#include "patients/StayLeftPanel.h"
#include "patients/Tfm_BrList.h"
#include "platform/os/CopyDataServer.h"
#include "shell/BarcodeRequest.h"
#include "shell/Mypower.h"
#include "shell/StationFrame.h"
#include "shell/WorkstationStatusBar.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

StayStationWindow::StayStationWindow(QWidget* owner, Frame frame) : StationWindow(owner), frame_(std::move(frame)) {
    setObjectName(QStringLiteral("fm_main"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(frame_.caption);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pl_Top = StationFrame::TopBar(this, frame_.logo, frame_.colour, &topRow_);
    column->addWidget(pl_Top);
}

// Defined here because the header only forward-declares StayLeftPanel, and unique_ptr needs the
// complete type to delete it.
StayStationWindow::~StayStationWindow() = default;

QToolButton* StayStationWindow::BarButton(const char* name, QStyle::StandardPixmap icon, const QString& text) {
    return StationFrame::BarButton(pl_Top, topRow_, name, icon, text);
}

void StayStationWindow::BuildBody() {
    // The cast relies on the constructor having set a QVBoxLayout as the window's layout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    column->addLayout(middle, 1);
    left_ = std::make_unique<StayLeftPanel>(this, frame_.header, frame_.tree, [this] { TreeView1Click(); },
                                            [this] { N8Click(); });
    pl_left = left_->pl_left;
    TreeView1 = left_->TreeView1;
    TreePopMenu = left_->TreePopMenu;
    N8 = left_->N8;
    middle->addWidget(pl_left);
    nb_main = new QStackedWidget(this);
    nb_main->setObjectName(QStringLiteral("nb_main"));
    Pl_BrList = AddPage(QStringLiteral("BR_list"), QStringLiteral("Pl_BrList"));
    Pl_BrEdt = AddPage(QStringLiteral("BR_Brinfo"), QStringLiteral("Pl_BrEdt"));
    pl_twd = AddPage(QStringLiteral("Twd"), QStringLiteral("pl_twd"));
    middle->addWidget(nb_main, 1);
    RzStatusBar1 = new WorkstationStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    column->addWidget(RzStatusBar1);
}

QWidget* StayStationWindow::AddPage(const QString& pageName, const QString& panelName) {
    return StationFrame::AddPage(nb_main, pageName, panelName);
}

void StayStationWindow::FormCreate() {
    // Needs BuildBody first, which makes the status bar and the left panel used here.
    RzStatusBar1->DressMainWindow(this);
    ShowPatientInfo();
    // The size the window returns to when it is no longer maximized.
    resize(1024, 737);
    setWindowState(windowState() | Qt::WindowMaximized);
    barcodeServer_ = BarcodeRequest::StartServer(
        this, frame_.program, [this](const QByteArray& data) { BarcodeRequested(data); }, RzStatusBar1);
}

void StayStationWindow::ShowPatientList(BrListOptions options) {
    // Replaces any checkPower the caller put in the options.
    options.checkPower = [](const QString& card, const QString& right) { return CheckPowerOrAuthorise(card, right); };
    brList_ = new Tfm_BrList(Pl_BrList, this, std::move(options));
    brList_->setObjectName(QStringLiteral("fm_BrList"));
    StationFrame::Embed(Pl_BrList, brList_);
}

void StayStationWindow::FormClose() {
    closed_ = true;
    // The server goes before the forms, so no barcode request can reach a half-closed window.
    // Nulling the pointers makes a second close harmless for these two.
    delete barcodeServer_;
    barcodeServer_ = nullptr;
    FreeForms();
    delete brList_;
    brList_ = nullptr;
}

const StayHeader& StayStationWindow::Header() const { return left_->header; }

void StayStationWindow::ShowPatientInfo() { left_->header.ShowPatientInfo(); }
