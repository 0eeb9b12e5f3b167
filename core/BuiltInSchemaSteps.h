#pragma once
// The fixed list of schema steps of the local file "emr.mdb": tables, columns, views and
// rows that older files lack. Every step is guarded by a table or column test (some by the
// stored version) and runs in a transaction of its own under the upgrade lock, so a file
// that has everything passes through unchanged and a refused step is undone and retried
// at the next upgrade.

#include <QString>
#include <functional>

class TDataBase;
class UpgradeLock;

class BuiltInSchemaSteps {
public:
    struct Reporter {
        std::function<void(const QString&)> status;   // the window's status text
        std::function<void()> advance;                // one step of its bar
    };

    BuiltInSchemaSteps(TDataBase& db, UpgradeLock& lock, const QString& storedVersion, Reporter reporter);

    // False when a row could not be written (the upgrade must end); refused statements are
    // reported by the database object, counted in FailedSteps() and do not stop the list.
    bool Run();
    int FailedSteps() const { return failed_; }

    // The super password written by the step of versions below 4.4.8: the setting
    // "SuperPassWord" of section "Option" (it may be in the protected form), default 4731.
    static QString DefaultSuperPassword();

    // The default backup folder: "dbbak" beside the program.
    static QString DefaultBackupFolder();

    // The table of applied update steps; the same text on both engines.
    static QString UpdateSqlDdl();

private:
    enum class Outcome { Done, Failed, Fatal };
    // Runs body in a step transaction; body answers Failed to undo the step.
    bool step(const std::function<Outcome()>& body);
    bool exec(const QString& sql, const QVariantList& values = {});
    bool hasTable(const QString& table);
    bool hasColumn(const QString& table, const QString& column);
    // Adds a column when its table exists and lacks it; Done when there was nothing to do.
    Outcome addColumn(const QString& table, const QString& column, const QString& type, const QString& status);
    Outcome addColumn(const QString& table, const QString& column, const QString& type);   // "正在修改表 …"
    Outcome replaceView(const QString& view, const QString& ddl, const QString& status);
    Outcome createTable(const QString& table, const QString& ddl, const QString& status);
    // Makes a code list (key given with its type) and fills it from the update file.
    Outcome codeList(const QString& table, const QString& key, const QString& nameColumn);
    void status(const QString& text);
    void advance();

    TDataBase& db_;
    UpgradeLock& lock_;
    QString stored_;
    Reporter reporter_;
    int failed_ = 0;
};
