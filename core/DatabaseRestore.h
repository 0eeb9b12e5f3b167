#pragma once
// Restoring the local file "emr.mdb" from a backup, in the safe form: the chosen file is
// checked first (an SQLite database of this system that opens whole and whose version this
// program can read); the restore is only scheduled while the program runs, and done after
// the program has closed its windows and connections: the current database is kept as a
// copy beside it, then the backup's pages are written into it in one transaction of the
// engine, so it holds either all of the backup or, after any failure or crash on the way,
// just what it held before.

#include <QString>
#include <functional>

class QWidget;

class DatabaseRestore {
public:
    // Empty when `file` may replace the database of a program of that product number and
    // version; otherwise what is wrong with it, naming the file.
    static QString Check(const QString& file, int productNo, const QString& programVersion);

    // Called after each copied chunk with the pages still to copy and all of them; false
    // ends the copy there (a failure on the way, for the tests).
    using Step = std::function<bool(int remaining, int total)>;
    // Keeps `live` as `keptCopy`, then writes the pages of `backup` into `live`. False with
    // the reason when anything failed; `live` then holds what it held before.
    static bool Replace(const QString& live, const QString& backup, const QString& keptCopy, QString* error,
                        const Step& step = {});
    // The copy of the current database beside it: "emr-还原前-2024-03-05_14-30-05.mdb".
    static QString KeptCopyName(const QString& live);

    // The restore the program does when it has closed (the dialog schedules it).
    static void Schedule(const QString& file, int productNo, const QString& programVersion);
    static bool Scheduled();
    static void Cancel();
    // Closes the main window for a scheduled restore; when it stays open (the user kept
    // it), the restore is cancelled and the user told so. True when it closed.
    static bool CloseForRestore(QWidget* mainWindow);
    // At the end of the program, with no connection open: checks the file again, replaces
    // the program folder's "emr.mdb" and says how it went, asking for a new start. False
    // when nothing was scheduled or the restore failed.
    static bool RunScheduled();
};
