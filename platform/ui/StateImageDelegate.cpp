/*
 * Replaces the decoration of an item while the style option is prepared, so that all painting
 * stays with QStyledItemDelegate. A node without a usable image keeps the look the base class gave
 * it.
 */
#include "platform/ui/StateImageDelegate.h"

#include <QAbstractItemView>

namespace ui {

StateImageDelegate::StateImageDelegate(QObject* parent, int role, QMap<int, QIcon> images)
    : QStyledItemDelegate(parent), role_(role), images_(std::move(images)) {}

StateImageDelegate* StateImageDelegate::install(QAbstractItemView* view, int role, QMap<int, QIcon> images) {
    auto* delegate = new StateImageDelegate(view, role, std::move(images));
    // The view does not take ownership of a delegate; it is freed with the view because the view
    // is its parent.
    view->setItemDelegate(delegate);
    return delegate;
}

// The ok flag tells a missing index from a real 0, which would otherwise show image 0. A number
// absent from the map gives a null icon.
QIcon StateImageDelegate::imageOf(const QModelIndex& index) const {
    bool ok = false;
    const int image = index.data(role_).toInt(&ok);
    return ok ? images_.value(image) : QIcon();
}

void StateImageDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QIcon image = imageOf(index);
    if (image.isNull()) return;
    option->icon = image;
    // Without this feature flag the style neither leaves room for the icon nor draws it.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(16, 16);
}

}  // namespace ui
