#pragma once
// Restoring the local file "emr.mdb" from a backup, in the safe form. The chosen file is read
// once, through one open handle, into a private copy beside the database; that copy is what
// is checked and what replaces the database, so a file swapped or changed after the check
// changes nothing. The backup must be its user's (or root's) and writable by nobody else. The
// copy is opened as a file from outside (nothing it computes or triggers runs, values and
// time bounded, a cancel heard) and must be an SQLite database of this system: whole, of a
// version this program reads, with no trigger and no table, view or index this system does
// not make. The restore is only scheduled while the program runs, and done after the program
// has closed its windows and connections: the current database is kept as a copy beside it,
// then the checked copy's pages are written into it in one transaction of the engine, so it
// holds either all of the backup or, after any failure or crash on the way, just what it
// held before.

#include <QString>
#include <functional>

class QWidget;

class DatabaseRestore {
public:
    // A backup read and checked: its private copy, or what is wrong with it.
    struct Checked {
        QString file;            // as chosen
        QString copy;            // the private copy; empty when refused or stopped
        QString problem;         // empty when the copy may replace the database
        bool stopped = false;    // the caller stopped the check
    };
    // Told how far the check is (0 to 100), on the checking thread and often: true stops it.
    using Progress = std::function<bool(int percent)>;

    // Copies and checks `file` for a program of that product number and version; may run
    // on any thread.
    static Checked Prepare(const QString& file, int productNo, const QString& programVersion,
                           const Progress& progress = {});
    // Removes the copy of a checked backup that will not be restored.
    static void Discard(Checked& checked);
    // Empty when `file` may replace the database; otherwise what is wrong with it, naming
    // the file. Nothing of it is kept.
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

    // The restore of a checked backup when the program has closed (the dialog schedules
    // it); the schedule owns its copy from then on.
    static void Schedule(const Checked& checked);
    static bool Scheduled();
    // Drops the schedule and its copy.
    static void Cancel();
    // Closes the main window for a scheduled restore; when it stays open (the user kept
    // it), the restore is cancelled and the user told so. True when it closed.
    static bool CloseForRestore(QWidget* mainWindow);
    // At the end of the program, with no connection open: replaces the program folder's
    // "emr.mdb" by the checked copy and says how it went, asking for a new start. False
    // when nothing was scheduled or the restore failed.
    static bool RunScheduled();

    // Run on the checking thread at each report of progress (tests hold the check there).
    static void SetCheckStepHookForTesting(std::function<void()> hook);
};
