#pragma once
// The dialog "备份与还原" of the local file: a manual backup into a chosen folder (the
// automatic backup stays as it was set), the settings of the automatic backup that the
// login form makes when the program ends, shown as saved, and the restore page (the whole
// name of the chosen backup stands under its box): the chosen backup is checked first ("正在检查备份文件…", with 取消), then the user is asked once; a
// checked backup is scheduled, the dialog is accepted and its caller closes the program
// (DatabaseRestore does the rest). On the networked database both pages point to
// PostgreSQL's own tools.

#include "core/DatabaseRestore.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>

class Backup;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TDMod;
namespace ui {
class PathLabel;
}

class Tfm_Backup : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_Backup(QWidget* owner = nullptr);
    Tfm_Backup(QWidget* owner, TDMod& dmod, int backupMode = 0);
    ~Tfm_Backup() override;

    void btn1Click();
    void btn2Click();
    void btn3Click();
    void rg1Click();
    void rg2Click();
    void suiButton1Click();
    void suiButton2Click();
    void suiButton3Click();

    // The default name of a manual backup for a moment: 2012-08-15_14-30-05.
    static QString DefaultName(const QDateTime& moment);
    // What the pages say on the networked database.
    static QString NetworkedBackupAdvice();
    static QString NetworkedRestoreAdvice();
    // The one question before a checked backup is restored.
    static QString RestoreQuestion(const QString& file);
    // The last copy thread started, while it runs.
    Backup* LastBackup() const { return lastBackup_; }

    QTabWidget* pages = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel *Label3 = nullptr, *Label1 = nullptr, *lbl1 = nullptr, *lbl2 = nullptr;
    QLineEdit *Edit_path = nullptr, *Edit_name = nullptr, *autobackuptype = nullptr, *Edit1 = nullptr;
    ui::PathLabel* fileShown = nullptr;   // the whole name of the file in Edit1
    QPushButton *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr;
    QPushButton *suiButton1 = nullptr, *suiButton2 = nullptr, *suiButton3 = nullptr;
    QGroupBox *rg1 = nullptr, *rg2 = nullptr, *grp = nullptr;
    QButtonGroup *rg1Items = nullptr, *rg2Items = nullptr;

protected:
    bool event(QEvent* e) override;   // message 1600 moves the bar

private:
    // folder: the manual backup folder as typed, stored once the copy succeeded.
    // Reads and checks the backup on a thread of its own under a box with 取消.
    DatabaseRestore::Checked checkBackup(const QString& file);
    void startCopy(const QString& source, const QString& destination, const QString& folder);
    QVariant firstSetting(const QString& column);
    // The stored period of the automatic backup in the period fields.
    void showSavedPeriod();

    TDMod& dmod_;
    QString restoreFile_;
    int unitDays_ = 7;
    QPointer<Backup> lastBackup_;
};
