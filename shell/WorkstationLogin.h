#pragma once
// The login form of the nurse, records office and administration workstations, the frame
// of the whole run. In single-machine mode it brings the local file up to the program's
// version and deletes the empty-remark "通用入院记录" templates; in networked mode it
// starts the updater. A user picks a work card and types the password; an enabled user
// with the workstation's flag and the right password gets the main window, shown
// modally; afterwards the login is back for the next user.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class WorkstationLogin : public QDialog {
    Q_OBJECT
public:
    // What differs between the workstations' forms.
    struct Options {
        QString caption;        // the window title
        QString heading;        // the panel's heading
        QString flagColumn;     // EMR_YHB's flag of the workstation
        QString refusal;        // shown to a card without the flag
        // Enter in a field runs the login (the default button); otherwise it moves on.
        bool enterLogsIn = false;
        // The password box is emptied when the main window closes.
        bool clearPasswordAfterSession = false;
    };
    // What the tests replace: the upgrade window, the updater start and the main window.
    struct Hooks {
        // Shows the upgrade for the stored version, which is below the program's; false when
        // the program must end.
        std::function<bool(const QString& storedVersion)> upgrade;
        // Starts a program of the program folder without waiting.
        std::function<bool(const QString& program)> startProgram;
        // Shows the main window modally.
        std::function<void()> showMainWindow;
    };

    WorkstationLogin(QWidget* owner, Options options, Hooks hooks);
    ~WorkstationLogin() override;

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
    // An enabled user (ZT not 0) whose flag column is not 0.
    static bool IsWorkstationUser(const QString& card, const QString& flagColumn);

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
    // The version step and the form's create step; the subclass calls it at the end of its
    // constructor, once it is whole.
    void start();
    // The workstation's main window, shown modally and freed when it closes.
    virtual void openMainWindow() = 0;

    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void singleMachineStart();
    void ShowMainWindow();

    Options options_;
    Hooks hooks_;
    bool quit_ = false;
};
