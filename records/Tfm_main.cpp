/*
 * Builds the records office's main window and steers what its notebook shows. A click in the
 * document tree is routed by the root of the chosen node: a week opens the chart, a medical or
 * nursing document the record page, the long-term orders their sheet. FormShow makes the search
 * page and the record page, while the chart and the orders sheet are made at first use and kept in
 * chart_ and orders_. freeChart and freeOrders reset those pointers, and a null pointer makes the
 * next click build a new widget for the patient then current.
 */
#include "records/Tfm_main.h"

#include "chart/Tfm_twd.h"
#include "core/TDMod.h"
#include "editor/Tfm_Edt_Bl.h"
#include "platform/ui/MessageBox.h"
#include "records/Tfm_BrInfo.h"
#include "records/Tfm_YiZhu.h"
#include "shell/StationFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

namespace records {

Tfm_main::Tfm_main(QWidget* owner)
    : StayStationWindow(owner, {QStringLiteral("病案管理工作站"), QStringLiteral("Pavrel 病案管理工作站"),
                                QStringLiteral("#1f5f8b"), QStringLiteral("archivedesk"),
                                StayHeader::Options::RecordsOffice(), StayRecordTree::Options::RecordsOffice()}) {
    buildTopBar();
    BuildBody();
    N9 = TreePopMenu->addAction(QStringLiteral("病历修改记录"));
    N9->setObjectName(QStringLiteral("N9"));
    connect(N9, &QAction::triggered, this, &Tfm_main::N9Click);
    // Added in the order of the Page enum, whose values 3 and 4 serve as notebook indexes; a page
    // put in between would shift them.
    Pl_BrInfo = AddPage(QStringLiteral("BR_Info"), QStringLiteral("Pl_BrInfo"));
    Pl_YiZhu = AddPage(QStringLiteral("BR_YiZhu"), QStringLiteral("Pl_YiZhu"));
    nb_main->setCurrentIndex(BR_Info);
    FormCreate();
}

Tfm_main::~Tfm_main() {
    // Closing happens here at the latest, while the members of this class still exist; closed_
    // keeps it from running twice.
    if (!closed_) FormClose();
}

void Tfm_main::buildTopBar() {
    RzBmpButton1 = BarButton("RzBmpButton1", QStyle::SP_FileDialogContentsView, QStringLiteral("质控评分"));
    RzBmpButton2 = BarButton("RzBmpButton2", QStyle::SP_DialogSaveButton, QStringLiteral("病历归档"));
    RzBmpButton3 = BarButton("RzBmpButton3", QStyle::SP_DialogOpenButton, QStringLiteral("取消归档"));
    RzBmpButton4 = BarButton("RzBmpButton4", QStyle::SP_FileDialogDetailedView, QStringLiteral("编码管理"));
    RzBmpButton5 = BarButton("RzBmpButton5", QStyle::SP_FileIcon, QStringLiteral("病案首页"));
    RzBmpButton6 = BarButton("RzBmpButton6", QStyle::SP_FileDialogInfoView, QStringLiteral("质控设置"));
    RzBmpButton7 = BarButton("RzBmpButton7", QStyle::SP_DialogCloseButton, QStringLiteral("退出"));
    TopRow()->addStretch(1);
    connect(RzBmpButton1, &QToolButton::clicked, this, &Tfm_main::RzBmpButton1Click);
    connect(RzBmpButton2, &QToolButton::clicked, this, &Tfm_main::RzBmpButton2Click);
    connect(RzBmpButton3, &QToolButton::clicked, this, &Tfm_main::RzBmpButton3Click);
    connect(RzBmpButton4, &QToolButton::clicked, this, &Tfm_main::RzBmpButton4Click);
    connect(RzBmpButton5, &QToolButton::clicked, this, &Tfm_main::RzBmpButton5Click);
    connect(RzBmpButton6, &QToolButton::clicked, this, &Tfm_main::RzBmpButton6Click);
    connect(RzBmpButton7, &QToolButton::clicked, this, &Tfm_main::RzBmpButton7Click);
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
    // The admission count is kept as text. " 2 " gives 2, while an empty or non-numeric text gives
    // 0.
    const int count = DMod ? DMod->RuYuanCount.trimmed().toInt(&isNumber) : 0;
    return new Tfm_YiZhu(parent, isNumber ? count : 0, DMod ? DMod->ZhuYuanNo : QString(), this);
}

void Tfm_main::FormShow() {
    ShowPatientList(BrListOptions::RecordsOffice());
    brInfo_ = new Tfm_BrInfo(Pl_BrInfo, this);
    StationFrame::Embed(Pl_BrInfo, brInfo_);
    page_ = CreateRecordPage(Pl_BrEdt);
    StationFrame::Embed(Pl_BrEdt, page_);
    nb_main->setCurrentIndex(BR_Info);
}

// The pointers are set to null because other methods, such as patientChanged and N8Click, test
// them before use.
void Tfm_main::FreeForms() {
    freeChart();
    freeOrders();
    delete page_;
    page_ = nullptr;
    delete brInfo_;
    brInfo_ = nullptr;
}

// An existing chart is used again, so a second week click only changes the week shown.
void Tfm_main::openChart(const QString& week) {
    if (!chart_) {
        chart_ = CreateChart(pl_twd);
        StationFrame::Embed(pl_twd, chart_);
    }
    nb_main->setCurrentIndex(Twd);
    auto* chart = qobject_cast<Tfm_twd*>(chart_);
    // A replacement made by an overridden CreateChart need not be a Tfm_twd; its week list is then
    // found by object name.
    QComboBox* weeks = chart ? chart->cb_Zhoushu : chart_->findChild<QComboBox*>(QStringLiteral("cb_Zhoushu"));
    if (!weeks) return;
    // A week that is not in the list gives -1, which leaves the box without a choice.
    weeks->setCurrentIndex(weeks->findText(week, Qt::MatchExactly));
    // Called directly, since Qt reports no index change when the wanted week is already the
    // current one.
    if (chart) chart->cb_ZhoushuChange();
}

void Tfm_main::freeChart() {
    if (!chart_) return;
    // Its own "返回" may be what sent the message being handled.
    chart_->hide();
    // Deletion waits for the event loop, so a handler of the chart that is still running can
    // return first.
    chart_->deleteLater();
    chart_ = nullptr;
}

void Tfm_main::freeOrders() {
    if (!orders_) return;
    // Leaves the orders page first, otherwise the notebook would stand on a page whose sheet is
    // gone.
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
        // A copy, because row points to data held for the tree, and saving the open record may
        // lead to a reload of that tree.
        const TMydate chosen = *row;
        // Changes are offered for saving only while the record page is in front and the stay is
        // not archived.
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
            // There is no such sheet here: the page stays, and the tree goes back to what it shows.
            ui::MessageBox::information(QStringLiteral("提示"), TemporaryOrdersText());
            if (nb_main->currentIndex() == BR_YiZhu && node->parent()) {
                for (int i = 0; i < node->parent()->childCount(); ++i) {
                    QTreeWidgetItem* sibling = node->parent()->child(i);
                    if (sibling->text(0) != StayRecordTree::LongTermOrders()) continue;
                    // Without the blocker, moving the selection back would be reported like a
                    // choice of the user.
                    const QSignalBlocker quiet(TreeView1);
                    TreeView1->setCurrentItem(sibling);
                }
            }
            return;
        }
        // Made on the first click and kept until patientChanged frees it, since the sheet gets its
        // stay at construction.
        if (!orders_) {
            orders_ = CreateOrdersSheet(Pl_YiZhu);
            StationFrame::Embed(Pl_YiZhu, orders_);
        }
        nb_main->setCurrentIndex(BR_YiZhu);
    }
}

// A right click first makes the node under the mouse current, because N8Click and N9Click work on
// the tree's current item. A click beside the nodes opens no menu. The event still goes on to the
// base class.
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
