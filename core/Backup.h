#pragma once
// The copy thread of the local database. It copies the live SQLite file through SQLite's
// online backup, so the copy is consistent while the programs keep it open, into a
// temporary file ("<destination>.backup.part") that replaces the destination (in one
// rename) only when the copy is complete; what killed copies left is removed by the next
// backup of the folder, and no other file. Progress
// goes as message 1600 to the backup dialog "备份与还原" or else to the login form: its
// lParam is the copy's number of chunks, one message per chunk copied, and 0 once when the
// copy failed (the bar goes back to empty). The result "操作成功", or "操作失败" with the
// folder and the reason, is shown on the user interface thread.

#include <QString>
#include <QThread>

class Backup : public QThread {
    Q_OBJECT
public:
    // With createSuspended false, as every caller passes, the copy starts at once.
    Backup(bool createSuspended, const QString& source, const QString& destination, QObject* parent = nullptr);
    ~Backup() override;

    bool Succeeded() const { return succeeded_; }
    QString Error() const { return error_; }
    // What the result box says: success, or the folder and why the copy failed.
    QString ResultText() const;

    // The same copy on the calling thread, without progress messages or a result box;
    // false with the reason in error when it failed (the destination then stays as it was).
    static bool CopyNow(const QString& source, const QString& destination, QString* error = nullptr);

    // A backup file name without path separators or "..".
    static QString SafeName(const QString& name);
    // A folder of the settings; a relative one lies beside the program.
    static QString ResolveFolder(const QString& folder);
    // The temporary file a copy to `destination` writes first.
    static QString PartFile(const QString& destination);
    // Removes the part files (and their journals) that killed backups of this user left in
    // the folder; one another backup is writing now stays, and other programs' ".part" files.
    static void RemoveStaleParts(const QString& folder);

protected:
    void run() override;

private:
    bool Execute();
    // Reports one copied chunk of `steps` chunks to the window that shows the progress;
    // 0: the copy failed.
    static void BackupProgress(int steps);

    QString source_, destination_;
    bool reportProgress_ = true;
    bool succeeded_ = false;
    QString error_;
    QString reason_;   // error_ as the user reads it
};
