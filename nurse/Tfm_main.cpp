#include "nurse/Tfm_main.h"

#include "core/TDMod.h"
#include "core/TUISet.h"
#include "core/TreeIcons.h"
#include "nurse/ChartPageStandIn.h"
#include "nurse/NursingRecordPage.h"
#include "patients/PatientPictures.h"
#include "patients/Tfm_BrList.h"
#include "platform/db/DbQuery.h"
#include "platform/os/CopyDataServer.h"
#include "shell/BarcodeRequest.h"
#include "shell/Mypower.h"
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

namespace {

QWidget* panelHost(QWidget* parent, const QString& name) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

QStringList gridCaptions() {
    return {QStringLiteral("姓         名:"), QStringLiteral("性         别:"), QStringLiteral("主治医生:"),
            QStringLiteral("住  院   号:"),  QStringLiteral("病         区:"), QStringLiteral("病  案   号:"),
            QStringLiteral("床         位:"), QStringLiteral("入院日期:"),     QStringLiteral("诊         断:"),
            QString()};
}

// The first 16 characters of the admission time, year, month and day first, as the doctor
// workstation's panel shows it; the date alone at midnight.
QString admissionText(const QDateTime& admitted) {
    if (!admitted.isValid()) return {};
    if (admitted.time() == QTime(0, 0)) return admitted.toString(QStringLiteral("yyyy-MM-dd"));
    return admitted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).left(16);
}

}  // namespace

Tfm_main::Tfm_main(QWidget* owner) : QDialog(owner) {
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
    nb_main->setCurrentIndex(0);
    FormCreate();
}

Tfm_main::~Tfm_main() {
    if (!closed_) FormClose();
}

void Tfm_main::buildTopBar() {
    pl_Top = new QWidget(this);
    pl_Top->setObjectName(QStringLiteral("pl_Top"));
    pl_Top->setFixedHeight(65);
    auto* row = new QHBoxLayout(pl_Top);
    row->setContentsMargins(8, 4, 8, 4);
    auto* logo = new QLabel(QStringLiteral("  Pavrel 住院护士工作站  "), pl_Top);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: #2e8b57;"));
    row->addWidget(logo);
    row->addSpacing(16);
    const auto button = [this, row](const char* name, QStyle::StandardPixmap icon, const QString& text) {
        auto* b = new QToolButton(pl_Top);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(28, 28));
        b->setText(text);
        b->setToolTip(text);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    RzBmpButton1 = button("RzBmpButton1", QStyle::SP_ArrowBack, QStringLiteral("返回"));
    RzBmpButton2 = button("RzBmpButton2", QStyle::SP_FileDialogListView, QStringLiteral("三测单"));
    RzBmpButton3 = button("RzBmpButton3", QStyle::SP_FileDialogNewFolder, QStringLiteral("新建护理文档"));
    RzBmpButton4 = button("RzBmpButton4", QStyle::SP_FileIcon, QString());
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
    connect(MinimiseButton, &QToolButton::clicked, this, [this] { suiForm1TitleBarCustomBtnsClick(2); });
}

void Tfm_main::buildLeftPanel() {
    pl_left = new QWidget(this);
    pl_left->setObjectName(QStringLiteral("pl_left"));
    pl_left->setFixedWidth(209);
    auto* column = new QVBoxLayout(pl_left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    Panel2 = new QWidget(pl_left);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(73);
    auto* header = new QHBoxLayout(Panel2);
    header->setContentsMargins(4, 2, 4, 2);
    Image9 = new QLabel(Panel2);
    Image9->setObjectName(QStringLiteral("Image9"));
    Image9->setFixedSize(PatientPictures::faceSize().scaled(52, 66, Qt::KeepAspectRatio));
    Image9->setScaledContents(true);
    header->addWidget(Image9);
    auto* facts = new QVBoxLayout;
    header->addLayout(facts, 1);
    const auto fact = [this, facts](const QString& caption, const char* name) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, Panel2));
        auto* value = new QLabel(Panel2);
        value->setObjectName(QLatin1String(name));
        line->addWidget(value, 1);
        facts->addLayout(line);
        return value;
    };
    Label3 = fact(QStringLiteral("姓  名:"), "Label3");
    Label6 = fact(QStringLiteral("住院号:"), "Label6");
    Label4 = fact(QStringLiteral("床  号:"), "Label4");
    column->addWidget(Panel2);

    TreeView1 = new QTreeWidget(pl_left);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setIconSize(QSize(16, 16));
    TreeView1->viewport()->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    column->addWidget(TreeView1, 1);
    TreePopMenu = new QMenu(this);
    TreePopMenu->setObjectName(QStringLiteral("TreePopMenu"));
    N8 = TreePopMenu->addAction(QStringLiteral("删除病历"));
    N8->setObjectName(QStringLiteral("N8"));
    connect(N8, &QAction::triggered, this, &Tfm_main::N8Click);

    spnl1 = new QWidget(pl_left);
    spnl1->setObjectName(QStringLiteral("spnl1"));
    auto* info = new QVBoxLayout(spnl1);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("病人信息"), spnl1);
    title->setObjectName(QStringLiteral("spnl1Caption"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    info->addWidget(title);
    AdvStringGrid1 = new QTableWidget(10, 2, spnl1);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setColumnWidth(0, 70);
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(20);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvStringGrid1->setFixedHeight(10 * 20 + 2 * AdvStringGrid1->frameWidth());
    info->addWidget(AdvStringGrid1);
    column->addWidget(spnl1);
}

void Tfm_main::buildPages() {
    nb_main = new QStackedWidget(this);
    nb_main->setObjectName(QStringLiteral("nb_main"));
    const auto page = [this](const QString& pageName, const QString& panelName) {
        QWidget* host = panelHost(nb_main, pageName);
        QWidget* panel = panelHost(host, panelName);
        host->layout()->addWidget(panel);
        nb_main->addWidget(host);
        return panel;
    };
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
    TUISet::Instance()->SetMainUI(this, RzStatusPane3);
    // The caption is followed directly by the version text.
    setWindowTitle(windowTitle() + (DMod ? DMod->VersionText : QString()));
    if (DMod)
        RzStatusPane1->setText(WorkstationStatusBar::UserText(DMod->person.XM, DMod->person.ksmc));
    ShowPatientInfo();
    const QStringList captions = gridCaptions();
    for (int row = 0; row < captions.size(); ++row) AdvStringGrid1->setItem(row, 0, new QTableWidgetItem(captions[row]));
    resize(1024, 737);
    setWindowState(windowState() | Qt::WindowMaximized);
    startBarcodeServer();
}

void Tfm_main::startBarcodeServer() {
    barcodeServer_ = new os::CopyDataServer(this);
    connect(barcodeServer_, &os::CopyDataServer::Received, this,
            [this](quint64, const QByteArray& data) { BarcodeRequested(data); });
    barcodeServer_->Listen(BarcodeRequest::ServerName(QStringLiteral("caredesk")));
}

void Tfm_main::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

NursingRecordPage* Tfm_main::CreateRecordPage(QWidget* parent) { return new NursingRecordPage(parent, this); }

void Tfm_main::FormShow() {
    brList_ = new Tfm_BrList(Pl_BrList, this, [] {
        BrListOptions o = BrListOptions::Nurse();
        o.checkPower = [](const QString& card, const QString& right) { return CheckPowerOrAuthorise(card, right); };
        return o;
    }());
    brList_->setObjectName(QStringLiteral("fm_BrList"));
    Pl_BrList->layout()->addWidget(brList_);
    brList_->show();
    page_ = CreateRecordPage(Pl_BrEdt);
    Pl_BrEdt->layout()->addWidget(page_);
    page_->show();
    nb_main->setCurrentIndex(0);
}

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

void Tfm_main::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();
    done(QDialog::Accepted);
}

void Tfm_main::keyPressEvent(QKeyEvent* e) {
    // Escape does not close the main window; the exit button and the frame do.
    if (e->key() == Qt::Key_Escape) return e->accept();
    QDialog::keyPressEvent(e);
}

void Tfm_main::ShowPatientInfo() {
    const bool chosen = DMod && !DMod->ZhuYuanNo.isEmpty();
    Panel2->setVisible(chosen);
    spnl1->setVisible(chosen);
    AdvStringGrid1->setVisible(chosen);
    if (!chosen) return;

    db::Query q;
    DMod->db->Query(q,
                    QStringLiteral(" select * from EMR_DOC_EMR_INFO where ZhuYuanNo = ? and ruyuancount = ?"), true,
                    {DMod->ZhuYuanNo, stayCount()});
    const bool found = q.isOpen() && !q.isEmpty();
    if (found) q.first();
    const auto text = [&](const char* name) { return found ? q.field(QString::fromLatin1(name)).toString() : QString(); };
    const QString sex = text("Sex");
    QPixmap picture;
    if (found && !q.field(QStringLiteral("Photo")).isNull())
        picture.loadFromData(q.field(QStringLiteral("Photo")).toBytes());
    if (picture.isNull()) picture = PatientPictures::face(sex != QStringLiteral("男"));
    Image9->setPixmap(picture);

    const QString values[10] = {text("PeopleName"),
                                sex,
                                text("ZhuZhiYiShengName"),
                                text("ZhuYuanNo"),
                                text("BingQu"),
                                text("BingAnHao"),
                                text("ChuangHao"),
                                found ? admissionText(q.field(QStringLiteral("RuYuanDate")).toDateTime()) : QString(),
                                text("RuYuanZhenDuan"),
                                text("ruyuancount")};
    for (int row = 0; row < 10; ++row) AdvStringGrid1->setItem(row, 1, new QTableWidgetItem(values[row]));
    Label3->setText(values[0]);
    Label6->setText(values[3]);
    Label4->setText(values[6]);
}

QVariant Tfm_main::stayCount() {
    bool ok = false;
    const int n = DMod ? DMod->RuYuanCount.trimmed().toInt(&ok) : 0;
    return ok ? QVariant(n) : QVariant(DMod ? DMod->RuYuanCount : QString());
}

}  // namespace nurse
