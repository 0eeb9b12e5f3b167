/*
 * Couples a combo box of zoom choices with a page view in both directions. The last two positions
 * stand for the page-width and full-page modes, while the entries before them are read as
 * percentages from their text. Items, Apply and Follow therefore depend on the same order: a new
 * percentage must go before those two.
 */
#include "editor/ZoomList.h"

#include "platform/richtext/PageView.h"

#include <QComboBox>
#include <cmath>

const QStringList& ZoomList::Items() {
    static const QStringList items = {QStringLiteral("25"),  QStringLiteral("50"),  QStringLiteral("75"),
                                      QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200"),
                                      QStringLiteral("500"), QStringLiteral("页宽"), QStringLiteral("满屏")};
    return items;
}

void ZoomList::Fill(QComboBox& list) {
    list.clear();
    list.addItems(Items());
    list.setCurrentIndex(list.findText(QStringLiteral("100")));
}

void ZoomList::Apply(const QComboBox& list, richtext::PageView& view) {
    const int at = list.currentIndex();
    const int n = list.count();
    if (at < 0) return;
    // With the nine standard items, index 8 is full page and index 7 page width.
    if (at == n - 1) {
        view.setZoomMode(richtext::PageView::FullPage);
    } else if (at == n - 2) {
        view.setZoomMode(richtext::PageView::PageWidth);
    } else {
        // A text that is no number is zoom 0, which the view takes as its smallest zoom.
        view.setZoomPercent(list.itemText(at).trimmed().toInt());
    }
}

void ZoomList::Follow(QComboBox& list, const richtext::PageView& view) {
    const int n = list.count();
    switch (view.zoomMode()) {
    case richtext::PageView::FullPage: list.setCurrentIndex(n - 1); break;
    case richtext::PageView::PageWidth: list.setCurrentIndex(n - 2); break;
    case richtext::PageView::CustomZoom:
        // The small addition keeps a zoom such as 149.9999999 from being cut to 149, so it still
        // selects 150. A zoom of 133.7 becomes "133", which findText answers with -1, and the list
        // shows no entry.
        list.setCurrentIndex(list.findText(QString::number(int(std::trunc(view.zoomPercent() + 1e-6)))));
        break;
    }
}
