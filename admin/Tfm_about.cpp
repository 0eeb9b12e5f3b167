/*
 * Builds the about box in its constructor: a heading, a version line and a button that closes it,
 * with both texts taken from ProductInfo.
 */
#include "admin/Tfm_about.h"

#include "core/ProductInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

Tfm_about::Tfm_about(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fm_about"));
    setWindowTitle(QStringLiteral("关于系统"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 24, 30, 18);
    name = new QLabel(ProductInfo::NameAndVersion(), this);
    // The heading is sized from the label's own font, so it follows the system setting: a 9 point
    // font gives 13 points, in bold.
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    name->setFont(big);
    column->addWidget(name, 0, Qt::AlignCenter);
    lblver = new QLabel(QStringLiteral("系统管理工作站版本：") + ProductInfo::Version(), this);
    lblver->setObjectName(QStringLiteral("lblver"));
    column->addWidget(lblver, 0, Qt::AlignCenter);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // As the default button it also answers the Enter key.
    btnOk->setDefault(true);
    column->addWidget(btnOk, 0, Qt::AlignCenter);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace admin
