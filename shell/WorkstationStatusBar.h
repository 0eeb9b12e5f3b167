#pragma once
// The status bar of the workstations' main windows: the user and department, "系统时间:"
// with a clock of the seconds, and a pane the look library dresses.

#include <QStatusBar>

class QLabel;
class QTimer;

class WorkstationStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit WorkstationStatusBar(QWidget* parent = nullptr);

    // "工作人员:" name "  工作科室:" department.
    static QString UserText(const QString& name, const QString& department);
    // What a main window does with its bar when it is made: the look library dresses it
    // (through the last pane), the caption it may have changed follows the product's name
    // and version, and the first pane names the user.
    void DressMainWindow(QWidget* window);
    // A notice that stays in the bar's last pane (a service of the program that is off);
    // several stand one under the other.
    void Say(const QString& text);

    QLabel* RzStatusPane1 = nullptr;
    QLabel* RzStatusPane2 = nullptr;
    QLabel* RzClockStatus1 = nullptr;
    QLabel* RzStatusPane3 = nullptr;
    QLabel* RzNoticePane = nullptr;

private:
    void tick();

    QTimer* clock_ = nullptr;
};
