#include "nurse/Tfm_main.h"

#include "chart/Tfm_twd.h"
#include "editor/Tfm_Edt_Bl.h"
#include "patients/Tfm_BrList.h"
#include "shell/StationFrame.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

namespace nurse {

Tfm_main::Tfm_main(QWidget* owner)
    : StayStationWindow(owner, {QStringLiteral("住院护士工作站"), QStringLiteral("Pavrel 住院护士工作站"),
                                QStringLiteral("#2e8b57"), QStringLiteral("caredesk"), StayHeader::Options::Nurse(),
                                StayRecordTree::Options::Nurse()}) {
    buildTopBar();
    BuildBody();
    Pl_YiZhu = AddPage(QStringLiteral("YiZhu"), QStringLiteral("Pl_YiZhu"));
    nb_main->setCurrentIndex(0);
    FormCreate();
}

Tfm_main::~Tfm_main() {
    if (!closed_) FormClose();
}

void Tfm_main::buildTopBar() {
    RzBmpButton1 = BarButton("RzBmpButton1", QStyle::SP_ArrowBack, QStringLiteral("返回"));
    RzBmpButton2 = BarButton("RzBmpButton2", QStyle::SP_FileDialogListView, QStringLiteral("三测单"));
    RzBmpButton3 = BarButton("RzBmpButton3", QStyle::SP_FileDialogNewFolder, QStringLiteral("新建护理文档"));
    RzBmpButton4 = BarButton("RzBmpButton4", QStyle::SP_FileIcon, QString());
    RzBmpButton4->setVisible(false);
    RzBmpButton5 = BarButton("RzBmpButton5", QStyle::SP_MessageBoxInformation, QStringLiteral("工作提醒"));
    RzBmpButton8 = BarButton("RzBmpButton8", QStyle::SP_FileDialogDetailedView, QStringLiteral("护理模板"));
    RzBmpButton6 = BarButton("RzBmpButton6", QStyle::SP_FileDialogInfoView, QString());
    // It has no action; disabled, so nobody waits for it.
    RzBmpButton6->setEnabled(false);
    RzBmpButton7 = BarButton("RzBmpButton7", QStyle::SP_DialogCloseButton, QStringLiteral("退出"));
    TopRow()->addStretch(1);
    MinimiseButton = new QToolButton(pl_Top);
    MinimiseButton->setObjectName(QStringLiteral("MinimiseButton"));
    MinimiseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    MinimiseButton->setAutoRaise(true);
    MinimiseButton->setToolTip(QStringLiteral("最小化"));
    TopRow()->addWidget(MinimiseButton);

    connect(RzBmpButton1, &QToolButton::clicked, this, &Tfm_main::RzBmpButton1Click);
    connect(RzBmpButton2, &QToolButton::clicked, this, &Tfm_main::RzBmpButton2Click);
    connect(RzBmpButton3, &QToolButton::clicked, this, &Tfm_main::RzBmpButton3Click);
    connect(RzBmpButton5, &QToolButton::clicked, this, &Tfm_main::RzBmpButton5Click);
    connect(RzBmpButton7, &QToolButton::clicked, this, &Tfm_main::RzBmpButton7Click);
    connect(RzBmpButton8, &QToolButton::clicked, this, &Tfm_main::RzBmpButton8Click);
    connect(MinimiseButton, &QToolButton::clicked, this, [this] { suiForm1TitleBarCustomBtnsClick(2); });
}

Tfm_Edt_Bl* Tfm_main::CreateRecordPage(QWidget* parent) { return new Tfm_Edt_Bl(parent, this); }

void Tfm_main::FormShow() {
    BrListOptions list = BrListOptions::Nurse();
    list.mayChangePatient = [this](const QString& zyh, const QString& count) { return mayChangePatient(zyh, count); };
    ShowPatientList(std::move(list));
    page_ = CreateRecordPage(Pl_BrEdt);
    StationFrame::Embed(Pl_BrEdt, page_);
    nb_main->setCurrentIndex(0);
}

void Tfm_main::FreeForms() {
    delete chart_;
    chart_ = nullptr;
    delete page_;
    page_ = nullptr;
}

bool Tfm_main::MayClose() { return !page_ || page_->ConfirmLeave(true) != Tfm_Edt_Bl::Leave::Kept; }

}  // namespace nurse
