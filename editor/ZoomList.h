#pragma once
// The zoom list of the editing windows (25 ... 500, 页宽, 满屏) and its two directions:
// the chosen entry sets the page view's zoom, and a zoom the view got by other means
// selects the matching entry (none when no entry matches).

#include <QStringList>

class QComboBox;

namespace richtext {
class PageView;
}

class ZoomList {
public:
    static const QStringList& Items();
    // Fills the list with the items, 100 selected.
    static void Fill(QComboBox& list);
    // The chosen entry onto the view; nothing when no entry is chosen.
    static void Apply(const QComboBox& list, richtext::PageView& view);
    // The view's zoom onto the list (the caller keeps the list's own handler quiet).
    static void Follow(QComboBox& list, const richtext::PageView& view);
};
