/*
 * Builds the map of icons once, at the first call, and hands that same map to the delegate of each
 * view; a null view is ignored.
 */
#include "core/Ico16.h"

#include "core/TreeIcons.h"
#include "platform/ui/StateImageDelegate.h"

const QMap<int, QIcon>& Ico16::Images() {
    static const QMap<int, QIcon> images = [] {
        QMap<int, QIcon> m;
        for (const int index : {ItemImage, CategoryImage}) m.insert(index, TreeIcons::icon(index));
        return m;
    }();
    return images;
}

void Ico16::ShowStateImages(QAbstractItemView* view, int role) {
    if (view) ui::StateImageDelegate::install(view, role, Images());
}
