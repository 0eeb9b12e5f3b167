#pragma once
// The modal main window of the doctor, nurse and records office workstations: FormShow runs
// once, when the window is first shown, and what it adds counts in the window's size before the
// window is mapped; FormClose when it closes, unless MayClose keeps it
// open; Escape does not close it (the exit button and the frame do); each window message
// goes to WndProc with its parameter.

#include <QDialog>
#include <QtGlobal>

class StationWindow : public QDialog {
    Q_OBJECT
public:
    explicit StationWindow(QWidget* owner);

    virtual void FormShow() = 0;
    virtual void FormClose() = 0;
    virtual void WndProc(int message, qintptr lParam) = 0;
    // Asked before the window closes (its exit button or the frame).
    virtual bool MayClose() { return true; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool shown_ = false;
};
