#pragma once
// "请稍后": the one modeless waiting window of the program, with a text line and a progress
// bar that long operations set, show and hide. It keeps what its last caller set.

#include <QDialog>

class QLabel;
class QProgressBar;

class Tfm_Waiting : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_Waiting(QWidget* owner = nullptr);

    // A help request (F1) starts the bar again.
    void FormHelp();

    QLabel* Label1;
    QProgressBar* ProgressBar1;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The program's waiting window, made by the login form.
extern Tfm_Waiting* fm_Waiting;
