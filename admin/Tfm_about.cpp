#include "admin/Tfm_about.h"

#include "core/TDMod.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

Tfm_about::Tfm_about(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_about"));
    setWindowTitle(QStringLiteral("关于系统"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 24, 30, 18);
    auto* name = new QLabel(QStringLiteral("Pavrel电子病历系统"), this);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    name->setFont(big);
    column->addWidget(name, 0, Qt::AlignCenter);
    lblver = new QLabel(QStringLiteral("系统管理工作站版本：") + (DMod ? DMod->VersionText : QString()), this);
    lblver->setObjectName(QStringLiteral("lblver"));
    column->addWidget(lblver, 0, Qt::AlignCenter);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    column->addWidget(btnOk, 0, Qt::AlignCenter);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace admin
