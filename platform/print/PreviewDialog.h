#pragma once
// The print preview: the pages as they come out, with page and zoom keys, and "打印",
// which runs the owner's print (its checks, the print itself, its record) and closes the
// preview once something was put out.

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace printing {

class PreviewDialog : public QDialog {
public:
    PreviewDialog(QPrinter& printer, QWidget* parent = nullptr);

    // Draws the pages: connect its paintRequested.
    QPrintPreviewWidget* view() const { return view_; }
    QAction* printAction() const { return print_; }
    // "打印": true when something was printed, and the preview closes accepted.
    std::function<bool()> onPrint;
    // Runs "打印" as the button does.
    void print();

private:
    void showPage();

    QPrintPreviewWidget* view_ = nullptr;
    QAction* print_ = nullptr;
    QLabel* page_ = nullptr;
};

}  // namespace printing
