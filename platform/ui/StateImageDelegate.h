#pragma once
// Shows a tree's state images: each node keeps the index of its image in a data role, and
// the view draws the icon of that index from an image list in front of the caption.

#include <QIcon>
#include <QMap>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace ui {

class StateImageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    StateImageDelegate(QObject* parent, int role, QMap<int, QIcon> images);

    // Installs a delegate on the view; it belongs to the view.
    static StateImageDelegate* install(QAbstractItemView* view, int role, QMap<int, QIcon> images);

    // The image the view shows for the node; null when it has none.
    QIcon imageOf(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int role_;
    QMap<int, QIcon> images_;
};

}  // namespace ui
