#include "platform/ui/ToolBarRows.h"

#include <QAction>
#include <QResizeEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

ToolBarRows::ToolBarRows(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void ToolBarRows::addBar(QToolBar* bar) {
    bar->setParent(this);
    layout_->addWidget(bar);
    rows_.append({bar, bar->actions(), {}});
    laidOutWidth_ = -1;
}

QList<QToolBar*> ToolBarRows::wrapRows(QToolBar* bar) const {
    for (const Row& r : rows_)
        if (r.bar == bar) return r.more;
    return {};
}

void ToolBarRows::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Rows coming and going change the height only; one pass per width. Showing a row may
    // resize this widget again on the way: that width is laid out after the pass.
    if (wrapping_) return;
    wrapping_ = true;
    while (width() != laidOutWidth_) {
        laidOutWidth_ = width();
        for (Row& r : rows_) wrap(r, laidOutWidth_);
    }
    wrapping_ = false;
}

void ToolBarRows::wrap(Row& row, int width) {
    // Everything back on the first row, where each button's width can be read.
    for (QToolBar* more : row.more) {
        for (QAction* a : more->actions()) more->removeAction(a);
        more->hide();
    }
    for (QAction* a : row.actions) row.bar->removeAction(a);
    row.bar->addActions(row.actions);
    // The bar's own frame and handle, then each item with the gap between items.
    const int gap = row.bar->style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, row.bar);
    const int frame = 2 * (row.bar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, row.bar) +
                           row.bar->style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, row.bar)) +
                      (row.bar->isMovable() ? row.bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent) : 0);
    QList<QList<QAction*>> lines{{}};
    int used = frame;
    for (QAction* a : row.actions) {
        const QWidget* w = row.bar->widgetForAction(a);
        const int need = (w ? w->sizeHint().width() : 0) + gap;
        if (used + need > width && !lines.last().isEmpty()) {
            // A line does not start with a separator.
            lines.append(QList<QAction*>());
            used = frame;
            if (a->isSeparator()) continue;
        }
        lines.last() << a;
        used += need;
    }
    while (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    for (int i = 1; i < lines.size(); ++i) {
        if (row.more.size() < i) {
            auto* more = new QToolBar(this);
            more->setObjectName(row.bar->objectName() + QStringLiteral("_") + QString::number(i));
            more->setMovable(row.bar->isMovable());
            more->setToolButtonStyle(row.bar->toolButtonStyle());
            more->setIconSize(row.bar->iconSize());
            layout_->insertWidget(layout_->indexOf(row.more.isEmpty() ? row.bar : row.more.last()) + 1, more);
            row.more << more;
        }
        QToolBar* more = row.more[i - 1];
        for (QAction* a : lines[i]) {
            row.bar->removeAction(a);
            more->addAction(a);
        }
        more->show();
    }
}

}  // namespace ui
