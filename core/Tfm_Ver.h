#pragma once
// The schema upgrade window "版本升级": shown modally by a login form when the version
// stored in table ver is below the program's, or equal to it while the database lacks a
// piece of the base schema; it runs by itself and closes. For the local file the doctor
// workstation first runs the built-in steps; every workstation then runs the steps of
// "update.mdb" that table UpdateSql does not list, adds what the database lacks of the base
// schema (SchemaCatchUp) and writes its ver row. A database of a newer version is left as
// it is.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
class TDMod;
class UpgradeLock;

class Tfm_Ver : public QDialog {
    Q_OBJECT
public:
    // What differs between the workstations' upgrades.
    struct Options {
        // The built-in steps of the local file (doctor workstation).
        bool builtInSteps = true;
        // The earlier form (nurse, administration, records office): UpdateSql is made when
        // missing, and the update starts from the doctor workstation's stored version.
        bool earlierForm = false;
        // The file stored in productexe on PostgreSQL; empty: the running program.
        QString programFile;
        // A failed upgrade ends the program after its message.
        bool endProgramOnFailure = true;
        // Tests: asked before each step of the schema comparison; false ends the run there,
        // as a program killed between two steps would.
        std::function<bool(int step)> beforeSchemaStep;

        static Options ForProduct(int productNo);
    };

    Tfm_Ver(QWidget* owner, const QString& storedVersion);
    Tfm_Ver(QWidget* owner, const QString& storedVersion, TDMod& dmod, const Options& options);
    ~Tfm_Ver() override;

    // The login forms' version check: reads the stored version of the program and, when it
    // is below the program's, shows the window modally. False when the upgrade failed and
    // the program must end.
    static bool UpgradeIfNeeded(QWidget* owner, TDMod& dmod);
    static bool UpgradeIfNeeded(QWidget* owner, TDMod& dmod, const Options& options);
    // Whether the window is to be shown for the stored version: below the program's, or
    // equal to it while the database lacks a piece of the base schema.
    static bool UpgradeWanted(TDMod& dmod, const QString& storedVersion);
    // Networked: when the stored row is of the program's own version but lacks the
    // release's signed statement of this file, or holds another one, the program publishes
    // itself again (a build started before it was signed left such a row). True when the
    // row was written.
    static bool RepublishIfChanged(TDMod& dmod, const Options& options);

    void Timer1Timer();
    // The table-driven update; false when the run must end.
    bool RunUpdateTable(const QString& storedVersion);
    bool IsSqlDone(const QString& id);
    bool WriteVersion();

    // The run ended with "升级失败,程序即将退出！".
    bool Failed() const { return failed_; }
    // Steps refused in this run; they stay unrecorded and the version row is not written.
    int FailedSteps() const { return failedSteps_; }

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    // Each time the status text is laid out anew, the window takes the height it needs.
    bool event(QEvent* e) override;

private:
    struct Step;
    // A wrapped status line is as tall as its width makes it, which no minimum size says:
    // the window grows to that height, so neither the text nor the bar is cut.
    void fitStatus();
    void advance();
    void fail();
    bool runStep(const Step& s, bool legacy);
    bool actOn(const Step& s, const QString& statement, bool legacy, bool* record);
    bool copyRows(const QString& source, const QString& target, bool autoIncrement);
    bool record(const Step& s, const QString& statement);
    bool runSql(const QString& sql, const QVariantList& values = {});
    bool addsExistingColumn(const QString& statement);
    bool updateTable(const QString& storedVersion);
    bool readSteps(const QString& sql, QList<Step>* steps);
    // The schema comparison; false when it was cut short (the run ends as if killed).
    bool catchUp(UpgradeLock& lock);

    TDMod& dmod_;
    Options options_;
    QString storedVersion_;
    UpgradeLock* lock_ = nullptr;
    bool failed_ = false;
    int failedSteps_ = 0;
};
