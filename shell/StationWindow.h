#pragma once
// The modal main window of the nurse and records office workstations: FormShow runs once,
// when the window is first shown; FormClose when it closes; Escape does not close it (the
// exit button and the frame do).

#include <QDialog>

class StationWindow : public QDialog {
    Q_OBJECT
public:
    explicit StationWindow(QWidget* owner);

    virtual void FormShow() = 0;
    virtual void FormClose() = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool shown_ = false;
};
