#include "records/Tfm_main.h"

#include "chart/Tfm_twd.h"
#include "core/TDMod.h"
#include "core/TUISet.h"
#include "core/VersionText.h"
#include "editor/Tfm_Edt_Bl.h"
#include "patients/StayLeftPanel.h"
#include "patients/Tfm_BrList.h"
#include "platform/os/CopyDataServer.h"
#include "records/Tfm_BrInfo.h"
#include "records/Tfm_YiZhu.h"
#include "shell/BarcodeRequest.h"
#include "shell/Mypower.h"
#include "shell/StationFrame.h"
#include "shell/WorkstationStatusBar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace records {

Tfm_main::Tfm_main(QWidget* owner) : StationWindow(owner) {
    setObjectName(QStringLiteral("fm_main"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("病案管理工作站"));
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
    auto* bar = new WorkstationStatusBar(this);
    RzStatusBar1 = bar;
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusPane1 = bar->RzStatusPane1;
    RzStatusPane2 = bar->RzStatusPane2;
    RzStatusPane3 = bar->RzStatusPane3;
    column->addWidget(RzStatusBar1);
    nb_main->setCurrentIndex(BR_Info);
    FormCreate();
}

Tfm_main::~Tfm_main() {
    if (!closed_) FormClose();
}

void Tfm_main::buildTopBar() {
    QHBoxLayout* row = nullptr;
    pl_Top = StationFrame::TopBar(this, QStringLiteral("Pavrel 病案管理工作站"), QStringLiteral("#1f5f8b"), &row);
    const auto button = [this, row](const char* name, QStyle::StandardPixmap icon, const QString& text) {
        return StationFrame::BarButton(pl_Top, row, name, icon, text);
    };
    RzBmpButton1 = button("RzBmpButton1", QStyle::SP_FileDialogContentsView, QStringLiteral("质控评分"));
    RzBmpButton2 = button("RzBmpButton2", QStyle::SP_DialogSaveButton, QStringLiteral("病历归档"));
    RzBmpButton3 = button("RzBmpButton3", QStyle::SP_DialogOpenButton, QStringLiteral("取消归档"));
    RzBmpButton4 = button("RzBmpButton4", QStyle::SP_FileDialogDetailedView, QStringLiteral("编码管理"));
    RzBmpButton5 = button("RzBmpButton5", QStyle::SP_FileIcon, QStringLiteral("病案首页"));
    RzBmpButton6 = button("RzBmpButton6", QStyle::SP_FileDialogInfoView, QStringLiteral("质控设置"));
    RzBmpButton7 = button("RzBmpButton7", QStyle::SP_DialogCloseButton, QStringLiteral("退出"));
    row->addStretch(1);
    connect(RzBmpButton1, &QToolButton::clicked, this, &Tfm_main::RzBmpButton1Click);
    connect(RzBmpButton2, &QToolButton::clicked, this, &Tfm_main::RzBmpButton2Click);
    connect(RzBmpButton3, &QToolButton::clicked, this, &Tfm_main::RzBmpButton3Click);
    connect(RzBmpButton4, &QToolButton::clicked, this, &Tfm_main::RzBmpButton4Click);
    connect(RzBmpButton5, &QToolButton::clicked, this, &Tfm_main::RzBmpButton5Click);
    connect(RzBmpButton6, &QToolButton::clicked, this, &Tfm_main::RzBmpButton6Click);
    connect(RzBmpButton7, &QToolButton::clicked, this, &Tfm_main::RzBmpButton7Click);
}

void Tfm_main::buildLeftPanel() {
    left_ = std::make_unique<StayLeftPanel>(this, StayHeader::Options::RecordsOffice(), StayRecordTree::Options::RecordsOffice(),
                                            [this] { TreeView1Click(); }, [this] { N8Click(); });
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
    Pl_BrList = page(QStringLiteral("BR_list"), QStringLiteral("Pl_BrList"));
    Pl_BrEdt = page(QStringLiteral("BR_Brinfo"), QStringLiteral("Pl_BrEdt"));
    pl_twd = page(QStringLiteral("Twd"), QStringLiteral("pl_twd"));
    Pl_BrInfo = page(QStringLiteral("BR_Info"), QStringLiteral("Pl_BrInfo"));
    Pl_YiZhu = page(QStringLiteral("BR_YiZhu"), QStringLiteral("Pl_YiZhu"));
}

void Tfm_main::FormCreate() {
    TUISet::Instance()->SetMainUI(this, RzStatusPane3);
    // The caption is followed directly by the version text.
    setWindowTitle(VersionText::WindowTitle(windowTitle(), DMod ? DMod->VersionText : QString()));
    if (DMod) RzStatusPane1->setText(WorkstationStatusBar::UserText(DMod->person.XM, DMod->person.ksmc));
    ShowPatientInfo();
    resize(1024, 737);
    setWindowState(windowState() | Qt::WindowMaximized);
    barcodeServer_ = BarcodeRequest::StartServer(
        this, QStringLiteral("archivedesk"), [this](const QByteArray& data) { BarcodeRequested(data); }, RzStatusBar1);
}

Tfm_Edt_Bl* Tfm_main::CreateRecordPage(QWidget* parent) {
    return new Tfm_Edt_Bl(parent, this, Tfm_Edt_Bl::Station::RecordsOffice);
}

QWidget* Tfm_main::CreateChart(QWidget* parent) {
    return new Tfm_twd(parent, this, DMod ? DMod->ZhuYuanNo : QString(), DMod ? DMod->RuYuanCount : QString(),
                       ChartOptions::RecordsOffice());
}

QWidget* Tfm_main::CreateOrdersSheet(QWidget* parent) {
    bool isNumber = false;
    const int count = DMod ? DMod->RuYuanCount.trimmed().toInt(&isNumber) : 0;
    return new Tfm_YiZhu(parent, isNumber ? count : 0, DMod ? DMod->ZhuYuanNo : QString(), this);
}

void Tfm_main::FormShow() {
    brList_ = new Tfm_BrList(Pl_BrList, this, [] {
        BrListOptions o = BrListOptions::RecordsOffice();
        o.checkPower = [](const QString& card, const QString& right) { return CheckPowerOrAuthorise(card, right); };
        return o;
    }());
    brList_->setObjectName(QStringLiteral("fm_BrList"));
    Pl_BrList->layout()->addWidget(brList_);
    brList_->show();
    brInfo_ = new Tfm_BrInfo(Pl_BrInfo, this);
    Pl_BrInfo->layout()->addWidget(brInfo_);
    brInfo_->show();
    page_ = CreateRecordPage(Pl_BrEdt);
    Pl_BrEdt->layout()->addWidget(page_);
    page_->show();
    nb_main->setCurrentIndex(BR_Info);
}

void Tfm_main::FormClose() {
    closed_ = true;
    delete barcodeServer_;
    barcodeServer_ = nullptr;
    freeChart();
    freeOrders();
    delete page_;
    page_ = nullptr;
    delete brInfo_;
    brInfo_ = nullptr;
    delete brList_;
    brList_ = nullptr;
}

const StayHeader& Tfm_main::Header() const { return left_->header; }

void Tfm_main::ShowPatientInfo() { left_->header.ShowPatientInfo(); }

void Tfm_main::openChart(const QString& week) {
    if (!chart_) {
        chart_ = CreateChart(pl_twd);
        pl_twd->layout()->addWidget(chart_);
        chart_->show();
    }
    nb_main->setCurrentIndex(Twd);
    auto* chart = qobject_cast<Tfm_twd*>(chart_);
    QComboBox* weeks = chart ? chart->cb_Zhoushu : chart_->findChild<QComboBox*>(QStringLiteral("cb_Zhoushu"));
    if (!weeks) return;
    weeks->setCurrentIndex(weeks->findText(week, Qt::MatchExactly));
    if (chart) chart->cb_ZhoushuChange();
}

void Tfm_main::freeChart() {
    if (!chart_) return;
    // Its own "返回" may be what sent the message being handled.
    chart_->hide();
    chart_->deleteLater();
    chart_ = nullptr;
}

void Tfm_main::freeOrders() {
    if (!orders_) return;
    if (nb_main->currentIndex() == BR_YiZhu) nb_main->setCurrentIndex(BR_Info);
    orders_->hide();
    orders_->deleteLater();
    orders_ = nullptr;
}

void Tfm_main::TreeView1Click() {
    QTreeWidgetItem* node = TreeView1->ChosenLeaf();
    if (!node) return;
    const QString root = StayRecordTree::RootText(node);
    if (root == StayRecordTree::ChartRoot()) {
        if (StayRecordTree::KindOf(node) == NodeKind::Week) openChart(StayRecordTree::WeekText(node));
    } else if (root == StayRecordTree::MedicalRoot() || root == StayRecordTree::NursingRoot()) {
        const TMydate* row = TreeView1->RowOf(node);
        if (!row || StayRecordTree::KindOf(node) != NodeKind::Document || !page_) return;
        const TMydate chosen = *row;
        if (DMod && !DMod->GuiDang && nb_main->currentIndex() == BR_Brinfo && page_->IsModified())
            page_->SaveBeforeLeave();
        nb_main->setCurrentIndex(BR_Brinfo);
        // Read-only either way: this page changes no record.
        if (root == StayRecordTree::MedicalRoot())
            page_->OpenRecord(chosen.blbh, chosen.ywyno);
        else
            page_->OpenRecord(chosen.blbh, chosen.ywyno, root);
    } else if (root == StayRecordTree::OrdersRoot()) {
        if (node->text(0) != StayRecordTree::LongTermOrders()) {
            // It opens nothing, and the long-term sheet must not stand under its name.
            if (nb_main->currentIndex() == BR_YiZhu) nb_main->setCurrentIndex(BR_Info);
            return;
        }
        if (!orders_) {
            orders_ = CreateOrdersSheet(Pl_YiZhu);
            Pl_YiZhu->layout()->addWidget(orders_);
            orders_->show();
        }
        nb_main->setCurrentIndex(BR_YiZhu);
    }
}

bool Tfm_main::eventFilter(QObject* watched, QEvent* e) {
    if (watched == TreeView1->viewport() && e->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::RightButton) {
            if (QTreeWidgetItem* node = TreeView1->itemAt(mouse->position().toPoint())) {
                TreeView1->setCurrentItem(node);
                TreePopMenu->popup(TreeView1->viewport()->mapToGlobal(mouse->position().toPoint()));
            }
        }
    }
    return StationWindow::eventFilter(watched, e);
}

}  // namespace records
