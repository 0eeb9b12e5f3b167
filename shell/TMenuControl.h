#pragma once
// The module switches of one workstation: one EMR_ModuleSet row per workstation, one
// yes/no column per module. The main window loads them when it is made and hides the
// tool bar buttons of the modules that are off (ApplyToToolbar).

#include <QString>

class QObject;

class TMenuControl {
public:
    enum { SwitchCount = 30, LoadedCount = 26 };

    explicit TMenuControl(const QString& workstation);

    // Reads the row of the workstation; without a row every switch is off. False when the
    // row could not be read (every switch off then too).
    bool Load();

    // Switch number n (1 to 30) in the order of the columns; 27 to 30 have no column.
    bool Switch(int n) const { return n >= 1 && n <= SwitchCount && switches_[n - 1]; }
    void SetSwitch(int n, bool on) {
        if (n >= 1 && n <= SwitchCount) switches_[n - 1] = on;
    }
    static QString ColumnName(int n);   // empty for 27 to 30

    // Whether a tool bar button of the doctor workstation's main window is shown.
    bool ButtonShown(const QString& button, int conKind) const;
    // Shows or hides the main window's buttons: each is a child QAction or QWidget named
    // "btn_yz", "btn_gztx", …; its separator, if any, is named the same with "_sep".
    void ApplyToToolbar(QObject* window, int conKind) const;

    QString Workstation;

private:
    bool switches_[SwitchCount] = {};
};
