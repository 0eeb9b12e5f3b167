#include "shell/StationWindow.h"

#include "platform/ui/WindowMessage.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QShowEvent>

StationWindow::StationWindow(QWidget* owner) : QDialog(owner) {}

bool StationWindow::event(QEvent* e) {
    if (e->type() == ui::WindowMessage::eventType()) {
        const auto* m = static_cast<const ui::WindowMessage*>(e);
        WndProc(m->message(), m->lParam());
    }
    // Every message, handled or not, goes on to the usual handling.
    return QDialog::event(e);
}

void StationWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_ && !e->spontaneous()) {
        shown_ = true;
        FormShow();
        // The pages made there may widen the window's minimum size. It is taken now, before the
        // window is mapped: growing it later resizes a window the desktop has already
        // maximised, and a window manager then takes it for a normal window.
        if (layout()) layout()->activate();
    }
}

void StationWindow::closeEvent(QCloseEvent* e) {
    if (!MayClose()) return e->ignore();
    FormClose();
    e->accept();
    done(QDialog::Accepted);
}

void StationWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return e->accept();
    QDialog::keyPressEvent(e);
}
