/*
 * Keeps the ticks of a list exclusive by setting every item's check state anew after a mouse or
 * key release. Both event handlers let QListWidget work first and then call TickOnly, so its
 * result stands over any toggling the base class did. Code that ticks items should go through
 * TickOnly too, since nothing else unticks the others.
 */
#include "platform/ui/SingleCheckList.h"

#include <QKeyEvent>
#include <QMouseEvent>

SingleCheckList::SingleCheckList(QWidget* parent) : QListWidget(parent) {}

QListWidgetItem* SingleCheckList::AddItem(const QString& text, const QVariant& data) {
    // Passing the list as parent already appends the item and gives the list ownership of it.
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A box is drawn only for an item that has a check state, so even the unticked state must be
    // set.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, data);
    return item;
}

void SingleCheckList::TickOnly(QListWidgetItem* ticked) {
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        it->setCheckState(it == ticked ? Qt::Checked : Qt::Unchecked);
    }
}

QListWidgetItem* SingleCheckList::FirstTicked() const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked) return item(i);
    return nullptr;
}

QListWidgetItem* SingleCheckList::FindByData(const QVariant& data) const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(Qt::UserRole) == data) return item(i);
    return nullptr;
}

QListWidgetItem* SingleCheckList::FindByText(const QString& text) const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->text() == text) return item(i);
    return nullptr;
}

// Clicking the ticked item leaves it ticked: whatever the base class toggled, TickOnly sets it
// again.
void SingleCheckList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    // A click beside the items keeps the tick the user already made.
    if (QListWidgetItem* it = itemAt(event->position().toPoint())) TickOnly(it);
}

// The tick follows the current item, so after an arrow key it has moved along with the cursor.
void SingleCheckList::keyReleaseEvent(QKeyEvent* event) {
    QListWidget::keyReleaseEvent(event);
    // Moving the focus into or out of the list is no choice.
    switch (event->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt:
    case Qt::Key_Meta:
        return;
    default:
        break;
    }
    if (QListWidgetItem* it = currentItem()) TickOnly(it);
}
