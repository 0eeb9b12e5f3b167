/*
 * Shows stays as flat, checkable rows and hands back the checked ones. Labels, widths and the
 * texts given to AddStay() all follow the order of the Column enum, so a new column has to be
 * added in each of them.
 */
#include "patients/StayList.h"

#include <QHeaderView>

StayList::StayList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("ListView1"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("住院号"), QStringLiteral("病案号"), QStringLiteral("性别"),
                     QStringLiteral("床位"), QStringLiteral("状态"), QStringLiteral("入院次数"),
                     QStringLiteral("主治医生工作卡号")});
    const int widths[] = {150, 150, 80, 80, 80, 80, 80, 150};
    for (int i = 0; i < 8; ++i) setColumnWidth(i, widths[i]);
}

QTreeWidgetItem* StayList::AddStay(const QStringList& texts, const QString& data) {
    // Creating the item with the list as parent appends it and gives the list ownership.
    auto* item = new QTreeWidgetItem(this, texts);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setTextAlignment(Bed, Qt::AlignCenter);
    item->setTextAlignment(State, Qt::AlignCenter);
    // Kept under column 0 and UserRole; a reader has to ask for the same pair.
    item->setData(0, Qt::UserRole, data);
    return item;
}

void StayList::SetAllChecked(bool checked) {
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Items come in list order and still belong to the list, so the pointers end with its next
// clear().
QList<QTreeWidgetItem*> StayList::Checked() const {
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->checkState(0) == Qt::Checked) items << topLevelItem(i);
    return items;
}
