/*
 * Shows a page with the inpatient number, a notice and an exit button in place of the orders
 * sheet. A click on the button sends WM_RECORDS_ORDERSBACK to the object given as notify; the page
 * does not close itself.
 */
#include "records/OrdersSheetStandIn.h"

#include "platform/ui/WindowMessage.h"
#include "records/RecordsMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace records {

OrdersSheetStandIn::OrdersSheetStandIn(QWidget* owner, int admissionCount, const QString& inpatientNo, QObject* notify)
    : QWidget(owner), admissionCount_(admissionCount), inpatientNo_(inpatientNo), notify_(notify) {
    setObjectName(QStringLiteral("fm_YiZhu"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    bar->addStretch(1);
    btn_Exit = new QPushButton(QStringLiteral("退出"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    bar->addWidget(btn_Exit);
    Caption = new QLabel(QStringLiteral("住院号: ") + inpatientNo + QStringLiteral("\n\n") + NotProvided(), this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setAlignment(Qt::AlignCenter);
    column->addWidget(Caption, 1);
    connect(btn_Exit, &QPushButton::clicked, this, &OrdersSheetStandIn::btn_ExitClick);
}

void OrdersSheetStandIn::btn_ExitClick() {
    // send() returns only after the receiver has handled the message. notify_ is a plain pointer
    // the page does not own, so the receiver must outlive the page; null sends nothing.
    if (notify_) ui::WindowMessage::send(notify_, WM_RECORDS_ORDERSBACK);
}

}  // namespace records
