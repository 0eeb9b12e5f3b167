#pragma once
// The login form of the nurse, records office and administration workstations, the frame of
// the whole run.
// In single-machine mode it brings the local file up to the program's version and deletes
// the empty-remark "通用入院记录" templates before the form is made. A user picks a work card
// and types the password; an enabled user with the workstation's flag and the right
// password gets the main window, shown modally, under the login policy (LoginGate);
// afterwards the login is back with the password emptied.

#include "shell/UpdaterCloseRequests.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class StationLogin : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString caption;     // the window's
        QString panelTitle;  // over the fields
        QString refusal;     // a user without the workstation's flag
        bool startUpdater = false;            // in networked mode, when the form is made
        // Enter in a field runs the login (the default button); otherwise it moves on.
        bool enterLogsIn = false;
        // Enter in the password field, the last one typed, runs the login.
        bool enterInPasswordLogsIn = false;
    };
    // What the tests replace: the upgrade window, the updater start and the main window.
    struct Hooks {
        // Shows the upgrade for the stored version, which is below the program's (or equal
        // while the database lacks a piece of the base schema); false when the program must end.
        std::function<bool(StationLogin&, const QString& storedVersion)> upgrade;
        // Starts a program of the program folder without waiting.
        std::function<bool(const QString& program)> startProgram;
        // Shows the main window modally (by default the workstation's own).
        std::function<void(StationLogin&)> showMainWindow;
    };

    StationLogin(QWidget* owner, Options options, Hooks hooks);
    ~StationLogin() override;

    // Runs a workstation's main window with the login form out of sight, and shows the form again.
    static void HiddenWhile(QWidget* login, const std::function<void()>& run);

    // The run must end (the upgrade failed): the form is not shown.
    bool QuitRequested() const { return quit_; }
    // Shows the form modally unless the run must end; closeAtOnce: the start check, which
    // closes the form as soon as it is up. False when it was not shown.
    bool RunModal(bool closeAtOnce);

    void FormCreate();
    void FormShow();
    void co_gzkhChange();
    void co_gzkhExit();
    void Button2Click();   // "确定"
    void Button3Click();   // "退出"

    QLabel* Image1;
    QWidget* pnl1;
    QLabel* img1;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* Label5;
    QComboBox* co_gzkh;
    QLineEdit* ed_gzkl;
    QLineEdit* edt_gzry;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    // The version check and clean-up of the single-machine mode; the subclass runs it from
    // its constructor, so its own steps may follow.
    void singleMachineStart();
    // After the password check, before the user is loaded.
    virtual void passwordAccepted(const QString&) {}
    // The workstation's main window, shown modally.
    virtual void execMainWindow() = 0;

    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    Hooks hooks_;
    bool quit_ = false;

private:
    void ShowMainWindow();

    Options options_;
    // The updater started in networked mode may end the program while nobody is logged in.
    UpdaterCloseRequests closeRequests_;
};
