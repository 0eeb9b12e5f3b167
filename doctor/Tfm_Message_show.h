#pragma once
// The pop-up of the quality-control messages at the bottom right of the screen's work
// area: the message text and the buttons to step through the messages received since it
// was last closed. Made once, it slides up into place (message 4000 every 20 ms, 2 pixels
// a step) and stays there for every later message.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

class Tfm_Message_show : public QWidget {
    Q_OBJECT
public:
    explicit Tfm_Message_show(QWidget* owner = nullptr);

    // Shows the pop-up usable beside the modal window in front (the main window runs
    // modally, and would block a window that is not its own).
    void ShowBesideModal();
    // The place the slide ends at.
    QPoint FinalPlace() const;
    bool Sliding() const;

    QLabel* Label1;
    QLabel* Image1;
    QPlainTextEdit* mmo1;
    QPushButton* suiButton1;   // 前一条
    QPushButton* suiButton2;   // 后一条
    QToolButton* btn_close;

signals:
    void Closed();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void WndProc(int message);

    // Stands in for the slide thread: it only sends the step message to this window.
    QTimer* slide_;
};
