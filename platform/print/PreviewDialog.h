#pragma once
// The print preview: the pages as they come out, with page and zoom keys, and "打印",
// which runs the owner's print (its checks, the print itself, its record) and closes the
// preview once something was put out.

#include "platform/print/PreviewView.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;

namespace printing {

class PreviewDialog : public QDialog {
public:
    // The pages, painted as PreviewView paints them.
    PreviewDialog(const QSizeF& pageSize, int pageCount, PreviewView::PaintPage paint, QWidget* parent = nullptr);

    PreviewView* view() const { return view_; }
    QAction* printAction() const { return print_; }
    // "打印": true when something was printed, and the preview closes accepted.
    std::function<bool()> onPrint;
    // Runs "打印" as the button does.
    void print();

private:
    void showPage();

    PreviewView* view_ = nullptr;
    QAction* print_ = nullptr;
    QLabel* page_ = nullptr;
};

}  // namespace printing
