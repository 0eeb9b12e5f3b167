/*
 * Puts a tool bar with print, paging and zoom keys above a PreviewView, with a label of the
 * current page. The keys act on the view, whose previewChanged signal leads back to showPage, so
 * scrolling and resizing update the label too. Printing is left to the onPrint callback, whose
 * answer decides whether the dialog closes.
 */
#include "platform/print/PreviewDialog.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace printing {

PreviewDialog::PreviewDialog(const QSizeF& pageSize, int pageCount, PreviewView::PaintPage paint, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(QStringLiteral("打印预览"));
    view_ = new PreviewView(pageSize, pageCount, std::move(paint), this);
    auto* bar = new QToolBar(this);
    print_ = bar->addAction(QStringLiteral("打印"), this, &PreviewDialog::print);
    print_->setObjectName(QStringLiteral("print"));
    bar->addSeparator();
    bar->addAction(QStringLiteral("上一页"), this, [this] {
        // No bounds are checked here: setCurrentPage clamps, so going back from page 1 asks for 0
        // and stays on 1.
        view_->setCurrentPage(view_->currentPage() - 1);
        showPage();
    });
    bar->addAction(QStringLiteral("下一页"), this, [this] {
        view_->setCurrentPage(view_->currentPage() + 1);
        showPage();
    });
    page_ = new QLabel(this);
    page_->setObjectName(QStringLiteral("page"));
    bar->addWidget(page_);
    bar->addSeparator();
    bar->addAction(QStringLiteral("放大"), view_, [this] { view_->zoomIn(); });
    bar->addAction(QStringLiteral("缩小"), view_, [this] { view_->zoomOut(); });
    bar->addAction(QStringLiteral("页宽"), view_, &PreviewView::fitToWidth);
    bar->addAction(QStringLiteral("整页"), view_, &PreviewView::fitInView);
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_);
    connect(view_, &PreviewView::previewChanged, this, &PreviewDialog::showPage);
    // The label has no text until the first signal, so it is filled once by hand.
    showPage();
}

void PreviewDialog::print() {
    // Without a callback, or when it returns false, the preview stays open.
    if (onPrint && onPrint()) accept();
}

void PreviewDialog::showPage() {
    page_->setText(QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(view_->currentPage()).arg(view_->pageCount()));
}

}  // namespace printing
