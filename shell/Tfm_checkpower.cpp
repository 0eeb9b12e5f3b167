/*
 * Builds a modal form for a card number and a password, and reports only through the dialog
 * result. Confirming accepts it once a card number is present, and leaving rejects it. The typed
 * texts stay in the two edits, where the caller reads them.
 */
#include "shell/Tfm_checkpower.h"

#include "core/CEmrError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfm_checkpower::Tfm_checkpower(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Tfm_checkpower"));
    setWindowTitle(QStringLiteral("验证权限"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入管理员的工作卡号和工作口令:"), this));
    auto* form = new QFormLayout;
    layout->addLayout(form);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("工作卡号："), AdvEdit1);
    form->addRow(QStringLiteral("工作口令："), Edit1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    suiButton1 = new QPushButton(QStringLiteral("确定"), this);
    suiButton1->setDefault(true);
    suiButton1->setAutoDefault(true);
    suiButton2 = new QPushButton(QStringLiteral("退出"), this);
    // Without auto-default this button doesn't become the default when focused, so Enter still
    // goes to "确定".
    suiButton2->setAutoDefault(false);
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    connect(suiButton1, &QPushButton::clicked, this, &Tfm_checkpower::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tfm_checkpower::suiButton2Click);
}

void Tfm_checkpower::suiButton1Click() {
    // Trimming serves the test only: a card of blanks is refused and the dialog stays open, but "
    // 9001" reaches the caller with its space. An empty password is let through.
    if (AdvEdit1->text().trimmed().isEmpty()) {
        CEmrError().ShowError(QStringLiteral("错误："), QStringLiteral("工作卡号不能为空！"));
        return;
    }
    accept();
}

void Tfm_checkpower::suiButton2Click() { reject(); }
