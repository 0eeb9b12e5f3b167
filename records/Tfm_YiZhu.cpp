/*
 * Shows one stay's orders in a tree list and runs the commands on them through engine_. Rows are
 * built from engine_->Orders and carry the order's number as hidden data, by which the commands
 * find their orders again. A command that writes passes its result to report(), and the list is
 * then read anew. A timer rereads the orders too, but redraws only when a shown text differs.
 * entering_ holds back both the timer and the reload on showing while the entry below the list is
 * open.
 */
#include "records/Tfm_YiZhu.h"

#include "core/TDMod.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowMessage.h"
#include "records/RecordsMessages.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace records {

namespace {

const QString kHint = QStringLiteral("提示");

// An invalid colour stands for any other state; fillRow tests for it and then leaves the row in
// its normal colour.
QColor stateColour(const QString& state) {
    if (state == TEmr_Yz::Stopped()) return QColor(0, 128, 128);
    if (state == TEmr_Yz::Voided()) return QColor(Qt::gray);
    if (state == TEmr_Yz::Reorganised()) return QColor(Qt::blue);
    return {};
}

}  // namespace

// engine_ must exist before buildForm(), because the entry fills its kinds from it, and the list
// must exist before LoadOrders().
Tfm_YiZhu::Tfm_YiZhu(QWidget* owner, int admissionCount, const QString& inpatientNo, QObject* notify)
    : QWidget(owner),
      InpatientNo(inpatientNo),
      AdmissionCount(admissionCount),
      engine_(std::make_unique<TEmr_Yz>(inpatientNo, admissionCount)),
      notify_(notify) {
    setObjectName(QStringLiteral("fm_YiZhu"));
    setWindowTitle(QStringLiteral("长期医嘱"));
    buildForm();
    const TSickinfo& p = engine_->Sickinfo;
    // One arg() call with all six texts fills the places in a single pass, so a percent sign and
    // digit inside a name or ward is not taken for a place.
    lbl_Patient->setText(QStringLiteral("姓名: %1    性别: %2    年龄: %3岁    科室: %4    病区: %5    住院号: %6")
                             .arg(p.name, p.sex, p.age, p.department, p.ward, p.inpatientNo));
    LoadOrders();
    refresh_ = new QTimer(this);
    refresh_->setInterval(RefreshMs);
    // The timer runs all the time and a tick at a bad moment is merely skipped; the next one comes
    // after RefreshMs.
    connect(refresh_, &QTimer::timeout, this, [this] {
        // Not under a question or dialog, nor while an order is entered.
        if (isVisible() && !entering_ && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
            RefreshOrders();
    });
    refresh_->start();
}

Tfm_YiZhu::~Tfm_YiZhu() = default;

void Tfm_YiZhu::buildForm() {
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    // Takes the member by reference and sets it, then ties the click to the given method. The
    // buttons stand in the bar in the order of the calls.
    const auto button = [this, bar](QPushButton*& b, const char* name, const QString& text, void (Tfm_YiZhu::*click)()) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, click);
    };
    button(btn_Add, "btn_Add", QStringLiteral("新增"), &Tfm_YiZhu::btn_AddClick);
    button(btn_Edit, "btn_Edit", QStringLiteral("修改"), &Tfm_YiZhu::btn_EditClick);
    button(btn_Del, "btn_Del", QStringLiteral("删除"), &Tfm_YiZhu::btn_DelClick);
    button(btn_Stop, "btn_Stop", QStringLiteral("停止"), &Tfm_YiZhu::btn_StopClick);
    button(btn_Copy, "btn_Copy", QStringLiteral("复制"), &Tfm_YiZhu::btn_CopyClick);
    button(btn_Paste, "btn_Paste", QStringLiteral("粘贴"), &Tfm_YiZhu::btn_PasteClick);
    button(btn_Reorganise, "btn_Reorganise", QStringLiteral("重整"), &Tfm_YiZhu::btn_ReorganiseClick);
    bar->addStretch(1);
    button(btn_Exit, "btn_Exit", QStringLiteral("退出"), &Tfm_YiZhu::btn_ExitClick);

    lbl_Patient = new QLabel(this);
    lbl_Patient->setObjectName(QStringLiteral("lbl_Patient"));
    column->addWidget(lbl_Patient);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("开始时间"), QStringLiteral("医嘱类别"),
                                QStringLiteral("医嘱内容"), QStringLiteral("开嘱医师"), QStringLiteral("状态"),
                                QStringLiteral("停止时间"), QStringLiteral("停止医师")});
    // colStopDoctor has no width here: the header stretches its last section over the space left.
    for (const auto& [col, width] : {std::pair{colNo, 60}, {colStart, 120}, {colKind, 110}, {colText, 320},
                                     {colDoctor, 70}, {colState, 60}, {colStopTime, 120}})
        ListView1->setColumnWidth(col, width);
    column->addWidget(ListView1, 3);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { btn_EditClick(); });

    buildEntry();
    column->addWidget(gb_Entry, 2);
    // Puts the new widgets into the idle state, entry disabled and commands enabled. It touches
    // the entry's widgets, so it must follow buildEntry().
    endEntry();
}

// An invalid time, as of an order not stopped, gives an empty text. Seconds are cut, so TextsOf
// does not see a change of seconds alone.
QString Tfm_YiZhu::FormatTime(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

void Tfm_YiZhu::fillRow(QTreeWidgetItem* row, const TCzDate& order, int number) {
    // The key by which the commands and the refresh know the order. The number shown is only the
    // row's place in the list and changes when rows come or go.
    row->setData(colNo, Qt::UserRole, order.idNo);
    row->setText(colNo, QString::number(number));
    // A tree item shows a tick box only once a check state has been set, so this is needed even
    // for an unticked row.
    row->setCheckState(colNo, Qt::Unchecked);
    row->setText(colStart, FormatTime(order.KSSJ));
    row->setText(colKind, TEmr_Yz::KindText(true, true, order.YZXM));
    row->setText(colText, order.YZRL);
    row->setToolTip(colText, order.YZRL);
    row->setText(colDoctor, order.KSYS);
    row->setText(colState, order.ZT);
    row->setText(colStopTime, FormatTime(order.TZSJ));
    row->setText(colStopDoctor, order.TZYS);
    if (const QColor colour = stateColour(order.ZT); colour.isValid())
        for (int col = 0; col < ListView1->columnCount(); ++col) row->setForeground(col, colour);
}

// The list is cleared before the read, so after a failure it stays empty rather than showing
// orders that may be out of date.
void Tfm_YiZhu::LoadOrders() {
    ListView1->clear();
    QString error;
    if (!engine_->Load(&error)) {
        ui::MessageBox::platform(ui::MessageBox::programTitle(), error);
        return;
    }
    fillList();
}

// Clearing deletes the row items, so a QTreeWidgetItem pointer taken earlier must not be used
// after this call.
void Tfm_YiZhu::fillList() {
    ListView1->clear();
    int number = 0;
    for (const TCzDate& order : engine_->Orders) fillRow(new QTreeWidgetItem(ListView1), order, ++number);
}

// Eight texts for each order in one flat list, so two orders give sixteen, and an added, removed
// or moved order shows as a difference too. A field newly shown by fillRow must be added here, or
// its changes will not be noticed.
QStringList Tfm_YiZhu::TextsOf(const QList<TCzDate>& orders) {
    QStringList texts;
    for (const TCzDate& o : orders)
        texts << o.idNo << FormatTime(o.KSSJ) << o.YZXM << o.YZRL << o.KSYS << o.ZT << FormatTime(o.TZSJ) << o.TZYS;
    return texts;
}

bool Tfm_YiZhu::RefreshOrders() {
    const QList<TCzDate> before = engine_->Orders;
    if (!engine_->Load(nullptr)) {
        // The list still shows the earlier orders, and the commands look their numbers up in the
        // engine, so the two must agree.
        engine_->Orders = before;
        return false;
    }
    if (TextsOf(engine_->Orders) == TextsOf(before)) return false;
    // Ticks, chosen row and scroll position are taken as values before fillList() deletes the
    // rows. A remembered number that is no longer stored simply finds no row.
    const QStringList ticked = Ticked();
    const QTreeWidgetItem* current = ListView1->currentItem();
    const QString chosen = current ? current->data(colNo, Qt::UserRole).toString() : QString();
    const int scrolled = ListView1->verticalScrollBar()->value();
    ListView1->setUpdatesEnabled(false);
    fillList();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView1->topLevelItem(i);
        const QString id = row->data(colNo, Qt::UserRole).toString();
        if (ticked.contains(id)) row->setCheckState(colNo, Qt::Checked);
        if (!chosen.isEmpty() && id == chosen) ListView1->setCurrentItem(row);
    }
    // Comes after the loop because setCurrentItem can itself scroll the list to the chosen row.
    ListView1->verticalScrollBar()->setValue(scrolled);
    ListView1->setUpdatesEnabled(true);
    return true;
}

// A spontaneous event comes from the window system, for example when a minimised window is
// restored, and causes no reload. A reload here goes through LoadOrders, so the ticks are lost.
void Tfm_YiZhu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first showing follows the load at creation; an order being entered keeps its row.
    if (shown_ && !event->spontaneous() && !entering_) LoadOrders();
    shown_ = true;
}

QStringList Tfm_YiZhu::Ticked() const {
    QStringList ids;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView1->topLevelItem(i);
        if (row->checkState(colNo) == Qt::Checked) ids << row->data(colNo, Qt::UserRole).toString();
    }
    return ids;
}

QStringList Tfm_YiZhu::tickedOrSay() {
    const QStringList ids = Ticked();
    if (ids.isEmpty()) DMod->ErrorBox.ShowError(kHint, QStringLiteral("请先选择记录!"));
    return ids;
}

// After a refusal the list is already reloaded here, so callers reload only on true and the list
// is not read twice. A failure leaves the list as it was.
bool Tfm_YiZhu::report(TEmr_Yz::Result result, const QString& error) {
    switch (result) {
    case TEmr_Yz::Result::Done:
        return true;
    case TEmr_Yz::Result::Refused:
        DMod->ErrorBox.ShowError(kHint, QStringLiteral("当前状态不许修改！"));
        // Another workstation changed the order: show what is stored now.
        LoadOrders();
        return false;
    case TEmr_Yz::Result::Failed:
        // Under the caption a failed record save has.
        ui::MessageBox::error(QStringLiteral("数据库错误"), error);
        return false;
    }
    return false;
}

// The command runs before this method returns, so the callers' lambdas may capture their local
// lists by reference.
void Tfm_YiZhu::askAndRun(const QString& question, const std::function<TEmr_Yz::Result(QString*)>& command) {
    if (!DMod->ErrorBox.Confirm(kHint, question)) return;
    QString error;
    // report() takes error by reference, so it sees the text the command wrote, whichever argument
    // is evaluated first.
    if (report(command(&error), error)) LoadOrders();
}

void Tfm_YiZhu::btn_DelClick() {
    const QStringList ids = tickedOrSay();
    if (ids.isEmpty()) return;
    askAndRun(QStringLiteral("确定删除%1条记录?").arg(ids.size()),
              [&](QString* error) { return engine_->Delete(ids, error); });
}

void Tfm_YiZhu::btn_StopClick() {
    // The chosen row, when none is ticked.
    const QTreeWidgetItem* current = ListView1->currentItem();
    // With two rows ticked, both are taken and the current row does not count. With none ticked
    // the current row is taken alone, and with no current row either, tickedOrSay() shows its
    // message and gives an empty list.
    const QStringList ids = Ticked().isEmpty() && current
                                ? QStringList{current->data(colNo, Qt::UserRole).toString()}
                                : tickedOrSay();
    if (ids.isEmpty()) return;
    // All orders are checked before the question is asked: if one of three is not unprocessed,
    // none of the three is stopped.
    for (const QString& id : ids) {
        const TCzDate* order = engine_->Find(id);
        if (!order || order->ZT != TEmr_Yz::Unprocessed())
            return DMod->ErrorBox.ShowError(kHint, QStringLiteral("当前状态不许修改！"));
    }
    askAndRun(QStringLiteral("确定停止%1条记录?").arg(ids.size()),
              [&](QString* error) { return engine_->Stop(ids, error); });
}

void Tfm_YiZhu::btn_CopyClick() {
    const QStringList ids = tickedOrSay();
    if (ids.isEmpty()) return;
    DMod->ErrorBox.ShowInfo(kHint, QStringLiteral("成功复制%1记录").arg(engine_->Copy(ids)));
}

// Works from what btn_CopyClick left in engine_->Copied, not from the ticks, and writes without
// asking first.
void Tfm_YiZhu::btn_PasteClick() {
    if (engine_->Copied.isEmpty())
        return DMod->ErrorBox.ShowError(kHint, QStringLiteral("请先选择记录,并复制!"));
    QString error;
    if (report(engine_->Paste(&error), error)) LoadOrders();
}

void Tfm_YiZhu::btn_ReorganiseClick() {
    askAndRun(QStringLiteral("确定重整医嘱?"), [this](QString* error) { return engine_->Reorganise(error); });
}

void Tfm_YiZhu::btn_ExitClick() {
    // The sheet does not close or hide itself; without a receiver the button does nothing.
    if (notify_) ui::WindowMessage::send(notify_, WM_RECORDS_ORDERSBACK);
}

}  // namespace records
