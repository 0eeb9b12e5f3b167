#include "shell/StationWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

StationWindow::StationWindow(QWidget* owner) : QDialog(owner) {}

void StationWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}

void StationWindow::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();
    done(QDialog::Accepted);
}

void StationWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return e->accept();
    QDialog::keyPressEvent(e);
}
