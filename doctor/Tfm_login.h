#pragma once
// The login form "VOVozor平台", the frame of the whole run: it checks the stored version
// and opens the schema upgrade, starts the updater, lets a user log in under the login
// policy (the password box hinting the first-run account's initial password while it is
// unchanged), writes the login and logout rows, marks the user online, shows the main window
// modally and comes back for the next login; at the end it makes the automatic backup of
// the local file.

#include "core/TF_AQGZKL.h"
#include "shell/UpdaterCloseRequests.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDMod;
class TIniFile;

class Tfm_login : public QDialog {
    Q_OBJECT
public:
    // What the tests replace: the upgrade window and the updater start.
    struct Hooks {
        // Shows the upgrade for the stored version; false when the program must end.
        std::function<bool(Tfm_login&, const QString& storedVersion)> upgrade;
        // Starts a program of the program folder without waiting.
        std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    };

    explicit Tfm_login(QWidget* owner = nullptr, Hooks hooks = {});
    ~Tfm_login() override;

    // The data module's last start-up step: makes the form, shows it modally, frees it.
    // closeAtOnce: the start check, which closes the form as soon as it is up.
    static bool Run(TDMod& dmod, bool closeAtOnce = false);

    // Whether the program's version is newer than the stored one (by their numbers).
    static bool UpgradeNeeded(const QString& storedVersion, const QString& programVersion);
    // An EMR_YHB row of the card with the DoctorWorkStation flag.
    static bool IsDoctorUser(const QString& card);
    // The password change form of this workstation, under the login policy.
    static TF_AQGZKL::Options PasswordFormOptions();

    // The run must end (upgrade failed, look library missing): the form is not shown.
    bool QuitRequested() const { return quit_; }

    void FormCreate();
    void FormShow();
    void bu_okClick();
    void bu_exitClick();
    void Button1Click();
    void co_gzkhExit();
    // Empties the password; the password box's hint names the initial work password while
    // the card box holds the first-run card and that account still has it.
    void co_gzkhChange();
    // The automatic backup when the form closes; answers whether closing may go on.
    bool FormCloseQuery();
    void FormClose();

    QLabel* Image1;         // background
    QWidget* pnl1;          // the login panel
    QLabel* img1;           // the panel's picture
    QComboBox* co_gzkh;     // work card number
    QLineEdit* ed_gzkl;     // password, masked
    QLineEdit* edt_gzry;    // name
    QPushButton* bu_ok;     // "确定"
    QPushButton* bu_exit;   // "退出"
    QPushButton* Button1;   // "用户设置", never shown

    bool AutoBackupDone() const { return autoBackupDone_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void versionCheck();
    void firstLoginTip();
    void startUpdater();
    // Shows the main window modally.
    void ShowMainWindow();
    bool refusedByPolicy(bool readOk);
    void passwordChange(const QString& card);

    Hooks hooks_;
    TIniFile* ini_;
    bool quit_ = false;
    bool closing_ = false;
    bool autoBackupDone_ = false;
    // The updater started in networked mode may end the program while nobody is logged in.
    UpdaterCloseRequests closeRequests_;
};

// The program's login form, set by the data module once it is made.
extern Tfm_login* fm_login;
