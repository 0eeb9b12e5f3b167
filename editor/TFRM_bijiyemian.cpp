/*
 * Asks for one whole number and hands it to the caller through PageStart. The constructor wires
 * the two buttons; btn1Click converts the text and accepts, btn2Click rejects, so PageStart is
 * worth reading after an accepted dialog.
 */
#include "editor/TFRM_bijiyemian.h"

#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TFRM_bijiyemian::TFRM_bijiyemian(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FRM_bijiyemian"));
    setWindowTitle(QStringLiteral("编辑页面"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输入页面起始值:"), this));
    edt1 = new QLineEdit(QStringLiteral("0"), this);
    edt1->setObjectName(QStringLiteral("edt1"));
    // No sign or letter can be typed, but \d* also admits an empty text and a number as long as
    // 99999999999, so btn1Click still has to check the conversion.
    edt1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edt1));
    row->addWidget(edt1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setDefault(true);
    btn2 = new QPushButton(QStringLiteral("退出"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    layout->addLayout(buttons);
    connect(btn1, &QPushButton::clicked, this, &TFRM_bijiyemian::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TFRM_bijiyemian::btn2Click);
}

void TFRM_bijiyemian::btn1Click() {
    bool ok = false;
    const int value = edt1->text().trimmed().toInt(&ok);
    if (!ok) {
        // An emptied edit or a number past the integer range: the dialog stays open.
        ui::MessageBox::error(QStringLiteral("错误"), QStringLiteral("“%1”不是有效的整数。").arg(edt1->text()));
        return;
    }
    // Set on success alone: after a refused entry or a rejected dialog the field keeps its former
    // value, 0 at first.
    PageStart = value;
    accept();
}

void TFRM_bijiyemian::btn2Click() { reject(); }
