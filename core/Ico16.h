#pragma once
// The template dialogs' view of the data module's image list (TreeIcons::ico16): their
// trees show a node's image by its index (6 a business item, 8 a category).

#include <QIcon>
#include <QMap>

class QAbstractItemView;

class Ico16 {
public:
    static constexpr int ItemImage = 6;
    static constexpr int CategoryImage = 8;

    // Index to icon; an index without a picture has none.
    static const QMap<int, QIcon>& Images();
    // Makes the view draw each node's image, whose index the node keeps in `role`.
    static void ShowStateImages(QAbstractItemView* view, int role);
};
