/*
 * Asks whether an order is to be cancelled or stopped, showing beside each choice its row colour,
 * and leaves the answer in Confirmed and the radio buttons for the caller to read after exec().
 */
#include "orders/Tfm_yzcl.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The colour a cancelled or stopped row takes on the sheet, shown beside its choice.
QFrame* swatch(const QColor& colour, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFixedSize(36, 16);
    f->setFrameShape(QFrame::Box);
    // A plain frame does not paint its Window colour by itself; without this the swatch would show
    // only its border.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

}  // namespace

Tfm_yzcl::Tfm_yzcl(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("医嘱处理"));
    RadioButton1 = new QRadioButton(QStringLiteral("取消"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("停止"), this);
    // Stopping is preselected, so pressing OK straight away stops the order.
    RadioButton2->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(RadioButton1, 0, 0);
    grid->addWidget(swatch(Qt::red, this), 0, 1);
    grid->addWidget(RadioButton2, 1, 0);
    grid->addWidget(swatch(Qt::cyan, this), 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(Button1, &QPushButton::clicked, this, &Tfm_yzcl::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfm_yzcl::Button2Click);
    // Taken last, once the layout holds its widgets and sizeHint() can measure them.
    setFixedSize(sizeHint());
}

void Tfm_yzcl::Button1Click() {
    // Set before the dialog closes, as the caller tests it afterwards.
    Confirmed = true;
    accept();
}

void Tfm_yzcl::Button2Click() {
    Confirmed = false;
    reject();
}
