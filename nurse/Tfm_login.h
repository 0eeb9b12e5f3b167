#pragma once
// The nurse workstation's login "Pavrel电子病历护士工作站", the frame of the whole run. In
// single-machine mode it brings the local file up to the program's version and deletes the
// empty-remark "通用入院记录" templates; in networked mode it starts the updater. A nurse
// picks a work card and types the password; a user with the workstation's flag and the
// right password gets the main window, shown modally; afterwards the login is back.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDMod;

namespace nurse {

class Tfm_login : public QDialog {
    Q_OBJECT
public:
    // What the tests replace: the upgrade window, the updater start and the main window.
    struct Hooks {
        // Shows the upgrade for the stored version, which is below the program's; false when
        // the program must end.
        std::function<bool(Tfm_login&, const QString& storedVersion)> upgrade;
        // Starts a program of the program folder without waiting.
        std::function<bool(const QString& program)> startProgram;
        // Shows the main window modally (by default nurse::Tfm_main).
        std::function<void(Tfm_login&)> showMainWindow;
    };

    explicit Tfm_login(QWidget* owner = nullptr, Hooks hooks = {});
    ~Tfm_login() override;

    // The data module's last start-up step: makes the form, shows it modally, frees it.
    // closeAtOnce: the start check, which closes the form as soon as it is up.
    static bool Run(TDMod& dmod, bool closeAtOnce = false);

    // The run must end (the upgrade failed): the form is not shown.
    bool QuitRequested() const { return quit_; }

    void FormCreate();
    void FormShow();
    void co_gzkhChange();
    void co_gzkhExit();
    void Button2Click();   // "确定"
    void Button3Click();   // "退出"
    // An enabled user with the caredesk flag.
    static bool HasWorkstationRight(const QString& card);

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
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void singleMachineStart();
    void ShowMainWindow();

    Hooks hooks_;
    bool quit_ = false;
};

}  // namespace nurse
